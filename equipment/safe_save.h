// Saves that are all or nothing, and the finishing of one that was cut short.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "equipment/equipment_file.h"
#include "equipment/file_system.h"
#include "equipment/rescue.h"
#include "equipment/unit_tables.h"

namespace kest {

/// The rollback copy a save of `fileName` keeps beside it while it writes.
[[nodiscard]] std::string RollbackName(const std::string& fileName);
/// Where the rollback copy may be, in the order a save tries them: beside the
/// file, then (when the folder takes no new files) in the state folder.
[[nodiscard]] std::vector<std::string> RollbackNames(const std::string& fileName, const RescuePlaces& places);

/// How long a program waits for another one's save of the same file to end.
inline constexpr int kSaveWaitMilliseconds = 2000;

/// Where a save through any name of a file with several names (hard links)
/// keeps its rollback copy: in the state folder, by the file's device and
/// inode, so a start through another name finds it. Empty without a state folder.
[[nodiscard]] std::string IdentityRollbackName(const RescuePlaces& places, std::uint64_t device, std::uint64_t inode);

/// How a save ended: saved, or its failure and whether that is a file changed since it was read.
struct [[nodiscard]] SaveOutcome {
  FileResult result;               ///< the failure, "FILE: what failed"; empty when saved
  bool changedSinceRead = false;   ///< the failure is that the file is no longer as it was read: read it again
  FileStatus status;               ///< when saved: what the file is after the save
  std::vector<std::string> notes;  ///< for the user: copies found in the way, and where this save's went
  /// True when saved.
  [[nodiscard]] bool Ok() const { return result.Ok(); }
};

/// Writes the records of `table` (1 to UnitCount) that differ from the file into `fileName`
/// in place: those that differ from `expected`'s records when it is given (which must hold as
/// many records as the table, as they were read), else from the file's. All or nothing: the bytes about to be overwritten are first written and synced to
/// the rollback copy, then the records are written and synced, then the copy is removed. A
/// failure puts the old bytes back before it is given; a process killed part-way is rolled
/// back by FinishInterruptedSave. The whole save holds the file's save lock (waiting for
/// another save or reader briefly). When `expected` is given the file must still be as it was
/// read (device, inode, size, modification time, and the records the save writes), checked
/// under the lock, or the outcome says what differs with `changedSinceRead`; a save cut short
/// is finished first, so a file read as its rollback copy puts it back is as it was read.
/// `places` gives the state folder for copies that cannot lie beside the file. The table is only read.
[[nodiscard]] SaveOutcome WriteUnitsInPlace(FileSystem& files, const UnitTable& table, const std::string& fileName,
                              const LoadedFile* expected, const RescuePlaces& places = {});

/// One unit a partial save writes: its number, its record as read, and the record to write.
struct UnitToWrite {
  int unit = 0;
  RawRecord before{};
  RawRecord after{};
};

/// Writes the units of `changes` in place as WriteUnitsInPlace writes (all or nothing, the lock, the
/// rollback copy, a cut-short save finished first), reading nothing but them: only those whose record
/// differs from the one read are written, and only when the file is still as `read` found it (the same
/// file, length and modification time, and each of those records as read); else `changedSinceRead`.
/// `changes` are in file order, each unit once.
[[nodiscard]] SaveOutcome WriteSomeUnitsInPlace(FileSystem& files, const std::string& fileName, const FileStatus& read,
                                                std::span<const UnitToWrite> changes, const RescuePlaces& places = {});

/// Whether finishing a cut-short save may write the file.
enum class RecoveryMode {
  Repair,    ///< put the file back on disk (the editor, and commands that write)
  ReadOnly,  ///< never write: give the records as they would be put back
};

/// Bytes of the file that finishing a cut-short save puts back at `offset`.
struct PutBackBytes {
  std::int64_t offset = 0;  ///< where they go in the file
  std::string bytes;        ///< whole records, as they were before that save
  friend bool operator==(const PutBackBytes&, const PutBackBytes&) = default;
};

/// What finishing an interrupted save did.
struct SaveRecovery {
  bool usable = true;        ///< false: the file is torn and could not be put back; do not use it
  std::string note;          ///< for the user; empty when there was nothing to finish
  std::vector<PutBackBytes> putBack;  ///< ReadOnly: the bytes that will be put back, in file order; else empty
  bool acted = false;        ///< Repair: a copy was applied or removed
};

/// Finishes a save of `fileName` that was cut short, from its rollback copy,
/// only when the copy provably belongs to that save of that file: ours and the
/// file owner's, not writable by others, not a link, in a folder others cannot
/// write to (or a sticky one), the same file (device, inode, size), each record
/// either old or new, and no save holding the lock. The file is put back as it
/// was before that save (or kept when the save had finished writing); any other
/// copy is left alone and named in the note. `held`, when given, keeps the file
/// open with its save lock held (shared for ReadOnly) so the caller reads it
/// before any other save of ours writes.
[[nodiscard]] SaveRecovery FinishInterruptedSave(FileSystem& files, const std::string& fileName, const RescuePlaces& places = {},
                                   RecoveryMode mode = RecoveryMode::Repair, FileHandle* held = nullptr);

/// Puts the records that a ReadOnly recovery would put back into the tables and `loaded`.
void UsePutBack(const SaveRecovery& recovery, UnitTable& table, LoadedFile& loaded);
/// Puts them into `loaded`'s records alone; false when there were none.
[[nodiscard]] bool UsePutBack(const SaveRecovery& recovery, LoadedFile& loaded);

/// Opens `fileName` into `held` and takes its save lock shared, waiting briefly
/// for a save under way, so that it can be read whole; ENOENT and the like as Open gives them.
[[nodiscard]] int HoldForReading(FileSystem& files, const std::string& fileName, FileHandle& held);

/// Why a file written whole is reported although it is in place: its folder's sync failed with `error`.
[[nodiscard]] std::string UnsyncedFolderReason(int error);

/// A file written whole: its failure, or what the new file is.
struct [[nodiscard]] CreatedFile {
  FileResult result;  ///< the failure, "FILE: what failed"; empty when created
  FileStatus status;  ///< when created: what the new file is
};

/// Creates `fileName`, which must not exist, with `bytes` and `permissions`,
/// all or nothing: written under another name beside it and linked into place.
[[nodiscard]] CreatedFile CreateFileWhole(FileSystem& files, const std::string& fileName, const std::string& bytes,
                                          std::uint32_t permissions);

/// Replaces (or creates) `fileName` with `bytes`, all or nothing: written under
/// another name beside it and renamed over it; a replaced file's permissions are
/// kept. On failure the old file is as it was, except where it says the new one may not last.
[[nodiscard]] FileResult ReplaceFileWhole(FileSystem& files, const std::string& fileName, const std::string& bytes);

}  // namespace kest
