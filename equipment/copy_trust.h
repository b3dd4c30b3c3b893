// Whether a copy left on disk by an earlier run may be used: every kept copy
// (journal, rescue copy and its companions, rollback copy) is opened without
// following a link and judged on what was opened, never on a second look at
// its name, and only in a folder where no other user can swap names.
#pragma once

#include <cstddef>
#include <string>

#include "equipment/file_system.h"

namespace kest {

/// True when no other user can add, remove or swap names in `folder` ("" is the current one):
/// it is the user's or the system's own and no one else may write it, or it is sticky.
[[nodiscard]] bool SafeFolder(FileSystem& files, const std::string& folder);

/// Why the copy opened at `name`, which is `opened`, is not provably the user's own (and, when `file`
/// is given, its owner's); empty when it is: a regular file of one name, writable by no one else, in a SafeFolder.
[[nodiscard]] std::string CopyDistrust(FileSystem& files, const std::string& name, const FileStatus& opened, const FileStatus* file);

/// A kept copy as OpenOwnCopy found it.
struct OpenedCopy {
  bool absent = false;  ///< nothing has the name
  std::string problem;  ///< why it is not used; empty when it may be
  FileStatus status;    ///< what was opened
};

/// Opens `name` for reading without following a link and checks what was opened with CopyDistrust;
/// `copy` holds it open. `problem` is empty only when the copy may be used.
[[nodiscard]] OpenedCopy OpenOwnCopy(FileSystem& files, const std::string& name, FileHandle& copy);

/// The bytes of the small companion file `name` (a short name's record of its file's path), opened and
/// checked as OpenOwnCopy does; false when it is absent, not trusted, or longer than `longest`.
[[nodiscard]] bool ReadOwnSmallFile(FileSystem& files, const std::string& name, std::size_t longest, std::string& bytes);

}  // namespace kest
