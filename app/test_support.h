// Fixtures shared by the application's tests.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <string_view>

#include "app/session.h"
#include "console/keyboard.h"
#include "console/text_screen.h"
#include "equipment/equipment_file.h"
#include "tools/demo_file.h"
#include "tools/system_texts.h"

namespace kest {

/// A fresh empty folder for one test, removed with everything in it afterwards.
class TempFolder {
 public:
  TempFolder() {
    // A random name that nobody else made: create_directory is false for one that exists.
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = std::filesystem::temp_directory_path() / ("kestedit-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(path_)) return;
    }
    throw std::runtime_error("no temporary folder could be made");
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  /// The full name of `name` inside the folder.
  std::string File(std::string_view name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

/// A session of `n` units named "Unit 1" to "Unit n", filled with NULs to 20; no file behind it.
inline Session NamedUnits(int n) {
  Session session;
  session.units = CreateUnitTable(static_cast<std::int16_t>(n + 1));
  for (int i = 1; i <= n; ++i) {
    std::string& name = session.units.UnitNames[static_cast<std::size_t>(i)];
    name = "Unit " + std::to_string(i);
    PadNameWithNuls(name);
  }
  return session;
}

/// A session loaded from a generated file of `n` units, written at `fileName`.
inline Session LoadedSession(const std::string& fileName, int n) {
  WriteFileBytes(fileName, MakeEquipmentFile({.unitCount = n}));
  Session session;
  session.units = CreateUnitTable(static_cast<std::int16_t>(n + 1));
  LoadUnits(session.units, fileName);
  session.EquipmentFileName = fileName;
  return session;
}

/// Runs `body` until the scripted keys run out; true when it returned first.
template <class Body>
bool ReturnsBeforeKeysRunOut(Body&& body) {
  try {
    body();
    return true;
  } catch (const ScriptedKeyboard::ScriptEnded&) {
    return false;
  }
}

/// `length` characters from (row, column) as the screen shows them.
inline std::string TextAt(const TextScreen& screen, int row, int column, int length) {
  std::string text = screen.CodesAt(row, column, length);
  for (char& c : text) c = c == '\0' ? ' ' : c;
  return text;
}

}  // namespace kest
