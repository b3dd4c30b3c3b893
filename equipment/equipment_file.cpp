#include "equipment/equipment_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>


namespace kest {

namespace {

/// The start-up check's answer when a file cannot be used at all.
FileCheck Refusal(const std::string& fileName, const std::string& reason) {
  return {.outcome = FileCheck::Outcome::Refused, .message = FileFailure(fileName, reason).failure};
}

/// The start-up check's answer when no equipment file is there: none at all, or a file without the marker.
FileCheck NoEquipmentFile(const std::string& fileName, const std::string& reason) {
  return {.outcome = FileCheck::Outcome::NotAnEquipmentFile, .message = FileFailure(fileName, reason).failure};
}

}  // namespace

FileCheck CheckEquipmentFile(FileSystem& files, const std::string& fileName) {
  FileCheck check;
  FileHandle file(files);
  if (const int error = files.Open(fileName, OpenMode::Read, 0, file.handle); error != 0) {
    // ENOTDIR means that a folder in the path is really a file, so nothing can exist under this
    // name either.
    if (error == ENOENT || error == ENOTDIR) return NoEquipmentFile(fileName, SystemReason(error));
    return Refusal(fileName, SystemReason(error));
  }
  FileStatus info;
  if (const int error = files.StatusOf(file.handle, info); error != 0) return Refusal(fileName, SystemReason(error));
  // This comes before any read, because a FIFO or a device has no length to compare with the
  // count. Opening with Read does not wait on a FIFO, so one gets this far.
  if (info.type != FileType::Regular) {
    return Refusal(fileName, info.type == FileType::Directory ? SystemReason(EISDIR) : "not a regular file");
  }

  char head[2 + kNameLength];
  std::size_t got = 0;
  if (const int error = files.ReadAt(file.handle, head, sizeof head, 0, got); error != 0) {
    return Refusal(fileName, SystemReason(error));
  }
  if (got < sizeof head) return NoEquipmentFile(fileName, "too short to be an equipment file");
  std::string marker(head + 2, kNameLength);
  StripTrailingNuls(marker);
  if (marker != kMarkerName) {
    return NoEquipmentFile(fileName, "not an equipment file (its first record is not \"" + std::string(kMarkerName) + "\")");
  }

  // The low byte comes first: 0x2C 0x01 gives 44 + 256 = 300. The unsigned casts keep a byte above
  // 0x7F from spreading its sign, and the 16-bit result turns 0xFFFF into -1, which the next test
  // refuses.
  const auto count = static_cast<std::int16_t>(static_cast<unsigned char>(head[0]) |
                                               (static_cast<unsigned char>(head[1]) << 8));
  if (count < 2) return Refusal(fileName, "the count word is " + std::to_string(count) + ", so the file holds no units");
  const std::int64_t expected = RecordOffset(count);
  // A longer file passes, since bytes may follow the last record.
  if (info.size < expected) {
    return Refusal(fileName, "file is too short for its " + std::to_string(count) + " records: expected at least " +
                                 std::to_string(expected) + " bytes, found " + std::to_string(info.size));
  }
  check.outcome = FileCheck::Outcome::Ok;
  check.recordCount = count;
  return check;
}

FileResult ReadLoadedFile(FileSystem& files, const std::string& fileName, int recordCount, LoadedFile& loaded) {
  // Read-only, so that a file without write permission can still be browsed.
  FileHandle file(files);
  if (const int error = files.Open(fileName, OpenMode::Read, 0, file.handle); error != 0) {
    return FileFailure(fileName, SystemReason(error));
  }
  LoadedFile read;
  if (const int error = files.StatusOf(file.handle, read.status); error != 0) {
    return FileFailure(fileName, SystemReason(error));
  }
  // One read of the count word and every record, into the string that keeps the records; the head is
  // then moved out of its front, so the file's bytes are neither copied whole nor held twice.
  std::string& bytes = read.records;
  bytes.resize(static_cast<std::size_t>(RecordOffset(std::max(recordCount, 1))));
  std::size_t got = 0;
  if (const int error = files.ReadAt(file.handle, bytes.data(), bytes.size(), 0, got); error != 0) {
    return FileFailure(fileName, SystemReason(error));
  }
  if (got < bytes.size()) {
    return FileFailure(fileName, "file ended after " + std::to_string(got) + " bytes while reading its units");
  }
  const auto headSize = static_cast<std::size_t>(RecordOffset(1));
  read.head.assign(bytes, 0, headSize);
  bytes.erase(0, headSize);
  loaded = std::move(read);
  return {};
}

namespace {

/// Splits the records `loaded` holds into `units`, each in place; a unit past them is split from zeros.
void SplitLoadedRecords(const LoadedFile& loaded, std::vector<Unit>& units) {
  static constexpr RawRecord kZeros{};
  const std::size_t whole = std::min(units.size(), loaded.records.size() / kRecordSize);
  for (std::size_t i = 0; i < whole; ++i) SplitRecordInto(loaded.records.data() + i * kRecordSize, units[i]);
  for (std::size_t i = whole; i < units.size(); ++i) SplitRecordInto(kZeros.data(), units[i]);
}

}  // namespace

UnitTable LoadedUnits(const LoadedFile& loaded, int recordCount) {
  UnitTable table = CreateUnitTable(recordCount);
  SplitLoadedRecords(loaded, table.Units);
  return table;
}

FileResult LoadUnits(FileSystem& files, UnitTable& table, const std::string& fileName, LoadedFile& loaded) {
  FileResult read = ReadLoadedFile(files, fileName, RecordCount(table), loaded);
  // Into the table the caller made for the count: one table, not a second one built beside it.
  if (read.Ok()) SplitLoadedRecords(loaded, table.Units);
  return read;
}

}  // namespace kest
