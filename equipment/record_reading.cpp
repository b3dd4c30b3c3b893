/*
 * Reads chosen units without loading the whole file. A save cut short is dealt with first, then
 * the file is checked, the request is sorted and trimmed, and each run of neighbours is read and
 * split into units. FindReadUnit relies on the order this leaves: `numbers` ascending, and `units`
 * matching it index for index.
 */
#include "equipment/record_reading.h"

#include <algorithm>

#include "equipment/equipment_file.h"

namespace kest {

const Unit* FindReadUnit(const SomeUnits& read, int number) {
  const auto found = std::ranges::lower_bound(read.numbers, number);
  if (found == read.numbers.end() || *found != number) return nullptr;
  return &read.units[static_cast<std::size_t>(found - read.numbers.begin())];
}

// A failure part-way through the reads leaves `numbers` longer than `units`, so `read` may be
// searched only after success.
FileResult ReadSomeUnits(FileSystem& files, const std::string& fileName, std::span<const int> numbers,
                         const RescuePlaces& places, RecoveryMode mode, SomeUnits& read) {
  read = {};
  // Held until the records are read: no save of ours writes the file meanwhile.
  FileHandle held(files);
  const SaveRecovery recovery = FinishInterruptedSave(files, fileName, places, mode, &held);
  if (!recovery.usable) return {.failure = recovery.note};
  read.note = recovery.note;
  const FileCheck check = CheckEquipmentFile(files, fileName);
  if (check.outcome != FileCheck::Outcome::Ok) return {.failure = check.message};
  // Set before the loop, whose UnitCount(read) depends on it.
  read.recordCount = check.recordCount;
  for (const int number : numbers) {
    if (number >= 1 && number <= UnitCount(read)) read.numbers.push_back(number);
  }
  std::ranges::sort(read.numbers);
  read.numbers.erase(std::unique(read.numbers.begin(), read.numbers.end()), read.numbers.end());

  FileHandle file(files);
  if (const int error = files.Open(fileName, OpenMode::Read, 0, file.handle); error != 0) {
    return FileFailure(fileName, SystemReason(error));
  }
  if (const int error = files.StatusOf(file.handle, read.status); error != 0) {
    return FileFailure(fileName, SystemReason(error));
  }
  // Each run of neighbouring units is one read, its records as a save cut short will put them back.
  std::string bytes;
  // Units 3, 4, 9 and 40 take three reads: 3 with 4, then 9, then 40.
  for (std::size_t first = 0; first < read.numbers.size();) {
    std::size_t last = first;
    while (last + 1 < read.numbers.size() && read.numbers[last + 1] == read.numbers[last] + 1) ++last;
    const std::int64_t at = RecordOffset(read.numbers[first]);
    bytes.resize((last - first + 1) * kRecordSize);
    std::size_t got = 0;
    if (const int error = files.ReadAt(file.handle, bytes.data(), bytes.size(), at, got); error != 0) {
      return FileFailure(fileName, SystemReason(error));
    }
    if (got < bytes.size()) {
      return FileFailure(fileName, "file ended after " + std::to_string(at + static_cast<std::int64_t>(got)) +
                                       " bytes while reading its units");
    }
    for (const PutBackBytes& piece : recovery.putBack) {
      const std::int64_t from = std::max(at, piece.offset);
      const std::int64_t to = std::min(at + static_cast<std::int64_t>(bytes.size()),
                                       piece.offset + static_cast<std::int64_t>(piece.bytes.size()));
      // Copies just the overlap, before the records are split. For bytes 200 to 300 and a piece at
      // 250 to 260, 10 bytes go to index 50.
      if (from < to) std::copy_n(piece.bytes.data() + (from - piece.offset), to - from, bytes.data() + (from - at));
    }
    for (std::size_t i = 0; i <= last - first; ++i) {
      SplitRecordInto(bytes.data() + i * kRecordSize, read.units.emplace_back());
    }
    first = last + 1;
  }
  return {};
}

}  // namespace kest
