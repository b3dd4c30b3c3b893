// The file layer's system calls on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "equipment/equipment_file.h"
#include "equipment/system_file.h"

namespace kest {

// Copied into a string at once, since strerror may reuse its buffer on a later call.
std::string SystemReason(int error) { return std::strerror(error); }

// A failure to close goes unreported here; a caller that must know calls Close first, which leaves
// -1 and so nothing to do.
SystemFile::~SystemFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

bool SystemFile::Fail() {
  // Reads errno, so it has to run straight after the failed call. ENOTDIR counts as missing too:
  // in "a/b" with "a" a plain file, the name leads nowhere.
  error_ = {.code = errno, .missing = errno == ENOENT || errno == ENOTDIR, .reason = SystemReason(errno)};
  return false;
}

bool SystemFile::Open(const std::string& path, Access access) {
  int flags = O_NOCTTY | O_CLOEXEC;
  switch (access) {
    case Access::Read:
      // O_NONBLOCK so that a FIFO is refused at once instead of waiting for a writer.
      flags |= O_RDONLY | O_NONBLOCK;
      break;
    case Access::Write:
      flags |= O_WRONLY;
      break;
    case Access::Truncate:
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      break;
  }
  // The mode matters only when Truncate creates the file, and the process's umask still narrows
  // it.
  const int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) return Fail();
  handle_ = fd;
  return true;
}

bool SystemFile::Describe(FileKind& kind, std::int64_t& size) {
  struct stat info {};
  if (::fstat(static_cast<int>(handle_), &info) != 0) return Fail();
  kind = S_ISREG(info.st_mode) ? FileKind::Regular : S_ISDIR(info.st_mode) ? FileKind::Directory : FileKind::Other;
  size = info.st_size;
  return true;
}

bool SystemFile::ReadAt(char* data, std::size_t size, std::int64_t offset, std::size_t& got) {
  got = 0;
  // pread may give less than asked without being at the end, so the rest is asked for again: 100
  // bytes wanted and 60 got leads to a call for 40 at offset + 60.
  while (got < size) {
    const ssize_t part = ::pread(static_cast<int>(handle_), data + got, size - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
    // A signal came before any byte was moved; the same part is tried again.
    if (part < 0 && errno == EINTR) continue;
    if (part < 0) return Fail();
    if (part == 0) break;
    got += static_cast<std::size_t>(part);
  }
  return true;
}

bool SystemFile::WriteAt(const char* data, std::size_t size, std::int64_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t part =
        ::pwrite(static_cast<int>(handle_), data + done, size - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (part < 0 && errno == EINTR) continue;
    if (part < 0) return Fail();
    // No progress and no error would loop forever, so it is made a failure; Fail takes its reason
    // from errno, hence the assignment.
    if (part == 0) {
      errno = EIO;
      return Fail();
    }
    done += static_cast<std::size_t>(part);
  }
  return true;
}

bool SystemFile::Flush() {
  // Some files (pipes, some special file systems) cannot be synced and need not be.
  if (::fsync(static_cast<int>(handle_)) != 0 && errno != EINVAL && errno != EROFS) return Fail();
  return true;
}

bool SystemFile::Close() {
  const int fd = static_cast<int>(handle_);
  // Cleared before closing, so that after a failed close the destructor does not close the same
  // number again, which could by then belong to another file.
  handle_ = -1;
  if (fd >= 0 && ::close(fd) != 0) return Fail();
  return true;
}

}  // namespace kest
