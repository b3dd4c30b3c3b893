// Where a kept copy came from and what it changes: one record for every kind of
// copy a run leaves to be used later. The journal is one (its header, then one
// record per step); a rescue copy's `.origin` beside it is another (the same
// header, then one record of every unit it changes). Read back, any of them
// replays onto the file as it is now in one way.
//
// Format, little-endian: a header ("KESTJNL2", the file's whole path, its device,
// inode, size, modification time and a hash of its records at the base, its unit
// count, the id of the process that wrote it and when it began, a checksum of all
// that; "KESTJNL1" has no count, process or time), then records (their length, the
// number of unit changes, each unit's number and its 50-byte record before and
// after, a checksum of all that). A record cut short or not matching its checksum
// ends what is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "equipment/equipment_file.h"
#include "equipment/file_system.h"
#include "equipment/kept_copy.h"
#include "equipment/unit_history.h"
#include "equipment/unit_tables.h"

namespace kest {

/// The most units a file can hold: its count word is a signed 16-bit number of records.
inline constexpr int kLargestUnitCount = 32766;
/// The longest whole path a provenance may name.
inline constexpr std::size_t kLongestRecordedPath = 4096;
/// The largest provenance that is read. A journal starts afresh once it passes kJournalFreshAfter, so even
/// with a full step of every one of 32,766 units after that, no journal this program writes comes near it.
inline constexpr std::int64_t kLargestProvenance = std::int64_t{1} << 30;
/// Past this length a journal is begun again with one step of all that differs from the file.
inline constexpr std::int64_t kJournalFreshAfter = std::int64_t{64} << 20;

/// The file as a copy's changes start from: as loaded or last saved.
struct BaseIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNanoseconds = 0;
  std::uint64_t recordsHash = 0;  ///< Fnv1aHash of records 1 to UnitCount
  friend bool operator==(const BaseIdentity&, const BaseIdentity&) = default;
};

/// The identity of the file `loaded` describes.
[[nodiscard]] BaseIdentity IdentityOf(const LoadedFile& loaded);

/// What a provenance's header says.
struct Provenance {
  std::string path;  ///< the file's whole path as it was opened
  BaseIdentity base;
  int units = 0;                       ///< the base's unit count; 0 when not recorded
  std::int64_t processId = 0;          ///< the process that wrote it; 0 when not recorded
  std::int64_t createdNanoseconds = 0; ///< when it was begun; 0 when not recorded
};

/// The longest header: its fixed part and the longest path.
inline constexpr std::size_t kLongestHeader = 8 + 4 + kLongestRecordedPath + 5 * 8 + 4 + 2 * 8 + 8;

/// Writes the header of `provenance` (its path at most kLongestRecordedPath) into `out`, which has room
/// for kLongestHeader bytes, and gives its length. Allocates nothing, for a crash handler.
[[nodiscard]] std::size_t PutProvenanceHeader(char* out, std::string_view path, const BaseIdentity& base, int units,
                                std::int64_t processId, std::int64_t createdNanoseconds);
/// The bytes of `provenance`'s header.
[[nodiscard]] std::string ProvenanceHeader(const Provenance& provenance);
/// The bytes of one record of `step`.
[[nodiscard]] std::string ProvenanceRecord(const HistoryStep& step);
/// The bytes of one record's head (its length and count of changes) for `changes` changes.
void PutRecordHead(char* out, std::uint32_t changes);
/// The bytes one change takes in a record: its unit number and the records before and after.
inline constexpr std::size_t kChangeBytes = 4 + 2 * kRecordSize;

/// One unit a copy changes: as at the base, and as the copy has it.
struct TouchedUnit {
  RawRecord base;
  RawRecord ours;
};

/// What a provenance holds, its steps folded into each unit's first and last record.
struct ProvenanceContents {
  bool headerWhole = false;  ///< false: nothing else is filled in
  Provenance of;
  std::map<int, TouchedUnit> units;
  int steps = 0;
  bool torn = false;     ///< bytes after the last whole record were left out
  std::string problem;   ///< why it cannot be used although its header is whole
};

/// Reads the provenance in the open file `handle` in bounded pieces: a size past kLargestProvenance
/// is refused once the header has been read, and no length in it is trusted before it is checked.
[[nodiscard]] ProvenanceContents ReadProvenance(FileSystem& files, int handle, std::int64_t size);
/// Reads a provenance's bytes; never throws on bad ones.
[[nodiscard]] ProvenanceContents ReadProvenanceBytes(std::string_view bytes);

/// Fills `copy` (provenance, otherFile, fileChangedSince, unitsThen, changes, theirsChanged,
/// bothChanged, problem) with what restoring `contents` onto the units `now` does, the file now being
/// `wholePath` as `loadedNow` describes it (nullptr: not known, the path is trusted). Onto the file
/// exactly as the base, the copy's units as they are; onto a file changed since, field by field.
/// A copy of another file (neither its identity nor its path with a matching base) is refused.
void ReplayOnto(const ProvenanceContents& contents, const std::string& wholePath, const UnitTable& now,
                const LoadedFile* loadedNow, KeptCopy& copy);

}  // namespace kest
