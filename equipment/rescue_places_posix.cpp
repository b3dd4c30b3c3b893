#include <cstdlib>

#include "equipment/rescue.h"

namespace kest {

RescuePlaces RescuePlacesFromEnvironment() {
  const auto variable = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value != nullptr ? value : "");
  };
  const std::string temporary = variable("TMPDIR");
  return {.stateHome = variable("XDG_STATE_HOME"), .home = variable("HOME"),
          .temporary = temporary.empty() ? "/tmp" : temporary};
}

bool SharedFolder(FileSystem& files, const std::string& folder) {
  FileStatus status;
  return files.Status(folder, true, status) == 0 && (status.permissions & 022) != 0;
}

bool PrivateFolder(FileSystem& files, const std::string& folder) {
  // A folder another user made, or can write, could hold their links and files under our names.
  FileStatus status;
  return files.Status(folder, false, status) == 0 && status.type == FileType::Directory &&
         status.owner == files.UserId() && (status.permissions & 022) == 0;
}

}  // namespace kest
