#include "equipment/rescue.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "equipment/file_names.h"

namespace kest {
namespace {

/// How many numbered names each folder offers before the next folder is tried.
constexpr int kNamesPerFolder = 100;

}  // namespace

std::string PathAsFileName(const std::string& fileName) {
  std::error_code ignored;
  std::string whole = NameOf(std::filesystem::absolute(PathOf(fileName), ignored).lexically_normal());
  if (whole.empty()) whole = fileName;
  // Every character a file name cannot hold: "/", and on Windows also "\" and the drive's ":".
  std::replace(whole.begin(), whole.end(), '/', '%');
  if (std::filesystem::path::preferred_separator == L'\\') {
    std::replace(whole.begin(), whole.end(), '\\', '%');
    std::replace(whole.begin(), whole.end(), ':', '%');
  }
  return whole;
}

namespace {

void AddNumbered(std::vector<std::string>& names, const std::string& base) {
  names.push_back(base);
  for (int i = 1; i < kNamesPerFolder; ++i) names.push_back(base + "." + std::to_string(i));
}

}  // namespace

std::string StateFolder(const RescuePlaces& places) {
  // Absolute as the platform counts it: "/..." here, "C:\..." on Windows.
  if (!places.stateHome.empty() && PathOf(places.stateHome).is_absolute()) return places.stateHome + "/kestedit";
  if (!places.home.empty()) return places.home + "/.local/state/kestedit";
  return "";
}

void MakeFolders(FileSystem& files, const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1); ; slash = folder.find('/', slash + 1)) {
    files.MakeFolder(folder.substr(0, slash), 0700);
    if (slash == std::string::npos) break;
  }
}

namespace {

/// The copy's permissions: the file's own read and write bits, never wider.
std::uint32_t CopyPermissions(const LoadedFile& loaded) {
  const std::uint32_t permissions = loaded.status.permissions & 0666;
  return permissions != 0 ? permissions : 0600;
}

/// Streams the bytes after the last record from the file into the copy, in
/// bounded memory; the holes of a sparse file are skipped and runs of zeros are
/// left as holes, so a huge sparse tail costs neither memory nor much time.
int CopyTrailing(FileSystem& files, int from, int to, std::int64_t start, std::int64_t end) {
  std::string buffer(1 << 16, '\0');
  for (std::int64_t at = start; at < end;) {
    std::int64_t data = at;
    const int found = files.FindData(from, at, data);
    if (found == ENXIO || data >= end) break;  // only a hole is left
    if (found != 0) return found;
    at = data;
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(end - at, static_cast<std::int64_t>(buffer.size())));
    std::size_t got = 0;
    if (const int error = files.ReadAt(from, buffer.data(), want, at, got); error != 0) return error;
    if (got == 0) return EIO;  // the file became shorter
    const bool zeros = std::all_of(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got),
                                   [](char c) { return c == '\0'; });
    if (!zeros) {
      if (const int error = files.WriteAt(to, buffer.data(), got, at); error != 0) return error;
    }
    at += static_cast<std::int64_t>(got);
  }
  return files.SetLength(to, end);
}

/// The count word, record 0 and the records as the table holds them.
std::string HeldBytes(const UnitTable& table, const LoadedFile& loaded) {
  std::string bytes = loaded.head;
  bytes.resize(static_cast<std::size_t>(RecordOffset(1)), '\0');
  bytes += RecordBytes(table);
  return bytes;
}

}  // namespace

std::vector<std::string> RescueNames(const std::string& fileName, const RescuePlaces& places) {
  std::vector<std::string> names;
  AddNumbered(names, fileName + ".unsaved");
  const std::string spelled = PathAsFileName(fileName) + ".unsaved";
  if (const std::string state = StateFolder(places); !state.empty()) AddNumbered(names, state + "/" + spelled);
  AddNumbered(names, (places.temporary.empty() ? std::string("/tmp") : places.temporary) + "/" + spelled);
  return names;
}

RescueResult WriteRescue(FileSystem& files, const UnitTable& table, const LoadedFile& loaded,
                         const std::string& fileName, const RescuePlaces& places) {
  const std::string held = HeldBytes(table, loaded);
  // The bytes after the last record come from the file, and only while it is the one loaded.
  FileHandle original(files);
  std::int64_t trailingEnd = 0;
  if (loaded.TrailingBytes() > 0) {
    FileStatus now;
    if (files.Open(fileName, OpenMode::Read, 0, original.handle) == 0 && files.StatusOf(original.handle, now) == 0 &&
        now.inode == loaded.status.inode && now.device == loaded.status.device && now.size == loaded.status.size) {
      trailingEnd = now.size;
    }
  }
  const std::uint32_t permissions = CopyPermissions(loaded);
  RescueResult result;
  std::string lastFolder;
  int lastError = 0;
  const std::string state = StateFolder(places);
  for (const std::string& name : RescueNames(fileName, places)) {
    const std::string folder = FolderOf(name);
    if (folder != lastFolder && folder == state) MakeFolders(files, state);
    lastFolder = folder;
    FileHandle copy(files);
    // A name that exists (or a link planted there) is passed over, as is a folder that refuses.
    int error = files.Open(name, OpenMode::CreateNew, permissions, copy.handle);
    if (error != 0) {
      lastError = error;
      continue;
    }
    error = files.WriteAt(copy.handle, held.data(), held.size(), 0);
    if (error == 0 && trailingEnd > 0) {
      error = CopyTrailing(files, original.handle, copy.handle, static_cast<std::int64_t>(held.size()), trailingEnd);
    }
    if (error == 0) error = files.Sync(copy.handle);
    if (const int closed = copy.CloseNow(); error == 0) error = closed;
    if (error == 0) {
      files.SyncFolderOf(name);
      result.written = true;
      result.path = name;
      result.trailingLeftOut = trailingEnd > 0 ? 0 : std::max<std::int64_t>(loaded.TrailingBytes(), 0);
      return result;
    }
    files.Remove(name);  // no empty or partial copy stays
    lastError = error;
  }
  result.problem = "no rescue copy could be written (" + SystemReason(lastError) + ")";
  return result;
}

std::vector<std::string> ExistingRescues(FileSystem& files, const std::string& fileName, const RescuePlaces& places) {
  std::vector<std::string> found;
  for (const std::string& name : RescueNames(fileName, places)) {
    FileStatus status;
    // A link planted at a rescue's name is not one of ours.
    if (files.Status(name, false, status) == 0 && status.type == FileType::Regular) found.push_back(name);
  }
  return found;
}

CrashRescue PrepareCrashRescue(FileSystem& files, const UnitTable& table, const LoadedFile& loaded,
                               const bool& modifiedFlag, const std::string& fileName, const RescuePlaces& places) {
  CrashRescue rescue{.files = &files, .table = &table, .loaded = &loaded, .modifiedFlag = &modifiedFlag};
  // Beside the file and in the temporary folder: a crash handler cannot make folders.
  for (const std::string& name : RescueNames(fileName, places)) {
    if (FolderOf(name) == StateFolder(places)) continue;
    rescue.names.push_back(name);
    rescue.notes.push_back("kestedit: unsaved changes were written to " + name + "\n");
  }
  return rescue;
}

const char* WriteRescueAfterCrash(const CrashRescue& rescue) {
  if (rescue.files == nullptr || rescue.modifiedFlag == nullptr || !*rescue.modifiedFlag) return nullptr;
  FileSystem& files = *rescue.files;
  const UnitTable& table = *rescue.table;
  const std::string& head = rescue.loaded->head;
  const std::uint32_t permissions = CopyPermissions(*rescue.loaded);
  for (std::size_t n = 0; n < rescue.names.size(); ++n) {
    int handle = -1;
    if (files.Open(rescue.names[n], OpenMode::CreateNew, permissions, handle) != 0) continue;
    int error = files.WriteAt(handle, head.data(), head.size(), 0);
    // Records go out in batches from a buffer on the stack: nothing is allocated here.
    char batch[kRecordSize * 80];
    std::size_t filled = 0;
    std::int64_t offset = RecordOffset(1);
    for (std::size_t i = 0; i < table.Units.size() && error == 0; ++i) {
      const RawRecord record = BuildRecord(table.Units[i]);
      std::memcpy(batch + filled, record.data(), kRecordSize);
      filled += kRecordSize;
      if (filled == sizeof batch || i + 1 == table.Units.size()) {
        error = files.WriteAt(handle, batch, filled, offset);
        offset += static_cast<std::int64_t>(filled);
        filled = 0;
      }
    }
    if (error == 0) error = files.Sync(handle);
    if (files.Close(handle) != 0 && error == 0) error = EIO;
    if (error == 0) return rescue.notes[n].c_str();
    files.Remove(rescue.names[n]);
  }
  return nullptr;
}

}  // namespace kest
