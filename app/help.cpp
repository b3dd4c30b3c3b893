/*
 * Hands out the program's help as one constant text. It is built from no other table: the keys,
 * sizes, file names and limits in it repeat by hand what the rest of the program does, so a change
 * of behaviour there needs the matching words changed here. The text runs from usage and file
 * names through the keys of each screen to the terminal, unsaved changes and eqptool.
 */
#include "app/help.h"

namespace kest {

// The view points into a string literal, which lives as long as the program, so callers may keep
// it without copying. Its length is counted up to the first NUL, so a NUL put into the text would
// cut the help short. Some words must agree with code elsewhere: the characters = ! < > ~ | are
// those of kSelectionCharacters in app/find_prompt.cpp. Some figures hang together: 92 units a
// screen, equal to four Left or Right, means 92 / 4 = 23 units a step, so another list layout
// changes both.
std::string_view HelpText() {
  // In a raw literal, line breaks, quotes and backslashes stand as they are. The text starts right
  // after the opening parenthesis, since a line break there would print an empty first line; the
  // line break before the closing one gives the final newline. A closing parenthesis directly
  // followed by a double quote would end the literal early, so keep the two apart in the wording.
  // Leading blanks are printed too, so the lines can't follow the code's indentation: in the key
  // list, screen names stand after two blanks and descriptions start at column 19.
  return R"(kestedit: a full-screen editor for the equipment file (.EQP) of the KESTRAN
wargame.

Usage: kestedit [OPTION]... [FILE]
  -h, --help      show this help and end
  -V, --version   show the version and end
  --              ends the options: a file name may then start with "-"
Options may stand before or after the file name.

The file name
  Everything after the program name but the options is one name, blanks
  included. A name without a full stop gets ".EQP"; no name at all opens
  VEDODOZI.EQP. A whole name (with its own extension) that is there as typed
  is the file opened; else the name is tried in capitals, then as typed, then
  as the one file of its folder that matches it in any letter case. The file
  must start with the record named "RESERVED".

Keys (F1 or ? shows the keys of the screen in front, F1 or Ctrl+G where ? is
text; any key closes it)
  title           any key continues
  unit list       arrows move the highlight (Up on the first unit goes to the
                  last); Home and End go to the first and last unit; Page Up
                  and Page Down move by a screen, 92 units (as four Left or
                  Right); Enter opens the unit in the editor
                  / finds a unit whose name holds the text typed, in any letter
                  case: Enter goes to the next one after the highlight, round
                  past the end, Escape closes; Enter on nothing typed finds the
                  last find again, Up and Down bring back earlier ones; a text
                  with = ! < > ~ or | finds by values, as eqptool selects units
                  in the values the form shows: Cost>2000, Type=Tank|Recon,
                  Name~tank, several joined with blanks; n and N find the next
                  and the previous one again; a digit opens "Go to unit:",
                  where Enter on a unit's number highlights it
                  c copies the unit, p or Insert pastes the copy onto it
                  u or Ctrl+Z undoes the last change, Ctrl+Y or Ctrl+R redoes
                  it; = lists the changed units, old and new; Enter goes to one
                  Escape leaves: "Save changes" (when something changed), then
                  "Really quit?"
  editor          arrows move between fields, Enter edits the field; Page Up
                  and Page Down open the previous and the next unit on the same
                  field; c, p or Insert copy and paste, u, Ctrl+Z, Ctrl+Y and
                  Ctrl+R undo and redo as in the list; Escape closes the editor
  value           Up and Down change it (round at both ends), Left and Right
                  choose the month or the year of a release date, Enter keeps
                  it, Escape puts it back
  name            type letters, digits, blank , . : - (up to 16; a note
                  says when the name is full),
                  Backspace erases, Enter keeps the name, Escape puts the old
                  one back
  Save changes,   y or n answers Yes or No at once (in every Yes/No question);
  Really quit?    Left or Right switches between Yes and No, Enter answers,
                  Escape goes back to the list
  Wherever keys are commands (not while a name is typed), the capital letters
  H, P, K, M and R act as Up, Down, Left, Right and Insert, and
  Ctrl+J and Ctrl+M as Enter.

The terminal
  80 x 50 shows the whole screen, with a key line below it when there is a
  line to spare: the file's name stays in it before the hints F1 lists, and
  it is as wide as the terminal. Where the terminal takes a window title, it
  is "kestedit: FILE", with " *" while changes are unsaved, and the old title
  comes back on every way out. 80 x 20 to 80 x 49 shows a band of the
  screen that follows what you work on. Anything smaller shows how to enlarge
  it; Escape leaves from there. Without colours, or with NO_COLOR set,
  highlights are shown in reverse, bold and underline.

Unsaved changes
  A mark beside a name in the list shows a unit that differs from FILE as
  loaded or last saved; undoing back to it leaves nothing to save.
  Changes are written to FILE only when you answer Yes to "Save changes".
  When the program is ended early (a signal, the terminal closed, or Escape in
  the size note) with changes unsaved, they are written to a new FILE.unsaved
  (or FILE.unsaved.1, ...; in ~/.local/state/kestedit/ when its folder is
  read-only) and FILE is left as it was last saved. Each change is also
  kept in FILE.journal as soon as it is shown, so a kill loses none; it
  reaches the disk in the background, so a power cut loses none older than
  the change on its way there then. The next start offers each such copy or
  journal and says what it would change: r restores it as changes to save,
  v shows them first, k keeps it, d deletes it; a keeps it and every one
  after it, o deletes them. When no
  journal can be written (a full disk), the key line says "no crash copy"
  until one is. When another kestedit has FILE open, a window at start offers
  r read-only (nothing can be changed), o open anyway (the key line then warns
  "another editor") and q or Escape to quit.
  A save is all or nothing, and when another program changed FILE meanwhile
  you choose Merge, Overwrite or Cancel (m, o or c at once); after a merge a
  window lists each value both changed, theirs and ours (kept), and Enter
  there shows what was taken from theirs. When a save fails, w writes the
  changes to a new copy.

eqptool
  exports an equipment file to CSV or JSON and imports it back, lists what
  differs between two files, shows and changes single units, and merges two
  versions of a file in git: see eqptool --help.
)";
}

}  // namespace kest
