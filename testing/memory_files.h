// Files in memory behind the file layer's seam, and a wrapper that makes any
// call fail, or the process stop, at a chosen point: for tests and fuzzers.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "equipment/file_system.h"

namespace kest {

/// A file system held in memory. Folders exist implicitly; symlinks are followed once.
class MemoryFileSystem final : public FileSystem {
 public:
  /// The user this program runs as; new files and implicit folders are theirs.
  std::uint32_t user = 1000;
  /// The group new files take, as a folder's group would give it.
  std::uint32_t group = 1000;
  /// The id ProcessId gives.
  std::int64_t processId = 4242;

  /// Puts a file with `bytes` at `path`, replacing what was there.
  void Put(const std::string& path, const std::string& bytes, std::uint32_t permissions = 0644);
  /// Puts a file of another `owner`.
  void PutOwnedBy(std::uint32_t owner, const std::string& path, const std::string& bytes,
                  std::uint32_t permissions = 0644);
  /// A folder at `path` with its own permissions (01777 for a shared sticky one) and owner.
  void PutFolder(const std::string& path, std::uint32_t permissions, std::uint32_t owner);
  /// A symlink at `path` that points to `target`.
  void PutLink(const std::string& path, const std::string& target);
  /// The bytes of the file at `path`; throws when there is none.
  const std::string& Bytes(const std::string& path) const;
  /// True when `path` names a file or link.
  bool Has(const std::string& path) const;
  /// Every name there is, in order.
  std::vector<std::string> Names() const;
  /// Gives the file at `path` another group.
  void SetGroupOf(const std::string& path, std::uint32_t group);
  /// Replaces the bytes of the file at `path` in place, as a program writing into it does: its identity stays.
  void Rewrite(const std::string& path, const std::string& bytes);
  /// Makes the file at `path` say it is `size` bytes long, as a sparse file of that length would; reads
  /// past its bytes find its end, as they would a hole's zeros that nothing has read yet.
  void SetApparentSize(const std::string& path, std::int64_t size);
  /// At the next Open of `path`, another `owner`'s file with `bytes` is put there first, as a rename by
  /// another user between a look at the name and its open would.
  void SwapBeforeOpen(const std::string& path, std::uint32_t owner, const std::string& bytes,
                      std::uint32_t permissions = 0644);

  [[nodiscard]] int Open(const std::string& path, OpenMode mode, std::uint32_t permissions, int& handle) override;
  [[nodiscard]] int Close(int handle) override;
  [[nodiscard]] int ReadAt(int handle, char* data, std::size_t size, std::int64_t offset, std::size_t& got) override;
  [[nodiscard]] int WriteAt(int handle, const char* data, std::size_t size, std::int64_t offset) override;
  [[nodiscard]] int ReadNext(int handle, char* data, std::size_t size, std::size_t& got) override;
  [[nodiscard]] int WriteNext(int handle, const char* data, std::size_t size) override;
  [[nodiscard]] int Reserve(int handle, std::int64_t offset, std::int64_t size) override;
  [[nodiscard]] int SetLength(int handle, std::int64_t size) override;
  [[nodiscard]] int FindData(int handle, std::int64_t offset, std::int64_t& start) override;
  [[nodiscard]] int SetPermissions(int handle, std::uint32_t permissions) override;
  [[nodiscard]] int SetGroup(int handle, std::uint32_t group) override;
  [[nodiscard]] int Sync(int handle) override;
  [[nodiscard]] int Lock(int handle) override;
  [[nodiscard]] int WaitForLock(int handle, LockKind kind, int milliseconds) override;
  [[nodiscard]] std::uint32_t UserId() override;
  [[nodiscard]] std::int64_t ProcessId() override;
  [[nodiscard]] int StatusOf(int handle, FileStatus& status) override;
  [[nodiscard]] int Status(const std::string& path, bool followLinks, FileStatus& status) override;
  [[nodiscard]] int ReadLink(const std::string& path, std::string& target) override;
  [[nodiscard]] int ListFolder(const std::string& folder, std::vector<std::string>& names) override;
  [[nodiscard]] int Remove(const std::string& path) override;
  [[nodiscard]] int Rename(const std::string& from, const std::string& to) override;
  [[nodiscard]] int Link(const std::string& existing, const std::string& added) override;
  [[nodiscard]] int MakeFolder(const std::string& path, std::uint32_t permissions) override;
  [[nodiscard]] int SyncFolderOf(const std::string& path) override;

 private:
  struct Swap {
    std::uint32_t owner = 0;
    std::string bytes;
    std::uint32_t permissions = 0644;
  };
  std::map<std::string, Swap> swaps_;  // files put in place at the next Open of their name
  struct Data {
    std::string bytes;
    std::uint64_t inode = 0;
    std::uint32_t permissions = 0644;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::int64_t modified = 0;
    std::int64_t apparentSize = 0;  ///< the length Status gives when longer than `bytes`
  };
  struct Folder {
    std::uint32_t permissions = 0700;
    std::uint32_t owner = 0;
  };
  struct Handle {
    std::shared_ptr<Data> data;
    bool writable = false;
    std::int64_t position = 0;  ///< where ReadNext and WriteNext go on
  };
  std::shared_ptr<Data> Find(const std::string& path, bool followLinks) const;
  void Touch(Data& data) { data.modified = ++clock_; }
  FileStatus StatusOfData(const Data& data) const;
  /// True while a handle other than `handle` holds the file's lock of that kind.
  bool LockedByOther(const Data* data, int handle, bool exclusiveOnly) const;

  std::map<std::string, std::shared_ptr<Data>> files_;
  std::map<std::string, std::string> links_;
  std::map<std::string, Folder> folders_;
  std::map<int, Handle> handles_;
  std::map<const Data*, int> locks_;  // which handle holds each file's lock
  std::map<const Data*, std::set<int>> sharedLocks_;  // the handles that share it
  int nextHandle_ = 3;
  std::uint64_t nextInode_ = 1;
  std::int64_t clock_ = 1;
};

/// Thrown by FaultyFileSystem to stop a save dead, as a kill -9 would.
struct SimulatedCrash {};

/// Passes every call to another file system, except the one chosen to fail.
class FaultyFileSystem final : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

  int failCall = -1;          ///< the call (counted from 0) that fails with `error`
  int crashCall = -1;         ///< the call that throws SimulatedCrash instead of running
  std::int64_t writeBudget = -1;  ///< bytes WriteAt may still write; beyond, it writes what fits and fails
  bool crashOnBudget = false; ///< when the budget runs out: throw SimulatedCrash instead of failing
  std::string refusedPrefix;  ///< creating a file or folder under this prefix fails with `refusedError`
  int refusedError = EACCES;  ///< EACCES, or ENAMETOOLONG for a file system with shorter names
  std::string fullPrefix;     ///< writing to a file opened under this prefix fails with ENOSPC, as on a full disk
  std::string failEvery;      ///< every call of this name ("Sync") fails with `error`
  int error = ENOSPC;
  int calls = 0;              ///< calls made so far
  std::vector<std::string> log;  ///< each call's name, in order
  std::vector<std::string> paths;  ///< the file each call of `log` acted on: its path, or the one its handle was opened by
  std::map<std::string, std::int64_t> bytesWritten;  ///< the bytes WriteAt was asked to write, by the file's path
  std::map<std::string, std::int64_t> bytesRead;     ///< the bytes ReadAt was asked to read, by the file's path

  [[nodiscard]] int Open(const std::string& path, OpenMode mode, std::uint32_t permissions, int& handle) override;
  [[nodiscard]] int Close(int handle) override;
  [[nodiscard]] int ReadAt(int handle, char* data, std::size_t size, std::int64_t offset, std::size_t& got) override;
  [[nodiscard]] int WriteAt(int handle, const char* data, std::size_t size, std::int64_t offset) override;
  [[nodiscard]] int ReadNext(int handle, char* data, std::size_t size, std::size_t& got) override;
  [[nodiscard]] int WriteNext(int handle, const char* data, std::size_t size) override;
  [[nodiscard]] int Reserve(int handle, std::int64_t offset, std::int64_t size) override;
  [[nodiscard]] int SetLength(int handle, std::int64_t size) override;
  [[nodiscard]] int FindData(int handle, std::int64_t offset, std::int64_t& start) override;
  [[nodiscard]] int SetPermissions(int handle, std::uint32_t permissions) override;
  [[nodiscard]] int SetGroup(int handle, std::uint32_t group) override;
  [[nodiscard]] int Sync(int handle) override;
  [[nodiscard]] int Lock(int handle) override;
  [[nodiscard]] int WaitForLock(int handle, LockKind kind, int milliseconds) override;
  [[nodiscard]] std::uint32_t UserId() override;
  [[nodiscard]] std::int64_t ProcessId() override;
  [[nodiscard]] int StatusOf(int handle, FileStatus& status) override;
  [[nodiscard]] int Status(const std::string& path, bool followLinks, FileStatus& status) override;
  [[nodiscard]] int ReadLink(const std::string& path, std::string& target) override;
  [[nodiscard]] int ListFolder(const std::string& folder, std::vector<std::string>& names) override;
  [[nodiscard]] int Remove(const std::string& path) override;
  [[nodiscard]] int Rename(const std::string& from, const std::string& to) override;
  [[nodiscard]] int Link(const std::string& existing, const std::string& added) override;
  [[nodiscard]] int MakeFolder(const std::string& path, std::uint32_t permissions) override;
  [[nodiscard]] int SyncFolderOf(const std::string& path) override;

 private:
  /// True when `handle` was opened under `fullPrefix`.
  bool Full(int handle) const;
  /// Counts a call on `path`; true when it is the one to fail.
  bool Fails(const char* name, const std::string& path);
  /// Counts a call on an open handle.
  bool Fails(const char* name, int handle);
  FileSystem& inner_;
  std::map<int, std::string> opened_;  // the path each open handle was opened by
};

}  // namespace kest
