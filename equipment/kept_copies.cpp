#include "equipment/kept_copies.h"

#include <algorithm>

#include "equipment/equipment_file.h"
#include "equipment/journal.h"

namespace kest {
namespace {

/// `message` without the "PATH: " it starts with, since the window names the copy on a line of its own.
std::string WithoutPath(const std::string& message, const std::string& path) {
  const std::string prefix = path + ": ";
  return message.starts_with(prefix) ? message.substr(prefix.size()) : message;
}

}  // namespace

KeptCopy RescueCopyAt(FileSystem& files, const std::string& path, const UnitTable& now) {
  KeptCopy copy{.kind = KeptCopy::Kind::Rescue, .path = path};
  // A short name does not spell the file's path; its record of the path goes with it.
  if (const std::string record = CopyRecordName(path); !record.empty()) copy.alsoRemoved.push_back(record);
  FileStatus status;
  if (files.Status(path, false, status) == 0) copy.writtenNanoseconds = status.modifiedNanoseconds;
  const FileCheck check = CheckEquipmentFile(files, path);
  if (check.outcome != FileCheck::Outcome::Ok) {
    copy.problem = WithoutPath(check.message, path);
    return copy;
  }
  if (check.recordCount != RecordCount(now)) {
    copy.problem = "it holds " + std::to_string(check.recordCount - 1) + " units, the file " +
                   std::to_string(UnitCount(now));
    return copy;
  }
  LoadedFile read;
  try {
    read = ReadLoadedFile(files, path, check.recordCount);
  } catch (const FileError& error) {
    copy.problem = WithoutPath(error.what(), path);
    return copy;
  }
  for (int unit = 1; unit <= UnitCount(now); ++unit) {
    RawRecord after{};
    std::copy_n(read.records.data() + static_cast<std::size_t>(unit - 1) * kRecordSize, kRecordSize, after.data());
    const RawRecord before = BuildRecord(UnitAt(now, unit));
    if (before != after) copy.changes.push_back({.unit = unit, .before = before, .after = after});
  }
  return copy;
}

std::vector<KeptCopy> KeptCopiesOf(FileSystem& files, const std::string& fileName, const UnitTable& now,
                                   const LoadedFile& loadedNow, const RescuePlaces& places) {
  std::vector<KeptCopy> copies = JournalCopies(files, fileName, now, loadedNow, places);
  for (const std::string& path : ExistingRescues(files, fileName, places)) {
    copies.push_back(RescueCopyAt(files, path, now));
  }
  // Every kind of copy in one order, so the window asks about the latest work first.
  std::stable_sort(copies.begin(), copies.end(), [](const KeptCopy& a, const KeptCopy& b) {
    return a.writtenNanoseconds > b.writtenNanoseconds;
  });
  return copies;
}

CopyRemoval RemoveKeptCopy(FileSystem& files, const KeptCopy& copy) {
  bool removed = true;
  // A file already gone is as good as removed.
  const auto remove = [&](const std::string& path) {
    FileStatus status;
    if (files.Remove(path) != 0 && files.Status(path, false, status) == 0) removed = false;
  };
  remove(copy.path);
  for (const std::string& path : copy.alsoRemoved) remove(path);
  return removed ? CopyRemoval::Removed : CopyRemoval::Failed;
}

std::vector<OrphanedCopy> OrphanedCopies(FileSystem&, const RescuePlaces&) { return {}; }

std::vector<RunningEditor> RunningEditorsOf(FileSystem&, const std::string&, const RescuePlaces&) { return {}; }

}  // namespace kest
