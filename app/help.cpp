#include "app/help.h"

namespace kest {

std::string_view HelpText() {
  return R"(kestedit: a full-screen editor for the equipment file (.EQP) of the KESTRAN wargame.

Usage: kestedit [FILE]
       kestedit -h | --help | --version

The file name
  Everything after the program name is one name, blanks included. A name without a
  full stop gets ".EQP"; no name at all opens VEDODOZI.EQP. The name is tried in
  capitals, then as typed, then as the one file of its folder that matches it in
  any letter case. The file must start with the record named "RESERVED".

Keys
  title           any key continues
  unit list       arrows move the highlight (Up on the first unit goes to the last)
                  Enter opens the unit in the editor
                  c copies the unit, p or Insert pastes the copy onto it
                  u or Ctrl+Z undoes the last change, Ctrl+Y or Ctrl+R redoes it
                  = lists the changed units, old and new; Enter goes to one
                  Escape leaves: "Save changes" (when something changed), then "Really quit?"
  editor          arrows move between fields, Enter edits the field
                  c, p or Insert copy and paste, u, Ctrl+Z, Ctrl+Y and Ctrl+R undo
                  and redo as in the list; Escape closes the editor
  value           Up and Down change it (round at both ends), Left and Right choose the
                  month or the year of a release date, Enter keeps it, Escape puts it back
  name            type letters, digits, blank , . : - (up to 16), Backspace erases,
                  Enter keeps the name, Escape puts the old one back
  Save changes,   Left or Right switches between Yes and No, Enter answers,
  Really quit?    Escape goes back to the list

The terminal
  80 x 50 shows the whole screen, with a key line below it when there is a line to
  spare. 80 x 20 to 80 x 49 shows a band of the screen that follows what you work
  on. Anything smaller shows how to enlarge it; Escape leaves from there. Without
  colours, or with NO_COLOR set, highlights are shown in reverse, bold and underline.

Unsaved changes
  A mark beside a name in the list shows a unit that differs from FILE as loaded
  or last saved; undoing back to it leaves nothing to save.
  Changes are written to FILE only when you answer Yes to "Save changes". When the
  program is ended early (a signal, the terminal closed, or Escape in the size note)
  with changes unsaved, they are written to a new FILE.unsaved (or FILE.unsaved.1,
  ...; in ~/.local/state/kestedit/ when its folder is read-only) and FILE is left
  as it was last saved. A save is all or nothing, and when another program changed
  FILE meanwhile you choose Merge, Overwrite or Cancel.

eqptool
  exports an equipment file to CSV or JSON and imports it back, lists what differs
  between two files, shows and changes single units, and merges two versions of a
  file in git: see eqptool --help.
)";
}

}  // namespace kest
