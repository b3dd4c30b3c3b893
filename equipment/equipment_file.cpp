#include "equipment/equipment_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "equipment/system_file.h"

namespace kest {
namespace {

std::string Failure(const std::string& fileName, const std::string& what) { return fileName + ": " + what; }

/// Throws the failure of the last call on `file`.
[[noreturn]] void ThrowSystemError(const std::string& fileName, const SystemFile& file) {
  throw FileError(Failure(fileName, file.Error().reason));
}

/// The start-up check's answer when a file cannot be used at all.
FileCheck Refusal(const std::string& fileName, const std::string& reason) {
  return {.outcome = FileCheck::Outcome::Refused, .message = Failure(fileName, reason)};
}

/// Not an equipment file at all: answered with the usage lines, after the reason.
FileCheck NotOne(const std::string& fileName, const std::string& reason) {
  return {.outcome = FileCheck::Outcome::Usage, .message = Failure(fileName, reason)};
}

}  // namespace

FileCheck CheckEquipmentFile(const std::string& fileName) {
  FileCheck check;
  SystemFile file;
  if (!file.Open(fileName, SystemFile::Access::Read)) {
    if (file.Error().missing) return NotOne(fileName, file.Error().reason);
    return Refusal(fileName, file.Error().reason);
  }
  FileKind kind = FileKind::Other;
  std::int64_t size = 0;
  if (!file.Describe(kind, size)) return Refusal(fileName, file.Error().reason);
  if (kind == FileKind::Directory) return Refusal(fileName, "Is a directory");
  if (kind != FileKind::Regular) return Refusal(fileName, "not a regular file");

  char head[2 + kNameLength];
  std::size_t got = 0;
  if (!file.ReadAt(head, sizeof head, 0, got)) return Refusal(fileName, file.Error().reason);
  if (got < sizeof head) return NotOne(fileName, "too short to be an equipment file");
  std::string marker(head + 2, kNameLength);
  StripTrailingNuls(marker);
  if (marker != kMarkerName) {
    return NotOne(fileName, "not an equipment file (its first record is not \"" + std::string(kMarkerName) + "\")");
  }

  const auto count = static_cast<std::int16_t>(static_cast<unsigned char>(head[0]) |
                                               (static_cast<unsigned char>(head[1]) << 8));
  if (count < 2) return Refusal(fileName, "the count word is " + std::to_string(count) + ", so the file holds no units");
  const std::int64_t expected = RecordOffset(count);
  if (size < expected) {
    return Refusal(fileName, "file is too short for its " + std::to_string(count) + " records: expected at least " +
                                 std::to_string(expected) + " bytes, found " + std::to_string(size));
  }
  check.outcome = FileCheck::Outcome::Ok;
  check.recordCount = count;
  return check;
}

void LoadUnits(UnitTable& table, const std::string& fileName) {
  // Read-only, so that a file without write permission can still be browsed.
  SystemFile file;
  if (!file.Open(fileName, SystemFile::Access::Read)) ThrowSystemError(fileName, file);
  const int count = table.UnitCount;
  std::vector<char> bytes(static_cast<std::size_t>(count) * kRecordSize, ' ');
  std::size_t got = 0;
  if (!file.ReadAt(bytes.data(), bytes.size(), RecordOffset(1), got)) ThrowSystemError(fileName, file);
  if (got < bytes.size()) {
    throw FileError(Failure(fileName, "file ended after " + std::to_string(RecordOffset(1) + static_cast<std::int64_t>(got)) +
                                          " bytes while reading its units"));
  }
  for (int i = 1; i <= count; ++i) {
    RawRecord record;
    std::memcpy(record.data(), bytes.data() + static_cast<std::size_t>(i - 1) * kRecordSize, kRecordSize);
    SplitRecord(table, i, record);
  }
}

void SaveUnits(UnitTable& table, const std::string& fileName, int& modifiedFlag) {
  const int count = table.UnitCount;
  // Every record is built before the first write, so a failure to build writes nothing.
  std::vector<char> bytes(static_cast<std::size_t>(count) * kRecordSize);
  for (int i = 1; i <= count; ++i) {
    table.RawRecords[i] = BuildRecord(table, i);
    std::memcpy(bytes.data() + static_cast<std::size_t>(i - 1) * kRecordSize, table.RawRecords[i].data(),
                kRecordSize);
  }
  // In place: nothing cut off and nothing created, so the count word, record 0,
  // the bytes after the last record and the length stay exactly as they are.
  SystemFile file;
  if (!file.Open(fileName, SystemFile::Access::Write)) ThrowSystemError(fileName, file);
  if (!file.WriteAt(bytes.data(), bytes.size(), RecordOffset(1))) ThrowSystemError(fileName, file);
  if (!file.Flush() || !file.Close()) ThrowSystemError(fileName, file);
  modifiedFlag = 0;
}

void SaveUnitsCopy(const UnitTable& table, const std::string& fileName, const std::string& copyName) {
  SystemFile original;
  if (!original.Open(fileName, SystemFile::Access::Read)) ThrowSystemError(fileName, original);
  FileKind kind = FileKind::Other;
  std::int64_t size = 0;
  if (!original.Describe(kind, size)) ThrowSystemError(fileName, original);
  std::vector<char> bytes(static_cast<std::size_t>(std::max<std::int64_t>(size, RecordOffset(table.RecordCount))));
  std::size_t got = 0;
  if (!original.ReadAt(bytes.data(), static_cast<std::size_t>(size), 0, got)) ThrowSystemError(fileName, original);
  for (int i = 1; i <= table.UnitCount; ++i) {
    const RawRecord record = BuildRecord(table, i);
    std::memcpy(bytes.data() + RecordOffset(i), record.data(), kRecordSize);
  }
  SystemFile copy;
  if (!copy.Open(copyName, SystemFile::Access::Truncate)) ThrowSystemError(copyName, copy);
  if (!copy.WriteAt(bytes.data(), bytes.size(), 0) || !copy.Flush() || !copy.Close()) ThrowSystemError(copyName, copy);
}

}  // namespace kest
