#include "equipment/journal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

#include "equipment/unit_merge.h"

namespace kest {
namespace {

constexpr std::string_view kMagic = "KESTJNL1";
/// A record's count of changes and each change: unit number, record before, record after.
constexpr std::size_t kChangeBytes = 4 + 2 * kRecordSize;

void PutNumber(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

/// Reads little-endian numbers from the front of a byte run; `ok` turns false past its end.
struct ByteReader {
  std::string_view bytes;
  std::size_t at = 0;
  bool ok = true;
  std::uint64_t Number(int size) {
    if (bytes.size() - at < static_cast<std::size_t>(size)) {
      ok = false;
      return 0;
    }
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i) value |= std::uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    at += static_cast<std::size_t>(size);
    return value;
  }
  std::string_view Bytes(std::size_t size) {
    if (bytes.size() - at < size) {
      ok = false;
      return {};
    }
    const std::string_view taken = bytes.substr(at, size);
    at += size;
    return taken;
  }
};

void PutChecksum(std::string& out, std::size_t from) {
  PutNumber(out, Fnv1aHash(std::string_view(out).substr(from)), 8);
}

}  // namespace

JournalIdentity IdentityOf(const LoadedFile& loaded) {
  return {.device = loaded.status.device, .inode = loaded.status.inode, .size = loaded.status.size,
          .modifiedNanoseconds = loaded.status.modifiedNanoseconds, .recordsHash = Fnv1aHash(loaded.records)};
}

std::string JournalHeader(const std::string& wholePath, const JournalIdentity& identity) {
  std::string out(kMagic);
  PutNumber(out, wholePath.size(), 4);
  out += wholePath;
  PutNumber(out, identity.device, 8);
  PutNumber(out, identity.inode, 8);
  PutNumber(out, static_cast<std::uint64_t>(identity.size), 8);
  PutNumber(out, static_cast<std::uint64_t>(identity.modifiedNanoseconds), 8);
  PutNumber(out, identity.recordsHash, 8);
  PutChecksum(out, 0);
  return out;
}

std::string JournalRecord(const HistoryStep& step) {
  std::string out;
  PutNumber(out, 4 + step.size() * kChangeBytes, 4);
  PutNumber(out, step.size(), 4);
  for (const UnitChange& change : step) {
    PutNumber(out, static_cast<std::uint64_t>(change.unit), 4);
    out.append(change.before.data(), change.before.size());
    out.append(change.after.data(), change.after.size());
  }
  PutChecksum(out, 0);
  return out;
}

namespace {

/// Reads one record; false at a tear (cut short, or not what its checksum says).
bool ReadRecord(ByteReader& reader, HistoryStep& step) {
  const std::size_t start = reader.at;
  const std::uint64_t length = reader.Number(4);
  const std::string_view payload = reader.Bytes(static_cast<std::size_t>(std::min<std::uint64_t>(length, 1ull << 40)));
  const std::uint64_t checksum = reader.Number(8);
  if (!reader.ok || Fnv1aHash(reader.bytes.substr(start, 4 + payload.size())) != checksum) return false;
  ByteReader inside{.bytes = payload};
  const std::uint64_t count = inside.Number(4);
  if (!inside.ok || length != 4 + count * kChangeBytes) return false;
  step.clear();
  for (std::uint64_t i = 0; i < count; ++i) {
    UnitChange& change = step.emplace_back();
    change.unit = static_cast<int>(inside.Number(4));
    std::memcpy(change.before.data(), inside.Bytes(kRecordSize).data(), kRecordSize);
    std::memcpy(change.after.data(), inside.Bytes(kRecordSize).data(), kRecordSize);
  }
  return true;
}

}  // namespace

JournalContents ReadJournalBytes(std::string_view bytes) {
  JournalContents contents;
  ByteReader reader{.bytes = bytes};
  if (reader.Bytes(kMagic.size()) != kMagic) return contents;
  const std::uint64_t pathLength = reader.Number(4);
  const std::string_view path = reader.Bytes(static_cast<std::size_t>(std::min<std::uint64_t>(pathLength, 1 << 20)));
  JournalIdentity identity;
  identity.device = reader.Number(8);
  identity.inode = reader.Number(8);
  identity.size = static_cast<std::int64_t>(reader.Number(8));
  identity.modifiedNanoseconds = static_cast<std::int64_t>(reader.Number(8));
  identity.recordsHash = reader.Number(8);
  const std::size_t headerEnd = reader.at;
  const std::uint64_t checksum = reader.Number(8);
  if (!reader.ok || checksum != Fnv1aHash(bytes.substr(0, headerEnd))) return contents;
  contents = {.headerWhole = true, .path = std::string(path), .identity = identity};
  HistoryStep step;
  while (reader.at < bytes.size()) {
    if (!ReadRecord(reader, step)) {
      contents.torn = true;
      break;
    }
    contents.steps.push_back(std::move(step));
  }
  return contents;
}

namespace {

/// What differs from the file now, as one step: every unit the journal touched or the file's
/// record differs from, from the file's record to what the table holds. Written first after
/// a journal fell behind, it makes what follows a replay of the table as it is.
HistoryStep CatchUpStep(const Journal& journal, const UnitHistory& history, const UnitTable& table) {
  std::set<int> units = journal.touched;
  for (const auto& [unit, saved] : history.savedRecords) units.insert(unit);
  HistoryStep step;
  for (const int unit : units) {
    const RawRecord now = BuildRecord(UnitAt(table, unit));
    const RawRecord* saved = SavedRecordOf(history, unit);
    step.push_back({.unit = unit, .before = saved != nullptr ? *saved : now, .after = now});
  }
  return step;
}

/// Creates the journal and its `.path` record under the first free name of `place`.
int CreateIn(Journal& journal, FileSystem& files, const RescueFolder& place, const FileStatus& of) {
  if (!ReadyFolder(files, place)) return EACCES;
  const bool recorded = !place.recordNames.empty();
  for (std::size_t i = 0; i < place.names.size(); ++i) {
    if (recorded) {
      const int error = WriteNewFile(files, place.recordNames[i], of, place.record);
      if (error == EEXIST) continue;
      if (error != 0) return error;
    }
    const int error = CreateCopyFile(files, place.names[i], of, journal.handle);
    if (error == 0) {
      journal.path = place.names[i];
      journal.recordPath = recorded ? place.recordNames[i] : std::string();
      files.Lock(journal.handle);  // a second editor at start sees a running one's journal as taken
      return 0;
    }
    if (recorded) files.Remove(place.recordNames[i]);
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

/// Creates a new journal, its header at its start.
int Create(Journal& journal, FileSystem& files, const std::string& fileName, const LoadedFile& loaded,
           const RescuePlaces& places) {
  int error = 0;
  for (const RescueFolder& place : CopyFolders(fileName, places, kJournalSuffix)) {
    error = CreateIn(journal, files, place, loaded.status);
    if (error == 0) break;
  }
  if (error != 0) return error;
  const std::string header = JournalHeader(WholePath(fileName), IdentityOf(loaded));
  journal.end = static_cast<std::int64_t>(header.size());
  journal.touched.clear();
  error = files.WriteAt(journal.handle, header.data(), header.size(), 0);
  if (error != 0) {
    RemoveJournal(journal, files);  // without its header it is nobody's
    return error;
  }
  files.SyncFolderOf(journal.path);  // so that the name outlasts a power cut too
  return 0;
}

}  // namespace

namespace {

/// Removes `path`, or keeps it to be tried again: a journal of a state the file has moved past must not stay.
void RemoveOrKeep(Journal& journal, FileSystem& files, const std::string& path) {
  if (const int error = files.Remove(path); error != 0 && error != ENOENT) journal.unremoved.push_back(path);
}

/// Tries again to remove what would not go before.
void RemoveLeftBehind(Journal& journal, FileSystem& files) {
  for (const std::string& path : std::exchange(journal.unremoved, {})) RemoveOrKeep(journal, files, path);
}

}  // namespace

void RemoveJournal(Journal& journal, FileSystem& files) {
  RemoveLeftBehind(journal, files);
  if (journal.path.empty()) return;
  if (journal.handle >= 0) files.Close(journal.handle);
  RemoveOrKeep(journal, files, journal.path);
  if (!journal.recordPath.empty()) RemoveOrKeep(journal, files, journal.recordPath);
  files.SyncFolderOf(journal.path);
  journal.path.clear();
  journal.recordPath.clear();
  journal.handle = -1;
  journal.end = 0;
  journal.touched.clear();
  journal.behind = true;  // a journal made after this starts from all that differs, unless a save says otherwise
}

void SyncJournal(Journal& journal, FileSystem& files, UnitHistory& history, const UnitTable& table,
                 const std::string& fileName, const LoadedFile& loaded, const RescuePlaces& places) {
  std::vector<HistoryStep> steps = TakeUnjournaled(history);
  const bool lost = history.unjournaledLost;
  history.unjournaledLost = false;
  if (journal.saves != history.saves) {
    // A save wrote every step: the next journal starts from the file as saved.
    RemoveJournal(journal, files);
    journal.saves = history.saves;
    journal.behind = false;
  }
  if (!history.ModifiedFlag) {
    // Undone back to the file: nothing to restore, and nothing to offer at the next start.
    RemoveJournal(journal, files);
    journal.behind = false;
    return;
  }
  if (steps.empty() && !lost) return;  // a key that changed nothing writes nothing
  if (lost || journal.behind) steps = {CatchUpStep(journal, history, table)};
  RemoveLeftBehind(journal, files);
  int error = journal.handle >= 0 ? 0 : Create(journal, files, fileName, loaded, places);
  std::string records;
  for (const HistoryStep& step : steps) records += JournalRecord(step);
  if (error == 0) error = files.WriteAt(journal.handle, records.data(), records.size(), journal.end);
  if (error == 0) error = files.SyncData(journal.handle);
  if (error == 0) {
    journal.end += static_cast<std::int64_t>(records.size());
    for (const HistoryStep& step : steps) {
      for (const UnitChange& change : step) journal.touched.insert(change.unit);
    }
    journal.behind = false;
    journal.problem.clear();
    return;
  }
  journal.problem = SystemReason(error);
  journal.behind = true;
  // A torn record would end what is read: cut it off, or start a new journal next time.
  if (journal.handle >= 0 && files.SetLength(journal.handle, journal.end) != 0) RemoveJournal(journal, files);
}

namespace {

/// A journal's steps as a restore on `now`: exact while the file is as the journal began, else merged.
void Replay(const JournalContents& contents, const UnitTable& now, const LoadedFile& loadedNow, KeptCopy& copy) {
  struct Touched {
    RawRecord base;  // before its first step
    RawRecord ours;  // after its last
  };
  std::map<int, Touched> touched;
  for (const HistoryStep& step : contents.steps) {
    for (const UnitChange& change : step) {
      if (change.unit < 1 || change.unit > UnitCount(now)) {
        copy.problem = "the journal changes unit " + std::to_string(change.unit) + ", and the file now has " +
                       std::to_string(UnitCount(now)) + " units";
        return;
      }
      const auto [entry, first] = touched.try_emplace(change.unit, Touched{change.before, change.after});
      if (!first) entry->second.ours = change.after;
    }
  }
  UnitTable restored = now;
  for (const auto& [unit, records] : touched) UnitAt(restored, unit) = SplitRecord(records.ours);
  if (contents.identity != IdentityOf(loadedNow)) {
    // Changed since by another program: what it changed and the journal did not is kept.
    UnitTable base = now;
    for (const auto& [unit, records] : touched) UnitAt(base, unit) = SplitRecord(records.base);
    MergeResult merge = MergeUnits(base, restored, now);
    if (!merge.merged) {
      copy.problem = merge.problem;
      return;
    }
    copy.bothChanged = merge.conflicts;
    copy.theirsChanged = merge.takenFromTheirs;
    copy.fileChangedSince = true;
    restored = std::move(merge.table);
  }
  for (const auto& [unit, records] : touched) {
    const RawRecord before = BuildRecord(UnitAt(now, unit));
    const RawRecord after = BuildRecord(UnitAt(restored, unit));
    if (before != after) copy.changes.push_back({.unit = unit, .before = before, .after = after});
  }
}

/// The whole of a journal, read through a handle that refuses a link; false when it is held
/// by a running editor or cannot be read.
bool ReadWholeJournal(FileSystem& files, const std::string& name, std::int64_t size, std::string& bytes) {
  FileHandle file(files);
  if (files.Open(name, OpenMode::ReadNoLink, 0, file.handle) != 0 || files.Lock(file.handle) != 0) return false;
  bytes.assign(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)), '\0');
  std::size_t got = 0;
  if (files.ReadAt(file.handle, bytes.data(), bytes.size(), 0, got) != 0) return false;
  bytes.resize(got);
  return true;
}

}  // namespace

std::vector<KeptCopy> JournalCopies(FileSystem& files, const std::string& fileName, const UnitTable& now,
                                    const LoadedFile& loadedNow, const RescuePlaces& places) {
  const std::string whole = WholePath(fileName);
  std::vector<KeptCopy> copies;
  for (const CopyOnDisk& found : OwnCopiesIn(files, CopyFolders(fileName, places, kJournalSuffix))) {
    std::string bytes;
    if (!ReadWholeJournal(files, found.name, found.status.size, bytes)) continue;
    const JournalContents contents = ReadJournalBytes(bytes);
    if (!contents.headerWhole || contents.path != whole) continue;  // not this file's journal
    KeptCopy& copy = copies.emplace_back();
    copy.kind = KeptCopy::Kind::Journal;
    copy.path = found.name;
    if (!found.recordName.empty()) copy.alsoRemoved.push_back(found.recordName);
    copy.writtenNanoseconds = found.status.modifiedNanoseconds;
    Replay(contents, now, loadedNow, copy);
  }
  std::stable_sort(copies.begin(), copies.end(),
                   [](const KeptCopy& a, const KeptCopy& b) { return a.writtenNanoseconds > b.writtenNanoseconds; });
  return copies;
}

}  // namespace kest
