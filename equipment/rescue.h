// Rescue copies: the units held in memory, written to a new file when the
// program has to end with unsaved changes, without touching the file itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "equipment/equipment_file.h"
#include "equipment/file_system.h"
#include "equipment/results.h"
#include "equipment/unit_history.h"
#include "equipment/unit_tables.h"

namespace kest {

/// Where rescue copies may go besides the file's own folder, from the environment.
struct RescuePlaces {
  std::string stateHome;  ///< $XDG_STATE_HOME, or empty
  std::string home;       ///< $HOME, or empty
  std::string temporary;  ///< $TMPDIR, or /tmp
};

/// Where rescue and rollback copies may go, from $XDG_STATE_HOME, $HOME and $TMPDIR
/// (on Windows %LOCALAPPDATA%, %USERPROFILE% and %TEMP%; rescue_places_*.cpp).
[[nodiscard]] RescuePlaces RescuePlacesFromEnvironment();

/// The folder for copies that cannot go beside the file: $XDG_STATE_HOME/kestedit,
/// else ~/.local/state/kestedit; empty when neither is known.
[[nodiscard]] std::string StateFolder(const RescuePlaces& places);

/// True when copies may go into `folder`: a folder (not a link) of the user's own that no
/// other user can write (rescue_places_*.cpp). Allocates nothing, for a crash handler.
[[nodiscard]] bool PrivateFolder(FileSystem& files, const std::string& folder);

/// True when users besides the owner may add names to `folder`, so a link there may be
/// another user's (rescue_places_*.cpp; never on Windows, whose links need privileges).
[[nodiscard]] bool SharedFolder(FileSystem& files, const std::string& folder);

/// The file's whole path as one file name: "/games/UNITS.EQP" gives "%games%UNITS.EQP".
/// A "%" or "#" of the path is written "#%" or "##", so no two paths give one name.
[[nodiscard]] std::string PathAsFileName(const std::string& fileName);

/// `name` + `suffix` in `folder` ("" for the current one), or where that would pass the system's limit on a name
/// or a path, a short name: 16 hex digits of a hash of the file's whole path, and `suffix`.
/// `longest` is the longest suffix that may be added later (".unsaved.99").
[[nodiscard]] std::string CopyName(const std::string& folder, const std::string& name, const std::string& fileName,
                     const std::string& suffix, std::size_t longest);

/// CopyName in `fileName`'s own folder, for its own last part.
[[nodiscard]] std::string CopyNameBeside(const std::string& fileName, const std::string& suffix, std::size_t longest);

/// True when a copy's name is CopyName's short form: the copy does not spell the file's path.
[[nodiscard]] bool IsShortCopyName(const std::string& copyName);

/// The record of the file's path that goes with the copy `copyName` ("NAME.path"): empty unless its name is short.
[[nodiscard]] std::string CopyRecordName(const std::string& copyName);

/// The file's whole path as copies record it: absolute, with "." and ".." resolved.
[[nodiscard]] std::string WholePath(const std::string& fileName);

/// The 64-bit FNV-1a hash of `bytes`: quick, and spread well enough for names and torn-copy checks.
[[nodiscard]] std::uint64_t Fnv1aHash(std::string_view bytes);
/// Fnv1aHash of what gave `hash` followed by `bytes`, for a hash taken in pieces. Allocates nothing.
[[nodiscard]] std::uint64_t Fnv1aMore(std::uint64_t hash, std::string_view bytes);

/// Makes `folder` and its parents, private to the user; existing ones are fine.
void MakeFolders(FileSystem& files, const std::string& folder);

/// One folder that rescue copies may go to, with every name worked out beforehand
/// so that a crash handler can use it without allocating.
struct RescueFolder {
  std::string folder;
  std::vector<std::string> madeFirst;  ///< the folder and its parents, made when missing (the state folder)
  std::string writing;                 ///< where a copy is written before it is linked to one of `names`
  std::vector<std::string> names;      ///< `FILE.unsaved`, `FILE.unsaved.1`, ...: the first free one is taken
  /// When the names are short: the file's whole path, written to `recordNames[i]`
  /// beside `names[i]` (first under `recordWriting`), so a copy names its file.
  std::string record;
  std::string recordWriting;
  std::vector<std::string> recordNames;
  /// A rescue copy's provenance, `names[i]` + ".origin", linked into place before the copy (first under `originWriting`).
  std::string originWriting;
  std::vector<std::string> originNames;
  /// The widest permissions a copy here may have: 0600 outside the file's own folder unless that folder is its owner's alone.
  std::uint32_t widest = 0666;
};

/// The ending of a rescue copy's name: `FILE.unsaved`, a number maybe after it.
inline constexpr std::string_view kRescueSuffix = ".unsaved";
/// The ending of a rescue copy's provenance beside it: `FILE.unsaved.origin`.
inline constexpr std::string_view kOriginSuffix = ".origin";

/// The file a chain of symlinks from `fileName` leads to, by name; `fileName` when it is no link.
[[nodiscard]] std::string LinkTarget(FileSystem& files, const std::string& fileName);

/// The state folder's place for copies of the file with this device and inode, whatever its name:
/// `inode-DEVICE-INODE` + `suffix`; empty `folder` when there is no state folder.
[[nodiscard]] RescueFolder IdentityFolder(const std::string& fileName, std::uint64_t device, std::uint64_t inode,
                            const RescuePlaces& places, std::string_view suffix);

/// Where a new copy of `fileName` (now `file`) goes, in the order tried: for a file of several names the
/// state folder under its identity first; then beside the file a symlink leads to, the state folder and the
/// temporary folder (CopyFolders of that file); each with the widest permissions a copy there may have.
[[nodiscard]] std::vector<RescueFolder> FoldersToWrite(FileSystem& files, const std::string& fileName, const FileStatus& file,
                                         const RescuePlaces& places, std::string_view suffix);

/// Every place a copy of `fileName` (now `file`) may be found: those of FoldersToWrite, those of the
/// name as given, and the state folder under the file's identity.
[[nodiscard]] std::vector<RescueFolder> FoldersToSearch(FileSystem& files, const std::string& fileName, const FileStatus& file,
                                          const RescuePlaces& places, std::string_view suffix);

/// The folders a copy of `fileName` whose name ends in `suffix` (".unsaved", ".journal") may go to,
/// in the order they are tried, as RescueFolders gives them.
[[nodiscard]] std::vector<RescueFolder> CopyFolders(const std::string& fileName, const RescuePlaces& places,
                                      std::string_view suffix);

/// The folders a rescue copy of `fileName` may go to, in the order they are tried:
/// beside the file, the state folder, then the temporary folder, the last two under
/// a name that spells out the file's whole path.
[[nodiscard]] std::vector<RescueFolder> RescueFolders(const std::string& fileName, const RescuePlaces& places);

/// Every name a rescue copy of `fileName` may have, in the order they are tried:
/// `FILE.unsaved`, `FILE.unsaved.1`, ... beside it, then in the state folder,
/// then in the temporary folder under a name that spells out the file's whole path.
[[nodiscard]] std::vector<std::string> RescueNames(const std::string& fileName, const RescuePlaces& places);

/// Streams bytes `start` to `end` of the open file `from` into `to` at the same offsets, in
/// bounded memory; the holes of a sparse file are skipped and runs of zeros are left as
/// holes, so a huge sparse tail costs neither memory nor much time. Sets `to`'s length to `end`.
[[nodiscard]] int CopyFileBytes(FileSystem& files, int from, int to, std::int64_t start, std::int64_t end);

/// Creates the new copy `name` (never following a link) with the permissions of the file `of` within
/// `widest`, never readable by more users or groups than it; its group is settled before any byte goes in.
[[nodiscard]] int CreateCopyFile(FileSystem& files, const std::string& name, const FileStatus& of, int& handle,
                   std::uint32_t widest = 0666);

/// True when `name` is a file of the user's own, not a link, and when `recordName` is not empty,
/// that record beside it is too (read as ReadOwnSmallFile reads it) and holds exactly `record`.
[[nodiscard]] bool IsOwnCopy(FileSystem& files, const std::string& name, const std::string& recordName, const std::string& record,
               FileStatus& status);

/// How a rescue went.
struct RescueResult {
  FileResult written;               ///< Ok when a copy was written, else why none could be ("FILE: no rescue copy ...")
  std::string path;                 ///< the copy, when written
  FileResult folderSynced;          ///< Ok when the copy's folder was synced; else its name may not outlast a power cut
  std::int64_t trailingLeftOut = 0; ///< bytes after the last record that the copy lacks
};

/// Writes a new rescue copy of the units in `table`: the count word and record 0
/// as loaded, the records as held, and the bytes after the last record streamed
/// from the file only while it is still the one loaded. Written under another name
/// and linked into place when whole and synced, so a copy is whole or absent; never
/// overwrites or follows a link, never readable by more users or groups than the file.
[[nodiscard]] RescueResult WriteRescue(FileSystem& files, const UnitTable& table, const LoadedFile& loaded,
                         const std::string& fileName, const RescuePlaces& places);

/// A copy found in one of the folders copies go to.
struct CopyOnDisk {
  std::string name;        ///< the copy
  std::string recordName;  ///< its `.path` record beside a short name, or empty
  std::string originName;  ///< its `.origin` beside it when there is one, or empty
  FileStatus status;       ///< the copy's own, as its name shows it: checked again on what is opened
};

/// A folder as one start's search for copies found it, so that each is looked at and listed once.
struct FolderListing {
  std::string folder;              ///< as its places name it
  bool usable = false;             ///< safe to look in (SafeFolder) and listed
  std::vector<std::string> names;  ///< its entries, sorted
};

/// The copies under the names of `folders` that are the user's own (IsOwnCopy), each folder listed once
/// (through `listed` when given: once for every search that shares it); a folder that other users can
/// write to is passed over (SafeFolder), since it may hold anything.
[[nodiscard]] std::vector<CopyOnDisk> OwnCopiesIn(FileSystem& files, const std::vector<RescueFolder>& folders,
                                                  std::vector<FolderListing>* listed = nullptr);

/// Makes `place`'s folder where it is one to be made first (the state folder); false when it is not
/// private then, or when it is a folder that other users can write to (SafeFolder).
[[nodiscard]] bool ReadyFolder(FileSystem& files, const RescueFolder& place);

/// Writes the new file `name` holding `bytes` as CreateCopyFile creates it, synced; removed unless whole.
[[nodiscard]] int WriteNewFile(FileSystem& files, const std::string& name, const FileStatus& of, std::string_view bytes,
                 std::uint32_t widest = 0666);

/// The rescue copies of `fileName` (now `file`) that exist now and are the user's own, newest first.
[[nodiscard]] std::vector<CopyOnDisk> ExistingRescueCopies(FileSystem& files, const std::string& fileName, const FileStatus& file,
                                             const RescuePlaces& places, std::vector<FolderListing>* listed = nullptr);

/// The rescue copies of `fileName` that exist now and are the user's own, newest first.
[[nodiscard]] std::vector<std::string> ExistingRescues(FileSystem& files, const std::string& fileName, const RescuePlaces& places);

/// The provenance of a rescue copy of `table` whose base is `loaded`: the header for the file at `wholePath`,
/// then one record of every unit that differs from the base.
[[nodiscard]] std::string RescueOrigin(const UnitTable& table, const LoadedFile& loaded, const std::string& wholePath,
                         std::int64_t processId);

/// What a crash handler needs to write a rescue copy with async-signal-safe calls
/// only. Built before the run; the pointers must outlive it.
struct CrashRescue {
  FileSystem* files = nullptr;
  const UnitTable* table = nullptr;
  const LoadedFile* loaded = nullptr;
  const UnitHistory* history = nullptr;  ///< read through HasUnsavedChanges, two integers: safe in a handler
  std::vector<RescueFolder> folders;            ///< tried in order
  std::vector<std::vector<std::string>> notes;  ///< the note for each name of each folder, ending in a newline
  std::string wholePath;                        ///< the file's whole path, as the copy's provenance names it
  /// The run's journal and its `.path` record (empty while there is none): removed once the copy is whole.
  const std::string* journalPath = nullptr;
  const std::string* journalRecordPath = nullptr;
};

/// Prepares a CrashRescue for the session's tables.
[[nodiscard]] CrashRescue PrepareCrashRescue(FileSystem& files, const UnitTable& table, const LoadedFile& loaded,
                                             const UnitHistory& history, const std::string& fileName,
                                             const RescuePlaces& places);

/// Writes the rescue copy from a crash handler when there are unsaved changes,
/// without allocating: count word, record 0 and records, no trailing bytes, in
/// the places and with the permissions of WriteRescue. The journal then goes: the copy holds its work.
/// Returns the note naming the copy, or nullptr.
[[nodiscard]] const char* WriteRescueAfterCrash(const CrashRescue& rescue);

}  // namespace kest
