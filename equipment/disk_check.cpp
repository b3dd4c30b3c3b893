#include "equipment/disk_check.h"

#include <cerrno>

#include "equipment/safe_save.h"

namespace kest {

DiskCheck CheckDisk(FileSystem& files, const std::string& fileName, const LoadedFile& loaded,
                    const RescuePlaces& places) {
  DiskCheck check;
  const auto unusable = [&](DiskChange change, std::string reason) {
    check.change = change;
    check.reason = std::move(reason);
    return check;
  };
  FileStatus now;
  if (const int error = files.Status(fileName, true, now); error != 0) {
    FileStatus link;
    if (error == ENOENT && files.Status(fileName, false, link) == 0) {
      return unusable(DiskChange::Unusable, "it is a link to a file that no longer exists");
    }
    if (error == ENOENT) {
      check.change = DiskChange::Deleted;
      return check;
    }
    return unusable(DiskChange::Unusable, SystemReason(error));
  }
  if (now.inode != loaded.status.inode || now.device != loaded.status.device) {
    return unusable(DiskChange::Replaced,
                    "another file has taken its name since it was loaded; saving would overwrite that file");
  }
  // The records are compared even when size and time look the same: a time can
  // be set back, and some file systems keep it only to the second or two.
  // A save cut short is no other program's change: its torn records are read as
  // its rollback copy puts them back, which the save does first.
  FileHandle reading(files);
  SaveRecovery recovery = FinishInterruptedSave(files, fileName, places, RecoveryMode::ReadOnly, &reading);
  if (!recovery.usable) {
    // A save that keeps the lock too long is no reason not to look: the save's own
    // check, under the lock, finds what changed.
    recovery = {};
    IgnoreResult(HoldForReading(files, fileName, reading), "unheld, the file is read all the same");
  }

  const int recordCount = static_cast<int>(loaded.records.size() / kRecordSize + 1);
  const FileCheck test = CheckEquipmentFile(files, fileName);
  if (test.outcome == FileCheck::Outcome::NotAnEquipmentFile) {
    return unusable(DiskChange::Unusable, "another program changed it, and it is no longer an equipment file");
  }
  if (test.outcome == FileCheck::Outcome::Refused) {
    return unusable(DiskChange::Unusable,
                    "another program changed it: " + WhatFailed({.failure = test.message}, fileName));
  }
  if (test.recordCount != recordCount) {
    return unusable(DiskChange::Unusable, "another program changed it, and it now holds " +
                                              std::to_string(test.recordCount - 1) + " units instead of " +
                                              std::to_string(recordCount - 1));
  }
  LoadedFile disk;
  if (const FileResult read = ReadLoadedFile(files, fileName, recordCount, disk); !read.Ok()) {
    return unusable(DiskChange::Unusable, WhatFailed(read, fileName));
  }
  IgnoreResult(UsePutBack(recovery, disk), "with nothing put back the records are compared as they are");
  for (std::size_t at = 0; at < disk.records.size(); at += kRecordSize) {
    if (disk.records.compare(at, kRecordSize, loaded.records, at, kRecordSize) != 0) ++check.differingUnits;
  }
  check.seen = disk;
  if (check.differingUnits == 0) return check;  // touched, or changed outside the records, which a save leaves alone
  check.change = DiskChange::UnitsChanged;
  check.onDisk = LoadedUnits(disk, recordCount);
  return check;
}

}  // namespace kest
