// The editor over the unit list, on a few units, fed with scripted keys.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "console/text_screen.h"
#include "editor/unit_editor.h"
#include "screen/draw_window.h"

namespace kest {

/// A scripted keyboard that notes the screen's write count whenever a key is waited for.
class WatchedKeyboard : public Keyboard {
 public:
  explicit WatchedKeyboard(const TextScreen& screen) : screen_(screen) {}
  ScriptedKeyboard script;
  std::vector<std::uint64_t> writesAtWait;

  Key WaitKey() override {
    writesAtWait.push_back(screen_.WriteCount());
    return script.WaitKey();
  }
  std::optional<Key> ReadKey() override { return script.ReadKey(); }
  bool KeyWaitingWithin(int milliseconds) override { return script.KeyWaitingWithin(milliseconds); }

 private:
  const TextScreen& screen_;
};

/// Three units named "Unit 1" to "Unit 3" (NUL-filled to 20), unit 2 open in the editor.
struct EditorRun {
  EditorRun() : table(CreateUnitTable(4)) {
    for (int i = 1; i <= 3; ++i) {
      table.UnitNames[static_cast<std::size_t>(i)] = "Unit " + std::to_string(i);
      PadNameWithNuls(table.UnitNames[static_cast<std::size_t>(i)]);
    }
    DrawWindow(screen, windows::ListBackground);
  }

  UnitStats& Stats() { return table.UnitStatsTable[static_cast<std::size_t>(unit)]; }
  std::string& Name() { return table.UnitNames[static_cast<std::size_t>(unit)]; }

  /// Adds ordinary keys, one per character.
  EditorRun& Type(std::string_view text) {
    keyboard.script.Type(text);
    return *this;
  }
  /// Adds keys.
  EditorRun& Press(std::initializer_list<Key> keys) {
    keyboard.script.Press(keys);
    return *this;
  }
  /// Runs the editor until it closes (true) or the keys run out inside it (false).
  bool Run() {
    Console console{screen, keyboard};
    try {
      UnitEditor(console, table, unit, fieldCursor, modifiedFlag);
      return true;
    } catch (const ScriptedKeyboard::ScriptEnded&) {
      return false;
    }
  }

  /// `length` cells from (row, column), NULs as blanks.
  std::string Text(int row, int column, int length) const {
    std::string text = screen.CodesAt(row, column, length);
    for (char& c : text) c = c == '\0' ? ' ' : c;
    return text;
  }
  /// The foreground of every cell from (row, column) on, as one number when they agree, else -1.
  int Colour(int row, int column, int length) const {
    const int colour = screen.ForegroundAt(row, column);
    for (int i = 1; i < length; ++i) {
      if (screen.ForegroundAt(row, column + i) != colour) return -1;
    }
    return colour;
  }

  UnitTable table;
  TextScreen screen;
  WatchedKeyboard keyboard{screen};
  std::int16_t unit = 2;
  std::int16_t fieldCursor = 1;
  int modifiedFlag = 0;
};

}  // namespace kest
