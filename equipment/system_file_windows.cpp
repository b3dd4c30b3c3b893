// The file layer's system calls on Windows. Names are UTF-8 in the program
// and UTF-16 for the system; files are shared for reading and writing as a
// POSIX system shares them, so the game or an editor may hold them open.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "equipment/equipment_file.h"
#include "equipment/system_file.h"

namespace kest {
namespace {

// The first call only measures, the second fills a string of that size. Empty text returns early
// because the conversion treats a length of zero as an error.
std::wstring Utf16(const std::string& text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

// `length` counts UTF-16 units while the measured size counts bytes, and the two can differ: one
// unit for "é" becomes two bytes.
std::string Utf8(const wchar_t* text, int length) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, narrow.data(), size, nullptr, nullptr);
  return narrow;
}

// The system's text for a Windows error, without its closing full stop and line end.
std::string WindowsReason(DWORD error) {
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address here,
  // which is why a pointer to the pointer is passed under a cast. The buffer is freed with
  // LocalFree once Utf8 has copied it; when there is no text the pointer stays null, which
  // LocalFree accepts.
  wchar_t* text = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string reason = length > 0 ? Utf8(text, static_cast<int>(length)) : "error " + std::to_string(error);
  LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.')) reason.pop_back();
  return reason;
}

// The header keeps the handle as a plain integer and so needs no windows.h. Its empty value -1
// converts to INVALID_HANDLE_VALUE.
HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Carries a file position into ReadFile and WriteFile as two 32-bit halves: 4 GiB + 16 becomes
// OffsetHigh 1 and Offset 16.
OVERLAPPED At(std::int64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  return at;
}

// Gives false when the attributes cannot be read, so Open then reports its own error.
bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Utf16(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

// Takes errno values; the numbers from GetLastError go through WindowsReason instead.
std::string SystemReason(int error) { return std::strerror(error); }

SystemFile::~SystemFile() {
  if (handle_ != -1) CloseHandle(Handle(handle_));
}

bool SystemFile::Fail() {
  // Fetched before anything else, because later system calls may replace it. Callers therefore go
  // to Fail straight after the call that failed.
  const DWORD error = GetLastError();
  error_ = {.code = static_cast<int>(error),
            .missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND,
            .reason = WindowsReason(error)};
  return false;
}

bool SystemFile::Open(const std::string& path, Access access) {
  DWORD desired = GENERIC_READ;
  DWORD disposition = OPEN_EXISTING;
  // A folder opens for reading only with backup semantics; Describe then names it.
  DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS;
  switch (access) {
    case Access::Read:
      break;
    case Access::Write:
      desired = GENERIC_WRITE;
      // Without backup semantics a folder is refused with ERROR_ACCESS_DENIED, which is told apart
      // from a real denial below.
      flags = FILE_ATTRIBUTE_NORMAL;
      break;
    case Access::Truncate:
      desired = GENERIC_WRITE;
      disposition = CREATE_ALWAYS;
      flags = FILE_ATTRIBUTE_NORMAL;
      break;
  }
  const HANDLE file = CreateFileW(Utf16(path).c_str(), desired, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, disposition, flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // Kept aside because IsFolder makes system calls that may change the last error; SetLastError
    // puts it back for Fail.
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED && IsFolder(path)) {
      error_ = {.code = static_cast<int>(error), .reason = "Is a directory"};
      return false;
    }
    SetLastError(error);
    return Fail();
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
  return true;
}

bool SystemFile::Describe(FileKind& kind, std::int64_t& size) {
  const HANDLE file = Handle(handle_);
  // Consoles, pipes and devices are not files on disk.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    kind = FileKind::Other;
    size = 0;
    return true;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return Fail();
  kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Directory : FileKind::Regular;
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  return true;
}

bool SystemFile::ReadAt(char* data, std::size_t size, std::int64_t offset, std::size_t& got) {
  got = 0;
  while (got < size) {
    OVERLAPPED at = At(offset + static_cast<std::int64_t>(got));
    // The system takes a 32-bit count, so one call is limited to 1 GiB; a full read of 5 GiB takes
    // at least five rounds.
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - got, 1u << 30));
    DWORD part = 0;
    if (!ReadFile(Handle(handle_), data + got, want, &part, &at)) {
      // A read that starts at or past the end fails with this code when a position is passed. It
      // is the normal end of the file, so `got` stays short and the result is true.
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return Fail();
    }
    if (part == 0) break;
    got += part;
  }
  return true;
}

bool SystemFile::WriteAt(const char* data, std::size_t size, std::int64_t offset) {
  std::size_t done = 0;
  while (done < size) {
    OVERLAPPED at = At(offset + static_cast<std::int64_t>(done));
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
    DWORD part = 0;
    if (!WriteFile(Handle(handle_), data + done, want, &part, &at)) return Fail();
    if (part == 0) {
      // WriteFile reported success, so there is no error for Fail to pick up unless one is set
      // here.
      SetLastError(ERROR_WRITE_FAULT);
      return Fail();
    }
    done += part;
  }
  return true;
}

bool SystemFile::Flush() {
  // The system wants a handle with write access here, so this fails on a file opened with
  // Access::Read.
  if (!FlushFileBuffers(Handle(handle_))) return Fail();
  return true;
}

bool SystemFile::Close() {
  const HANDLE file = Handle(handle_);
  // Cleared first, so neither a second Close nor the destructor closes the handle again, even when
  // closing fails.
  handle_ = -1;
  if (file != Handle(-1) && !CloseHandle(file)) return Fail();
  return true;
}

}  // namespace kest
