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

constexpr KeyHint kEditorKeys[] = {
    {.key = "arrows", .does = "move"}, {.key = "Enter", .does = "edit"}, {.key = "c", .does = "copy"},
    {.key = "p", .does = "paste"},     {.key = "Esc", .does = "close"},
};

constexpr std::uint8_t kCopy = 'c';
constexpr std::uint8_t kPaste = 'p';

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
  DrawWindow(editor.console.screen, windows::EditorClipCover);
  StripTrailingNuls(editor.name);
}

KeyResult ActOnKey(OpenEditor& editor, std::uint8_t key) {
  if (MoveFieldCursor(key, editor.fieldCursor, editor.state.NameEntryColumn)) return KeyResult::Acted;
  TextScreen& screen = editor.console.screen;
  switch (key) {
    case kCopy:
      CopyUnit(editor.console, editor.table, editor.currentUnit, editor.clipboard);
      CoverClipboardPopup(editor);
      return KeyResult::Acted;
    case kPaste:
    case command::Insert:
      PasteUnit(editor.console, editor.clipboard, editor.table, editor.currentUnit, editor.modifiedFlag);
      CoverClipboardPopup(editor);
      // The old name may be longer than the new one: clear every cell a name can take.
      screen.SetCursor(kNameRow, kNameAreaColumn);
      screen.PrintRepeated(' ', kNameAreaWidth);
      return KeyResult::Acted;
    case command::Enter:
      // Each field editor uses up its own closing key, so the next key is a fresh one.
      if (editor.fieldCursor == 1) {
        EditName(editor.console, editor.name, editor.modifiedFlag);
      } else {
        ValueDialog(editor.console, editor.stats, FormFieldOf(editor.fieldCursor), editor.state.ReleaseDatePart,
                    editor.modifiedFlag);
      }
      return KeyResult::Acted;
    case command::Escape:
      PadNameWithNuls(editor.name);
      DrawWindow(screen, windows::EditorCloseCover);  // the list does not redraw its red itself
      return KeyResult::Closed;
    default:
      return KeyResult::Ignored;
  }
}

}  // namespace

void UnitEditor(Console& console, UnitTable& table, int currentUnit, int& fieldCursor, bool& modifiedFlag,
                Clipboard& clipboard) {
  Unit& unit = UnitAt(table, currentUnit);
  OpenEditor editor{.console = console, .table = table, .currentUnit = currentUnit, .fieldCursor = fieldCursor,
                    .modifiedFlag = modifiedFlag, .clipboard = clipboard, .name = unit.Name, .stats = unit.Stats,
                    .state = {}};
  StripTrailingNuls(editor.name);
  DrawWindow(console.screen, windows::EditorWindow);
  for (;;) {
    WrapFieldCursor(fieldCursor);
    DrawForm(console.screen, editor.name, editor.stats, fieldCursor);
    console.notes.Publish(FocusOn(windows::EditorWindow, fieldCursor == 1 ? kNameRow : FormFieldOf(fieldCursor).row),
                          kEditorKeys);
    KeyResult result = KeyResult::Ignored;
    while (result == KeyResult::Ignored) result = ActOnKey(editor, ReadCommandKey(console.keyboard));
    if (result == KeyResult::Closed) return;
  }
}

}  // namespace kest
