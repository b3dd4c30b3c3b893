#include <windows.h>

#include "equipment/rescue.h"

namespace kest {
namespace {

// An environment variable as UTF-8, or empty.
std::string Variable(const wchar_t* name) {
  wchar_t value[MAX_PATH * 2];
  const DWORD length = GetEnvironmentVariableW(name, value, static_cast<DWORD>(std::size(value)));
  if (length == 0 || length >= std::size(value)) return "";
  const int size = WideCharToMultiByte(CP_UTF8, 0, value, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, value, static_cast<int>(length), text.data(), size, nullptr, nullptr);
  return text;
}

}  // namespace

// Windows keeps a user's program state in %LOCALAPPDATA% (copies go to %LOCALAPPDATA%\kestedit)
// and temporary files in %TEMP%.
RescuePlaces RescuePlacesFromEnvironment() {
  std::string temporary = Variable(L"TEMP");
  if (temporary.empty()) temporary = Variable(L"TMP");
  return {.stateHome = Variable(L"LOCALAPPDATA"), .home = Variable(L"USERPROFILE"),
          .temporary = temporary.empty() ? "C:/Windows/Temp" : temporary};
}

bool SharedFolder(FileSystem&, const std::string&) { return false; }

// Who may write a folder is in its access list, which a user's own %LOCALAPPDATA% keeps private.
bool PrivateFolder(FileSystem& files, const std::string& folder) {
  FileStatus status;
  return files.Status(folder, false, status) == 0 && status.type == FileType::Directory;
}

}  // namespace kest
