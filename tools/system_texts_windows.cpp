#include <windows.h>

#include "tools/system_texts.h"

namespace kest {

namespace {

// The system's message for `error`, as the file layer trims it (Windows and Wine word it differently).
std::string MessageOf(DWORD error) {
  char text[512] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                 MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof text, nullptr);
  std::string reason = text;
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.')) reason.pop_back();
  return reason;
}

}  // namespace

std::string NoSuchFileText() { return MessageOf(ERROR_FILE_NOT_FOUND); }
std::string NoSuchFolderText() { return MessageOf(ERROR_PATH_NOT_FOUND); }

}  // namespace kest
