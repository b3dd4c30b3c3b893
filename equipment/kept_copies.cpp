#include "equipment/kept_copies.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "equipment/copy_trust.h"
#include "equipment/equipment_file.h"
#include "equipment/journal.h"
#include "equipment/provenance.h"

namespace kest {
namespace {

/// The units of the equipment file open as `handle` (`size` bytes): false, with `problem`, when it is not one.
bool ReadCopyRecords(FileSystem& files, int handle, std::int64_t size, std::string& records, int& units,
                     std::string& problem) {
  char head[RecordOffset(1)];
  std::size_t got = 0;
  if (files.ReadAt(handle, head, sizeof head, 0, got) != 0 || got < 2 + kMarkerName.size()) {
    problem = "too short to be an equipment file";
    return false;
  }
  if (std::string_view(head + 2, kMarkerName.size()) != kMarkerName) {
    problem = "not an equipment file (its first record is not \"" + std::string(kMarkerName) + "\")";
    return false;
  }
  const auto count = static_cast<std::int16_t>(static_cast<unsigned char>(head[0]) |
                                               (static_cast<unsigned char>(head[1]) << 8));
  if (count < 2) {
    problem = "the count word is " + std::to_string(count) + ", so it holds no units";
    return false;
  }
  if (size < RecordOffset(count)) {
    problem = "it is too short for its " + std::to_string(count) + " records";
    return false;
  }
  units = count - 1;
  records.assign(static_cast<std::size_t>(units) * kRecordSize, '\0');
  if (files.ReadAt(handle, records.data(), records.size(), RecordOffset(1), got) != 0 || got != records.size()) {
    problem = "it could not be read";
    return false;
  }
  return true;
}

RawRecord RecordAt(const std::string& records, int unit) {
  RawRecord record{};
  std::memcpy(record.data(), records.data() + static_cast<std::size_t>(unit - 1) * kRecordSize, kRecordSize);
  return record;
}

/// The rescue copy `path` as it would restore onto `now`: by its provenance beside it where it has one
/// and the file now is known (`wholePath`, `loadedNow`); else by every unit that differs from `now`.
KeptCopy RescueCopyFor(FileSystem& files, const std::string& path, const std::string& wholePath, const UnitTable& now,
                       const LoadedFile* loadedNow) {
  KeptCopy copy{.kind = KeptCopy::Kind::Rescue, .path = path};
  // A short name does not spell the file's path; its record of the path goes with it.
  if (const std::string record = CopyRecordName(path); !record.empty()) copy.alsoRemoved.push_back(record);
  FileHandle file(files);
  const OpenedCopy opened = OpenOwnCopy(files, path, file);
  copy.listed = opened.status;
  copy.writtenNanoseconds = opened.status.modifiedNanoseconds;
  if (!opened.problem.empty()) {
    copy.problem = opened.absent ? "it is gone" : opened.problem;
    return copy;
  }
  std::string records;
  if (!ReadCopyRecords(files, file.handle, opened.status.size, records, copy.unitsThen, copy.problem)) return copy;
  // Its provenance: what it began on, and the units it changes.
  const std::string originName = path + std::string(kOriginSuffix);
  FileHandle origin(files);
  const OpenedCopy originOpened = OpenOwnCopy(files, originName, origin);
  copy.provenance = !originOpened.absent;
  if (copy.provenance) copy.alsoRemoved.push_back(originName);
  if (copy.provenance && !originOpened.problem.empty()) {
    copy.problem = "its record of where it came from is " + originOpened.problem;
    return copy;
  }
  if (copy.unitsThen != UnitCount(now)) {
    copy.problem = "it holds " + std::to_string(copy.unitsThen) + " units, the file " + std::to_string(UnitCount(now));
    return copy;
  }
  if (copy.provenance && loadedNow != nullptr) {
    ProvenanceContents contents = ReadProvenance(files, origin.handle, originOpened.status.size);
    if (!contents.headerWhole || contents.torn) {
      copy.problem = "its record of where it came from is cut short";
      return copy;
    }
    // The copy's own bytes are what it restores: a user may have renamed it over the file.
    for (auto& [unit, touched] : contents.units) {
      if (unit <= copy.unitsThen) touched.ours = RecordAt(records, unit);
    }
    ReplayOnto(contents, wholePath, now, loadedNow, copy);
    return copy;
  }
  // Written by an older version (no base), or to be compared whole: every difference from `now` is a change.
  for (int unit = 1; unit <= UnitCount(now); ++unit) {
    const RawRecord after = RecordAt(records, unit);
    const RawRecord before = BuildRecord(UnitAt(now, unit));
    if (before != after) copy.changes.push_back({.unit = unit, .before = before, .after = after});
  }
  return copy;
}

/// `older`'s changes are all in `newer`: the same units, each with the same record after.
bool HeldIn(const KeptCopy& older, const KeptCopy& newer) {
  return std::all_of(older.changes.begin(), older.changes.end(), [&](const UnitChange& change) {
    return std::any_of(newer.changes.begin(), newer.changes.end(), [&](const UnitChange& other) {
      return other.unit == change.unit && other.after == change.after;
    });
  });
}

}  // namespace

KeptCopy RescueCopyAt(FileSystem& files, const std::string& path, const UnitTable& now) {
  return RescueCopyFor(files, path, "", now, nullptr);
}

std::vector<KeptCopy> KeptCopiesOf(FileSystem& files, const std::string& fileName, const UnitTable& now,
                                   const LoadedFile& loadedNow, const RescuePlaces& places,
                                   std::vector<FolderListing>* listed) {
  std::vector<KeptCopy> copies = JournalCopies(files, fileName, now, loadedNow, places, listed);
  const std::string target = WholePath(LinkTarget(files, fileName));
  for (const CopyOnDisk& found : ExistingRescueCopies(files, fileName, loadedNow.status, places, listed)) {
    copies.push_back(RescueCopyFor(files, found.name, target, now, &loadedNow));
  }
  // Every kind of copy in one order, so the window asks about the latest work first.
  std::stable_sort(copies.begin(), copies.end(), [](const KeptCopy& a, const KeptCopy& b) {
    return a.writtenNanoseconds > b.writtenNanoseconds;
  });
  for (std::size_t i = 1; i < copies.size(); ++i) {
    KeptCopy& older = copies[i];
    if (!older.problem.empty() || older.changes.empty()) continue;
    for (std::size_t j = 0; j < i && older.heldBy.empty(); ++j) {
      if (copies[j].problem.empty() && HeldIn(older, copies[j])) older.heldBy = copies[j].path;
    }
  }
  return copies;
}

CopyRemoval RemoveKeptCopy(FileSystem& files, const KeptCopy& copy) {
  // Whatever now has the name must be the very file that was read: work written to it since stays.
  FileStatus there;
  const int looked = files.Status(copy.path, false, there);
  if (looked == 0 && (there.device != copy.listed.device || there.inode != copy.listed.inode ||
                      there.size != copy.listed.size ||
                      there.modifiedNanoseconds != copy.listed.modifiedNanoseconds)) {
    return CopyRemoval::ChangedSince;
  }
  bool removed = true;
  // A file already gone is as good as removed.
  const auto remove = [&](const std::string& path) {
    FileStatus status;
    if (files.Remove(path) != 0 && files.Status(path, false, status) == 0) removed = false;
  };
  if (looked == 0) remove(copy.path);
  for (const std::string& path : copy.alsoRemoved) remove(path);
  return removed ? CopyRemoval::Removed : CopyRemoval::Failed;
}

namespace {

/// The kind of copy a name in a copy folder is, by its ending (".journal", ".unsaved", each maybe numbered).
bool KindOfName(const std::string& name, KeptCopy::Kind& kind) {
  std::string_view rest = name;
  if (const std::size_t dot = rest.rfind('.'); dot != std::string_view::npos && dot + 1 < rest.size() &&
                                                rest.find_first_not_of("0123456789", dot + 1) == std::string_view::npos) {
    rest = rest.substr(0, dot);
  }
  if (rest.ends_with(kJournalSuffix)) {
    kind = KeptCopy::Kind::Journal;
    return true;
  }
  if (rest.ends_with(kRescueSuffix)) {
    kind = KeptCopy::Kind::Rescue;
    return true;
  }
  return false;
}

/// True when the file at `path` is not the one `provenance` began on: gone, or another file with other units.
bool FileIsGone(FileSystem& files, const Provenance& provenance) {
  FileStatus now;
  if (files.Status(provenance.path, true, now) != 0) return true;
  if (now.device == provenance.base.device && now.inode == provenance.base.inode) return false;
  const FileCheck check = CheckEquipmentFile(files, provenance.path);
  if (check.outcome != FileCheck::Outcome::Ok) return true;
  LoadedFile loaded;
  if (!ReadLoadedFile(files, provenance.path, check.recordCount, loaded).Ok()) return true;
  return Fnv1aHash(loaded.records) != provenance.base.recordsHash;
}

}  // namespace

std::vector<OrphanedCopy> OrphanedCopies(FileSystem& files, const RescuePlaces& places) {
  std::vector<OrphanedCopy> orphans;
  const std::string state = StateFolder(places);
  const std::string temporary = places.temporary.empty() ? std::string("/tmp") : places.temporary;
  for (const std::string& folder : {state, temporary}) {
    std::vector<std::string> names;
    if (folder.empty() || !SafeFolder(files, folder) || files.ListFolder(folder, names) != 0) continue;
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      KeptCopy::Kind kind;
      if (!KindOfName(name, kind)) continue;
      OrphanedCopy orphan{.kind = kind, .path = folder + "/" + name};
      if (const std::string record = CopyRecordName(orphan.path); !record.empty()) orphan.alsoRemoved.push_back(record);
      FileHandle copy(files);
      const OpenedCopy opened = OpenOwnCopy(files, orphan.path, copy);
      if (!opened.problem.empty()) continue;
      orphan.listed = opened.status;
      orphan.writtenNanoseconds = opened.status.modifiedNanoseconds;
      // A journal tells where it came from itself; a rescue copy by the provenance beside it.
      FileHandle origin(files);
      int from = copy.handle;
      std::int64_t size = opened.status.size;
      if (kind == KeptCopy::Kind::Journal) {
        if (JournalInUse(files, copy.handle)) continue;  // a running editor's
      } else {
        orphan.alsoRemoved.push_back(orphan.path + std::string(kOriginSuffix));
        const OpenedCopy originOpened = OpenOwnCopy(files, orphan.alsoRemoved.back(), origin);
        if (!originOpened.problem.empty()) continue;  // an older copy names no file to look for
        from = origin.handle;
        size = originOpened.status.size;
      }
      const ProvenanceContents contents = ReadProvenance(files, from, size);
      if (!contents.headerWhole || !FileIsGone(files, contents.of)) continue;
      orphan.filePath = contents.of.path;
      orphans.push_back(std::move(orphan));
    }
  }
  return orphans;
}

KeptWork KeptWorkOf(FileSystem& files, const std::string& fileName, const UnitTable& now, const LoadedFile& loadedNow,
                    const RescuePlaces& places) {
  std::vector<FolderListing> listed;
  KeptWork work{.copies = KeptCopiesOf(files, fileName, now, loadedNow, places, &listed)};
  work.runningEditors = JournalsInUse(files, fileName, places, &listed);
  return work;
}

std::vector<RunningEditor> RunningEditorsOf(FileSystem& files, const std::string& fileName, const RescuePlaces& places) {
  return JournalsInUse(files, fileName, places);
}

}  // namespace kest
