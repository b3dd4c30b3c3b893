#include "equipment/safe_save.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "equipment/copy_trust.h"

namespace kest {

// Why a rollback copy and not a new file renamed over the old one: the game
// and the user may rely on the file's hard links, owner and group, which a
// rename cannot keep for a user who does not own the file, and a rename would
// have to copy the bytes after the last record, which may be huge. Writing in
// place keeps all of that; the copy makes it all or nothing.

namespace {

/// The rollback copy: a header naming the file, the save and the runs of records it
/// writes, then the bytes those runs hold before the save, then the bytes it writes there,
/// so that every record the save touches can be told to be old, new, or torn between the two.
/// Copies of version 2, one run from record 1 to the last, were written by earlier versions
/// and are still finished.
constexpr char kMagic[] = "KESTEDIT ROLLBACK 3";  // 19 characters and a NUL: 20 bytes
constexpr char kMagicOfVersion2[] = "KESTEDIT ROLLBACK 2";
constexpr std::size_t kMagicSize = sizeof kMagic;
static_assert(sizeof kMagicOfVersion2 == kMagicSize);
/// Version 2: the magic, device, inode, size, offset, length, body hash, header hash.
constexpr std::size_t kHeaderSizeOfVersion2 = kMagicSize + 7 * 8;
/// Version 3 before its runs: the magic, device, inode, size, number of runs, body hash; after them, the header hash.
constexpr std::size_t kHeaderFixedSize = kMagicSize + 5 * 8;
/// The most runs a save writes: every other record of the largest file.
constexpr std::int64_t kMostRuns = 32767;

/// One run of whole records a save writes.
struct Run {
  std::int64_t offset = 0;  ///< where it begins in the file
  std::int64_t length = 0;  ///< how many bytes
};

struct RollbackHeader {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;  ///< the file's length when the save began
  std::vector<Run> runs;  ///< what the save writes, in file order
  std::uint64_t bodyHash = 0;
};

/// How many bytes of records the runs hold together.
std::int64_t RunBytes(const std::vector<Run>& runs) {
  std::int64_t total = 0;
  for (const Run& run : runs) total += run.length;
  return total;
}

/// Enough to tell a torn copy from a whole one.
std::uint64_t Hash(std::string_view bytes) { return Fnv1aHash(bytes); }

void PutNumber(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint64_t GetNumber(std::string_view in, std::size_t at) {
  std::uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value |= std::uint64_t{static_cast<unsigned char>(in[at + i])} << (8 * i);
  return value;
}

std::string HeaderBytes(const RollbackHeader& header) {
  std::string out(kMagic, kMagicSize);
  for (const std::uint64_t value : {header.device, header.inode, static_cast<std::uint64_t>(header.size),
                                    static_cast<std::uint64_t>(header.runs.size()), header.bodyHash}) {
    PutNumber(out, value);
  }
  for (const Run& run : header.runs) {
    PutNumber(out, static_cast<std::uint64_t>(run.offset));
    PutNumber(out, static_cast<std::uint64_t>(run.length));
  }
  PutNumber(out, Hash(out));  // a torn header is told from a whole one
  return out;
}

/// True when `bytes` may be what a save left of its copy before it was whole.
bool LooksTorn(std::string_view bytes) {
  for (const char* magic : {kMagic, kMagicOfVersion2}) {
    const std::string_view whole(magic, kMagicSize);
    if (bytes.size() < kMagicSize ? whole.starts_with(bytes) : bytes.starts_with(whole)) return true;
  }
  return false;
}

/// True when the runs are whole records of the file, in order, none overlapping another.
bool RunsFit(const RollbackHeader& header) {
  std::int64_t end = RecordOffset(1);
  for (const Run& run : header.runs) {
    if (run.offset < end || run.length <= 0 || run.length % kRecordSize != 0) return false;
    if ((run.offset - RecordOffset(1)) % kRecordSize != 0 || run.length > header.size - run.offset) return false;
    end = run.offset + run.length;
  }
  return true;
}

/// True when the first `headerSize` bytes are a whole header (its last 8 the hash of the rest); reads
/// the file's device, inode and size, which both versions keep first, into `header`.
bool ReadWholeHeader(std::string_view bytes, std::size_t headerSize, RollbackHeader& header) {
  if (bytes.size() < headerSize || GetNumber(bytes, headerSize - 8) != Hash(bytes.substr(0, headerSize - 8))) {
    return false;
  }
  header.device = GetNumber(bytes, kMagicSize);
  header.inode = GetNumber(bytes, kMagicSize + 8);
  header.size = static_cast<std::int64_t>(GetNumber(bytes, kMagicSize + 16));
  return true;
}

/// Reads the header of version 2 into `header`: one run, from record 1 to the last.
bool ParseVersion2(std::string_view bytes, RollbackHeader& header, std::size_t& headerSize) {
  headerSize = kHeaderSizeOfVersion2;
  if (!ReadWholeHeader(bytes, headerSize, header)) return false;
  const Run run = {.offset = static_cast<std::int64_t>(GetNumber(bytes, kMagicSize + 24)),
                   .length = static_cast<std::int64_t>(GetNumber(bytes, kMagicSize + 32))};
  header.bodyHash = GetNumber(bytes, kMagicSize + 40);
  header.runs.push_back(run);
  return true;
}

/// Reads the header of version 3 into `header`.
bool ParseVersion3(std::string_view bytes, RollbackHeader& header, std::size_t& headerSize) {
  if (bytes.size() < kHeaderFixedSize) return false;
  const std::uint64_t count = GetNumber(bytes, kMagicSize + 24);
  if (count == 0 || count > static_cast<std::uint64_t>(kMostRuns)) return false;
  headerSize = kHeaderFixedSize + static_cast<std::size_t>(count) * 16 + 8;
  if (!ReadWholeHeader(bytes, headerSize, header)) return false;
  header.bodyHash = GetNumber(bytes, kMagicSize + 32);
  for (std::size_t at = kHeaderFixedSize; at + 8 < headerSize; at += 16) {
    header.runs.push_back({.offset = static_cast<std::int64_t>(GetNumber(bytes, at)),
                           .length = static_cast<std::int64_t>(GetNumber(bytes, at + 8))});
  }
  return true;
}

/// What the bytes at a copy's name are.
enum class Parsed {
  Whole,     ///< a complete rollback copy
  Torn,      ///< what a save may have left of its copy before it was whole
  NotACopy,  ///< anything else
};

/// Reads a rollback copy of either version: its header, and where its body begins.
Parsed ParseRollback(std::string_view bytes, RollbackHeader& header, std::size_t& headerSize) {
  if (!LooksTorn(bytes)) return Parsed::NotACopy;
  if (bytes.size() < kMagicSize) return Parsed::Torn;
  const std::string_view magic = bytes.substr(0, kMagicSize);
  const bool parsed = magic == std::string_view(kMagic, kMagicSize) ? ParseVersion3(bytes, header, headerSize)
                                                                    : ParseVersion2(bytes, header, headerSize);
  if (!parsed) return Parsed::Torn;
  // A whole header that names runs no save of ours writes is no copy of ours.
  if (!RunsFit(header)) return Parsed::NotACopy;
  if (bytes.size() != headerSize + 2 * static_cast<std::size_t>(RunBytes(header.runs))) return Parsed::Torn;
  return Hash(bytes.substr(headerSize)) == header.bodyHash ? Parsed::Whole : Parsed::Torn;
}

/// The failure of a save that changed nothing in the file.
FileResult Refused(const std::string& fileName, const std::string& what) {
  return FileFailure(fileName, what + "; nothing was written");
}

/// Reads exactly `size` bytes at `offset` into `data`; a short file is an error.
int ReadExactlyInto(FileSystem& files, int handle, char* data, std::size_t size, std::int64_t offset) {
  std::size_t got = 0;
  if (const int error = files.ReadAt(handle, data, size, offset, got); error != 0) return error;
  return got == size ? 0 : EIO;
}

/// Reads exactly `size` bytes at `offset`; a short file is an error.
int ReadExactly(FileSystem& files, int handle, std::string& out, std::size_t size, std::int64_t offset) {
  out.assign(size, '\0');
  return ReadExactlyInto(files, handle, out.data(), size, offset);
}

/// Reads the bytes of `runs`, one after another, into `out`.
int ReadRuns(FileSystem& files, int handle, const std::vector<Run>& runs, std::string& out) {
  out.assign(static_cast<std::size_t>(RunBytes(runs)), '\0');
  std::size_t from = 0;
  for (const Run& run : runs) {
    const auto length = static_cast<std::size_t>(run.length);
    if (const int error = ReadExactlyInto(files, handle, out.data() + from, length, run.offset); error != 0) {
      return error;
    }
    from += length;
  }
  return 0;
}

/// Puts `old`, the bytes of `runs` one after another, back over what a failed write left,
/// writing only the blocks that changed: blocks never written may be holes that a full disk
/// cannot fill, and they still hold the old bytes.
int PutBack(FileSystem& files, int handle, const std::vector<Run>& runs, std::string_view old) {
  std::string now;
  if (const int error = ReadRuns(files, handle, runs, now); error != 0) return error;
  constexpr std::size_t kBlock = 4096;
  std::size_t from = 0;
  for (const Run& run : runs) {
    const auto length = static_cast<std::size_t>(run.length);
    for (std::size_t at = 0; at < length; at += kBlock) {
      const std::size_t size = std::min(kBlock, length - at);
      if (std::memcmp(now.data() + from + at, old.data() + from + at, size) == 0) continue;
      if (const int error =
              files.WriteAt(handle, old.data() + from + at, size, run.offset + static_cast<std::int64_t>(at));
          error != 0) {
        return error;
      }
    }
    from += length;
  }
  return files.Sync(handle);
}

/// Writes the rollback copy and makes it last before anything else is touched.
/// `copy` stays open and locked while the save runs.
int WriteRollback(FileSystem& files, const std::string& name, const std::string& bytes, FileHandle& copy) {
  if (const int error = files.Open(name, OpenMode::CreateNew, 0600, copy.handle); error != 0) return error;
  int error = files.Lock(copy.handle);
  if (error == 0) error = files.WriteAt(copy.handle, bytes.data(), bytes.size(), 0);
  if (error == 0) error = files.Sync(copy.handle);
  if (error == 0) error = files.SyncFolderOf(name);
  if (error != 0) {
    // A copy that is not whole must not stay; one that will not go fails its own checks and is never applied.
    IgnoreResult(files.Remove(name), "a copy not whole is never applied");
    IgnoreResult(copy.CloseNow(), "the copy is given up");
  }
  return error;
}

void RemoveRollback(FileSystem& files, const std::string& name) {
  // When removing fails, or a power cut brings the copy back, the next open sees
  // that the save had finished writing and keeps it.
  if (files.Remove(name) == 0) IgnoreResult(files.SyncFolderOf(name), "a copy that comes back is kept, never applied");
}

void AddName(std::vector<std::string>& names, const std::string& name) {
  if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

/// Every name a rollback copy of the file may have, whichever of its names a save used.
std::vector<std::string> CopyNames(FileSystem& files, const std::string& fileName, const RescuePlaces& places,
                                   const FileStatus* file) {
  std::vector<std::string> names;
  for (const std::string& name : RollbackNames(fileName, places)) AddName(names, name);
  for (const std::string& name : RollbackNames(LinkTarget(files, fileName), places)) AddName(names, name);
  if (file != nullptr) AddName(names, IdentityRollbackName(places, file->device, file->inode));
  return names;
}

/// What a rollback copy found at one of the file's copy names is.
enum class Verdict {
  Absent,      ///< nothing there
  Unreadable,  ///< something there that cannot be examined
  Foreign,     ///< not provably this program's own copy: never applied
  Busy,        ///< another program holds it
  Torn,        ///< a copy the save never finished: the file was not touched
  Orphan,      ///< whole, but of a file that is no longer there
  Stray,       ///< of this file, but the file changed since
  Untouched,   ///< every record is as before the save
  Finished,    ///< every record is as the save wrote it
  CutShort,    ///< some records old, some new: put the old ones back
};

struct CopyCheck {
  Verdict verdict = Verdict::Absent;
  std::string why;  ///< what was found, for the note
  RollbackHeader header;
  std::string old;  ///< the bytes of the header's runs before the save, one after another
};

/// Examines the copy at `name` against the file open as `file` (`status`, or
/// nullptr when the file is gone); `copy` keeps it open and locked as `lock` says:
/// readers share the copy, and only a save writing it or a repair holds it alone.
CopyCheck ExamineCopy(FileSystem& files, const std::string& name, int file, const FileStatus* status,
                      LockKind lock, FileHandle& copy) {
  FileStatus found;
  if (const int error = files.Status(name, false, found); error != 0) {
    if (error == ENOENT) return {.verdict = Verdict::Absent};  // the usual case: no reason text to look up
    return {.verdict = Verdict::Unreadable, .why = SystemReason(error)};
  }
  if (found.type == FileType::Symlink) return {.verdict = Verdict::Foreign, .why = "a link"};
  if (found.type == FileType::Directory) return {.verdict = Verdict::Foreign, .why = "a folder"};
  if (found.type != FileType::Regular) return {.verdict = Verdict::Foreign, .why = "not a regular file"};
  if (const int error = files.Open(name, OpenMode::ReadNoLink, 0, copy.handle); error != 0) {
    if (error == ELOOP) return {.verdict = Verdict::Foreign, .why = "a link"};
    return {.verdict = Verdict::Unreadable, .why = SystemReason(error)};
  }
  FileStatus opened;
  if (const int error = files.StatusOf(copy.handle, opened); error != 0) {
    return {.verdict = Verdict::Unreadable, .why = SystemReason(error)};
  }
  if (std::string why = CopyDistrust(files, name, opened, status); !why.empty()) {
    return {.verdict = Verdict::Foreign, .why = why};
  }
  // Not waited for: whoever holds it alone is writing it, or putting the file back from it.
  if (files.WaitForLock(copy.handle, lock, 0) == EWOULDBLOCK) return {.verdict = Verdict::Busy};
  // The largest copy: the header with the most runs, then the records of 32,767 units twice.
  constexpr auto kLargest = static_cast<std::int64_t>(kHeaderFixedSize + kMostRuns * 16 + 8 + 2 * 32767 * kRecordSize);
  std::string bytes(static_cast<std::size_t>(std::min(opened.size, kLargest + 1)), '\0');
  std::size_t got = 0;
  if (const int error = files.ReadAt(copy.handle, bytes.data(), bytes.size(), 0, got); error != 0) {
    return {.verdict = Verdict::Unreadable, .why = SystemReason(error)};
  }
  bytes.resize(got);
  CopyCheck check;
  std::size_t headerSize = 0;
  if (const Parsed parsed = ParseRollback(bytes, check.header, headerSize); parsed != Parsed::Whole) {
    return {.verdict = parsed == Parsed::Torn ? Verdict::Torn : Verdict::Foreign, .why = "not a rollback copy"};
  }
  const RollbackHeader& header = check.header;
  if (status == nullptr) return {.verdict = Verdict::Orphan, .why = "the file is gone"};
  if (header.device != status->device || header.inode != status->inode) {
    return {.verdict = Verdict::Orphan, .why = "another file has taken its name"};
  }
  if (header.size != status->size) return {.verdict = Verdict::Stray, .why = "the file's length has changed since"};
  const auto length = static_cast<std::size_t>(RunBytes(header.runs));
  check.old = bytes.substr(headerSize, length);
  const std::string_view written = std::string_view(bytes).substr(headerSize + length);
  std::string now;
  if (const int error = ReadRuns(files, file, header.runs, now); error != 0) {
    return {.verdict = Verdict::Unreadable, .why = SystemReason(error) + " while reading the file"};
  }
  // A write cut short may tear a record, so each byte is looked at: old, new, or neither.
  bool anyOld = false;
  bool anyNew = false;
  std::size_t from = 0;
  for (const Run& run : header.runs) {
    for (std::size_t at = from; at < from + static_cast<std::size_t>(run.length); ++at) {
      const bool wasOld = now[at] == check.old[at];
      const bool isNew = now[at] == written[at];
      if (!wasOld && !isNew) {
        const std::int64_t unit = (run.offset + static_cast<std::int64_t>(at - from) - RecordOffset(0)) / kRecordSize;
        return {.verdict = Verdict::Stray, .why = "unit " + std::to_string(unit) + " has changed since"};
      }
      anyOld = anyOld || !isNew;
      anyNew = anyNew || !wasOld;
    }
    from += static_cast<std::size_t>(run.length);
  }
  check.verdict = anyOld && anyNew ? Verdict::CutShort : anyNew ? Verdict::Finished : Verdict::Untouched;
  return check;
}

/// The file to finish a save of, open and locked.
struct LockedFile {
  int handle = -1;
  const FileStatus* status = nullptr;  ///< nullptr: the file is gone
  int writeError = 0;                  ///< why the file cannot be written, or 0
};

/// Finishes what the copies of the file say, with the file's save lock held.
SaveRecovery FinishWithLockHeld(FileSystem& files, const std::string& fileName, const RescuePlaces& places,
                                RecoveryMode mode, const LockedFile& file) {
  const bool repair = mode == RecoveryMode::Repair;
  SaveRecovery recovery;
  std::vector<std::string> notes;
  for (const std::string& name : CopyNames(files, fileName, places, file.status)) {
    FileHandle copy(files);
    const CopyCheck check =
        ExamineCopy(files, name, file.handle, file.status, repair ? LockKind::Exclusive : LockKind::Shared, copy);
    const std::string keep = "; it was not applied: rm it, or keep it as a backup";
    switch (check.verdict) {
      case Verdict::Absent:
        break;
      case Verdict::Unreadable:
        notes.push_back("cannot read " + name + " (" + check.why + "); it was left alone");
        break;
      case Verdict::Foreign:
        notes.push_back(name + " was not applied (" + check.why + "): it is not provably this program's rollback "
                        "copy of the file; remove it if you did not make it");
        break;
      case Verdict::Busy:
        // Whoever holds our own copy may be writing the file through it: the file may be torn.
        return {.usable = false, .note = fileName + ": another program is saving the file right now; try again in a moment"};
      case Verdict::Orphan:
        notes.push_back(name + " belongs to a save of a file that is no longer there (" + check.why + ")" + keep);
        break;
      case Verdict::Stray:
        notes.push_back(name + " belongs to an earlier save of this file, but " + check.why + keep);
        break;
      case Verdict::Torn:
        if (!repair) {
          notes.push_back("a save was cut short before it changed the file; its unfinished rollback copy " + name +
                          " is left for the editor or a command that writes");
          break;
        }
        RemoveRollback(files, name);
        recovery.acted = true;
        notes.push_back("a save was cut short before it changed the file; its unfinished rollback copy was removed");
        break;
      case Verdict::Untouched:
      case Verdict::Finished: {
        const bool finished = check.verdict == Verdict::Finished;
        if (repair) RemoveRollback(files, name);
        recovery.acted = recovery.acted || repair;
        notes.push_back(finished ? "a save was cut short after it had written the file; the file holds that save"
                                 : "a save was cut short before it changed the file; the file is as it was");
        break;
      }
      case Verdict::CutShort: {
        if (!repair) {
          std::size_t from = 0;
          for (const Run& run : check.header.runs) {
            recovery.putBack.push_back(
                {.offset = run.offset, .bytes = check.old.substr(from, static_cast<std::size_t>(run.length))});
            from += static_cast<std::size_t>(run.length);
          }
          notes.push_back("a save was cut short; the file is read as " + name +
                          " will put it back, and left as it is for the editor or a command that writes to repair");
          break;
        }
        int error = file.writeError;
        if (error == 0) error = PutBack(files, file.handle, check.header.runs, check.old);
        if (error != 0) {
          return {.usable = false,
                  .note = fileName + ": a save was cut short and the file " +
                          (file.writeError != 0 ? "cannot" : "could not") + " be put back from " + name + ": " +
                          SystemReason(error)};
        }
        RemoveRollback(files, name);
        recovery.acted = true;
        notes.push_back("a save was cut short; the file was put back as it was before that save");
        break;
      }
    }
  }
  for (const std::string& note : notes) recovery.note += (recovery.note.empty() ? fileName + ": " : "; ") + note;
  return recovery;
}

/// Takes the save lock of an open file, or says why not.
std::string TakeSaveLock(FileSystem& files, int handle, LockKind kind) {
  if (files.WaitForLock(handle, kind, kSaveWaitMilliseconds) != EWOULDBLOCK) return {};
  return "another program has been saving the file for over " + std::to_string(kSaveWaitMilliseconds / 1000) +
         " seconds; try again when it is done";
}

/// Two runs of changed records less than this many bytes apart are written as one: the disk
/// writes whole blocks anyway, and each run costs a write call and a line of the copy's header.
/// The records between them are checked and written like the changed ones, with the bytes they hold.
constexpr std::int64_t kJoinedGap = 4096;

/// The runs of whole records in which `now` differs from `before`, both from record 1 on and as long.
std::vector<Run> ChangedRuns(std::string_view now, std::string_view before) {
  std::vector<Run> runs;
  for (std::size_t at = 0; at < now.size(); at += kRecordSize) {
    if (now.compare(at, kRecordSize, before.substr(at, kRecordSize)) == 0) continue;
    const std::int64_t offset = RecordOffset(1) + static_cast<std::int64_t>(at);
    if (!runs.empty() && offset - (runs.back().offset + runs.back().length) < kJoinedGap) {
      runs.back().length = offset + kRecordSize - runs.back().offset;
    } else {
      runs.push_back({.offset = offset, .length = kRecordSize});
    }
  }
  return runs;
}

/// The bytes of `runs` taken from `records`, which start at record 1, one after another.
std::string BytesOfRuns(const std::vector<Run>& runs, std::string_view records) {
  std::string out;
  out.reserve(static_cast<std::size_t>(RunBytes(runs)));
  for (const Run& run : runs) {
    out += records.substr(static_cast<std::size_t>(run.offset - RecordOffset(1)), static_cast<std::size_t>(run.length));
  }
  return out;
}

/// How many whole records differ between `one` and `other`, which are as long.
int DifferingRecords(std::string_view one, std::string_view other) {
  int differing = 0;
  for (std::size_t at = 0; at + kRecordSize <= one.size(); at += kRecordSize) {
    differing += one.substr(at, kRecordSize) != other.substr(at, kRecordSize) ? 1 : 0;
  }
  return differing;
}

/// The bytes of `runs` taken from `records` as BytesOfRuns takes them, without a copy when one run
/// holds every record.
std::string TakeRuns(const std::vector<Run>& runs, std::string&& records) {
  const bool whole = runs.size() == 1 && runs.front().offset == RecordOffset(1) &&
                     runs.front().length == static_cast<std::int64_t>(records.size());
  return whole ? std::move(records) : BytesOfRuns(runs, records);
}

/// One save while it runs: what each step finds and leaves for the next.
struct RunningSave {
  FileSystem& files;
  const std::string& fileName;
  const RescuePlaces& places;
  FileHandle file;          ///< the file, open and locked from the second step to the last
  FileHandle copy;          ///< the rollback copy, open and locked once it is written
  std::string records;      ///< every record of the table, from record 1 on; taken into `written` when one run holds all
  std::vector<Run> runs{};  ///< what the save writes: the runs in which the records differ
  std::string old{};        ///< the bytes of the runs in the file before the save, one after another
  std::string written{};    ///< the bytes of the runs as the save writes them
  FileStatus before{};      ///< the file's status before the records are written
  SaveRecovery recovery{};  ///< what finishing a cut-short save found
  std::string rollback{};   ///< the name the rollback copy went to
  SaveOutcome outcome{};
};

/// Opens the file for reading and writing, which must be a regular file, and takes the save lock.
FileResult OpenAndLock(RunningSave& save) {
  FileSystem& files = save.files;
  if (const int error = files.Open(save.fileName, OpenMode::ReadWrite, 0, save.file.handle); error != 0) {
    return FileFailure(save.fileName, SystemReason(error));
  }
  if (const int error = files.StatusOf(save.file.handle, save.before); error != 0) {
    return FileFailure(save.fileName, SystemReason(error));
  }
  if (save.before.type != FileType::Regular) return FileFailure(save.fileName, "not a regular file");
  // Held to the end: no other save of ours writes meanwhile, and no reader reads half of this one.
  if (const std::string busy = TakeSaveLock(files, save.file.handle, LockKind::Exclusive); !busy.empty()) {
    return Refused(save.fileName, busy);
  }
  return {};
}

/// Finishes a save that was cut short: another program's since the file was read, or this
/// program's own whose old records could not be put back, which the file was read as put back
/// from. Copies left alone were named when the file was read; they are named again only if the
/// save fails. `foundModified` is the modification time the file was found with: putting it
/// back wrote it, and the records tell the rest.
FileResult FinishCutShortSave(RunningSave& save, std::int64_t& foundModified) {
  save.recovery = FinishWithLockHeld(save.files, save.fileName, save.places, RecoveryMode::Repair,
                                     {.handle = save.file.handle, .status = &save.before});
  if (!save.recovery.usable) return Refused(save.fileName, save.recovery.note.substr(save.fileName.size() + 2));
  if (save.recovery.acted) save.outcome.notes.push_back(save.recovery.note);
  foundModified = save.before.modifiedNanoseconds;
  if (const int error = save.files.StatusOf(save.file.handle, save.before); error != 0) {
    return FileFailure(save.fileName, SystemReason(error));
  }
  return {};
}

/// A save refused because the file is no longer as it was read.
FileResult Changed(RunningSave& save, const std::string& what) {
  save.outcome.changedSinceRead = true;
  return Refused(save.fileName, what + " since it was loaded");
}

/// Finds the runs to write and reads what they hold now. Without `expected` the records are
/// compared with the file's; with it, with the records as read, and the file must still be as
/// it was read: the same file, length and modification time (`foundModified`), and the same
/// bytes where the save writes. A record the save does not write keeps whatever it holds.
FileResult FindRecordsToReplace(RunningSave& save, const LoadedFile* expected, std::int64_t foundModified) {
  const std::string& fileName = save.fileName;
  const auto unreadable = [&](int error) {
    return Refused(fileName, SystemReason(error) + " while reading the records to be replaced");
  };
  if (expected == nullptr) {
    std::string now;
    if (const int error = ReadExactly(save.files, save.file.handle, now, save.records.size(), RecordOffset(1));
        error != 0) {
      return unreadable(error);
    }
    save.runs = ChangedRuns(save.records, now);
    save.old = TakeRuns(save.runs, std::move(now));
    save.written = TakeRuns(save.runs, std::move(save.records));  // the records are not needed after this
    return {};
  }
  if (expected->records.size() != save.records.size()) {
    // What to write is found against what was read, so every record written must have been read.
    return Refused(fileName, "it was read with " + std::to_string(expected->records.size() / kRecordSize) +
                                 " units, and " + std::to_string(save.records.size() / kRecordSize) +
                                 " are to be saved");
  }
  const FileStatus& read = expected->status;
  if (save.before.inode != read.inode || save.before.device != read.device) {
    return Changed(save, "the file was replaced by another one");
  }
  if (save.before.size != read.size) return Changed(save, "another program changed its length");
  save.runs = ChangedRuns(save.records, expected->records);
  if (const int error = ReadRuns(save.files, save.file.handle, save.runs, save.old); error != 0) {
    return unreadable(error);
  }
  if (BytesOfRuns(save.runs, expected->records) == save.old && foundModified == read.modifiedNanoseconds) {
    save.written = TakeRuns(save.runs, std::move(save.records));
    return {};
  }
  // Changed: the whole file is read once more to say how, which only a refused save pays for.
  std::string now;
  const int differing =
      ReadExactly(save.files, save.file.handle, now, expected->records.size(), RecordOffset(1)) == 0
          ? DifferingRecords(now, expected->records)
          : DifferingRecords(save.old, BytesOfRuns(save.runs, expected->records));
  if (differing == 0) return Changed(save, "another program wrote to it");
  return Changed(save, "another program changed " + std::to_string(differing) + (differing == 1 ? " unit" : " units") +
                           " in it");
}

/// A sparse file may need new blocks even to be overwritten: finds out now whether there is room.
FileResult ReserveRoom(RunningSave& save) {
  for (const Run& run : save.runs) {
    if (const int error = save.files.Reserve(save.file.handle, run.offset, run.length); error != 0) {
      return Refused(save.fileName, SystemReason(error));
    }
  }
  return {};
}

/// Writes the rollback copy, whole and synced with its folder, at the first place that takes it.
FileResult WriteRollbackCopy(RunningSave& save) {
  FileSystem& files = save.files;
  const FileStatus& before = save.before;
  std::string bytes = HeaderBytes({.device = before.device, .inode = before.inode, .size = before.size,
                                   .runs = save.runs, .bodyHash = Fnv1aMore(Hash(save.old), save.written)});
  bytes.reserve(bytes.size() + save.old.size() + save.written.size());
  bytes += save.old;  // the body: the runs as they are, then as the save writes them
  bytes += save.written;
  // Beside the file the links lead to; a file of several names keeps it by identity,
  // which a start through any of them finds. Whatever is in the way is passed over:
  // no copy left by anyone can refuse every later save.
  const std::string resolved = LinkTarget(files, save.fileName);
  std::vector<std::string> names;
  if (before.links > 1) AddName(names, IdentityRollbackName(save.places, before.device, before.inode));
  for (const std::string& name : RollbackNames(resolved, save.places)) AddName(names, name);
  AddName(names, IdentityRollbackName(save.places, before.device, before.inode));  // when the others are in the way
  std::vector<std::string> inTheWay;
  std::string problems;
  for (const std::string& name : names) {
    FileStatus there;
    int error = files.Status(name, false, there) == 0 ? EEXIST : 0;
    if (error == 0 && FolderOf(name) != FolderOf(resolved)) {
      // A state folder that another user made or can write might hand the copy to them.
      MakeFolders(files, FolderOf(name));
      if (!PrivateFolder(files, FolderOf(name))) error = EACCES;
    }
    if (error == 0) error = WriteRollback(files, name, bytes, save.copy);
    if (error == 0) {
      save.rollback = name;
      break;
    }
    if (error == EEXIST) inTheWay.push_back(name);
    problems += (problems.empty() ? "" : "; ") + name + (error == EEXIST ? " is in the way" : ": " + SystemReason(error));
    // Only a name that cannot take the copy sends it on; a full or failing disk ends the save.
    if (error != EEXIST && error != EACCES && error != EPERM && error != ELOOP && error != EISDIR &&
        error != ENAMETOOLONG) {
      break;
    }
  }
  if (save.rollback.empty()) {
    // What was found in the way, and what to do about it, was said by the finishing before.
    const std::string& note = save.recovery.note;
    const std::string found = note.empty() ? "" : " (" + note.substr(save.fileName.size() + 2) + ")";
    return FileFailure(save.fileName, "cannot write the rollback copy: " + problems + "; nothing was written" + found);
  }
  if (!inTheWay.empty()) {
    std::string note = save.fileName + ": the rollback copy went to " + save.rollback + ", as ";
    for (const std::string& name : inTheWay) note += (&name == &inTheWay.front() ? "" : " and ") + name;
    save.outcome.notes.push_back(note + (inTheWay.size() == 1 ? " is" : " are") + " in the way");
  }
  return {};
}

/// Writes the runs in place and syncs them; when either fails, puts the old records back.
FileResult WriteRecords(RunningSave& save) {
  FileSystem& files = save.files;
  int error = 0;
  std::size_t from = 0;
  for (const Run& run : save.runs) {
    if (error == 0) {
      error = files.WriteAt(save.file.handle, save.written.data() + from, static_cast<std::size_t>(run.length),
                            run.offset);
    }
    from += static_cast<std::size_t>(run.length);
  }
  if (error == 0) error = files.Sync(save.file.handle);
  if (error == 0) return {};
  if (const int putBack = PutBack(files, save.file.handle, save.runs, save.old); putBack != 0) {
    // The copy stays, and remembers it: the next save, or the next open, of the file puts it back.
    const std::string why = putBack == error ? "" : " (" + SystemReason(putBack) + ")";
    return FileFailure(save.fileName, SystemReason(error) + "; putting the old records back failed too" + why +
                                          ": the next save does it from " + save.rollback);
  }
  RemoveRollback(files, save.rollback);
  return FileFailure(save.fileName, SystemReason(error) + "; the file was left as it was");
}

/// Finds the runs of the units `changes` names in which they differ from what was read, and reads what
/// those runs hold now: the file must still be as it was read (`read`, with the modification time
/// `foundModified`) and hold the records as read there. Nothing else of the file is read.
FileResult FindSomeRecordsToReplace(RunningSave& save, const FileStatus& read, std::span<const UnitToWrite> changes,
                                    std::int64_t foundModified) {
  if (save.before.inode != read.inode || save.before.device != read.device) {
    return Changed(save, "the file was replaced by another one");
  }
  if (save.before.size != read.size) return Changed(save, "another program changed its length");
  std::string asRead;
  for (const UnitToWrite& change : changes) {
    if (change.before == change.after) continue;
    const std::int64_t offset = RecordOffset(change.unit);
    // Only neighbours join: the records between two others were never read.
    if (!save.runs.empty() && save.runs.back().offset + save.runs.back().length == offset) {
      save.runs.back().length += kRecordSize;
    } else {
      save.runs.push_back({.offset = offset, .length = kRecordSize});
    }
    asRead.append(change.before.data(), change.before.size());
    save.written.append(change.after.data(), change.after.size());
  }
  if (const int error = ReadRuns(save.files, save.file.handle, save.runs, save.old); error != 0) {
    return Refused(save.fileName, SystemReason(error) + " while reading the records to be replaced");
  }
  if (save.old == asRead && foundModified == read.modifiedNanoseconds) return {};
  const int differing = DifferingRecords(save.old, asRead);
  if (differing == 0) return Changed(save, "another program wrote to it");
  return Changed(save, "another program changed " + std::to_string(differing) + (differing == 1 ? " unit" : " units") +
                           " in it");
}

/// Runs the steps of a save, each only when the one before went well; `find` finds what to write.
template <typename Find>
FileResult RunSave(RunningSave& save, const Find& find) {
  std::int64_t foundModified = 0;
  FileResult result = OpenAndLock(save);
  if (result.Ok()) result = FinishCutShortSave(save, foundModified);
  if (result.Ok()) result = find(foundModified);
  if (!result.Ok() || save.runs.empty()) return result;  // nothing differs: nothing to write
  result = ReserveRoom(save);
  if (result.Ok()) result = WriteRollbackCopy(save);
  if (result.Ok()) result = WriteRecords(save);
  return result;
}

/// The last step of a save that went well: the copy goes, and the file is closed last, which gives
/// up the lock. Where the file cannot be examined it is described as it was before the save, which a
/// later check finds changed rather than taking it for what this save wrote.
SaveOutcome FinishSave(RunningSave& save) {
  if (!save.outcome.Ok()) return std::move(save.outcome);
  FileSystem& files = save.files;
  if (save.runs.empty() || files.StatusOf(save.file.handle, save.outcome.status) != 0) save.outcome.status = save.before;
  if (!save.rollback.empty()) RemoveRollback(files, save.rollback);
  IgnoreResult(save.copy.CloseNow(), "the copy is removed already");
  IgnoreResult(save.file.CloseNow(), "the data is synced already; closing cannot lose it");
  return std::move(save.outcome);
}

}  // namespace

std::string RollbackName(const std::string& fileName) { return RollbackNames(fileName, {}).front(); }

std::vector<std::string> RollbackNames(const std::string& fileName, const RescuePlaces& places) {
  // A name too long for its folder gives a short one, and so does the whole path spelled out.
  constexpr std::string_view kRollbackSuffix = ".rollback";
  std::vector<std::string> names = {CopyNameBeside(fileName, std::string(kRollbackSuffix), kRollbackSuffix.size())};
  if (const std::string state = StateFolder(places); !state.empty()) {
    names.push_back(CopyName(state, PathAsFileName(fileName), fileName, std::string(kRollbackSuffix),
                             kRollbackSuffix.size()));
  }
  return names;
}

std::string IdentityRollbackName(const RescuePlaces& places, std::uint64_t device, std::uint64_t inode) {
  // No path spelled as a name starts with "inode-": those start with the root or a drive.
  const std::string state = StateFolder(places);
  if (state.empty()) return {};
  return state + "/inode-" + std::to_string(device) + "-" + std::to_string(inode) + ".rollback";
}

SaveOutcome WriteUnitsInPlace(FileSystem& files, const UnitTable& table, const std::string& fileName,
                              const LoadedFile* expected, const RescuePlaces& places) {
  // Every record is built before the file is opened, so a failure to build writes nothing.
  RunningSave save{.files = files, .fileName = fileName, .places = places, .file = FileHandle(files),
                   .copy = FileHandle(files), .records = RecordBytes(table)};
  save.outcome.result =
      RunSave(save, [&](std::int64_t foundModified) { return FindRecordsToReplace(save, expected, foundModified); });
  return FinishSave(save);
}

SaveOutcome WriteSomeUnitsInPlace(FileSystem& files, const std::string& fileName, const FileStatus& read,
                                  std::span<const UnitToWrite> changes, const RescuePlaces& places) {
  RunningSave save{.files = files, .fileName = fileName, .places = places, .file = FileHandle(files),
                   .copy = FileHandle(files), .records = {}};
  save.outcome.result = RunSave(
      save, [&](std::int64_t foundModified) { return FindSomeRecordsToReplace(save, read, changes, foundModified); });
  return FinishSave(save);
}

SaveRecovery FinishInterruptedSave(FileSystem& files, const std::string& fileName, const RescuePlaces& places,
                                   RecoveryMode mode, FileHandle* held) {
  FileHandle file(files);
  int writeError = mode == RecoveryMode::Repair ? files.Open(fileName, OpenMode::ReadWrite, 0, file.handle) : EROFS;
  const int opened = writeError == 0 ? 0 : files.Open(fileName, OpenMode::Read, 0, file.handle);
  FileStatus status;
  const bool there = opened == 0 && files.StatusOf(file.handle, status) == 0 && status.type == FileType::Regular;
  if (!there && opened != ENOENT) {
    // Something there that cannot be read as a file: a copy of it cannot be checked, nor the file used.
    for (const std::string& name : CopyNames(files, fileName, places, nullptr)) {
      FileStatus copy;
      if (files.Status(name, false, copy) != 0) continue;
      return {.usable = false,
              .note = fileName + ": a save may have been cut short (" + name + " is there), and the file cannot be " +
                      "read: " + SystemReason(opened != 0 ? opened : EINVAL)};
    }
    return {};
  }
  if (there) {
    const LockKind kind = mode == RecoveryMode::Repair ? LockKind::Exclusive : LockKind::Shared;
    if (const std::string busy = TakeSaveLock(files, file.handle, kind); !busy.empty()) {
      return {.usable = false, .note = fileName + ": " + busy};
    }
  }
  const SaveRecovery recovery =
      FinishWithLockHeld(files, fileName, places, mode,
                         {.handle = file.handle, .status = there ? &status : nullptr, .writeError = writeError});
  if (held != nullptr && there) {
    IgnoreResult(held->CloseNow(), "it was only read");
    held->handle = file.handle;  // the lock goes with the handle
    file.handle = -1;
  }
  return recovery;
}

bool UsePutBack(const SaveRecovery& recovery, LoadedFile& loaded) {
  bool used = false;
  for (const PutBackBytes& part : recovery.putBack) {
    const auto at = static_cast<std::size_t>(part.offset - RecordOffset(1));
    if (at + part.bytes.size() > loaded.records.size()) continue;  // past the records read: nothing of theirs
    loaded.records.replace(at, part.bytes.size(), part.bytes);
    used = true;
  }
  return used;
}

void UsePutBack(const SaveRecovery& recovery, UnitTable& table, LoadedFile& loaded) {
  if (UsePutBack(recovery, loaded)) table = LoadedUnits(loaded, RecordCount(table));
}

int HoldForReading(FileSystem& files, const std::string& fileName, FileHandle& held) {
  IgnoreResult(held.CloseNow(), "it was only read");
  if (const int error = files.Open(fileName, OpenMode::Read, 0, held.handle); error != 0) return error;
  return files.WaitForLock(held.handle, LockKind::Shared, kSaveWaitMilliseconds);
}

namespace {

/// Writes `bytes` to a new file beside `fileName`, whose name goes to `name`.
FileResult WriteBeside(FileSystem& files, const std::string& fileName, const std::string& bytes,
                       std::uint32_t createPermissions, const std::uint32_t* exactPermissions, std::string& name) {
  FileHandle file(files);
  int error = EEXIST;
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    // A name near the system's limit gets a short one: the new file must never fail for its name alone.
    name = CopyNameBeside(fileName, ".kestedit-new" + (attempt == 0 ? "" : "." + std::to_string(attempt)),
                          std::string_view(".kestedit-new.99").size());
    error = files.Open(name, OpenMode::CreateNew, createPermissions, file.handle);
  }
  if (error != 0) return FileFailure(fileName, SystemReason(error));
  if (exactPermissions != nullptr) error = files.SetPermissions(file.handle, *exactPermissions);
  if (error == 0) error = files.WriteAt(file.handle, bytes.data(), bytes.size(), 0);
  if (error == 0) error = files.Sync(file.handle);
  if (const int closed = file.CloseNow(); error == 0) error = closed;
  if (error != 0) {
    IgnoreResult(files.Remove(name), "a name written under is never read as the file");
    return FileFailure(fileName, SystemReason(error) + "; nothing was written");
  }
  return {};
}

/// Makes the new name of a file written whole last; a failure is reported, as the file may
/// then be its old self again after a power cut.
FileResult SyncNewName(FileSystem& files, const std::string& fileName) {
  if (const int error = files.SyncFolderOf(fileName); error != 0) return FileFailure(fileName, UnsyncedFolderReason(error));
  return {};
}

}  // namespace

std::string UnsyncedFolderReason(int error) {
  return "it was written, but its folder could not be synced, so a power cut may undo it: " + SystemReason(error);
}

CreatedFile CreateFileWhole(FileSystem& files, const std::string& fileName, const std::string& bytes,
                            std::uint32_t permissions) {
  std::string written;
  if (FileResult result = WriteBeside(files, fileName, bytes, 0600, &permissions, written); !result.Ok()) {
    return {.result = std::move(result)};
  }
  // A link never replaces: a file that appeared under the name meanwhile is left alone.
  const int error = files.Link(written, fileName);
  IgnoreResult(files.Remove(written), "a name written under is never read as the file");
  if (error != 0) {
    return {.result = Refused(fileName, error == EEXIST ? "a new file of that name appeared while saving"
                                                        : SystemReason(error))};
  }
  if (FileResult result = SyncNewName(files, fileName); !result.Ok()) return {.result = std::move(result)};
  CreatedFile created;
  if (const int examined = files.Status(fileName, true, created.status); examined != 0) {
    created.result = FileFailure(fileName, "it was written, but cannot be examined now: " + SystemReason(examined));
  }
  return created;
}

FileResult ReplaceFileWhole(FileSystem& files, const std::string& fileName, const std::string& bytes) {
  FileStatus old;
  const int error = files.Status(fileName, true, old);
  if (error != 0 && error != ENOENT) return FileFailure(fileName, SystemReason(error) + "; nothing was written");
  const bool replacing = error == 0;
  std::string written;
  if (FileResult result = WriteBeside(files, fileName, bytes, 0666, replacing ? &old.permissions : nullptr, written);
      !result.Ok()) {
    return result;
  }
  if (const int renamed = files.Rename(written, fileName); renamed != 0) {
    IgnoreResult(files.Remove(written), "a name written under is never read as the file");
    return FileFailure(fileName, SystemReason(renamed) + "; nothing was written");
  }
  return SyncNewName(files, fileName);
}

}  // namespace kest
