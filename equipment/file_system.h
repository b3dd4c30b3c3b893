// The file layer's seam: every open, read, write, sync and rename of the
// equipment file and its companions goes through this interface, so that tests
// can fail any call, a fuzzer can run on files in memory and another system
// can sit behind it. Calls return 0 or an errno value and never throw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "equipment/results.h"

namespace kest {

/// What kind of thing a path names.
enum class FileType { Regular, Directory, Symlink, Other };

/// What identifies a file and what it is like, as far as a save cares.
struct FileStatus {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNanoseconds = 0;
  std::uint32_t permissions = 0;  ///< the mode's permission bits
  std::uint32_t owner = 0;        ///< the owning user's id (0 where the system has none)
  std::uint32_t group = 0;        ///< the owning group's id (0 where the system has none)
  std::uint32_t links = 1;        ///< how many names (hard links) the file has
  FileType type = FileType::Other;
  friend bool operator==(const FileStatus&, const FileStatus&) = default;
};

/// How a file is opened.
enum class OpenMode {
  Read,         ///< an existing file, for reading; never waits on a FIFO
  ReadNoLink,   ///< as Read, but ELOOP when the last part of the name is a link
  ReadWrite,    ///< an existing file, nothing cut off
  CreateNew,    ///< a new file for writing; fails with EEXIST when the name exists, never follows a link
  ReadStream,   ///< anything that reads in order (a file, a pipe, a device), for ReadNext; waits for a FIFO's writer
  WriteStream,  ///< an existing device, pipe or file, for WriteNext from its start; nothing is created or cut off
};

/// How a save's lock is taken: readers share it, a save holds it alone.
enum class LockKind { Shared, Exclusive };

/// The file operations a save, a rescue, a load and eqptool's text files need.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  /// Opens `path`; `permissions` is used by CreateNew only (before the umask).
  [[nodiscard]] virtual int Open(const std::string& path, OpenMode mode, std::uint32_t permissions, int& handle) = 0;
  /// Closes a handle; an error here may mean written data was lost.
  [[nodiscard]] virtual int Close(int handle) = 0;
  /// Reads up to `size` bytes at `offset`; `got` is short only at the end of the file.
  [[nodiscard]] virtual int ReadAt(int handle, char* data, std::size_t size, std::int64_t offset, std::size_t& got) = 0;
  /// Writes all `size` bytes at `offset`, or fails.
  [[nodiscard]] virtual int WriteAt(int handle, const char* data, std::size_t size, std::int64_t offset) = 0;
  /// Reads up to `size` bytes where the last read ended, waiting for a pipe; `got` is 0 only at the end.
  [[nodiscard]] virtual int ReadNext(int handle, char* data, std::size_t size, std::size_t& got) = 0;
  /// Writes all `size` bytes where the last write ended, or fails: for pipes and devices too.
  [[nodiscard]] virtual int WriteNext(int handle, const char* data, std::size_t size) = 0;
  /// Makes sure the blocks of a range exist, so that writing it cannot run out of room;
  /// 0 also when the system cannot tell.
  [[nodiscard]] virtual int Reserve(int handle, std::int64_t offset, std::int64_t size) = 0;
  /// Sets the file's length.
  [[nodiscard]] virtual int SetLength(int handle, std::int64_t size) = 0;
  /// Where the next data at or after `offset` starts, skipping holes of a sparse
  /// file; ENXIO when only a hole follows. A system that cannot tell gives `offset`.
  [[nodiscard]] virtual int FindData(int handle, std::int64_t offset, std::int64_t& start) = 0;
  /// Sets the permission bits exactly (no umask).
  [[nodiscard]] virtual int SetPermissions(int handle, std::uint32_t permissions) = 0;
  /// Gives an open file the group `group`, its owner unchanged; 0 where the system keeps no groups.
  [[nodiscard]] virtual int SetGroup(int handle, std::uint32_t group) = 0;
  /// Writes the file's data through to the disk.
  [[nodiscard]] virtual int Sync(int handle) = 0;
  /// Writes the file's data (and its length) through to the disk, not necessarily its times: for a journal.
  [[nodiscard]] virtual int SyncData(int handle) { return Sync(handle); }
  /// Takes an exclusive lock on an open file without waiting, held until the handle
  /// is closed: EWOULDBLOCK while another handle holds it; 0 where locks are not kept.
  [[nodiscard]] virtual int Lock(int handle) = 0;
  /// Takes a lock of `kind` on an open handle, waiting up to `milliseconds` (0: not at all), held
  /// until the handle is closed: EWOULDBLOCK while another handle holds it too long; shared locks
  /// exclude only an exclusive one, and Lock's; 0 where locks are not kept. The save lock of a file,
  /// and the lock a rollback copy is examined under.
  [[nodiscard]] virtual int WaitForLock(int handle, LockKind kind, int milliseconds) = 0;
  /// The id of the user this program runs as (0 where the system has none).
  [[nodiscard]] virtual std::uint32_t UserId() = 0;
  /// The id of this process, as a journal records who holds it (0 where the system has none).
  [[nodiscard]] virtual std::int64_t ProcessId() { return 0; }
  /// What an open file is.
  [[nodiscard]] virtual int StatusOf(int handle, FileStatus& status) = 0;
  /// What `path` is; `followLinks` false describes a symlink itself.
  [[nodiscard]] virtual int Status(const std::string& path, bool followLinks, FileStatus& status) = 0;
  /// The name a symlink points to, as it opens from here (a relative target joined to the
  /// link's folder); EINVAL for anything but a link. Windows gives the file it finally leads to.
  [[nodiscard]] virtual int ReadLink(const std::string& path, std::string& target) = 0;
  /// The names in `folder`, "." and ".." left out, in no particular order.
  [[nodiscard]] virtual int ListFolder(const std::string& folder, std::vector<std::string>& names) = 0;
  /// Removes a file's name.
  [[nodiscard]] virtual int Remove(const std::string& path) = 0;
  /// Renames `from` to `to`, replacing what `to` names.
  [[nodiscard]] virtual int Rename(const std::string& from, const std::string& to) = 0;
  /// Gives the file `existing` the further name `added`; fails with EEXIST rather than replace.
  [[nodiscard]] virtual int Link(const std::string& existing, const std::string& added) = 0;
  /// Makes a folder.
  [[nodiscard]] virtual int MakeFolder(const std::string& path, std::uint32_t permissions) = 0;
  /// Writes the folder that holds `path` through to the disk, so a new or removed name lasts.
  [[nodiscard]] virtual int SyncFolderOf(const std::string& path) = 0;
};

/// Closes a handle of `files` when it goes out of scope.
struct FileHandle {
  FileSystem& files;
  int handle = -1;
  explicit FileHandle(FileSystem& system) : files(system) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (handle >= 0) IgnoreResult(files.Close(handle), "a close that matters is made by CloseNow, which reports it");
  }
  /// Closes now and gives the error, so a failure to close can be reported.
  [[nodiscard]] int CloseNow() {
    const int error = handle >= 0 ? files.Close(handle) : 0;
    handle = -1;
    return error;
  }
};

/// The folder part of `path` ("." when it has none), without the trailing slash.
[[nodiscard]] std::string FolderOf(const std::string& path);
/// The last part of `path`, after its folder: "UNITS.EQP" of "games/UNITS.EQP"; empty after a trailing slash.
[[nodiscard]] std::string LastPartOf(const std::string& path);

/// Text of an errno value, as the system gives it.
[[nodiscard]] std::string SystemReason(int error);


}  // namespace kest
