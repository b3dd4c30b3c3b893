// The file layer on the machine's own disks: POSIX calls (file_system_posix.cpp)
// or Windows calls (file_system_windows.cpp), as CMake picks for the platform.
#pragma once

#include "equipment/file_system.h"

namespace kest {

/// Files on disk through the system's calls. Holds no state; on POSIX systems
/// Open, WriteAt, Sync, SetGroup, SetPermissions, Status,
/// Link, MakeFolder, Close and Remove are async-signal-safe, so a crash handler may use them.
class DiskFileSystem final : public FileSystem {
 public:
  int Open(const std::string& path, OpenMode mode, std::uint32_t permissions, int& handle) override;
  int Close(int handle) override;
  int ReadAt(int handle, char* data, std::size_t size, std::int64_t offset, std::size_t& got) override;
  int WriteAt(int handle, const char* data, std::size_t size, std::int64_t offset) override;
  int ReadNext(int handle, char* data, std::size_t size, std::size_t& got) override;
  int WriteNext(int handle, const char* data, std::size_t size) override;
  int Reserve(int handle, std::int64_t offset, std::int64_t size) override;
  int SetLength(int handle, std::int64_t size) override;
  int FindData(int handle, std::int64_t offset, std::int64_t& start) override;
  int SetPermissions(int handle, std::uint32_t permissions) override;
  int SetGroup(int handle, std::uint32_t group) override;
  int Sync(int handle) override;
  int SyncData(int handle) override;
  int Lock(int handle) override;
  int WaitForLock(int handle, LockKind kind, int milliseconds) override;
  std::uint32_t UserId() override;
  std::int64_t ProcessId() override;
  int StatusOf(int handle, FileStatus& status) override;
  int Status(const std::string& path, bool followLinks, FileStatus& status) override;
  int ReadLink(const std::string& path, std::string& target) override;
  int ListFolder(const std::string& folder, std::vector<std::string>& names) override;
  int Remove(const std::string& path) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Link(const std::string& existing, const std::string& added) override;
  int MakeFolder(const std::string& path, std::uint32_t permissions) override;
  int SyncFolderOf(const std::string& path) override;
};

}  // namespace kest
