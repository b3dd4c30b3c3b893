#include "equipment/equipment_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace kest {

std::string SystemReason(int error) { return std::strerror(error); }

namespace {

/// Closes a descriptor when it goes out of scope.
struct FileHandle {
  int fd = -1;
  explicit FileHandle(int descriptor) : fd(descriptor) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (fd >= 0) ::close(fd);
  }
};

std::string Failure(const std::string& fileName, const std::string& what) { return fileName + ": " + what; }

/// Throws the failure of the last system call on `fileName`.
[[noreturn]] void ThrowSystemError(const std::string& fileName) {
  throw FileError(Failure(fileName, SystemReason(errno)));
}

/// The start-up check's answer when a file cannot be used at all.
FileCheck Refusal(const std::string& fileName, const std::string& reason) {
  return {.outcome = FileCheck::Outcome::Refused, .message = Failure(fileName, reason)};
}

/// Not an equipment file at all: answered with the usage lines, after the reason.
FileCheck NotOne(const std::string& fileName, const std::string& reason) {
  return {.outcome = FileCheck::Outcome::Usage, .message = Failure(fileName, reason)};
}

/// Reads up to `size` bytes at `offset`; returns how many were read, or -1 with errno set.
ssize_t ReadAt(int fd, char* data, std::size_t size, off_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd, data + done, size - done, offset + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

bool WriteAt(int fd, const char* data, std::size_t size, off_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t put = ::pwrite(fd, data + done, size - done, offset + static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return false;
    if (put == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace

FileCheck CheckEquipmentFile(const std::string& fileName) {
  FileCheck check;
  // O_NONBLOCK so that a FIFO is refused at once instead of waiting for a writer.
  FileHandle file(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return NotOne(fileName, SystemReason(errno));
    return Refusal(fileName, SystemReason(errno));
  }
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) {
    return Refusal(fileName, SystemReason(errno));
  }
  if (!S_ISREG(info.st_mode)) {
    return Refusal(fileName, S_ISDIR(info.st_mode) ? SystemReason(EISDIR) : "not a regular file");
  }

  char head[2 + kNameLength];
  const ssize_t got = ReadAt(file.fd, head, sizeof head, 0);
  if (got < 0) {
    return Refusal(fileName, SystemReason(errno));
  }
  if (got < static_cast<ssize_t>(sizeof head)) return NotOne(fileName, "too short to be an equipment file");
  std::string marker(head + 2, kNameLength);
  StripTrailingNuls(marker);
  if (marker != kMarkerName) {
    return NotOne(fileName, "not an equipment file (its first record is not \"" + std::string(kMarkerName) + "\")");
  }

  const auto count = static_cast<std::int16_t>(static_cast<unsigned char>(head[0]) |
                                               (static_cast<unsigned char>(head[1]) << 8));
  if (count < 2) return Refusal(fileName, "the count word is " + std::to_string(count) + ", so the file holds no units");
  const std::int64_t expected = RecordOffset(count);
  if (info.st_size < expected) {
    return Refusal(fileName, "file is too short for its " + std::to_string(count) + " records: expected at least " +
                                 std::to_string(expected) + " bytes, found " + std::to_string(info.st_size));
  }
  check.outcome = FileCheck::Outcome::Ok;
  check.recordCount = count;
  return check;
}

void LoadUnits(UnitTable& table, const std::string& fileName) {
  // Read-only, so that a file without write permission can still be browsed.
  FileHandle file(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.fd < 0) ThrowSystemError(fileName);
  const int count = table.UnitCount;
  std::vector<char> bytes(static_cast<std::size_t>(count) * kRecordSize, ' ');
  const ssize_t got = ReadAt(file.fd, bytes.data(), bytes.size(), RecordOffset(1));
  if (got < 0) ThrowSystemError(fileName);
  if (static_cast<std::size_t>(got) < bytes.size()) {
    throw FileError(Failure(fileName, "file ended after " + std::to_string(RecordOffset(1) + got) +
                                          " bytes while reading its units"));
  }
  for (int i = 1; i <= count; ++i) {
    RawRecord record;
    std::memcpy(record.data(), bytes.data() + static_cast<std::size_t>(i - 1) * kRecordSize, kRecordSize);
    SplitRecord(table, i, record);
  }
}

void SaveUnits(UnitTable& table, const std::string& fileName, int& modifiedFlag) {
  const int count = table.UnitCount;
  // Every record is built before the first write, so a failure to build writes nothing.
  std::vector<char> bytes(static_cast<std::size_t>(count) * kRecordSize);
  for (int i = 1; i <= count; ++i) {
    table.RawRecords[i] = BuildRecord(table, i);
    std::memcpy(bytes.data() + static_cast<std::size_t>(i - 1) * kRecordSize, table.RawRecords[i].data(),
                kRecordSize);
  }
  // In place: no O_TRUNC and no O_CREAT, so the count word, record 0, the
  // bytes after the last record and the length stay exactly as they are.
  FileHandle file(::open(fileName.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  if (file.fd < 0) ThrowSystemError(fileName);
  if (!WriteAt(file.fd, bytes.data(), bytes.size(), RecordOffset(1))) ThrowSystemError(fileName);
  if (::fsync(file.fd) != 0 && errno != EINVAL && errno != EROFS) ThrowSystemError(fileName);
  const int fd = file.fd;
  file.fd = -1;
  if (::close(fd) != 0) ThrowSystemError(fileName);
  modifiedFlag = 0;
}

void SaveUnitsCopy(const UnitTable& table, const std::string& fileName, const std::string& copyName) {
  FileHandle original(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (original.fd < 0) ThrowSystemError(fileName);
  struct stat info {};
  if (::fstat(original.fd, &info) != 0) ThrowSystemError(fileName);
  std::vector<char> bytes(static_cast<std::size_t>(std::max<off_t>(info.st_size, RecordOffset(table.RecordCount))));
  if (ReadAt(original.fd, bytes.data(), static_cast<std::size_t>(info.st_size), 0) < 0) ThrowSystemError(fileName);
  for (int i = 1; i <= table.UnitCount; ++i) {
    const RawRecord record = BuildRecord(table, i);
    std::memcpy(bytes.data() + RecordOffset(i), record.data(), kRecordSize);
  }
  FileHandle copy(::open(copyName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0644));
  if (copy.fd < 0) ThrowSystemError(copyName);
  if (!WriteAt(copy.fd, bytes.data(), bytes.size(), 0) || ::fsync(copy.fd) != 0) ThrowSystemError(copyName);
}

}  // namespace kest
