// What the system says for the failures that tests provoke, in its own words
// on each platform (system_texts_posix.cpp, system_texts_windows.cpp).
#pragma once

#include <string>

namespace kest {

/// The file layer's reason for opening a name that leads nowhere.
std::string NoSuchFileText();
/// The file layer's reason for opening a name in a folder that does not exist.
std::string NoSuchFolderText();

}  // namespace kest
