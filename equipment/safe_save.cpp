#include "equipment/safe_save.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kest {

// Why a rollback copy and not a new file renamed over the old one: the game
// and the user may rely on the file's hard links, owner and group, which a
// rename cannot keep for a user who does not own the file, and a rename would
// have to copy the bytes after the last record, which may be huge. Writing in
// place keeps all of that; the copy makes it all or nothing.

namespace {

/// The rollback copy: a fixed header, then the bytes the save overwrites.
constexpr char kMagic[] = "KESTEDIT ROLLBACK 1";  // 19 characters and a NUL: 20 bytes
constexpr std::size_t kMagicSize = sizeof kMagic;
constexpr std::size_t kHeaderSize = kMagicSize + 7 * 8;

struct RollbackHeader {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t offset = 0;
  std::int64_t length = 0;
  std::uint64_t oldHash = 0;  ///< of the bytes before the save (the copy's body)
  std::uint64_t newHash = 0;  ///< of the bytes the save writes
};

/// FNV-1a: enough to tell a torn copy or a finished write from the expected bytes.
std::uint64_t Hash(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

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
  for (const std::uint64_t value : {header.device, header.inode, static_cast<std::uint64_t>(header.offset),
                                    static_cast<std::uint64_t>(header.length), header.oldHash, header.newHash}) {
    PutNumber(out, value);
  }
  PutNumber(out, Hash(out));  // a torn header is told from a whole one
  return out;
}

/// The header of a complete rollback copy, or false when it is torn or not one.
bool ParseRollback(std::string_view bytes, RollbackHeader& header) {
  if (bytes.size() < kHeaderSize || bytes.substr(0, kMagicSize) != std::string_view(kMagic, kMagicSize)) return false;
  if (GetNumber(bytes, kHeaderSize - 8) != Hash(bytes.substr(0, kHeaderSize - 8))) return false;
  header.device = GetNumber(bytes, kMagicSize);
  header.inode = GetNumber(bytes, kMagicSize + 8);
  header.offset = static_cast<std::int64_t>(GetNumber(bytes, kMagicSize + 16));
  header.length = static_cast<std::int64_t>(GetNumber(bytes, kMagicSize + 24));
  header.oldHash = GetNumber(bytes, kMagicSize + 32);
  header.newHash = GetNumber(bytes, kMagicSize + 40);
  if (header.length < 0 || bytes.size() != kHeaderSize + static_cast<std::size_t>(header.length)) return false;
  return Hash(bytes.substr(kHeaderSize)) == header.oldHash;
}

[[noreturn]] void Fail(const std::string& fileName, const std::string& what) {
  throw FileError(fileName + ": " + what);
}

/// Reads exactly `size` bytes at `offset`; a short file is an error.
int ReadExactly(FileSystem& files, int handle, std::string& out, std::size_t size, std::int64_t offset) {
  out.assign(size, '\0');
  std::size_t got = 0;
  if (const int error = files.ReadAt(handle, out.data(), size, offset, got); error != 0) return error;
  return got == size ? 0 : EIO;
}

/// Puts `old` back over what a failed write left at `offset`, writing only the
/// blocks that changed: blocks never written may be holes that a full disk
/// cannot fill, and they still hold the old bytes.
int PutBack(FileSystem& files, int handle, const std::string& old, std::int64_t offset) {
  std::string now;
  if (const int error = ReadExactly(files, handle, now, old.size(), offset); error != 0) return error;
  constexpr std::size_t kBlock = 4096;
  for (std::size_t at = 0; at < old.size(); at += kBlock) {
    const std::size_t size = std::min(kBlock, old.size() - at);
    if (std::memcmp(now.data() + at, old.data() + at, size) == 0) continue;
    if (const int error = files.WriteAt(handle, old.data() + at, size, offset + static_cast<std::int64_t>(at));
        error != 0) {
      return error;
    }
  }
  return files.Sync(handle);
}

/// Writes the rollback copy and makes it last before anything else is touched.
/// `copy` stays open and locked while the save runs: a program that starts
/// meanwhile sees the lock and does not take the copy for one of a save cut short.
int WriteRollback(FileSystem& files, const std::string& name, const std::string& header, const std::string& old,
                  FileHandle& copy) {
  if (const int error = files.Open(name, OpenMode::CreateNew, 0600, copy.handle); error != 0) return error;
  int error = files.Lock(copy.handle);
  if (error == 0) error = files.WriteAt(copy.handle, header.data(), header.size(), 0);
  if (error == 0) error = files.WriteAt(copy.handle, old.data(), old.size(), static_cast<std::int64_t>(header.size()));
  if (error == 0) error = files.Sync(copy.handle);
  if (error == 0) error = files.SyncFolderOf(name);
  if (error != 0) {
    files.Remove(name);  // a copy that is not whole must not stay
    copy.CloseNow();
  }
  return error;
}

void RemoveRollback(FileSystem& files, const std::string& name) {
  // When removing fails the copy stays; the next open sees that the save had
  // finished writing and keeps it.
  if (files.Remove(name) == 0) files.SyncFolderOf(name);
}

}  // namespace

std::string RollbackName(const std::string& fileName) { return fileName + ".rollback"; }

std::vector<std::string> RollbackNames(const std::string& fileName, const RescuePlaces& places) {
  std::vector<std::string> names = {RollbackName(fileName)};
  if (const std::string state = StateFolder(places); !state.empty()) {
    names.push_back(state + "/" + PathAsFileName(fileName) + ".rollback");
  }
  return names;
}

FileStatus WriteUnitsInPlace(FileSystem& files, const UnitTable& table, const std::string& fileName,
                             const FileStatus* expected, const RescuePlaces& places) {
  // Every record is built before the file is opened, so a failure to build writes nothing.
  const std::string bytes = RecordBytes(table);
  const std::int64_t offset = RecordOffset(1);

  FileHandle file(files);
  if (const int error = files.Open(fileName, OpenMode::ReadWrite, 0, file.handle); error != 0) {
    Fail(fileName, SystemReason(error));
  }
  FileStatus before;
  if (const int error = files.StatusOf(file.handle, before); error != 0) Fail(fileName, SystemReason(error));
  if (before.type != FileType::Regular) Fail(fileName, "not a regular file");
  if (expected != nullptr && (before.inode != expected->inode || before.device != expected->device)) {
    Fail(fileName, "the file was replaced by another one after it was loaded; nothing was written");
  }
  std::string old;
  if (const int error = ReadExactly(files, file.handle, old, bytes.size(), offset); error != 0) {
    Fail(fileName, SystemReason(error) + " while reading the records to be replaced; nothing was written");
  }
  // A sparse file may need new blocks even to be overwritten: find out now whether there is room.
  if (const int error = files.Reserve(file.handle, offset, static_cast<std::int64_t>(bytes.size())); error != 0) {
    Fail(fileName, SystemReason(error) + "; nothing was written");
  }

  const std::string header = HeaderBytes({.device = before.device, .inode = before.inode, .offset = offset,
                                          .length = static_cast<std::int64_t>(old.size()),
                                          .oldHash = Hash(old), .newHash = Hash(bytes)});
  // A folder that takes no new files (the file may still be writable) sends the copy to the state folder.
  std::string rollback;
  FileHandle copy(files);
  int copied = EACCES;
  for (const std::string& name : RollbackNames(fileName, places)) {
    if (copied != EACCES && copied != EPERM) break;
    if (name != RollbackName(fileName)) MakeFolders(files, FolderOf(name));
    rollback = name;
    copied = WriteRollback(files, rollback, header, old, copy);
  }
  if (copied != 0) {
    if (copied == EEXIST) {
      Fail(fileName, rollback + " exists: another save of this file is under way, or one was cut short; "
                                "nothing was written");
    }
    Fail(fileName, "cannot write the rollback copy " + rollback + ": " + SystemReason(copied) + "; nothing was written");
  }

  int error = files.WriteAt(file.handle, bytes.data(), bytes.size(), offset);
  if (error == 0) error = files.Sync(file.handle);
  if (error != 0) {
    if (const int putBack = PutBack(files, file.handle, old, offset); putBack != 0) {
      // The copy stays, and the next open of the file puts it back.
      Fail(fileName, SystemReason(error) + "; the old records could not be put back (" + SystemReason(putBack) +
                         "); they will be from " + rollback + " when the file is next opened");
    }
    RemoveRollback(files, rollback);
    Fail(fileName, SystemReason(error) + "; the file was left as it was");
  }
  FileStatus after = before;
  files.StatusOf(file.handle, after);
  file.CloseNow();  // the data is synced already; closing cannot lose it
  RemoveRollback(files, rollback);
  copy.CloseNow();  // gives up the lock only once the copy is gone
  return after;
}

SaveRecovery FinishInterruptedSave(FileSystem& files, const std::string& fileName, const RescuePlaces& places) {
  std::string rollback;
  FileStatus copyStatus;
  for (const std::string& name : RollbackNames(fileName, places)) {
    if (files.Status(name, false, copyStatus) == 0) {
      rollback = name;
      break;
    }
  }
  if (rollback.empty()) return {};
  const std::string prefix = fileName + ": ";
  if (copyStatus.type != FileType::Regular) {
    return {.usable = false, .note = prefix + rollback + " is not a rollback copy; remove it"};
  }
  // The largest copy: the header and the records of 32,767 units.
  constexpr std::int64_t kLargest = static_cast<std::int64_t>(kHeaderSize) + 32767 * kRecordSize;
  std::string copy;
  // Held, and locked, until the copy is dealt with: a save under way holds the lock itself.
  FileHandle handle(files);
  if (const int error = files.Open(rollback, OpenMode::Read, 0, handle.handle); error != 0) {
    return {.usable = false, .note = prefix + "cannot read the rollback copy " + rollback + ": " + SystemReason(error)};
  }
  if (files.Lock(handle.handle) == EWOULDBLOCK) {
    return {.usable = false, .note = prefix + "another program is saving the file right now; try again in a moment"};
  }
  copy.assign(static_cast<std::size_t>(std::min(copyStatus.size, kLargest + 1)), '\0');
  std::size_t got = 0;
  if (const int error = files.ReadAt(handle.handle, copy.data(), copy.size(), 0, got); error != 0) {
    return {.usable = false, .note = prefix + "cannot read the rollback copy " + rollback + ": " + SystemReason(error)};
  }
  copy.resize(got);
  RollbackHeader header;
  if (!ParseRollback(copy, header)) {
    // The file is written only after its copy is whole, so a torn copy means it was never touched.
    RemoveRollback(files, rollback);
    return {.note = prefix + "a save was cut short before it changed the file; its unfinished rollback copy was removed"};
  }
  FileHandle file(files);
  FileStatus status;
  const int opened = files.Open(fileName, OpenMode::ReadWrite, 0, file.handle);
  if (opened != 0 && opened != ENOENT) {
    // The file may be torn: it must not be used before it is put back.
    return {.usable = false,
            .note = prefix + "a save was cut short and the file cannot be put back from " + rollback + ": " +
                    SystemReason(opened)};
  }
  // Only the inode is compared: a device's number may change between boots.
  if (opened == ENOENT || files.StatusOf(file.handle, status) != 0 || status.inode != header.inode) {
    return {.note = prefix + rollback + " belongs to a save of a file that is no longer there; it was left alone"};
  }
  std::string now;
  const bool readable = ReadExactly(files, file.handle, now, static_cast<std::size_t>(header.length), header.offset) == 0;
  if (readable && Hash(now) == header.newHash) {
    RemoveRollback(files, rollback);
    return {.note = prefix + "a save was cut short after it had written the file; the file holds that save"};
  }
  if (readable && Hash(now) == header.oldHash) {
    RemoveRollback(files, rollback);
    return {.note = prefix + "a save was cut short before it changed the file; the file is as it was"};
  }
  const std::string old = copy.substr(kHeaderSize);
  int error = files.WriteAt(file.handle, old.data(), old.size(), header.offset);
  if (error == 0) error = files.Sync(file.handle);
  if (error != 0) {
    return {.usable = false,
            .note = prefix + "a save was cut short and the file could not be put back from " + rollback + ": " +
                    SystemReason(error)};
  }
  file.CloseNow();
  RemoveRollback(files, rollback);
  return {.note = prefix + "a save was cut short; the file was put back as it was before that save"};
}

namespace {

/// Writes `bytes` to a new file beside `fileName` and gives back its name.
std::string WriteBeside(FileSystem& files, const std::string& fileName, const std::string& bytes,
                        std::uint32_t createPermissions, const std::uint32_t* exactPermissions) {
  std::string name;
  FileHandle file(files);
  int error = EEXIST;
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    name = fileName + ".kestedit-new" + (attempt == 0 ? "" : "." + std::to_string(attempt));
    error = files.Open(name, OpenMode::CreateNew, createPermissions, file.handle);
  }
  if (error != 0) Fail(fileName, SystemReason(error));
  if (exactPermissions != nullptr) error = files.SetPermissions(file.handle, *exactPermissions);
  if (error == 0) error = files.WriteAt(file.handle, bytes.data(), bytes.size(), 0);
  if (error == 0) error = files.Sync(file.handle);
  if (const int closed = file.CloseNow(); error == 0) error = closed;
  if (error != 0) {
    files.Remove(name);
    Fail(fileName, SystemReason(error) + "; nothing was written");
  }
  return name;
}

}  // namespace

FileStatus CreateFileWhole(FileSystem& files, const std::string& fileName, const std::string& bytes,
                           std::uint32_t permissions) {
  const std::string written = WriteBeside(files, fileName, bytes, 0600, &permissions);
  // A link never replaces: a file that appeared under the name meanwhile is left alone.
  const int error = files.Link(written, fileName);
  files.Remove(written);
  if (error != 0) {
    Fail(fileName, error == EEXIST ? "a new file of that name appeared while saving; nothing was written"
                                   : SystemReason(error) + "; nothing was written");
  }
  files.SyncFolderOf(fileName);
  FileStatus status;
  files.Status(fileName, true, status);
  return status;
}

void ReplaceFileWhole(FileSystem& files, const std::string& fileName, const std::string& bytes) {
  FileStatus old;
  const int error = files.Status(fileName, true, old);
  if (error != 0 && error != ENOENT) Fail(fileName, SystemReason(error) + "; nothing was written");
  const bool replacing = error == 0;
  const std::string written = WriteBeside(files, fileName, bytes, 0666, replacing ? &old.permissions : nullptr);
  if (const int renamed = files.Rename(written, fileName); renamed != 0) {
    files.Remove(written);
    Fail(fileName, SystemReason(renamed) + "; nothing was written");
  }
  files.SyncFolderOf(fileName);
}

}  // namespace kest
