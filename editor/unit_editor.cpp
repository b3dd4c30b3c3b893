#include "editor/unit_editor.h"

#include <functional>
#include <optional>
#include <string>

#include "editor/clipboard.h"
#include "editor/editor_state.h"
#include "editor/form.h"
#include "editor/form_fields.h"
#include "editor/name_editing.h"
#include "editor/navigation.h"
#include "editor/value_dialog.h"
#include "equipment/shown_values.h"
#include "screen/command_key.h"
#include "screen/draw_window.h"

namespace kest {
namespace {

/// What an editor command does.
enum class EditorAction { Move, Edit, Copy, Paste, Undo, Redo, Turn, Close, Point };

constexpr auto kEditorKeys = KeysOf<EditorAction>({
    {.command = Command::Up, .action = EditorAction::Move, .hint = {.key = "arrows", .does = "move"}},
    {.command = Command::Down, .action = EditorAction::Move},
    {.command = Command::Left, .action = EditorAction::Move},
    {.command = Command::Right, .action = EditorAction::Move},
    {.command = Command::Enter, .action = EditorAction::Edit, .hint = {.key = "Enter", .does = "edit"}},
    {.command = Command::Copy, .action = EditorAction::Copy, .hint = {.key = "c", .does = "copy"}},
    {.command = Command::Paste, .action = EditorAction::Paste, .hint = {.key = "p", .does = "paste"}},
    {.command = Command::Insert, .action = EditorAction::Paste},
    {.command = Command::Undo, .action = EditorAction::Undo, .hint = {.key = "u", .does = "undo"}},
    {.command = Command::Redo, .action = EditorAction::Redo, .hint = {.key = "^Y", .does = "redo"}},
    {.command = Command::PageUp, .action = EditorAction::Turn,
     .hint = {.key = "PgUp/PgDn", .does = "previous/next unit"}, .helpOnly = true},
    {.command = Command::PageDown, .action = EditorAction::Turn},
    {.command = Command::Escape, .action = EditorAction::Close, .hint = {.key = "Esc", .does = "close"}},
    {.command = Command::Click, .action = EditorAction::Point},
    {.command = Command::DoubleClick, .action = EditorAction::Point},
});

/// The open editor: the shared state it works on, and its own.
struct OpenEditor {
  Console& console;
  UnitTable& table;
  int currentUnit;
  int& fieldCursor;
  UnitHistory& history;
  Clipboard& clipboard;
  const std::function<void(int)>& turnedTo;  ///< told each unit the editor turns to
  bool readOnly;                              ///< the keys that would change a unit are refused
  EditorState state;

  Unit& Open() { return UnitAt(table, currentUnit); }
};

enum class KeyResult { Ignored, Acted, Closed };

/// Copy or paste from inside the editor: the popup goes under a blue cover.
void CoverClipboardPopup(OpenEditor& editor, const WindowSpec& cover) { DrawWindow(editor.console.screen, cover); }

/// The old name may be longer than the new one: clears every cell a name can take.
void ClearNameArea(TextScreen& screen) {
  screen.SetCursor(kNameRow, kNameAreaColumn);
  screen.PrintRepeated(' ', kNameAreaWidth);
}

/// Turns the editor to `unit` (a page turn, or the unit an undo or redo concerned), as it now is:
/// the window is drawn afresh, as opening draws it, so that no cell of the form before survives.
void TurnTo(OpenEditor& editor, int unit) {
  editor.currentUnit = unit;
  DrawWindow(editor.console.screen, window_specs::EditorWindow);
  if (editor.turnedTo) editor.turnedTo(unit);
}

/// The field that shows what `change` changed first: 1 for the name, else the first value in the
/// form's order; 0 when only bytes the form does not show changed.
int ChangedField(const UnitChange& change) {
  const Unit before = SplitRecord(change.before);
  const Unit after = SplitRecord(change.after);
  if (before.Name != after.Name) return 1;
  for (const FormField& field : kFormFields) {
    if (!SameShownValue(*field.unitField, before.Stats, after.Stats)) return field.number;
  }
  return 0;
}

/// Stores what a field's editor kept into the open unit, as one step of the history.
void Keep(OpenEditor& editor, const Unit& edited) {
  RecordChange(editor.history, editor.currentUnit, BuildRecord(editor.Open()), BuildRecord(edited));
  editor.Open() = edited;
}

/// Runs the editor of the field under the cursor on a copy of the open unit; the unit changes only when it keeps one.
void EditField(OpenEditor& editor) {
  Unit edited = editor.Open();
  if (editor.fieldCursor == 1) {
    const std::optional<std::string> name = EditName(editor.console, FormName(edited.Name));
    if (!name) return;
    edited.Name = *name;
    PadNameWithNuls(edited.Name);  // as the units hold every name
  } else {
    std::optional<UnitStats> values = ValueDialog(editor.console, edited.Stats, FormFieldOf(editor.fieldCursor),
                                                  editor.state.ReleaseDatePart);
    if (!values) return;
    edited.Stats = *values;
  }
  Keep(editor, edited);
}

/// True for the editor's actions that change units.
bool Changes(EditorAction action) {
  return action == EditorAction::Edit || action == EditorAction::Paste || action == EditorAction::Undo ||
         action == EditorAction::Redo;
}

KeyResult ActOnKey(OpenEditor& editor, const ScreenKey<EditorAction>* key) {
  if (key == nullptr) return KeyResult::Ignored;
  TextScreen& screen = editor.console.screen;
  if (editor.readOnly && Changes(key->action)) {
    RefuseReadOnlyChange(editor.console);
    DrawWindow(screen, window_specs::EditorNoteCover);
    return KeyResult::Acted;
  }
  switch (key->action) {
    case EditorAction::Point: {
      // A click on a field selects it; the wheel is no key of the form, so it never steps a value.
      const int field = FieldAtCell(editor.console.mouse.row, editor.console.mouse.column);
      if (field == 0 || field == editor.fieldCursor) return KeyResult::Ignored;
      editor.fieldCursor = field;
      return KeyResult::Acted;
    }
    case EditorAction::Move:
      return MoveFieldCursor(key->command, editor.fieldCursor, editor.state.NameEntryRing) ? KeyResult::Acted
                                                                                             : KeyResult::Ignored;
    case EditorAction::Copy:
      CopyUnit(editor.console, editor.table, editor.currentUnit, editor.clipboard);
      CoverClipboardPopup(editor, window_specs::EditorClipCover);
      return KeyResult::Acted;
    case EditorAction::Paste:
      if (!PasteUnit(editor.console, editor.clipboard, editor.table, editor.currentUnit, editor.history)) {
        CoverClipboardPopup(editor, window_specs::EditorNoteCover);
        return KeyResult::Acted;
      }
      CoverClipboardPopup(editor, window_specs::EditorClipCover);
      ClearNameArea(screen);
      return KeyResult::Acted;
    case EditorAction::Undo:
    case EditorAction::Redo: {
      const int unit = key->action == EditorAction::Undo ? UndoStep(editor.history, editor.table)
                                                         : RedoStep(editor.history, editor.table);
      if (unit == 0) return KeyResult::Ignored;
      TurnTo(editor, unit);
      // The form opens on what changed back, so the user sees it without looking for it.
      const std::size_t step = key->action == EditorAction::Undo ? editor.history.done : editor.history.done - 1;
      if (const int field = ChangedField(editor.history.steps[step].front())) editor.fieldCursor = field;
      return KeyResult::Acted;
    }
    case EditorAction::Turn: {
      const int count = UnitCount(editor.table);
      TurnTo(editor, key->command == Command::PageUp ? (editor.currentUnit + count - 2) % count + 1
                                                     : editor.currentUnit % count + 1);
      return KeyResult::Acted;
    }
    case EditorAction::Edit:
      // Each field editor uses up its own closing key, so the next key is a fresh one.
      EditField(editor);
      return KeyResult::Acted;
    case EditorAction::Close:
      DrawWindow(screen, window_specs::EditorCloseCover);  // the list does not redraw its red itself
      return KeyResult::Closed;
  }
  return KeyResult::Ignored;
}

}  // namespace

int UnitEditor(Console& console, UnitTable& table, int currentUnit, int& fieldCursor, UnitHistory& history,
               Clipboard& clipboard, const std::function<void(int)>& turnedTo, bool readOnly) {
  OpenEditor editor{.console = console, .table = table, .currentUnit = currentUnit, .fieldCursor = fieldCursor,
                    .history = history, .clipboard = clipboard, .turnedTo = turnedTo, .readOnly = readOnly,
                    .state = {}};
  DrawWindow(console.screen, window_specs::EditorWindow);
  for (;;) {
    WrapFieldCursor(fieldCursor);
    DrawForm(console.screen, editor.Open().Name, editor.Open().Stats, fieldCursor);
    const FocusRows focus =
        FocusOn(window_specs::EditorWindow, fieldCursor == 1 ? kNameRow : FormFieldOf(fieldCursor).row);
    KeyResult result = KeyResult::Ignored;
    while (result == KeyResult::Ignored) result = ActOnKey(editor, ReadCommandKey(console, focus, kEditorKeys));
    if (result == KeyResult::Closed) return editor.currentUnit;
  }
}

}  // namespace kest
