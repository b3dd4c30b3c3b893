#include "eqptool/text_files.h"

#include <ostream>
#include <string_view>

#include "eqptool/message_text.h"
#include "equipment/equipment_file.h"
#include "equipment/safe_save.h"

namespace kest {
namespace {

/// Reports `error` about `fileName`; false, for the callers to return.
bool Failed(std::ostream& err, const std::string& fileName, int error) {
  ReportFailure(err, fileName + ": " + SystemReason(error));
  return false;
}

/// The file a chain of symlinks at `fileName` ends at; `fileName` itself when it is none.
std::string LinkedFile(FileSystem& files, const std::string& fileName) {
  constexpr int kMostLinks = 40;  // as many as the system follows in one name
  std::string name = fileName;
  std::string next;
  for (int link = 0; link < kMostLinks && files.ReadLink(name, next) == 0; ++link) name = next;
  return name;
}

}  // namespace

bool WriteTextFile(FileSystem& files, const std::string& fileName, const std::string& text, std::ostream& err) {
  const auto replace = [&](const std::string& name) {
    const FileResult replaced = ReplaceFileWhole(files, name, text);
    if (!replaced.Ok()) ReportFailure(err, replaced.failure);
    return replaced.Ok();
  };
  // Through a symlink the file it points at is replaced, and the link stays; but in a folder
  // that others can write the link may be theirs, and the name itself is replaced instead.
  FileStatus itself;
  if (files.Status(fileName, false, itself) == 0 && itself.type == FileType::Symlink &&
      SharedFolder(files, FolderOf(fileName))) {
    return replace(fileName);
  }
  const std::string target = LinkedFile(files, fileName);
  FileStatus status;
  if (files.Status(target, true, status) == 0 && status.type != FileType::Regular) {
    FileHandle out(files);
    int error = files.Open(fileName, OpenMode::WriteStream, 0, out.handle);
    if (error == 0) error = files.WriteNext(out.handle, text.data(), text.size());
    if (const int closed = out.CloseNow(); error == 0) error = closed;
    return error == 0 || Failed(err, fileName, error);
  }
  return replace(target);
}

bool WriteWithBytesOf(FileSystem& files, const std::string& fileName, const std::string& records,
                      std::int64_t recordsAt, const std::string& sourceName, std::ostream& err) {
  FileHandle source(files);
  FileStatus from;
  int error = files.Open(sourceName, OpenMode::Read, 0, source.handle);
  if (error == 0) error = files.StatusOf(source.handle, from);
  if (error != 0) return Failed(err, sourceName, error);
  FileStatus old;
  const bool replacing = files.Status(fileName, true, old) == 0;
  // A killed run may have left its new file behind: the first free name is taken, and that one left alone.
  std::string written;
  FileHandle out(files);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string suffix = ".eqptool-new" + (attempt == 0 ? std::string() : "." + std::to_string(attempt));
    written = CopyNameBeside(fileName, suffix, std::string_view(".eqptool-new.99").size());
    if (error = files.Open(written, OpenMode::CreateNew, 0666, out.handle); error != EEXIST) break;
  }
  if (error != 0) return Failed(err, written, error);
  const std::int64_t recordsEnd = recordsAt + static_cast<std::int64_t>(records.size());
  error = CopyFileBytes(files, source.handle, out.handle, 0, recordsAt);
  if (error == 0) error = files.WriteAt(out.handle, records.data(), records.size(), recordsAt);
  if (error == 0 && from.size > recordsEnd) error = CopyFileBytes(files, source.handle, out.handle, recordsEnd, from.size);
  // A replaced file keeps its permissions, as ReplaceFileWhole keeps them.
  if (error == 0 && replacing) error = files.SetPermissions(out.handle, old.permissions & 0777);
  if (error == 0) error = files.Sync(out.handle);
  if (const int closed = out.CloseNow(); error == 0) error = closed;
  if (error == 0) error = files.Rename(written, fileName);
  if (error != 0) {
    IgnoreResult(files.Remove(written), "a name written under is never read as the file");
    return Failed(err, fileName, error);
  }
  if (error = files.SyncFolderOf(fileName); error != 0) {
    ReportFailure(err, FileFailure(fileName, UnsyncedFolderReason(error)).failure);
    return false;
  }
  return true;
}

bool SameFile(FileSystem& files, const std::string& a, const std::string& b) {
  FileStatus first;
  FileStatus second;
  return files.Status(a, true, first) == 0 && files.Status(b, true, second) == 0 &&
         first.type == FileType::Regular && first.device == second.device && first.inode == second.inode;
}

}  // namespace kest
