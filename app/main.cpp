// kestedit: checks and loads the equipment file named on the command line,
// then runs the editor in the terminal until the user quits.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/run.h"
#include "app/session.h"
#include "app/startup.h"
#include "console/terminal_backend.h"
#include "equipment/equipment_file.h"

int main(int argc, char** argv) {
  using namespace kest;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  Session session;
  // Every refusal is printed here, while the user's shell still owns the terminal.
  const StartupOutcome start = StartUp(arguments, session, std::cout, std::cerr);
  if (!start.run) return start.exitStatus;

  TextScreen screen;
  TerminalBackend terminal(screen);
  try {
    terminal.Open();
  } catch (const std::exception& error) {
    std::cerr << "kestedit: " << error.what() << '\n';
    return 1;
  }
  // Nothing goes to stderr while the screen is up: give the terminal back first.
  try {
    Console console{screen, terminal};
    terminal.Follow(console.notes);
    RunProgram(console, session);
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
    std::cerr << EndedEarlyNote(closed.Signal(), unsaved) << '\n';
    return EndedEarlyStatus(closed.Signal());
  } catch (const FileError& error) {
    terminal.Close();
    std::cerr << "kestedit: " << error.what() << '\n';
    return 1;
  } catch (const std::exception& error) {
    terminal.Close();
    std::cerr << "kestedit: " << session.EquipmentFileName << ": " << error.what() << '\n';
    return 1;
  }
  terminal.Close();
  return 0;
}
