// Arbitrary journals through the journal reader. The input is read as pieces of a
// journal, and each piece that asks for it is sealed with the checksum of the bytes
// since the last seal, as the writer seals its header and each record, so the
// fuzzer reaches past the checksums into what they guard. Whatever the reader
// takes must be exactly what the writer writes for those steps, nothing after a
// tear may be read, and a journal cut short anywhere must give the steps of the
// whole one up to the cut, never others.
//
// The input: one byte whose lowest bit starts the journal with a real header, then
// pieces, each a byte that says what it is (its top two bits) and what follows:
//   0, L, L bytes             the bytes as they are
//   1, L, L bytes             the bytes, sealed
//   2 (+ n - 1 in the low two bits), then per change its unit (2 bytes) and the
//                             bytes its record before and after is filled with:
//                             a real record of n unit changes
//   3, L, L bytes             the bytes behind their length (4 bytes), sealed: a record's frame
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "equipment/journal.h"
#include "equipment/rescue.h"

namespace {

/// The fuzzer's bytes, taken from the front; zeros once they run out.
struct Input {
  std::string_view bytes;
  bool Empty() const { return bytes.empty(); }
  std::uint8_t Byte() {
    if (bytes.empty()) return 0;
    const auto byte = static_cast<std::uint8_t>(bytes.front());
    bytes.remove_prefix(1);
    return byte;
  }
  std::string_view Take(std::size_t size) {
    const std::string_view taken = bytes.substr(0, size);
    bytes.remove_prefix(taken.size());
    return taken;
  }
};

void PutNumber(std::string& out, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

/// The journal the input describes.
std::string JournalOf(Input input) {
  std::string journal;
  std::size_t sealedUpTo = 0;
  const auto seal = [&] {
    PutNumber(journal, kest::Fnv1aHash(std::string_view(journal).substr(sealedUpTo)), 8);
    sealedUpTo = journal.size();
  };
  if ((input.Byte() & 1) != 0) journal = kest::JournalHeader("/fuzz/UNITS.EQP", kest::JournalIdentity{});
  sealedUpTo = journal.size();
  while (!input.Empty()) {
    const std::uint8_t piece = input.Byte();
    switch (piece >> 6) {
      case 0:
        journal += input.Take(input.Byte());
        break;
      case 1:
        journal += input.Take(input.Byte());
        seal();
        break;
      case 2: {
        kest::HistoryStep step((piece & 3) + 1);
        for (kest::UnitChange& change : step) {
          const int low = input.Byte();
          change.unit = low | (input.Byte() << 8);
          change.before.fill(static_cast<char>(input.Byte()));
          change.after.fill(static_cast<char>(input.Byte()));
        }
        journal += kest::JournalRecord(step);
        sealedUpTo = journal.size();
        break;
      }
      default: {
        const std::string_view framed = input.Take(input.Byte());
        PutNumber(journal, framed.size(), 4);
        journal += framed;
        seal();
        break;
      }
    }
  }
  return journal;
}

std::string RecordsOf(const kest::JournalContents& contents) {
  std::string records;
  for (const kest::HistoryStep& step : contents.steps) records += kest::JournalRecord(step);
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string journal = JournalOf({.bytes = std::string_view(reinterpret_cast<const char*>(data), size)});
  const kest::JournalContents contents = kest::ReadJournalBytes(journal);
  if (!contents.headerWhole && (!contents.steps.empty() || contents.torn)) std::abort();
  const std::string records = RecordsOf(contents);
  // Read to its end, the journal ends in exactly the records of the steps read.
  if (contents.headerWhole && !contents.torn && !std::string_view(journal).ends_with(records)) std::abort();
  if (contents.torn && records.size() >= journal.size()) std::abort();

  // A whole record written after it is read as one more step, unless a tear came before: a tear ends the reading.
  if (contents.headerWhole) {
    const std::string more = kest::JournalRecord({kest::UnitChange{.unit = 1}});
    const kest::JournalContents longer = kest::ReadJournalBytes(journal + more);
    if (longer.torn != contents.torn || RecordsOf(longer) != (contents.torn ? records : records + more)) std::abort();
  }

  // Cut short, it gives the steps of the whole before the cut.
  const std::size_t cut = size == 0 ? 0 : data[size - 1] * journal.size() / 255;
  const std::string cutRecords = RecordsOf(kest::ReadJournalBytes(std::string_view(journal).substr(0, cut)));
  if (!std::string_view(records).starts_with(cutRecords)) std::abort();
  return 0;
}
