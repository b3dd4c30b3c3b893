// File names as the program holds them: UTF-8 text, whatever the platform.
#pragma once

#include <filesystem>
#include <string>

namespace kest {

/// The path of a UTF-8 file name. std::filesystem on Windows would read a
/// plain string in another code page.
[[nodiscard]] inline std::filesystem::path PathOf(const std::string& name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

/// A path's name as UTF-8 text.
[[nodiscard]] inline std::string NameOf(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

}  // namespace kest
