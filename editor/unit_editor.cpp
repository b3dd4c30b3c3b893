#include "editor/unit_editor.h"

#include <string>

#include "editor/clipboard.h"
#include "editor/editor_state.h"
#include "editor/form.h"
#include "editor/name_editing.h"
#include "editor/navigation.h"
#include "editor/value_dialog.h"
#include "screen/command_key.h"
#include "screen/draw_window.h"

namespace kest {
namespace {

/// What an editor command does.
enum class EditorAction { Move, Edit, Copy, Paste, Close, Point };

constexpr auto kEditorKeys = KeysOf<EditorAction>({
    {.command = Command::Up, .action = EditorAction::Move, .hint = {.key = "arrows", .does = "move"}},
    {.command = Command::Down, .action = EditorAction::Move},
    {.command = Command::Left, .action = EditorAction::Move},
    {.command = Command::Right, .action = EditorAction::Move},
    {.command = Command::Enter, .action = EditorAction::Edit, .hint = {.key = "Enter", .does = "edit"}},
    {.command = Command::Copy, .action = EditorAction::Copy, .hint = {.key = "c", .does = "copy"}},
    {.command = Command::Paste, .action = EditorAction::Paste, .hint = {.key = "p", .does = "paste"}},
    {.command = Command::Insert, .action = EditorAction::Paste},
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
  bool& modifiedFlag;
  Clipboard& clipboard;
  std::string& name;
  UnitStats& stats;
  EditorState state;
};

enum class KeyResult { Ignored, Acted, Closed };

/// Copy or paste from inside the editor: the popup goes under a blue cover, and the
/// name loses the NULs the clipboard gave it.
void CoverClipboardPopup(OpenEditor& editor) {
  DrawWindow(editor.console.screen, window_specs::EditorClipCover);
  StripTrailingNuls(editor.name);
}

KeyResult ActOnKey(OpenEditor& editor, const ScreenKey<EditorAction>* key) {
  if (key == nullptr) return KeyResult::Ignored;
  TextScreen& screen = editor.console.screen;
  switch (key->action) {
    case EditorAction::Point: {
      // A click on a field selects it; the wheel is no key of the form, so it never steps a value.
      const int field = FieldAtCell(editor.console.mouse.row, editor.console.mouse.column);
      if (field == 0 || field == editor.fieldCursor) return KeyResult::Ignored;
      editor.fieldCursor = field;
      return KeyResult::Acted;
    }
    case EditorAction::Move:
      return MoveFieldCursor(key->command, editor.fieldCursor, editor.state.NameEntryColumn) ? KeyResult::Acted
                                                                                             : KeyResult::Ignored;
    case EditorAction::Copy:
      CopyUnit(editor.console, editor.table, editor.currentUnit, editor.clipboard);
      CoverClipboardPopup(editor);
      return KeyResult::Acted;
    case EditorAction::Paste:
      PasteUnit(editor.console, editor.clipboard, editor.table, editor.currentUnit, editor.modifiedFlag);
      CoverClipboardPopup(editor);
      // The old name may be longer than the new one: clear every cell a name can take.
      screen.SetCursor(kNameRow, kNameAreaColumn);
      screen.PrintRepeated(' ', kNameAreaWidth);
      return KeyResult::Acted;
    case EditorAction::Edit:
      // Each field editor uses up its own closing key, so the next key is a fresh one.
      if (editor.fieldCursor == 1) {
        EditName(editor.console, editor.name, editor.modifiedFlag);
      } else {
        ValueDialog(editor.console, editor.stats, FormFieldOf(editor.fieldCursor), editor.state.ReleaseDatePart,
                    editor.modifiedFlag);
      }
      return KeyResult::Acted;
    case EditorAction::Close:
      PadNameWithNuls(editor.name);
      DrawWindow(screen, window_specs::EditorCloseCover);  // the list does not redraw its red itself
      return KeyResult::Closed;
  }
  return KeyResult::Ignored;
}

}  // namespace

void UnitEditor(Console& console, UnitTable& table, int currentUnit, int& fieldCursor, bool& modifiedFlag,
                Clipboard& clipboard) {
  Unit& unit = UnitAt(table, currentUnit);
  OpenEditor editor{.console = console, .table = table, .currentUnit = currentUnit, .fieldCursor = fieldCursor,
                    .modifiedFlag = modifiedFlag, .clipboard = clipboard, .name = unit.Name, .stats = unit.Stats,
                    .state = {}};
  StripTrailingNuls(editor.name);
  DrawWindow(console.screen, window_specs::EditorWindow);
  for (;;) {
    WrapFieldCursor(fieldCursor);
    DrawForm(console.screen, editor.name, editor.stats, fieldCursor);
    const FocusRows focus =
        FocusOn(window_specs::EditorWindow, fieldCursor == 1 ? kNameRow : FormFieldOf(fieldCursor).row);
    KeyResult result = KeyResult::Ignored;
    while (result == KeyResult::Ignored) result = ActOnKey(editor, ReadCommandKey(console, focus, kEditorKeys));
    if (result == KeyResult::Closed) return;
  }
}

}  // namespace kest
