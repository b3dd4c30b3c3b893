// The state that lives for the whole run: the unit tables, the file they came
// from, where the list stands, and the answers the prompts remember.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/list_position.h"
#include "editor/clipboard.h"
#include "equipment/equipment_file.h"
#include "equipment/file_system.h"
#include "equipment/disk_file_system.h"
#include "equipment/journal.h"
#include "equipment/kept_copy.h"
#include "equipment/rescue.h"
#include "equipment/unit_history.h"
#include "equipment/unit_tables.h"

namespace kest {

/// The answer a Yes/No prompt highlights.
enum class PromptChoice { Yes, No };

/// A kept copy of an earlier run's work found at start, and whether its units were restored.
struct FoundCopy {
  KeptCopy copy;
  bool restored = false;  ///< its units were made pending changes; it goes once a save has written them
  HistoryStep restoredStep;  ///< what the restore changed, on the table as it was then
};

/// The file as start-up checked it, still to be read behind the title.
struct CheckedFile {
  int recordCount = 0;               ///< the count word the check found
  std::shared_ptr<FileHandle> held;  ///< the file open with its save lock shared until it is read: no save of ours is read half done
};

/// Everything the program's screens share, passed by reference. A member that holds one of the
/// run's shared variables keeps the domain's name for it, in PascalCase (EquipmentFileName,
/// FieldCursor, ClipboardSlot, SaveChoice, QuitChoice; CurrentUnit and the list's slots are
/// `position`'s); every other member is this program's own and camelCase (README, "Names").
struct Session {
  UnitTable units;
  std::string EquipmentFileName;  ///< the name that opened, used for every later open
  ListPosition position;
  int FieldCursor = 1;            ///< the editor's selected field, kept between openings
  Clipboard ClipboardSlot;        ///< the copied unit, kept for the whole run
  UnitHistory history;            ///< every change; HasUnsavedChanges tells whether any is unsaved
  PromptChoice SaveChoice = PromptChoice::Yes;  ///< "Save changes", as last left
  PromptChoice QuitChoice = PromptChoice::Yes;  ///< "Really quit?", as last left
  bool saveRefused = false;       ///< a save was refused (the file replaced or unsafe to write); leaving keeps a rescue copy

  std::shared_ptr<FileSystem> files = std::make_shared<DiskFileSystem>();  ///< where the file lives
  LoadedFile loaded;              ///< what was read or last written, to tell another program's changes
  RescuePlaces rescuePlaces;      ///< where rescue copies may go besides the file's folder
  std::vector<std::string> closingMessages;  ///< for standard error once the terminal is given back
  std::vector<std::string> copiesWritten;  ///< rescue copies written after a failed save; a save of the same units removes them
  std::vector<FoundCopy> foundCopies;  ///< kept copies of the file from earlier runs that still exist, newest first
  bool fileReadOnly = false;      ///< the file would not open for writing at start
  Journal journal;                ///< the unsaved steps on disk, written before each wait for a key and synced aside
  std::string journalTrouble;     ///< why the journal first failed in this run; empty while it never did
  bool noCrashCopyTold = false;   ///< the window has said that no journal holds the unsaved changes
  std::vector<RunningEditor> runningEditors;  ///< other editors that had the file open at start
  bool openedReadOnly = false;    ///< opened read-only beside another editor: nothing is changed or journalled
  std::optional<CheckedFile> toRead;  ///< set from the check until the read behind the title
  bool restOfStartUp = false;     ///< the units are still to be split from `loaded`, the kept work to be found
};

}  // namespace kest
