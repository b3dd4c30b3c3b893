// The file layer's calls on Windows, behind the same interface as the POSIX
// ones: handles are Windows handles (which always fit 32 bits), errors are
// the errno values the callers test for, names are UTF-8 turned into UTF-16.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "equipment/disk_file_system.h"

namespace kest {
namespace {

struct ErrorMapping {
  DWORD windows;
  int posix;
};

// The Windows errors a save, a rescue and a load meet, as the errno values that the callers act on.
constexpr ErrorMapping kErrors[] = {
    {.windows = ERROR_FILE_NOT_FOUND, .posix = ENOENT},
    {.windows = ERROR_PATH_NOT_FOUND, .posix = ENOENT},
    {.windows = ERROR_INVALID_NAME, .posix = ENOENT},
    {.windows = ERROR_BAD_NETPATH, .posix = ENOENT},
    {.windows = ERROR_DIRECTORY, .posix = ENOTDIR},
    {.windows = ERROR_ACCESS_DENIED, .posix = EACCES},
    {.windows = ERROR_WRITE_PROTECT, .posix = EROFS},
    {.windows = ERROR_SHARING_VIOLATION, .posix = EBUSY},
    {.windows = ERROR_LOCK_VIOLATION, .posix = EBUSY},
    {.windows = ERROR_FILE_EXISTS, .posix = EEXIST},
    {.windows = ERROR_ALREADY_EXISTS, .posix = EEXIST},
    {.windows = ERROR_DISK_FULL, .posix = ENOSPC},
    {.windows = ERROR_HANDLE_DISK_FULL, .posix = ENOSPC},
    {.windows = ERROR_NOT_SAME_DEVICE, .posix = EXDEV},
    {.windows = ERROR_INVALID_HANDLE, .posix = EBADF},
    {.windows = ERROR_NOT_SUPPORTED, .posix = ENOSYS},
    {.windows = ERROR_CALL_NOT_IMPLEMENTED, .posix = ENOSYS},
    {.windows = ERROR_TOO_MANY_LINKS, .posix = EMLINK},
    {.windows = ERROR_FILENAME_EXCED_RANGE, .posix = ENAMETOOLONG},
};

int PosixError(DWORD error) {
  for (const ErrorMapping& row : kErrors) {
    if (row.windows == error) return row.posix;
  }
  return EIO;
}

int LastError() { return PosixError(GetLastError()); }

std::wstring Utf16(const std::string& text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                         nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr, nullptr);
  return text;
}

HANDLE HandleOf(int handle) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle)); }

OVERLAPPED At(std::int64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  return at;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Windows has no mode bits: a file is writable unless its read-only attribute is set.
// Other users' access lies in access lists, not in these bits, and there are no user
// ids (owner and UserId are 0): the checks that a rollback copy and its folder are the
// user's own find nothing to refuse here, as a user's profile folders are private.
constexpr std::uint32_t kWritable = 0644;
constexpr std::uint32_t kReadOnly = 0444;

int StatusOfHandle(HANDLE file, FileStatus& status) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(file) != FILE_TYPE_DISK) {
    status = {.type = FileType::Other};
    return 0;
  }
  if (!GetFileInformationByHandle(file, &info)) return LastError();
  const std::uint64_t written =
      (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
  FileType type = FileType::Regular;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    type = FileType::Symlink;
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    type = FileType::Directory;
  }
  status = {.device = info.dwVolumeSerialNumber,
            .inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
            .size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow),
            .modifiedNanoseconds = static_cast<std::int64_t>(written) * 100,  // 100 ns steps since 1601
            .permissions = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? kReadOnly : kWritable,
            .links = info.nNumberOfLinks,
            .type = type};
  return 0;
}

}  // namespace

std::string SystemReason(int error) { return std::strerror(error); }

std::string FolderOf(const std::string& path) {
  // Both separators count on Windows; "C:\" and "\" keep theirs.
  const std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : ".";
  if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

std::string LastPartOf(const std::string& path) {
  // After the last separator, or after the drive of "C:UNITS.EQP".
  const std::size_t slash = path.find_last_of("/\\");
  if (slash != std::string::npos) return path.substr(slash + 1);
  return path.size() >= 2 && path[1] == ':' ? path.substr(2) : path;
}

int DiskFileSystem::Open(const std::string& path, OpenMode mode, std::uint32_t permissions, int& handle) {
  DWORD access = GENERIC_READ;
  DWORD disposition = OPEN_EXISTING;
  DWORD flags = FILE_ATTRIBUTE_NORMAL;
  switch (mode) {
    case OpenMode::Read:
      flags |= FILE_FLAG_BACKUP_SEMANTICS;  // a folder opens too, and StatusOf names it
      break;
    case OpenMode::ReadNoLink:
      flags |= FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;  // the link itself, refused below
      break;
    case OpenMode::ReadWrite:
      access |= GENERIC_WRITE;
      break;
    case OpenMode::CreateNew:
      access |= GENERIC_WRITE;
      disposition = CREATE_NEW;               // fails when the name exists
      flags |= FILE_FLAG_OPEN_REPARSE_POINT;  // and never through a link
      if ((permissions & 0222) == 0) flags = FILE_ATTRIBUTE_READONLY | FILE_FLAG_OPEN_REPARSE_POINT;
      break;
    case OpenMode::ReadStream:
      break;
    case OpenMode::WriteStream:
      access = GENERIC_WRITE;
      break;
  }
  const HANDLE file = CreateFileW(Utf16(path).c_str(), access, kShareAll, nullptr, disposition, flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    handle = -1;
    const DWORD error = GetLastError();
    // Windows refuses to open a folder for writing as "access denied"; the callers expect EISDIR.
    const DWORD attributes = GetFileAttributesW(Utf16(path).c_str());
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return EISDIR;
    }
    return PosixError(error);
  }
  if (mode == OpenMode::ReadNoLink) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(file, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      CloseHandle(file);
      handle = -1;
      return ELOOP;
    }
  }
  handle = static_cast<int>(reinterpret_cast<std::intptr_t>(file));
  return 0;
}

int DiskFileSystem::Close(int handle) { return CloseHandle(HandleOf(handle)) ? 0 : LastError(); }

int DiskFileSystem::ReadAt(int handle, char* data, std::size_t size, std::int64_t offset, std::size_t& got) {
  got = 0;
  while (got < size) {
    OVERLAPPED at = At(offset + static_cast<std::int64_t>(got));
    DWORD part = 0;
    if (!ReadFile(HandleOf(handle), data + got, static_cast<DWORD>(std::min<std::size_t>(size - got, 1u << 30)), &part,
                  &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return LastError();
    }
    if (part == 0) break;
    got += part;
  }
  return 0;
}

int DiskFileSystem::WriteAt(int handle, const char* data, std::size_t size, std::int64_t offset) {
  std::size_t done = 0;
  while (done < size) {
    OVERLAPPED at = At(offset + static_cast<std::int64_t>(done));
    DWORD part = 0;
    if (!WriteFile(HandleOf(handle), data + done, static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30)),
                   &part, &at)) {
      return LastError();
    }
    if (part == 0) return EIO;
    done += part;
  }
  return 0;
}

int DiskFileSystem::ReadNext(int handle, char* data, std::size_t size, std::size_t& got) {
  DWORD part = 0;
  got = 0;
  if (!ReadFile(HandleOf(handle), data, static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30)), &part, nullptr)) {
    // The writer of a pipe has gone: the end of what it sent.
    return GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_HANDLE_EOF ? 0 : LastError();
  }
  got = part;
  return 0;
}

int DiskFileSystem::WriteNext(int handle, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    DWORD part = 0;
    if (!WriteFile(HandleOf(handle), data + done, static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30)),
                   &part, nullptr)) {
      return LastError();
    }
    if (part == 0) return EIO;
    done += part;
  }
  return 0;
}

// Files are not sparse on Windows unless asked to be: writing within the length needs no new room.
int DiskFileSystem::Reserve(int, std::int64_t, std::int64_t) { return 0; }

int DiskFileSystem::SetLength(int handle, std::int64_t size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = size;
  return SetFileInformationByHandle(HandleOf(handle), FileEndOfFileInfo, &end, sizeof end) ? 0 : LastError();
}

// Holes are not looked for: everything counts as data.
int DiskFileSystem::FindData(int, std::int64_t offset, std::int64_t& start) {
  start = offset;
  return 0;
}

// Only the owner's write bit has a Windows form: the read-only attribute.
int DiskFileSystem::SetPermissions(int handle, std::uint32_t permissions) {
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(HandleOf(handle), FileBasicInfo, &basic, sizeof basic)) return LastError();
  const DWORD readOnly = (permissions & 0200) == 0 ? FILE_ATTRIBUTE_READONLY : 0;
  basic.FileAttributes = (basic.FileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)) | readOnly;
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  return SetFileInformationByHandle(HandleOf(handle), FileBasicInfo, &basic, sizeof basic) ? 0 : LastError();
}

// Windows keeps owners and groups in access lists, which new files inherit from their folder:
// every file counts as the user's own, and groups are left as they are.
int DiskFileSystem::SetGroup(int, std::uint32_t) { return 0; }

int DiskFileSystem::Sync(int handle) {
  if (FlushFileBuffers(HandleOf(handle))) return 0;
  // A handle opened for reading only has nothing to flush.
  return GetLastError() == ERROR_ACCESS_DENIED ? 0 : LastError();
}

// The system has no lighter flush than the whole one.
int DiskFileSystem::SyncData(int handle) { return Sync(handle); }

// An exclusive lock of the whole file that another program's lock attempt sees at once.
int DiskFileSystem::Lock(int handle) {
  OVERLAPPED whole{};
  if (LockFileEx(HandleOf(handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
    return 0;
  }
  if (GetLastError() == ERROR_LOCK_VIOLATION || GetLastError() == ERROR_IO_PENDING) return EWOULDBLOCK;
  return 0;  // a file system without locks: nothing to keep
}

// A save's lock is one byte far beyond any file's data: Windows locks bar reads and
// writes of what they cover, and readers and the saver must still reach the records.
int DiskFileSystem::WaitForLock(int handle, LockKind kind, int milliseconds) {
  const DWORD flags = (kind == LockKind::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | LOCKFILE_FAIL_IMMEDIATELY;
  constexpr int kStepMilliseconds = 2;
  for (int waited = 0;; waited += kStepMilliseconds) {
    OVERLAPPED beyond = At(std::int64_t{1} << 62);
    if (LockFileEx(HandleOf(handle), flags, 0, 1, 0, &beyond)) return 0;
    if (GetLastError() != ERROR_LOCK_VIOLATION && GetLastError() != ERROR_IO_PENDING) return 0;  // no locks kept
    if (waited >= milliseconds) return EWOULDBLOCK;
    Sleep(kStepMilliseconds);
  }
}

std::uint32_t DiskFileSystem::UserId() { return 0; }

std::int64_t DiskFileSystem::ProcessId() { return static_cast<std::int64_t>(::GetCurrentProcessId()); }

int DiskFileSystem::StatusOf(int handle, FileStatus& status) { return StatusOfHandle(HandleOf(handle), status); }

int DiskFileSystem::Status(const std::string& path, bool followLinks, FileStatus& status) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  const HANDLE file = CreateFileW(Utf16(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, flags,
                                  nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  const int error = StatusOfHandle(file, status);
  CloseHandle(file);
  return error;
}

// Windows names the file a link finally leads to, which serves the same end as the link's own text.
int DiskFileSystem::ReadLink(const std::string& path, std::string& target) {
  FileStatus status;
  if (const int error = Status(path, false, status); error != 0) return error;
  if (status.type != FileType::Symlink) return EINVAL;
  const HANDLE file = CreateFileW(Utf16(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  std::wstring name(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
  if (length >= name.size()) {
    name.resize(length);
    length = GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
  }
  const int error = length == 0 ? LastError() : 0;
  CloseHandle(file);
  if (error != 0) return error;
  name.resize(length);
  // "\\?\C:\games" is "C:\games"; "\\?\UNC\server\share" is "\\server\share".
  if (name.starts_with(L"\\\\?\\UNC\\")) {
    name = L"\\\\" + name.substr(8);
  } else if (name.starts_with(L"\\\\?\\")) {
    name = name.substr(4);
  }
  target = Utf8(name);
  return 0;
}

int DiskFileSystem::ListFolder(const std::string& folder, std::vector<std::string>& names) {
  WIN32_FIND_DATAW found{};
  // "C:" is the drive's current folder and "C:\\" its root: neither takes another separator.
  const bool separated = !folder.empty() && (folder.back() == '/' || folder.back() == '\\' || folder.back() == ':');
  const HANDLE search = FindFirstFileW(Utf16(folder + (separated ? "*" : "\\*")).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return LastError();
  names.clear();
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(Utf8(name));
  } while (FindNextFileW(search, &found));
  const int error = GetLastError() == ERROR_NO_MORE_FILES ? 0 : LastError();
  FindClose(search);
  return error;
}

int DiskFileSystem::Remove(const std::string& path) { return DeleteFileW(Utf16(path).c_str()) ? 0 : LastError(); }

int DiskFileSystem::Rename(const std::string& from, const std::string& to) {
  const std::wstring source = Utf16(from);
  const std::wstring target = Utf16(to);
  // Over an existing file, ReplaceFileW keeps that file's attributes, security
  // and the letter case of its name; the data is flushed before the rename.
  if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES &&
      ReplaceFileW(target.c_str(), source.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    return 0;
  }
  // A new name, or a file system without ReplaceFileW: a move written through to the disk.
  return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0
                                                                                                      : LastError();
}

int DiskFileSystem::Link(const std::string& existing, const std::string& added) {
  return CreateHardLinkW(Utf16(added).c_str(), Utf16(existing).c_str(), nullptr) ? 0 : LastError();
}

int DiskFileSystem::MakeFolder(const std::string& path, std::uint32_t) {
  return CreateDirectoryW(Utf16(path).c_str(), nullptr) ? 0 : LastError();
}

// Windows cannot flush a folder; renames are written through (MOVEFILE_WRITE_THROUGH) instead.
int DiskFileSystem::SyncFolderOf(const std::string&) { return 0; }

}  // namespace kest
