#include "app/run.h"

#include <cstring>

#include "app/list_browser.h"
#include "app/startup.h"
#include "equipment/equipment_file.h"
#include "screen/colour_roles.h"
#include "screen/draw_window.h"

namespace kest {
namespace {

constexpr KeyHint kTitleKeys[] = {{.key = "any key:", .does = "continue"}};

}  // namespace

void RunProgram(Console& console, Session& session) {
  TextScreen& screen = console.screen;
  console.notes = {.fileName = session.EquipmentFileName, .unitCount = session.units.UnitCount,
                   .modifiedFlag = &session.ModifiedFlag};
  console.notes.Publish(FocusOn(windows::TitleWindow, 24), kTitleKeys);
  DrawTitleScreen(screen);
  // Any key leaves the title, digits included, and is not a list command.
  console.keyboard.WaitKey();
  console.notes.currentUnit = &session.position.CurrentUnit;

  session.FieldCursor = 1;
  session.position = ListPosition{};
  DrawWindow(screen, windows::ListBackground);
  ListBrowser(console, session);

  screen.SetModeRows(25);
  screen.SetColours(colours::EndForeground, colours::EndBackground);
  screen.Clear();
}

std::string KeepUnsavedChanges(const Session& session) {
  if (session.ModifiedFlag != 1) return "";
  // The file itself is left as the user last saved it; the edits go beside it.
  const std::string copyName = session.EquipmentFileName + ".unsaved";
  try {
    SaveUnitsCopy(session.units, session.EquipmentFileName, copyName);
  } catch (const FileError& failure) {
    return std::string("; unsaved changes were lost: ") + failure.what();
  }
  return "; unsaved changes were written to " + copyName;
}

std::string EndedEarlyNote(int signal, const std::string& unsavedNote) {
  std::string note = "kestedit: ";
  if (signal > 0) {
    const char* name = strsignal(signal);
    note += "ended by signal " + std::to_string(signal) + (name ? " (" + std::string(name) + ")" : "");
  } else {
    note += "ended because the terminal went away";
  }
  return note + unsavedNote;
}

int EndedEarlyStatus(int signal) { return signal > 0 ? 128 + signal : 1; }

}  // namespace kest
