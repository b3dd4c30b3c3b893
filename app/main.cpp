// kestedit: checks and loads the equipment file named on the command line,
// then runs the editor in the terminal until the user quits.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/restore_window.h"
#include "app/run.h"
#include "app/session.h"
#include "app/startup.h"
#include "console/terminal_backend.h"
#include "equipment/rescue.h"
#include "app/save_session.h"
#include "text/escaped_text.h"

namespace kest {
namespace {

/// What the run has to say once the terminal is given back: its messages (a save finished, a rescue
/// copy still kept), the copies of earlier runs kept, and the journal's trouble.
void PrintClosingMessages(Session& session) {
  FinishStartUp(session);  // a run ended before the title's wait still names the copies kept
  for (const std::string& message : session.closingMessages) std::cerr << message << '\n';
  for (const std::string& note : FoundCopyNotes(session)) std::cerr << note << '\n';
  if (const std::string note = JournalTroubleNote(session); !note.empty()) std::cerr << note << '\n';
}

/// Readies the rescue copy a crash handler writes; `rescue` stays where it is, and the session
/// lives, until main returns.
void ArmCrashRescue(CrashRescue& rescue, const Session& session) {
  rescue = PrepareCrashRescue(*session.files, session.units, session.loaded, session.history,
                              session.EquipmentFileName, session.rescuePlaces);
  rescue.journalPath = &session.journal.path;
  rescue.journalRecordPath = &session.journal.recordPath;
  SetCrashHook([](const void* armed) { return WriteRescueAfterCrash(*static_cast<const CrashRescue*>(armed)); },
               &rescue);
}

/// Runs the program on the terminal taken, gives it back however the run ends, and gives the exit status;
/// `crashRescue` is armed once the file is read.
int RunOnTerminal(TerminalBackend& terminal, TextScreen& screen, Session& session, CrashRescue& crashRescue) {
  // Nothing goes to stderr while the screen is up: give the terminal back first.
  try {
    Console console{screen, terminal};
    terminal.Follow(console.notes);
    if (const FileResult read = ShowTitle(console, session); !read.Ok()) {
      terminal.Close();
      PrintClosingMessages(session);
      std::cerr << "kestedit: " << EscapedText(read.failure) << '\n';
      return 1;
    }
    // A crash writes the rescue copy from the crash handler, in places that follow the file as read.
    ArmCrashRescue(crashRescue, session);
    RunFromTitle(console, session);
  } catch (const LeftFromSizeNote&) {
    // As an early end: unsaved changes go to the copy beside the file, which stays as last saved.
    const std::string unsaved = KeepUnsavedChanges(session);
    terminal.Close();
    if (unsaved.empty()) return 0;
    std::cerr << "kestedit: left while the terminal was too small" << unsaved << '\n';
    return 1;
  } catch (const KeyboardClosed& closed) {
    // Kept before Close() lets end signals in again: a hangup that came late would end the program there.
    const std::string unsaved = KeepUnsavedChanges(session);
    terminal.Close();
    PrintClosingMessages(session);
    std::cerr << EndedEarlyNote(closed.Signal(), unsaved) << '\n';
    return EndedEarlyStatus(closed.Signal());
  } catch (const std::exception& error) {
    // Only what no code foresees comes here (memory run out): every file failure is a result on its way up.
    terminal.Close();
    PrintClosingMessages(session);
    std::cerr << "kestedit: " << EscapedText(session.EquipmentFileName + ": " + error.what()) << '\n';
    return 1;
  }
  // Edits whose save was refused are not dropped by leaving: they go to a rescue copy.
  const std::string refused = LeaveAfterRefusedSave(session);
  terminal.Close();
  PrintClosingMessages(session);
  if (refused.empty()) return 0;
  std::cerr << refused << '\n';
  return 1;
}

}  // namespace
}  // namespace kest

int main(int argc, char** argv) {
  using namespace kest;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  Session session;
  session.journal.syncAside = true;  // the disk's files may be synced from the journal's own thread
  // Every refusal is printed here, while the user's shell still owns the terminal.
  session.rescuePlaces = RescuePlacesFromEnvironment();
  const StartupOutcome start = StartUp(arguments, session, std::cout, std::cerr);
  if (!start.run) {
    PrintClosingMessages(session);
    return start.exitStatus;
  }
  CrashRescue crashRescue;  // armed behind the title, before any key can change a unit
  TextScreen screen;
  TerminalBackend terminal(screen);
  try {
    terminal.Open();
  } catch (const std::exception& error) {
    std::cerr << "kestedit: " << EscapedText(error.what()) << '\n';
    return 1;
  }
  return RunOnTerminal(terminal, screen, session, crashRescue);
}
