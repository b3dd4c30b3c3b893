// The editor over the unit list, on a few units, on the console harness.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console_test_support.h"
#include "editor/unit_editor.h"
#include "screen/draw_window.h"
#include "testing/history_support.h"
#include "tools/demo_test_support.h"

namespace kest {

/// Three units named "Unit 1" to "Unit 3" (NUL-filled to 20), unit 2 open in the editor.
struct EditorRun : ConsoleRun {
  EditorRun() { DrawWindow(screen, window_specs::ListBackground); }

  /// The open unit's values and name.
  UnitStats& Stats() { return UnitAt(table, unit).Stats; }
  UnitName& Name() { return UnitAt(table, unit).Name; }
  /// Names the open unit `name`, NUL-filled as the units hold names.
  void SetName(std::string_view name) { Name() = Filled(name); }

  /// `name` NUL-filled to 20, as the units hold it.
  static std::string Filled(std::string_view name) {
    std::string filled(name);
    PadNameWithNuls(filled);
    return filled;
  }

  /// Runs the editor until it closes (true) or the keys run out inside it (false).
  bool Run() {
    return ReturnsBeforeKeysRunOut(
        [&](Console& console) {
          closedOn = UnitEditor(console, table, unit, fieldCursor, history, clipboard,
                                [this](int turned) { unit = turned; });
        });
  }

  UnitTable table = NamedUnitTable(3);
  int unit = 2;                  ///< the unit the editor opens
  int fieldCursor = 1;           ///< kept between runs, as between openings
  UnitHistory history;           ///< kept between runs, as for the whole run
  int closedOn = 0;              ///< the unit the editor was open on when it closed
  Clipboard clipboard;  ///< kept between runs, as for the whole run
};

}  // namespace kest
