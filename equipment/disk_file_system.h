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
  [[nodiscard]] int SyncData(int handle) override;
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
};

}  // namespace kest
