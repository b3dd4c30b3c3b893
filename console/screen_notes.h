// What the screens tell a terminal beyond their cells: the rows the user is
// working on, the keys of the screen in front, and the file's status. A
// terminal smaller or larger than the 80 x 50 screen uses them for its band
// and its key line; the cells themselves never depend on them.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace kest {

/// One key of a screen and what it does there, as the key line names it.
struct KeyHint {
  std::string_view key;
  std::string_view does;
};

/// Screen rows the user is working on: `top` to `bottom` are kept in view
/// when they fit, `row` always.
struct FocusRows {
  int top = 1;
  int bottom = 50;
  int row = 1;
  friend bool operator==(const FocusRows&, const FocusRows&) = default;
};

/// What the key line says of the work, as it stands at one moment.
struct WorkStatus {
  int currentUnit = 0;          ///< the N of "unit N of M"; 0 while no unit is chosen
  bool unsaved = false;         ///< there are changes not yet saved
  int changedUnits = 0;         ///< how many units differ from the file
  bool journalFailing = false;  ///< the crash copy (journal) could not be written
  friend bool operator==(const WorkStatus&, const WorkStatus&) = default;
};

/// What the screens publish; every wait for a key sets the focus and keys first.
struct ScreenNotes {
  std::string fileName;                        ///< the file being edited, empty before it is known
  int unitCount = 0;                           ///< the M of "unit N of M"
  /// The work as it stands, asked each time the terminal is drawn; nothing unsaved or chosen while unset.
  std::function<WorkStatus()> work;
  bool readOnly = false;                       ///< the file cannot be written, or was opened read-only
  bool otherEditor = false;                    ///< another editor has the file open as well
  FocusRows focus;
  std::span<const KeyHint> keys;
  /// Run each time the screen has been shown and the wait for a key is about to block (the journal's sync).
  std::function<void()> beforeWait;
  /// Run before a screen that reads commands waits for one: a window the user is owed opens there.
  std::function<void()> beforeCommand;

  /// Sets the focus and the keys of the screen now in front.
  void Publish(FocusRows rows, std::span<const KeyHint> hints) {
    focus = rows;
    keys = hints;
  }
  /// The work as it stands now.
  WorkStatus Work() const { return work ? work() : WorkStatus{}; }
  /// True while there are changes not yet saved.
  bool Unsaved() const { return Work().unsaved; }
  /// True while another editor has the file open as well.
  bool OtherEditor() const { return otherEditor; }
  /// True while changes are unsaved and no crash copy holds them.
  bool NoCrashCopy() const {
    const WorkStatus now = Work();
    return now.unsaved && now.journalFailing;
  }
};

}  // namespace kest
