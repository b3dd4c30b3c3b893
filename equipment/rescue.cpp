#include "equipment/rescue.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "equipment/copy_trust.h"
#include "equipment/file_names.h"
#include "equipment/provenance.h"
#include "text/escaped_text.h"

namespace kest {
namespace {

/// How many numbered names each folder offers before the next folder is tried.
constexpr int kNamesPerFolder = 100;
/// The longest name and path every common file system takes (NAME_MAX, PATH_MAX less its NUL).
constexpr std::size_t kLongestName = 255;
constexpr std::size_t kLongestPath = 4095;
/// The digits of a short name.
constexpr std::size_t kShortNameDigits = 16;
/// What a short copy name's record of the file's path adds to the copy's name.
constexpr std::string_view kRecordSuffix = ".path";

std::string Hex(std::uint64_t value, std::size_t digits) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string out(digits, '0');
  for (std::size_t i = digits; i-- > 0; value >>= 4) out[i] = kHex[value & 0xF];
  return out;
}

/// Short names need a spread, not secrecy; the record beside the copy settles a clash.
std::uint64_t PathHash(std::string_view text) { return Fnv1aHash(text); }

/// `folder` ready for a name to follow: "" stays "", and a separator is added unless there is one.
std::string PrefixOf(const std::string& folder) {
  const bool windows = std::filesystem::path::preferred_separator == L'\\';
  if (folder.empty() || folder.ends_with('/') || (windows && folder.ends_with('\\'))) return folder;
  return folder + "/";
}

/// Random bits for the writing names of one set of folders. Drawn once for the set: a draw costs
/// far more than a name (the processor is asked what it has), and a start makes dozens of names.
std::uint64_t FreshSeed() {
  std::random_device random;
  return (std::uint64_t{random()} << 32) ^ random();
}

/// `seed` with `n` mixed in (the finaliser of splitmix64), so that each name drawn from one seed differs.
std::uint64_t Mixed(std::uint64_t seed, std::uint64_t n) {
  std::uint64_t z = seed + n * 0x9e3779b97f4a7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

/// A name no other run picks (`token` random): copies are written under it and then linked into place.
std::string WritingName(const std::string& folder, std::uint64_t token) {
  return PrefixOf(folder) + ".kestedit-" + Hex(token, kShortNameDigits) + ".writing";
}

}  // namespace

std::string WholePath(const std::string& fileName) {
  std::error_code ignored;
  const std::string whole = NameOf(std::filesystem::absolute(PathOf(fileName), ignored).lexically_normal());
  return whole.empty() ? fileName : whole;
}

std::string PathAsFileName(const std::string& fileName) {
  const bool windows = std::filesystem::path::preferred_separator == L'\\';
  std::string spelled;
  for (const char c : WholePath(fileName)) {
    if (c == '%' || c == '#') {
      spelled += '#';  // "%" stands for a separator, so the path's own ones are quoted
      spelled += c;
    } else if (c == '/' || (windows && (c == '\\' || c == ':'))) {
      spelled += '%';  // every character a file name cannot hold; on Windows also "\" and the drive's ":"
    } else {
      spelled += c;
    }
  }
  return spelled;
}

std::string CopyName(const std::string& folder, const std::string& name, const std::string& fileName,
                     const std::string& suffix, std::size_t longest) {
  const std::string prefix = PrefixOf(folder);
  if (name.size() + longest <= kLongestName && prefix.size() + name.size() + longest <= kLongestPath) {
    return prefix + name + suffix;
  }
  return prefix + Hex(PathHash(WholePath(fileName)), kShortNameDigits) + suffix;
}

namespace {

/// The folder part of `fileName` as its name gives it, with its separator: "" for the current folder.
std::string FolderAsNamed(const std::string& fileName) {
  return fileName.substr(0, fileName.size() - LastPartOf(fileName).size());
}

}  // namespace

std::string CopyNameBeside(const std::string& fileName, const std::string& suffix, std::size_t longest) {
  return CopyName(FolderAsNamed(fileName), LastPartOf(fileName), fileName, suffix, longest);
}

bool IsShortCopyName(const std::string& copyName) {
  const std::string last = LastPartOf(copyName);
  const std::size_t dot = last.find('.');
  return dot == kShortNameDigits && last.find_first_not_of("0123456789abcdef") == dot;
}

std::string CopyRecordName(const std::string& copyName) {
  return IsShortCopyName(copyName) ? copyName + std::string(kRecordSuffix) : std::string();
}

std::string StateFolder(const RescuePlaces& places) {
  // Absolute as the platform counts it: "/..." here, "C:\..." on Windows.
  if (!places.stateHome.empty() && PathOf(places.stateHome).is_absolute()) return places.stateHome + "/kestedit";
  if (!places.home.empty()) return places.home + "/.local/state/kestedit";
  return "";
}

namespace {

/// The folder and each of its parents, outermost first.
std::vector<std::string> FolderAndParents(const std::string& folder) {
  std::vector<std::string> parts;
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    parts.push_back(folder.substr(0, slash));
    if (slash == std::string::npos) break;
  }
  return parts;
}

RescueFolder FolderFor(const std::string& fileName, const std::string& folder, const std::string& name,
                       std::string_view suffix, std::uint64_t seed) {
  RescueFolder place{.folder = folder};
  // Room for the longest numbered form: ".unsaved.99".
  const std::string base = CopyName(folder, name, fileName, std::string(suffix), suffix.size() + 3);
  place.writing = WritingName(folder, Mixed(seed, 1));
  for (int i = 0; i < kNamesPerFolder; ++i) place.names.push_back(i == 0 ? base : base + "." + std::to_string(i));
  if (IsShortCopyName(base)) {
    place.record = WholePath(fileName);
    place.recordWriting = WritingName(folder, Mixed(seed, 2));
    for (const std::string& copy : place.names) place.recordNames.push_back(CopyRecordName(copy));
  }
  if (suffix == kRescueSuffix) {
    place.originWriting = WritingName(folder, Mixed(seed, 3));
    for (const std::string& copy : place.names) place.originNames.push_back(copy + std::string(kOriginSuffix));
  }
  return place;
}

}  // namespace

std::uint64_t Fnv1aMore(std::uint64_t hash, std::string_view bytes) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

std::uint64_t Fnv1aHash(std::string_view bytes) { return Fnv1aMore(14695981039346656037ull, bytes); }

void MakeFolders(FileSystem& files, const std::string& folder) {
  for (const std::string& part : FolderAndParents(folder)) {
    IgnoreResult(files.MakeFolder(part, 0700), "EEXIST is the usual answer; the folder's check decides");
  }
}

std::vector<RescueFolder> CopyFolders(const std::string& fileName, const RescuePlaces& places,
                                      std::string_view suffix) {
  const std::uint64_t seed = FreshSeed();
  std::vector<RescueFolder> folders = {
      FolderFor(fileName, FolderAsNamed(fileName), LastPartOf(fileName), suffix, Mixed(seed, 10))};
  const std::string spelled = PathAsFileName(fileName);
  if (const std::string state = StateFolder(places); !state.empty()) {
    folders.push_back(FolderFor(fileName, state, spelled, suffix, Mixed(seed, 20)));
    folders.back().madeFirst = FolderAndParents(state);
  }
  folders.push_back(FolderFor(fileName, places.temporary.empty() ? std::string("/tmp") : places.temporary, spelled,
                              suffix, Mixed(seed, 30)));
  return folders;
}

std::vector<RescueFolder> RescueFolders(const std::string& fileName, const RescuePlaces& places) {
  return CopyFolders(fileName, places, kRescueSuffix);
}

std::string LinkTarget(FileSystem& files, const std::string& fileName) {
  std::string name = fileName;
  for (int step = 0; step < 40; ++step) {  // the system's own limit on links in a row
    std::string target;
    if (files.ReadLink(name, target) != 0) break;
    name = target;
  }
  return name;
}

RescueFolder IdentityFolder(const std::string& fileName, std::uint64_t device, std::uint64_t inode,
                            const RescuePlaces& places, std::string_view suffix) {
  const std::string state = StateFolder(places);
  if (state.empty()) return {};
  // No path spelled as a name starts with "inode-": those start with the root or a drive.
  RescueFolder place =
      FolderFor(fileName, state, "inode-" + std::to_string(device) + "-" + std::to_string(inode), suffix, FreshSeed());
  place.madeFirst = FolderAndParents(state);
  return place;
}

std::vector<RescueFolder> FoldersToWrite(FileSystem& files, const std::string& fileName, const FileStatus& file,
                                         const RescuePlaces& places, std::string_view suffix) {
  const std::string target = LinkTarget(files, fileName);
  std::vector<RescueFolder> folders;
  // Found again through whichever name the next run is given.
  if (file.links > 1) {
    if (RescueFolder place = IdentityFolder(target, file.device, file.inode, places, suffix); !place.folder.empty()) {
      folders.push_back(std::move(place));
    }
  }
  const std::vector<RescueFolder> named = CopyFolders(target, places, suffix);
  const std::string beside = named.front().folder;
  folders.insert(folders.end(), named.begin(), named.end());
  // Elsewhere a copy must not be readable by those the file's folder keeps out.
  FileStatus folder;
  const bool ownersAlone = files.Status(FolderOf(target), true, folder) == 0 && folder.owner == file.owner &&
                           (folder.permissions & 077) == 0;
  for (RescueFolder& place : folders) {
    if (place.folder != beside && !ownersAlone) place.widest = 0600;
  }
  return folders;
}

std::vector<RescueFolder> FoldersToSearch(FileSystem& files, const std::string& fileName, const FileStatus& file,
                                          const RescuePlaces& places, std::string_view suffix) {
  std::vector<RescueFolder> folders = FoldersToWrite(files, fileName, file, places, suffix);
  const auto add = [&](RescueFolder place) {
    const auto same = [&](const RescueFolder& known) { return known.names.front() == place.names.front(); };
    if (!place.names.empty() && std::none_of(folders.begin(), folders.end(), same)) folders.push_back(std::move(place));
  };
  for (RescueFolder& place : CopyFolders(fileName, places, suffix)) add(std::move(place));
  // A file that could not be examined has no identity, and no folder of its own to look in.
  if (file.device != 0 || file.inode != 0) {
    add(IdentityFolder(LinkTarget(files, fileName), file.device, file.inode, places, suffix));
  }
  return folders;
}

std::vector<std::string> RescueNames(const std::string& fileName, const RescuePlaces& places) {
  std::vector<std::string> names;
  for (const RescueFolder& place : RescueFolders(fileName, places)) {
    names.insert(names.end(), place.names.begin(), place.names.end());
  }
  return names;
}

namespace {

/// The copy's permissions: the file's own read and write bits, never wider.
std::uint32_t CopyPermissions(const FileStatus& of) {
  const std::uint32_t permissions = of.permissions & 0666;
  return permissions != 0 ? permissions : 0600;
}

/// Gives a new copy the file's group, which a setgid folder would have replaced by
/// its own; where that is not allowed, no group may read the copy at all.
int KeepToTheFilesGroup(FileSystem& files, int handle, const FileStatus& of) {
  FileStatus copy;
  if (const int error = files.StatusOf(handle, copy); error != 0) return error;
  if (copy.group == of.group || (copy.permissions & 070) == 0 || files.SetGroup(handle, of.group) == 0) return 0;
  return files.SetPermissions(handle, copy.permissions & ~std::uint32_t{070});
}

}  // namespace

int CreateCopyFile(FileSystem& files, const std::string& name, const FileStatus& of, int& handle,
                   std::uint32_t widest) {
  const std::uint32_t permissions = CopyPermissions(of) & widest;
  if (const int error = files.Open(name, OpenMode::CreateNew, permissions, handle); error != 0) return error;
  const int error = KeepToTheFilesGroup(files, handle, of);
  if (error != 0) {
    IgnoreResult(files.Close(handle), "nothing was written to it");
    handle = -1;
    IgnoreResult(files.Remove(name), "an empty copy holds no units and is never restored");
  }
  return error;
}

namespace {

/// Writes a whole new file at `name`: its group settled before any byte goes in,
/// then `writeBody`, then synced. A file that is not whole is removed.
template <typename WriteBody>
int WriteWhole(FileSystem& files, const std::string& name, const FileStatus& of, std::uint32_t widest,
               WriteBody&& writeBody) {
  int handle = -1;
  if (const int error = CreateCopyFile(files, name, of, handle, widest); error != 0) return error;
  int error = writeBody(handle);
  if (error == 0) error = files.Sync(handle);
  if (const int closed = files.Close(handle); error == 0) error = closed;
  if (error != 0) IgnoreResult(files.Remove(name), "the error above is the one to report");
  return error;
}

}  // namespace

bool ReadyFolder(FileSystem& files, const RescueFolder& place) {
  // A copy there could not be trusted at the next start: another user could swap it.
  if (place.madeFirst.empty()) return SafeFolder(files, place.folder);
  for (const std::string& part : place.madeFirst) {
    IgnoreResult(files.MakeFolder(part, 0700), "EEXIST is the usual answer; the folder's check decides");
  }
  return PrivateFolder(files, place.folder);
}

int WriteNewFile(FileSystem& files, const std::string& name, const FileStatus& of, std::string_view bytes,
                 std::uint32_t widest) {
  return WriteWhole(files, name, of, widest,
                    [&](int handle) { return files.WriteAt(handle, bytes.data(), bytes.size(), 0); });
}

namespace {

/// Gives the whole file `from` the name `to` without replacing anything there: EEXIST when taken.
int PlaceAt(FileSystem& files, const std::string& from, const std::string& to) {
  const int linked = files.Link(from, to);
  if (linked == 0 || linked == EEXIST || linked == ENOENT || linked == EACCES || linked == ENAMETOOLONG) return linked;
  // A file system without hard links: a rename, when the name is free.
  FileStatus taken;
  if (files.Status(to, false, taken) == 0) return EEXIST;
  return files.Rename(from, to);
}

/// True when `origin` is the user's own provenance whose copy `copy` is gone. Allocates nothing.
bool LeftWithoutItsCopy(FileSystem& files, const std::string& copy, const std::string& origin) {
  FileStatus status;
  return files.Status(copy, false, status) == ENOENT && files.Status(origin, false, status) == 0 &&
         status.type == FileType::Regular && status.owner == files.UserId();
}

/// Where PlaceCopy put a copy.
struct PlacedCopy {
  std::size_t index = 0;  ///< the index of its name in the place
  int folderError = 0;    ///< why its folder could not be synced: the name may not outlast a power cut
};

/// Writes one copy into `place` under its first free name, its provenance (`writeOrigin`) beside it first
/// where the place names one. Allocates nothing beyond what the writers do, so a crash handler can use it.
template <typename WriteBody, typename WriteOrigin>
int PlaceCopy(FileSystem& files, const RescueFolder& place, const FileStatus& of, WriteBody&& writeBody,
              WriteOrigin&& writeOrigin, PlacedCopy& placed) {
  if (!ReadyFolder(files, place)) return EACCES;
  if (const int error = WriteWhole(files, place.writing, of, place.widest, writeBody); error != 0) return error;
  const bool recorded = !place.recordNames.empty();
  const bool origin = !place.originNames.empty();
  int error = recorded ? WriteNewFile(files, place.recordWriting, of, place.record, place.widest) : 0;
  if (error == 0 && origin) error = WriteWhole(files, place.originWriting, of, place.widest, writeOrigin);
  if (error == 0) error = EEXIST;
  for (std::size_t i = 0; error == EEXIST && i < place.names.size(); ++i) {
    error = recorded ? PlaceAt(files, place.recordWriting, place.recordNames[i]) : 0;
    if (error != 0) continue;  // a name taken: the next one
    // The provenance is in place before the copy, so a copy with provenance never lacks it.
    int originError = origin ? PlaceAt(files, place.originWriting, place.originNames[i]) : 0;
    if (originError == EEXIST && LeftWithoutItsCopy(files, place.names[i], place.originNames[i])) {
      // The copy it went with was removed by hand; one that will not go keeps the name taken.
      IgnoreResult(files.Remove(place.originNames[i]), "the placing below then finds the name taken");
      originError = PlaceAt(files, place.originWriting, place.originNames[i]);
    }
    error = originError != 0 ? originError : PlaceAt(files, place.writing, place.names[i]);
    if (error == 0) {
      placed.index = i;
      placed.folderError = files.SyncFolderOf(place.names[i]);
    } else {
      // A provenance or record without its copy names nothing to restore.
      if (origin && originError == 0) IgnoreResult(files.Remove(place.originNames[i]), "it names no copy");
      if (recorded) IgnoreResult(files.Remove(place.recordNames[i]), "it names no copy");
    }
  }
  // The names written under stay only as second names of what was placed, or of nothing whole.
  IgnoreResult(files.Remove(place.writing), "a name written under is never offered");
  if (recorded) IgnoreResult(files.Remove(place.recordWriting), "a name written under is never offered");
  if (origin) IgnoreResult(files.Remove(place.originWriting), "a name written under is never offered");
  return error;
}

}  // namespace

int CopyFileBytes(FileSystem& files, int from, int to, std::int64_t start, std::int64_t end) {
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

namespace {

/// The count word, record 0 and the records as the table holds them.
std::string HeldBytes(const UnitTable& table, const LoadedFile& loaded) {
  std::string bytes = loaded.head;
  bytes.resize(static_cast<std::size_t>(RecordOffset(1)), '\0');
  bytes += RecordBytes(table);
  return bytes;
}

}  // namespace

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
  const auto writeBody = [&](int copy) {
    int error = files.WriteAt(copy, held.data(), held.size(), 0);
    if (error == 0 && trailingEnd > 0) {
      error = CopyFileBytes(files, original.handle, copy, static_cast<std::int64_t>(held.size()), trailingEnd);
    }
    return error;
  };
  const std::string origin =
      RescueOrigin(table, loaded, WholePath(LinkTarget(files, fileName)), files.ProcessId());
  const auto writeOrigin = [&](int handle) { return files.WriteAt(handle, origin.data(), origin.size(), 0); };
  RescueResult result;
  int lastError = 0;
  // A folder that refuses, is not private or has every name taken is passed over for the next.
  for (const RescueFolder& place : FoldersToWrite(files, fileName, loaded.status, places, kRescueSuffix)) {
    PlacedCopy placed;
    lastError = PlaceCopy(files, place, loaded.status, writeBody, writeOrigin, placed);
    if (lastError == 0) {
      result = {.path = place.names[placed.index],
                .trailingLeftOut = trailingEnd > 0 ? 0 : std::max<std::int64_t>(loaded.TrailingBytes(), 0)};
      if (placed.folderError != 0) result.folderSynced = FileFailure(result.path, SystemReason(placed.folderError));
      break;
    }
  }
  if (result.path.empty()) {  // no folder took it
    result.written = FileFailure(fileName, "no rescue copy could be written (" + SystemReason(lastError) + ")");
  }
  // Here, not in a destructor: a file layer that stops the process may stop it here.
  IgnoreResult(original.CloseNow(), "it was only read");
  return result;
}

std::string RescueOrigin(const UnitTable& table, const LoadedFile& loaded, const std::string& wholePath,
                         std::int64_t processId) {
  HistoryStep changed;
  for (int unit = 1; unit <= UnitCount(table); ++unit) {
    const std::size_t at = static_cast<std::size_t>(unit - 1) * kRecordSize;
    RawRecord base{};
    if (at + kRecordSize <= loaded.records.size()) std::copy_n(loaded.records.data() + at, kRecordSize, base.data());
    const RawRecord now = BuildRecord(UnitAt(table, unit));
    if (now != base) changed.push_back({.unit = unit, .before = base, .after = now});
  }
  return ProvenanceHeader({.path = wholePath, .base = IdentityOf(loaded), .units = UnitCount(table),
                           .processId = processId}) +
         ProvenanceRecord(changed);
}

bool IsOwnCopy(FileSystem& files, const std::string& name, const std::string& recordName, const std::string& record,
               FileStatus& status) {
  if (files.Status(name, false, status) != 0 || status.type != FileType::Regular ||
      status.owner != files.UserId()) {
    return false;
  }
  if (recordName.empty()) return true;
  std::string recorded;
  return ReadOwnSmallFile(files, recordName, record.size(), recorded) && recorded == record;
}

std::vector<CopyOnDisk> OwnCopiesIn(FileSystem& files, const std::vector<RescueFolder>& folders,
                                    std::vector<FolderListing>* listed) {
  std::vector<CopyOnDisk> found;
  std::vector<FolderListing> ownListing;
  std::vector<FolderListing>& listings = listed != nullptr ? *listed : ownListing;
  for (const RescueFolder& place : folders) {
    if (place.names.empty()) continue;
    auto known = std::find_if(listings.begin(), listings.end(),
                              [&](const FolderListing& entry) { return entry.folder == place.folder; });
    if (known == listings.end()) {
      FolderListing listing{.folder = place.folder};
      listing.usable = SafeFolder(files, place.folder) && files.ListFolder(FolderOf(place.names.front()), listing.names) == 0;
      std::sort(listing.names.begin(), listing.names.end());
      known = listings.insert(listings.end(), std::move(listing));
    }
    if (!known->usable) continue;
    const auto there = [&](const std::string& name) {
      return std::binary_search(known->names.begin(), known->names.end(), LastPartOf(name));
    };
    for (std::size_t i = 0; i < place.names.size(); ++i) {
      if (!there(place.names[i])) continue;
      CopyOnDisk copy{.name = place.names[i], .recordName = place.recordNames.empty() ? "" : place.recordNames[i]};
      const std::string origin = place.names[i] + std::string(kOriginSuffix);
      if (there(origin)) copy.originName = origin;
      if (IsOwnCopy(files, copy.name, copy.recordName, place.record, copy.status)) found.push_back(std::move(copy));
    }
  }
  return found;
}

std::vector<CopyOnDisk> ExistingRescueCopies(FileSystem& files, const std::string& fileName, const FileStatus& file,
                                             const RescuePlaces& places, std::vector<FolderListing>* listed) {
  std::vector<CopyOnDisk> found =
      OwnCopiesIn(files, FoldersToSearch(files, fileName, file, places, kRescueSuffix), listed);
  std::stable_sort(found.begin(), found.end(), [](const CopyOnDisk& a, const CopyOnDisk& b) {
    return a.status.modifiedNanoseconds > b.status.modifiedNanoseconds;
  });
  return found;
}

std::vector<std::string> ExistingRescues(FileSystem& files, const std::string& fileName, const RescuePlaces& places) {
  // A file that cannot be examined has no identity to look under: its copies are found by name.
  FileStatus file;
  if (files.Status(fileName, true, file) != 0) file = {};
  std::vector<std::string> names;
  for (CopyOnDisk& copy : ExistingRescueCopies(files, fileName, file, places)) names.push_back(std::move(copy.name));
  return names;
}

CrashRescue PrepareCrashRescue(FileSystem& files, const UnitTable& table, const LoadedFile& loaded,
                               const UnitHistory& history, const std::string& fileName, const RescuePlaces& places) {
  CrashRescue rescue{.files = &files, .table = &table, .loaded = &loaded, .history = &history,
                     .folders = FoldersToWrite(files, fileName, loaded.status, places, kRescueSuffix),
                     .wholePath = WholePath(LinkTarget(files, fileName))};
  for (const RescueFolder& place : rescue.folders) {
    std::vector<std::string>& notes = rescue.notes.emplace_back();
    for (const std::string& name : place.names) {
      notes.push_back("kestedit: unsaved changes were written to " + EscapedText(name) + "\n");
    }
  }
  return rescue;
}

const char* WriteRescueAfterCrash(const CrashRescue& rescue) {
  if (rescue.files == nullptr || rescue.history == nullptr || !HasUnsavedChanges(*rescue.history)) return nullptr;
  FileSystem& files = *rescue.files;
  const UnitTable& table = *rescue.table;
  const std::string& head = rescue.loaded->head;
  const auto writeBody = [&](int handle) {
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
    return error;
  };
  // The provenance as RescueOrigin writes it, from buffers on the stack.
  const LoadedFile& loaded = *rescue.loaded;
  const auto changed = [&](std::size_t i, RawRecord& now) {
    now = BuildRecord(table.Units[i]);
    const std::size_t at = i * kRecordSize;
    return at + kRecordSize > loaded.records.size() || std::memcmp(now.data(), loaded.records.data() + at, kRecordSize) != 0;
  };
  const auto writeOrigin = [&](int handle) {
    char header[kLongestHeader];
    const std::size_t headerSize = PutProvenanceHeader(header, rescue.wholePath, IdentityOf(loaded),
                                                       static_cast<int>(table.Units.size()), files.ProcessId(), 0);
    int error = files.WriteAt(handle, header, headerSize, 0);
    std::uint32_t count = 0;
    RawRecord now;
    for (std::size_t i = 0; i < table.Units.size(); ++i) count += changed(i, now) ? 1 : 0;
    char batch[kChangeBytes * 40];
    PutRecordHead(batch, count);
    std::size_t filled = 8;
    std::uint64_t hash = Fnv1aHash("");
    auto offset = static_cast<std::int64_t>(headerSize);
    const auto flush = [&] {
      hash = Fnv1aMore(hash, std::string_view(batch, filled));
      if (error == 0) error = files.WriteAt(handle, batch, filled, offset);
      offset += static_cast<std::int64_t>(filled);
      filled = 0;
    };
    for (std::size_t i = 0; i < table.Units.size() && error == 0; ++i) {
      if (!changed(i, now)) continue;
      if (filled + kChangeBytes > sizeof batch) flush();
      const auto unit = static_cast<std::uint32_t>(i + 1);
      for (int b = 0; b < 4; ++b) batch[filled++] = static_cast<char>((unit >> (8 * b)) & 0xFF);
      const std::size_t at = i * kRecordSize;
      if (at + kRecordSize <= loaded.records.size()) {
        std::memcpy(batch + filled, loaded.records.data() + at, kRecordSize);
      } else {
        std::memset(batch + filled, 0, kRecordSize);
      }
      std::memcpy(batch + filled + kRecordSize, now.data(), kRecordSize);
      filled += 2 * kRecordSize;
    }
    flush();
    for (int b = 0; b < 8; ++b) batch[filled++] = static_cast<char>((hash >> (8 * b)) & 0xFF);
    flush();
    return error;
  };
  for (std::size_t n = 0; n < rescue.folders.size(); ++n) {
    // A folder that could not be synced is not reported: nothing can be, from here.
    PlacedCopy placed;
    if (PlaceCopy(files, rescue.folders[n], rescue.loaded->status, writeBody, writeOrigin, placed) == 0) {
      // The same work twice would be offered twice at the next start.
      for (const std::string* journal : {rescue.journalPath, rescue.journalRecordPath}) {
        // Nothing can be reported from here; a journal that stays is offered beside the copy.
        if (journal != nullptr && !journal->empty()) IgnoreResult(files.Remove(*journal), "offered twice, not lost");
      }
      return rescue.notes[n][placed.index].c_str();
    }
  }
  return nullptr;
}

}  // namespace kest
