/*
 * Carries out the file operations with POSIX calls on plain descriptors: Open hands one out, the
 * handle calls work on it, and closing it also ends its lock. Results come back through reference
 * parameters, while the return value is 0 or the errno of the failed call. Opening, reading,
 * writing and locking start again when a signal interrupts them, and the calls that move a whole
 * block carry on after a partial transfer. Where a file system merely lacks locking, reserving or
 * syncing, the answer is 0, so a save can still go on there.
 */
#include "equipment/disk_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace kest {
namespace {

// Symlink can come only from a status taken without following links; pipes, sockets and devices
// end up as Other.
FileType TypeOf(mode_t mode) {
  if (S_ISREG(mode)) return FileType::Regular;
  if (S_ISDIR(mode)) return FileType::Directory;
  if (S_ISLNK(mode)) return FileType::Symlink;
  return FileType::Other;
}

// The seconds are widened to 64 bits before they are multiplied, so 2 s and 5 ns give 2000000005
// even where time_t is narrower. The mask drops the file type but keeps the set-id and sticky
// bits: mode 0100644 becomes 0644.
FileStatus StatusFrom(const struct stat& info) {
  return {.device = static_cast<std::uint64_t>(info.st_dev),
          .inode = static_cast<std::uint64_t>(info.st_ino),
          .size = static_cast<std::int64_t>(info.st_size),
          .modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
          .permissions = static_cast<std::uint32_t>(info.st_mode & 07777),
          .owner = static_cast<std::uint32_t>(info.st_uid),
          .group = static_cast<std::uint32_t>(info.st_gid),
          .links = static_cast<std::uint32_t>(info.st_nlink),
          .type = TypeOf(info.st_mode)};
}

// For calls that return 0 or -1. Wrap the call directly, since another call in between could
// overwrite errno.
int Result(int returned) { return returned == 0 ? 0 : errno; }

}  // namespace

std::string SystemReason(int error) { return std::strerror(error); }

// "games/UNITS.EQP" gives "games". A slash at the very start is handled apart, because cutting
// before it would leave an empty name instead of the root.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string LastPartOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int DiskFileSystem::Open(const std::string& path, OpenMode mode, std::uint32_t permissions, int& handle) {
  // Opening a terminal must not make it the controlling one, and programs started from here must
  // not inherit the descriptor.
  int flags = O_NOCTTY | O_CLOEXEC;
  switch (mode) {
    case OpenMode::Read:
      flags |= O_RDONLY | O_NONBLOCK;  // a FIFO is refused at once instead of waiting for a writer
      break;
    case OpenMode::ReadNoLink:
      // Only the last part of the path is checked; links among its folders are still followed.
      flags |= O_RDONLY | O_NONBLOCK | O_NOFOLLOW;
      break;
    case OpenMode::ReadWrite:
      flags |= O_RDWR;  // no O_TRUNC: nothing in the file is cut off or cleared
      break;
    case OpenMode::CreateNew:
      // O_EXCL makes the test for the name and its creation one step, so two programs cannot both
      // create it.
      flags |= O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
      break;
    case OpenMode::ReadStream:
      // Without O_NONBLOCK, opening a FIFO waits until it has a writer.
      flags |= O_RDONLY;
      break;
    case OpenMode::WriteStream:
      // Without O_TRUNC, old bytes of a regular file beyond the newly written ones remain.
      flags |= O_WRONLY;
      break;
  }
  // On failure the handle is left at -1, which FileHandle takes as nothing to close.
  do {
    handle = ::open(path.c_str(), flags, static_cast<mode_t>(permissions));
  } while (handle < 0 && errno == EINTR);
  return handle < 0 ? errno : 0;
}

// Not repeated after EINTR: Linux has released the descriptor by then, and its number may already
// belong to another file.
int DiskFileSystem::Close(int handle) { return Result(::close(handle)); }

// pread leaves the descriptor's own position alone, so this does not disturb ReadNext. If 100
// bytes are asked for and the file ends after 60, `got` is 60 and the result is still 0.
int DiskFileSystem::ReadAt(int handle, char* data, std::size_t size, std::int64_t offset, std::size_t& got) {
  got = 0;
  while (got < size) {
    const ssize_t read = ::pread(handle, data + got, size - got, static_cast<off_t>(offset + static_cast<std::int64_t>(got)));
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) return errno;
    if (read == 0) break;
    got += static_cast<std::size_t>(read);
  }
  return 0;
}

// A failure part-way leaves the earlier bytes written, and the caller is not told how many.
int DiskFileSystem::WriteAt(int handle, const char* data, std::size_t size, std::int64_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t put = ::pwrite(handle, data + done, size - done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    // No progress without an error would otherwise keep the loop running for good.
    if (put == 0) return EIO;
    done += static_cast<std::size_t>(put);
  }
  return 0;
}

// Makes one successful read, so a pipe may give fewer bytes than asked. `got` is 0 on an error
// too: look at the result before taking it for the end.
int DiskFileSystem::ReadNext(int handle, char* data, std::size_t size, std::size_t& got) {
  ssize_t read = 0;
  do {
    read = ::read(handle, data, size);
  } while (read < 0 && errno == EINTR);
  got = read < 0 ? 0 : static_cast<std::size_t>(read);
  return read < 0 ? errno : 0;
}

// Uses write, as pwrite fails on pipes; the descriptor's position advances by itself, and only the
// data pointer is moved here.
int DiskFileSystem::WriteNext(int handle, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t put = ::write(handle, data + done, size - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    if (put == 0) return EIO;
    done += static_cast<std::size_t>(put);
  }
  return 0;
}

int DiskFileSystem::Reserve(int handle, std::int64_t offset, std::int64_t size) {
#ifdef __linux__
  // Allocates the holes of a sparse file now, so that a full disk shows here
  // and not half-way through the write; the length stays as it is.
  if (::fallocate(handle, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset), static_cast<off_t>(size)) == 0) return 0;
  // These mean that the space cannot be reserved this way, not that it is lacking; a full disk
  // gives ENOSPC and is reported.
  if (errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL) return 0;
  return errno;
#else
  (void)handle;
  (void)offset;
  (void)size;
  return 0;
#endif
}

int DiskFileSystem::SetLength(int handle, std::int64_t size) { return Result(::ftruncate(handle, static_cast<off_t>(size))); }

// With a hole up to byte 4096 and data after it, offset 0 gives 4096. Where supported, the seek
// also moves the position that ReadNext and WriteNext go on from; ReadAt and WriteAt are
// unaffected.
int DiskFileSystem::FindData(int handle, std::int64_t offset, std::int64_t& start) {
  start = offset;
#ifdef SEEK_DATA
  const off_t found = ::lseek(handle, static_cast<off_t>(offset), SEEK_DATA);
  if (found >= 0) {
    start = found;
    return 0;
  }
  // Any other error leaves `start` at `offset`, so the caller reads holes as zeros rather than
  // missing data.
  if (errno == ENXIO) return ENXIO;
#else
  (void)handle;
#endif
  return 0;  // holes unknown here: everything counts as data
}

int DiskFileSystem::SetPermissions(int handle, std::uint32_t permissions) {
  return Result(::fchmod(handle, static_cast<mode_t>(permissions)));
}

// An owner of -1 means unchanged. A change of group can clear the set-id bits, so permissions that
// include them have to be set afterwards.
int DiskFileSystem::SetGroup(int handle, std::uint32_t group) {
  return Result(::fchown(handle, static_cast<uid_t>(-1), static_cast<gid_t>(group)));
}

int DiskFileSystem::Sync(int handle) {
  if (::fsync(handle) == 0) return 0;
  // Some files (a pipe, a read-only file system) cannot be synced, and need not be.
  return errno == EINVAL || errno == EROFS ? 0 : errno;
}

int DiskFileSystem::SyncData(int handle) {
#ifdef __linux__
  if (::fdatasync(handle) == 0) return 0;
  return errno == EINVAL || errno == EROFS ? 0 : errno;
#else
  return Sync(handle);
#endif
}

// flock ties the lock to the opening of the file, so a second Open of the same file conflicts even
// within this process.
int DiskFileSystem::Lock(int handle) {
  while (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return EWOULDBLOCK;
    return 0;  // a file system without locks: nothing to keep
  }
  return 0;
}

int DiskFileSystem::WaitForLock(int handle, LockKind kind, int milliseconds) {
  // Short sleeps rather than a blocking flock: the wait stays bounded, and a
  // save keeps its chance between readers that come and go.
  const int operation = (kind == LockKind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
  constexpr long kStepNanoseconds = 2'000'000;
  for (long waited = 0;; waited += kStepNanoseconds) {
    if (::flock(handle, operation) == 0) return 0;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return 0;  // a file system without locks: nothing to keep
    // The lock is tried before the limit is checked, so 0 means one try. With 5 ms the tries fall
    // at 0, 2, 4 and 6 ms, counted in steps rather than by a clock.
    if (waited >= static_cast<long>(milliseconds) * 1'000'000) return EWOULDBLOCK;
    const timespec step{.tv_sec = 0, .tv_nsec = kStepNanoseconds};
    ::nanosleep(&step, nullptr);
  }
}

// The effective user, whose rights decide what may be opened.
std::uint32_t DiskFileSystem::UserId() { return static_cast<std::uint32_t>(::geteuid()); }

std::int64_t DiskFileSystem::ProcessId() { return ::getpid(); }

// Describes the opened file itself, even if its name has since been given to another. On failure
// `status` is left as it was.
int DiskFileSystem::StatusOf(int handle, FileStatus& status) {
  struct stat info {};
  if (::fstat(handle, &info) != 0) return errno;
  status = StatusFrom(info);
  return 0;
}

int DiskFileSystem::Status(const std::string& path, bool followLinks, FileStatus& status) {
  struct stat info {};
  if ((followLinks ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0) return errno;
  status = StatusFrom(info);
  return 0;
}

// Resolves one link only, not a chain. A link "games/UNITS.EQP" to "real.eqp" gives
// "games/real.eqp", since a relative target counts from the link's folder.
int DiskFileSystem::ReadLink(const std::string& path, std::string& target) {
  std::string text(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink(path.c_str(), text.data(), text.size());
    if (length < 0) return errno;
    // A target that fills the buffer may have been cut short: try again with more room.
    if (static_cast<std::size_t>(length) < text.size()) {
      text.resize(static_cast<std::size_t>(length));
      const bool relative = !text.starts_with('/') && FolderOf(path) != ".";
      target = relative ? FolderOf(path) + "/" + text : text;
      return 0;
    }
    text.resize(text.size() * 2);
  }
}

int DiskFileSystem::ListFolder(const std::string& folder, std::vector<std::string>& names) {
  DIR* entries = ::opendir(folder.c_str());
  if (!entries) return errno;
  names.clear();
  // readdir returns null both at the end and on an error; only errno, cleared beforehand, tells
  // them apart.
  errno = 0;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  // Kept now, because closedir may change errno. After an error `names` can hold part of the list.
  const int error = errno;
  ::closedir(entries);
  return error;
}

// Removes a symlink itself, not its target; a file still open stays readable through its handle.
int DiskFileSystem::Remove(const std::string& path) { return Result(::unlink(path.c_str())); }

// The replacement is atomic, so `to` names either the old or the new file; across file systems it
// fails with EXDEV.
int DiskFileSystem::Rename(const std::string& from, const std::string& to) {
  return Result(::rename(from.c_str(), to.c_str()));
}

int DiskFileSystem::Link(const std::string& existing, const std::string& added) {
  return Result(::link(existing.c_str(), added.c_str()));
}

int DiskFileSystem::MakeFolder(const std::string& path, std::uint32_t permissions) {
  return Result(::mkdir(path.c_str(), static_cast<mode_t>(permissions)));
}

// Call this after creating, renaming or removing a name: syncing the file alone does not ensure
// that its folder entry is on the disk.
int DiskFileSystem::SyncFolderOf(const std::string& path) {
  const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return errno;
  int error = ::fsync(folder) == 0 ? 0 : errno;
  if (error == EINVAL || error == EROFS) error = 0;
  ::close(folder);
  return error;
}

}  // namespace kest
