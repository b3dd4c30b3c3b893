/*
 * Decides whether a file kept on disk may be used, judging the opened handle and the folder around
 * it. OpenOwnCopy opens the name, takes the status of that handle and passes it to CopyDistrust;
 * ReadOwnSmallFile builds on this to fetch a whole file of limited size.
 */
#include "equipment/copy_trust.h"

#include <cerrno>

namespace kest {

namespace {

/// SafeFolder of a folder that is `status`.
bool Safe(FileSystem& files, const FileStatus& status) {
  // Octal 0022 is the write bit of group and of others: 0755 passes, 0775 does not. Owner 0 is the
  // system's own user.
  const bool own = (status.owner == files.UserId() || status.owner == 0) && (status.permissions & 0022) == 0;
  const bool sticky = (status.permissions & 01000) != 0;  // names there can be removed only by their owner
  return status.type == FileType::Directory && (own || sticky);
}

}  // namespace

bool SafeFolder(FileSystem& files, const std::string& folder) {
  FileStatus status;
  return files.Status(folder.empty() ? std::string(".") : folder, true, status) == 0 && Safe(files, status);
}

std::string CopyDistrust(FileSystem& files, const std::string& name, const FileStatus& opened, const FileStatus* file) {
  if (opened.type != FileType::Regular) return "not a regular file";
  if (opened.owner != files.UserId()) return "owned by another user";
  // Without `file` there is no owner to compare with, and this test is skipped.
  if (file != nullptr && file->owner != opened.owner) return "not owned by the file's owner";
  // Another name would let whoever made it change the copy after it was checked.
  if (opened.links != 1) return "a file with another name too";
  if ((opened.permissions & 0022) != 0) return "writable by other users";
  FileStatus folder;
  if (const int error = files.Status(FolderOf(name), true, folder); error != 0) {
    return "in a folder that cannot be examined (" + SystemReason(error) + ")";
  }
  if (!Safe(files, folder)) return "in a folder that other users can write to";
  return {};
}

OpenedCopy OpenOwnCopy(FileSystem& files, const std::string& name, FileHandle& copy) {
  OpenedCopy found;
  if (const int error = files.Open(name, OpenMode::ReadNoLink, 0, copy.handle); error != 0) {
    // An absent file also gets a `problem`, so a caller that looks only at `problem` still does
    // not use it.
    found.absent = error == ENOENT;
    found.problem = error == ELOOP ? "a link" : SystemReason(error);
    return found;
  }
  if (const int error = files.StatusOf(copy.handle, found.status); error != 0) {
    found.problem = SystemReason(error);
  } else {
    found.problem = CopyDistrust(files, name, found.status, nullptr);
  }
  // On success the handle stays open, so the caller reads the very file that was checked.
  if (!found.problem.empty()) IgnoreResult(copy.CloseNow(), "it was only read");
  return found;
}

bool ReadOwnSmallFile(FileSystem& files, const std::string& name, std::size_t longest, std::string& bytes) {
  FileHandle file(files);
  const OpenedCopy opened = OpenOwnCopy(files, name, file);
  if (!opened.problem.empty() || opened.status.size < 0 || static_cast<std::uint64_t>(opened.status.size) > longest) {
    return false;
  }
  bytes.assign(static_cast<std::size_t>(opened.status.size), '\0');
  std::size_t got = 0;
  // A file that became shorter since its status was taken gives fewer bytes and fails. `bytes` has
  // been overwritten by then, so its content counts only on true.
  return files.ReadAt(file.handle, bytes.data(), bytes.size(), 0, got) == 0 && got == bytes.size();
}

}  // namespace kest
