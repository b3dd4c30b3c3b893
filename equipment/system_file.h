// The few calls of the operating system that the file layer makes, behind one
// small interface: system_file_posix.cpp and system_file_windows.cpp hold the
// two forms, and CMake builds the one for the platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace kest {

/// The path of a UTF-8 file name. The program's names are UTF-8 everywhere;
/// std::filesystem on Windows would read a plain string in another code page.
inline std::filesystem::path PathOf(const std::string& name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

/// A path's name as UTF-8 text.
inline std::string NameOf(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

/// What a name leads to.
enum class FileKind { Regular, Directory, Other };

/// Why a call failed: the system's error number and its text.
struct SystemError {
  int code = 0;          ///< errno on POSIX, GetLastError() on Windows
  bool missing = false;  ///< the name leads nowhere (no such file or folder)
  std::string reason;    ///< the system's own words
};

/// One open file, closed when it goes out of scope. Every call gives false
/// on failure and leaves the reason in Error().
class SystemFile {
 public:
  enum class Access {
    Read,      ///< an existing file; never waits (a FIFO or a device opens at once)
    Write,     ///< an existing file, written in place: nothing cut off, nothing created
    Truncate,  ///< created, or emptied when it exists
  };

  SystemFile() = default;
  ~SystemFile();
  SystemFile(const SystemFile&) = delete;
  SystemFile& operator=(const SystemFile&) = delete;

  /// Opens `path` (UTF-8).
  bool Open(const std::string& path, Access access);
  /// What the open file is and how long.
  bool Describe(FileKind& kind, std::int64_t& size);
  /// Reads up to `size` bytes at `offset`; `got` is short only at the end of the file.
  bool ReadAt(char* data, std::size_t size, std::int64_t offset, std::size_t& got);
  /// Writes all `size` bytes at `offset`.
  bool WriteAt(const char* data, std::size_t size, std::int64_t offset);
  /// Makes the written bytes reach the disk.
  bool Flush();
  /// Closes now, so that a failure to close is seen.
  bool Close();

  const SystemError& Error() const { return error_; }

 private:
  bool Fail();

  std::intptr_t handle_ = -1;
  SystemError error_;
};

}  // namespace kest
