/*
 * Turns a provenance into bytes and back, and applies one that was read to a table of units. The
 * writers lay out numbers low byte first and close the header and each record with a checksum over
 * all its earlier bytes. The reader pulls the same fields in the same order through one Source,
 * from memory or from a file, and folds the records into one entry per unit. ReplayOnto then
 * weighs the recorded base against the units now and lists the changes to make, or says why it
 * refuses. A change to the layout has to be made in both the writers and the reader.
 */
#include "equipment/provenance.h"

#include <algorithm>
#include <cstring>

#include "equipment/rescue.h"
#include "equipment/unit_merge.h"

namespace kest {
namespace {

// Both magics are 8 bytes long, so Read takes kMagic.size() bytes once and compares them with
// either.
constexpr std::string_view kFirstMagic = "KESTJNL1";
constexpr std::string_view kMagic = "KESTJNL2";
/// The longest record: every unit changed in one step.
constexpr std::uint64_t kLongestPayload = 4 + std::uint64_t{kLargestUnitCount} * kChangeBytes;
/// How much of a file is read at a time.
constexpr std::size_t kPiece = std::size_t{1} << 20;

// Shifting makes the bytes the same on every host: 0x1234 in 4 bytes goes out as 34 12 00 00. Bits
// above `bytes` bytes are dropped. The returned position is just past what was written, so calls
// can be chained.
char* Put(char* out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) *out++ = static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

// Takes at most 8 bytes, as a ninth would shift by 64. The cast to unsigned char matters where
// char is signed: a byte of 0xFF would otherwise set all the higher bits too.
std::uint64_t Get(std::string_view in) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < in.size(); ++i) value |= std::uint64_t{static_cast<unsigned char>(in[i])} << (8 * i);
  return value;
}

/// Bytes in order, from memory or from a file read a bounded piece at a time.
class Source {
 public:
  explicit Source(std::string_view bytes) : view_(bytes), size_(static_cast<std::int64_t>(bytes.size())) {}
  Source(FileSystem& files, int handle, std::int64_t size) : files_(&files), handle_(handle), size_(size) {}

  /// The next `size` bytes, valid until the next call; false when fewer are left or a read fails.
  bool Take(std::size_t size, std::string_view& out) {
    // Compares with what is left instead of adding `size` to `at_`, so a huge `size` cannot
    // overflow. `at_` moves only after this check and so stays within `size_`.
    if (static_cast<std::uint64_t>(size_ - at_) < size) return false;
    if (files_ == nullptr) {
      out = view_.substr(static_cast<std::size_t>(at_), size);
    } else {
      // Refills unless the whole range is already buffered. With bytes 0 to 1048576 held, 12 bytes
      // at 1048570 would end at 1048582, so the buffer is read anew from 1048570 and the view
      // stays in one piece.
      if (at_ < bufferAt_ || at_ + static_cast<std::int64_t>(size) > bufferAt_ + static_cast<std::int64_t>(buffer_.size())) {
        if (!Fill(size)) return false;
      }
      out = std::string_view(buffer_).substr(static_cast<std::size_t>(at_ - bufferAt_), size);
    }
    at_ += static_cast<std::int64_t>(size);
    return true;
  }
  /// The next number of `bytes` bytes, little-endian; `ok` turns false past the end.
  std::uint64_t Number(int bytes, std::uint64_t& hash, bool& ok) {
    std::string_view taken;
    // Once `ok` is false every later call gives 0 and takes nothing, so a caller can read a run of
    // fields and check once at the end.
    if (!ok || !Take(static_cast<std::size_t>(bytes), taken)) {
      ok = false;
      return 0;
    }
    hash = Fnv1aMore(hash, taken);
    return Get(taken);
  }
  bool AtEnd() const { return at_ >= size_; }
  std::int64_t Size() const { return size_; }

 private:
  bool Fill(std::size_t size) {
    // Reads ahead by up to kPiece, but not past the end, so many small fields cost one read. Take
    // has checked that `size` bytes are left, so `want` is at least `size`.
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(size_ - at_, static_cast<std::int64_t>(std::max(size, kPiece))));
    buffer_.assign(want, '\0');
    bufferAt_ = at_;
    std::size_t filled = 0;
    while (filled < want) {
      std::size_t got = 0;
      if (files_->ReadAt(handle_, buffer_.data() + filled, want - filled, at_ + static_cast<std::int64_t>(filled), got) != 0 ||
          got == 0) {
        break;
      }
      filled += got;
    }
    buffer_.resize(filled);
    // A read that stops early still serves as long as the bytes asked for arrived.
    return filled >= size;
  }
  std::string_view view_;
  FileSystem* files_ = nullptr;
  int handle_ = -1;
  std::int64_t size_ = 0;
  std::int64_t at_ = 0;
  std::string buffer_;
  std::int64_t bufferAt_ = 0;
};

/// Reads one record into `contents`; false at a tear (cut short, too long, or not what its checksum says).
bool ReadRecord(Source& source, ProvenanceContents& contents) {
  std::string_view taken;
  if (!source.Take(4, taken)) return false;
  const std::uint64_t length = Get(taken);
  // Checked before the length is used, so a damaged one cannot ask for a huge buffer. With 50-byte
  // records a change takes 104 bytes: two changes give 4 + 208 = 212, and 213 is refused.
  if (length < 4 || length > kLongestPayload || (length - 4) % kChangeBytes != 0) return false;
  std::uint64_t hash = Fnv1aMore(Fnv1aHash(""), taken);
  // Payload and checksum are taken together because a second Take could replace the buffer under
  // the first view. The length's own bytes were hashed above for the same reason.
  if (!source.Take(static_cast<std::size_t>(length) + 8, taken)) return false;
  const std::string_view payload = taken.substr(0, static_cast<std::size_t>(length));
  if (Fnv1aMore(hash, payload) != Get(taken.substr(payload.size()))) return false;
  if (Get(payload.substr(0, 4)) != (length - 4) / kChangeBytes) return false;
  for (std::size_t at = 4; at < payload.size(); at += kChangeBytes) {
    const auto unit = static_cast<std::int64_t>(Get(payload.substr(at, 4)));
    TouchedUnit change;
    std::memcpy(change.base.data(), payload.data() + at + 4, kRecordSize);
    std::memcpy(change.ours.data(), payload.data() + at + 4 + kRecordSize, kRecordSize);
    // The checksum matched, so this is no tear: the first such unit is kept as the problem, which
    // makes ReplayOnto refuse the copy, and reading goes on.
    if (unit < 1 || unit > kLargestUnitCount) {
      if (contents.problem.empty()) contents.problem = "it changes unit " + std::to_string(unit) + ", which no file has";
      continue;
    }
    // The first change of a unit sets its base and later ones replace only `ours`. Steps A to B
    // and then B to C leave base A and ours C.
    const auto [entry, first] = contents.units.try_emplace(static_cast<int>(unit), change);
    if (!first) entry->second.ours = change.ours;
  }
  ++contents.steps;
  return true;
}

// Every return before `headerWhole` is set leaves the contents at their defaults, so a half-read
// header hands on no fields.
ProvenanceContents Read(Source& source) {
  ProvenanceContents contents;
  std::string_view taken;
  if (!source.Take(kMagic.size(), taken) || (taken != kMagic && taken != kFirstMagic)) return contents;
  const bool withProcess = taken == kMagic;
  std::uint64_t hash = Fnv1aMore(Fnv1aHash(""), taken);
  bool ok = true;
  const std::uint64_t pathLength = source.Number(4, hash, ok);
  if (!ok || pathLength > kLongestRecordedPath || !source.Take(static_cast<std::size_t>(pathLength), taken)) {
    return contents;
  }
  Provenance of{.path = std::string(taken)};
  hash = Fnv1aMore(hash, taken);
  of.base.device = source.Number(8, hash, ok);
  of.base.inode = source.Number(8, hash, ok);
  of.base.size = static_cast<std::int64_t>(source.Number(8, hash, ok));
  of.base.modifiedNanoseconds = static_cast<std::int64_t>(source.Number(8, hash, ok));
  of.base.recordsHash = source.Number(8, hash, ok);
  if (withProcess) {
    // Limited before it is narrowed to int: a recorded 4,000,000,000 becomes 32767, which is more
    // units than a file can hold, instead of turning negative.
    of.units = static_cast<int>(std::min<std::uint64_t>(source.Number(4, hash, ok), kLargestUnitCount + 1));
    of.processId = static_cast<std::int64_t>(source.Number(8, hash, ok));
    of.createdNanoseconds = static_cast<std::int64_t>(source.Number(8, hash, ok));
  }
  const std::uint64_t expected = hash;
  std::uint64_t ignored = 0;
  // The stored checksum goes through a throwaway hash, since it covers the bytes before it and not
  // itself.
  if (source.Number(8, ignored, ok) != expected || !ok) return contents;
  contents.headerWhole = true;
  contents.of = std::move(of);
  // Tested after the header is taken over, so the caller still learns which file an oversized one
  // belongs to.
  if (source.Size() > kLargestProvenance) {
    contents.problem = "it is " + std::to_string(source.Size()) + " bytes long, more than any journal holds";
    return contents;
  }
  while (!source.AtEnd()) {
    if (!ReadRecord(source, contents)) {
      // The records before a tear stay in `contents`; nothing after it is looked at, since where
      // the next record starts is no longer known.
      contents.torn = true;
      break;
    }
  }
  return contents;
}

}  // namespace

BaseIdentity IdentityOf(const LoadedFile& loaded) {
  return {.device = loaded.status.device, .inode = loaded.status.inode, .size = loaded.status.size,
          .modifiedNanoseconds = loaded.status.modifiedNanoseconds, .recordsHash = Fnv1aHash(loaded.records)};
}

std::size_t PutProvenanceHeader(char* out, std::string_view path, const BaseIdentity& base, int units,
                                std::int64_t processId, std::int64_t createdNanoseconds) {
  // Keeps the header within the kLongestHeader bytes that `out` must have. Apart from the path it
  // takes 80 bytes, so a 16-byte path gives 96.
  path = path.substr(0, std::min(path.size(), kLongestRecordedPath));
  char* at = out;
  std::memcpy(at, kMagic.data(), kMagic.size());
  at += kMagic.size();
  at = Put(at, path.size(), 4);
  std::memcpy(at, path.data(), path.size());
  at += path.size();
  at = Put(at, base.device, 8);
  at = Put(at, base.inode, 8);
  at = Put(at, static_cast<std::uint64_t>(base.size), 8);
  at = Put(at, static_cast<std::uint64_t>(base.modifiedNanoseconds), 8);
  at = Put(at, base.recordsHash, 8);
  at = Put(at, static_cast<std::uint64_t>(units), 4);
  at = Put(at, static_cast<std::uint64_t>(processId), 8);
  at = Put(at, static_cast<std::uint64_t>(createdNanoseconds), 8);
  // Covers everything from the magic on, as Read hashes it.
  at = Put(at, Fnv1aHash(std::string_view(out, static_cast<std::size_t>(at - out))), 8);
  return static_cast<std::size_t>(at - out);
}

std::string ProvenanceHeader(const Provenance& provenance) {
  std::string out(kLongestHeader, '\0');
  out.resize(PutProvenanceHeader(out.data(), provenance.path, provenance.base, provenance.units, provenance.processId,
                                 provenance.createdNanoseconds));
  return out;
}

void PutRecordHead(char* out, std::uint32_t changes) {
  // The length counts the 4 bytes of the change count but neither itself nor the checksum: 3
  // changes give 4 + 312 = 316.
  out = Put(out, 4 + std::uint64_t{changes} * kChangeBytes, 4);
  Put(out, changes, 4);
}

// An empty step still gives a valid record of 16 bytes: the head with length 4 and count 0, then
// the checksum.
std::string ProvenanceRecord(const HistoryStep& step) {
  std::string out(8, '\0');
  PutRecordHead(out.data(), static_cast<std::uint32_t>(step.size()));
  for (const UnitChange& change : step) {
    char unit[4];
    Put(unit, static_cast<std::uint64_t>(change.unit), 4);
    out.append(unit, sizeof unit);
    out.append(change.before.data(), change.before.size());
    out.append(change.after.data(), change.after.size());
  }
  char checksum[8];
  Put(checksum, Fnv1aHash(out), 8);
  return out.append(checksum, sizeof checksum);
}

ProvenanceContents ReadProvenance(FileSystem& files, int handle, std::int64_t size) {
  // A negative size counts as empty, which Read answers with `headerWhole` false.
  Source source(files, handle, std::max<std::int64_t>(size, 0));
  return Read(source);
}

ProvenanceContents ReadProvenanceBytes(std::string_view bytes) {
  Source source(bytes);
  return Read(source);
}

void ReplayOnto(const ProvenanceContents& contents, const std::string& wholePath, const UnitTable& now,
                const LoadedFile* loadedNow, KeptCopy& copy) {
  copy.provenance = true;
  copy.unitsThen = contents.of.units;
  if (!contents.problem.empty()) {
    copy.problem = contents.problem;
    return;
  }
  const BaseIdentity& base = contents.of.base;
  const bool sameFile =
      loadedNow == nullptr || (base.device == loadedNow->status.device && base.inode == loadedNow->status.inode);
  // A count of 0 means the header did not record one, so it cannot disagree.
  const bool sameCount = contents.of.units == 0 || contents.of.units == UnitCount(now);
  // Compares the records themselves, not size or time, so a file rewritten with the same records
  // still counts as the base.
  const bool asBase = sameCount && base.recordsHash == Fnv1aHash(RecordBytes(now));
  copy.otherFile = !sameFile;
  // A file with another identity is accepted only at the same path and with its records still
  // equal to the base, as when it was replaced by an identical one. `otherFile` stays set even
  // then.
  if (!sameFile && !(contents.of.path == wholePath && asBase)) {
    copy.problem = "it was made for another file than the one now at this name";
    return;
  }
  if (!sameCount) {
    copy.problem = "it holds " + std::to_string(contents.of.units) + " units, the file " + std::to_string(UnitCount(now));
    return;
  }
  // The map is ordered, so its last key is the highest unit. This keeps the UnitAt calls below in
  // range when no count was recorded.
  if (!contents.units.empty() && contents.units.rbegin()->first > UnitCount(now)) {
    copy.problem = "it changes unit " + std::to_string(contents.units.rbegin()->first) + ", and the file has " +
                   std::to_string(UnitCount(now)) + " units";
    return;
  }
  UnitTable restored = now;
  for (const auto& [unit, records] : contents.units) UnitAt(restored, unit) = SplitRecord(records.ours);
  if (!asBase) {
    // Changed since by another program: what it changed and the copy did not is kept.
    UnitTable baseTable = now;
    // Units the copy did not touch have no recorded base, so they keep their present value in all
    // three tables and the merge finds no difference in them.
    for (const auto& [unit, records] : contents.units) UnitAt(baseTable, unit) = SplitRecord(records.base);
    MergeResult merge = MergeUnits(baseTable, restored, now);
    if (!merge.merged) {
      copy.problem = merge.problem;
      return;
    }
    copy.bothChanged = std::move(merge.conflicts);
    copy.theirsChanged = merge.takenFromTheirs;
    copy.fileChangedSince = true;
    restored = std::move(merge.table);
  }
  for (const auto& [unit, records] : contents.units) {
    // `before` is the file's record now, not the copy's base, so the changes apply to the file as
    // it stands. A unit that already has the restored value is left out.
    const RawRecord before = BuildRecord(UnitAt(now, unit));
    const RawRecord after = BuildRecord(UnitAt(restored, unit));
    if (before != after) copy.changes.push_back({.unit = unit, .before = before, .after = after});
  }
}

}  // namespace kest
