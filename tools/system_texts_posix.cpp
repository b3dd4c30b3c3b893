/*
 * Looks both reasons up with strerror.
 */
#include <cerrno>
#include <cstring>

#include "tools/system_texts.h"

namespace kest {

std::string NoSuchFileText() { return std::strerror(ENOENT); }
// POSIX reports a missing parent folder as ENOENT too.
std::string NoSuchFolderText() { return std::strerror(ENOENT); }

}  // namespace kest
