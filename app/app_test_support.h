// The application's screens on the console harness: a session of named units
// or one loaded from a generated file on disk.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/session.h"
#include "console/console_test_support.h"
#include "testing/history_support.h"
#include "testing/memory_files.h"
#include "tools/demo_test_support.h"

namespace kest {

/// The list position on `unit` with list column `firstColumn` first, as a table of cases spells it out;
/// the slots the table gives must be the ones the position makes of them.
[[nodiscard]] constexpr ListPosition At(int unit, int firstColumn, int columnSlot, int rowSlot) {
  const ListPosition position(unit, firstColumn);
  if (position.ColumnSlot() != columnSlot || position.RowSlot() != rowSlot) {
    throw std::logic_error("a case's slots are not those of its unit and first column");
  }
  return position;
}

/// Where NamedUnits keeps its file, in memory.
inline constexpr const char* kNamedUnitsFile = "UNITS.EQP";

/// A session of `n` units named "Unit 1" to "Unit n", filled with NULs to 20, loaded from a file of
/// those units at kNamedUnitsFile in memory, where the journal goes too.
[[nodiscard]] inline Session NamedUnits(int n) {
  auto files = std::make_shared<MemoryFileSystem>();
  Session session;
  session.units = NamedUnitTable(n);
  session.files = files;
  session.EquipmentFileName = kNamedUnitsFile;
  files->PutFolder(".", 0700, files->user);  // the folder the name is relative to, private as a home is
  files->Put(kNamedUnitsFile, MakeEquipmentFile({.unitCount = n}).substr(0, RecordOffset(1)) +
                                  RecordBytes(session.units));
  EXPECT_EQ(ReadLoadedFile(*files, kNamedUnitsFile, n + 1, session.loaded).failure, "");
  return session;
}

/// A session loaded from a generated file of `n` units, written at `fileName`.
[[nodiscard]] inline Session LoadedSession(const std::string& fileName, int n) {
  Session session;
  session.units = WrittenAndLoaded(fileName, MakeEquipmentFile({.unitCount = n}));
  session.EquipmentFileName = fileName;
  // What a save compares the file with, as start-up remembers it.
  EXPECT_EQ(LoadUnits(*session.files, session.units, fileName, session.loaded).failure, "");
  return session;
}

/// One session on the console harness, for the screens that take both.
struct SessionRun : ConsoleRun {
  explicit SessionRun(Session start) : session(std::move(start)) {}

  /// Runs `screen(console, session)` until it returns (true) or the keys run out inside it (false).
  template <class Screen>
  bool Run(Screen&& screen) {
    return ReturnsBeforeKeysRunOut([&](Console& console) { screen(console, session); });
  }

  Session session;
};

/// Plays the keys of a test keyboard, and ends the run in a pause the keys have run out in,
/// so that what a popup shows and publishes can be read.
class EndingInAPause : public Keyboard {
 public:
  explicit EndingInAPause(TestKeyboard& keys) : keys_(keys) {}
  Key WaitKey() override { return keys_.WaitKey(); }
  std::optional<Key> ReadKey() override { return keys_.ReadKey(); }
  bool KeyWaitingWithin(int milliseconds) override {
    if (keys_.Empty()) throw ScriptedKeyboard::ScriptEnded();
    return keys_.KeyWaitingWithin(milliseconds);
  }

 private:
  TestKeyboard& keys_;
};

}  // namespace kest
