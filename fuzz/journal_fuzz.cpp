// Arbitrary journals through the journal reader. The input is read as pieces of a
// journal, and each piece that asks for it is sealed with the checksum of the bytes
// since the last seal, as the writer seals its header and each record, so the
// fuzzer reaches past the checksums into what they guard. Nothing after a tear
// may be read, a whole record added after a journal read to its end is one more
// step, each unit's last record is the one its last step wrote, and a journal cut
// short anywhere gives no more steps than the whole one.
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

#include "equipment/provenance.h"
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
  if ((input.Byte() & 1) != 0) journal = kest::ProvenanceHeader({.path = "/fuzz/UNITS.EQP"});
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
        journal += kest::ProvenanceRecord(step);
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string journal = JournalOf({.bytes = std::string_view(reinterpret_cast<const char*>(data), size)});
  const kest::ProvenanceContents contents = kest::ReadProvenanceBytes(journal);
  if (!contents.headerWhole && (contents.steps != 0 || !contents.units.empty() || contents.torn)) std::abort();

  // A whole record written after it is read as one more step, unless a tear came before: a tear ends the reading.
  if (contents.headerWhole && contents.problem.empty()) {
    kest::UnitChange change{.unit = 1};
    change.after.fill('\x5A');
    const kest::ProvenanceContents longer = kest::ReadProvenanceBytes(journal + kest::ProvenanceRecord({change}));
    if (longer.torn != contents.torn || longer.steps != contents.steps + (contents.torn ? 0 : 1)) std::abort();
    if (!contents.torn && (longer.units.count(1) == 0 || longer.units.at(1).ours != change.after)) std::abort();
  }

  // Cut short, it gives no step the whole did not.
  const std::size_t cut = size == 0 ? 0 : data[size - 1] * journal.size() / 255;
  const kest::ProvenanceContents shorter = kest::ReadProvenanceBytes(std::string_view(journal).substr(0, cut));
  if (contents.headerWhole && contents.problem.empty() && shorter.steps > contents.steps) std::abort();
  return 0;
}
