/*
 * Keeps a file system in maps for tests, and wraps a file system in a second class that makes
 * chosen calls fail or crash. Names map to shared `Data`, so a handle, a hard link and a renamed
 * file can all refer to the same bytes, and data outlives its name while a handle holds it.
 * Operations give 0 or an errno code as their result and pass what they find through reference
 * parameters. The faulty class sends its file and folder calls through `Fails`, which logs and
 * numbers them, then either gives an error or passes the call to `inner_`.
 */
#include "testing/memory_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace kest {

// The owner is `user` as it stands at the time of the call, so changing `user` later leaves the
// file with its earlier owner.
void MemoryFileSystem::Put(const std::string& path, const std::string& bytes, std::uint32_t permissions) {
  PutOwnedBy(user, path, bytes, permissions);
}

// Always makes a new `Data` with a new inode, even where `path` already names a file. Handles
// opened before keep the old bytes, as when a program replaces a file instead of rewriting it;
// `Rewrite` is the way to change the bytes under the same inode.
void MemoryFileSystem::PutOwnedBy(std::uint32_t owner, const std::string& path, const std::string& bytes,
                                  std::uint32_t permissions) {
  // A name stands in `files_` or in `links_`, not both: `Find` looks at links first, so a link
  // left here would hide the new file.
  links_.erase(path);
  auto data = std::make_shared<Data>();
  data->bytes = bytes;
  data->inode = nextInode_++;
  data->permissions = permissions;
  data->owner = owner;
  data->group = group;
  Touch(*data);
  files_[path] = data;
}

// Links are not followed, so a link's path, like a missing one, changes nothing and reports
// nothing.
void MemoryFileSystem::SetGroupOf(const std::string& path, std::uint32_t newGroup) {
  if (const auto data = Find(path, false)) data->group = newGroup;
}

void MemoryFileSystem::PutFolder(const std::string& path, std::uint32_t permissions, std::uint32_t owner) {
  folders_[path] = {.permissions = permissions, .owner = owner};
}

void MemoryFileSystem::PutLink(const std::string& path, const std::string& target) {
  files_.erase(path);
  links_[path] = target;
}

// Follows a link and throws when there is no file, so a test that names a wrong path stops there.
// The reference is to the live bytes: later writes show through it.
const std::string& MemoryFileSystem::Bytes(const std::string& path) const {
  const auto data = Find(path, true);
  if (!data) throw std::runtime_error("no file " + path);
  return data->bytes;
}

bool MemoryFileSystem::Has(const std::string& path) const { return files_.count(path) + links_.count(path) > 0; }

std::vector<std::string> MemoryFileSystem::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, data] : files_) names.push_back(name);
  for (const auto& [name, target] : links_) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

// Follows one link at most: the target is looked up among the files alone, so a link to a link
// gives null, as does a dangling one. Without `followLinks` a link gives null too, even when its
// target exists.
std::shared_ptr<MemoryFileSystem::Data> MemoryFileSystem::Find(const std::string& path, bool followLinks) const {
  std::string name = path;
  if (const auto link = links_.find(path); link != links_.end()) {
    if (!followLinks) return nullptr;
    name = link->second;
  }
  const auto file = files_.find(name);
  return file == files_.end() ? nullptr : file->second;
}

// Changes the bytes in place, keeping inode, owner and permissions, so handles already open read
// the new bytes.
void MemoryFileSystem::Rewrite(const std::string& path, const std::string& bytes) {
  const auto data = Find(path, true);
  if (!data) throw std::runtime_error("no file " + path);
  data->bytes = bytes;
  Touch(*data);
}

// Only the size in a `FileStatus` changes, and only upwards: `StatusOfData` gives the larger of
// this and the real length. Reads still end where the real bytes end.
void MemoryFileSystem::SetApparentSize(const std::string& path, std::int64_t size) {
  const auto data = Find(path, true);
  if (!data) throw std::runtime_error("no file " + path);
  data->apparentSize = size;
}

// Plans one replacement, made at the start of the next `Open` of exactly this path. A caller that
// checked the path first then opens a different file, with another inode and perhaps another
// owner. A second plan for the same path overwrites the first.
void MemoryFileSystem::SwapBeforeOpen(const std::string& path, std::uint32_t owner, const std::string& bytes,
                                      std::uint32_t permissions) {
  swaps_[path] = {.owner = owner, .bytes = bytes, .permissions = permissions};
}

// Gives a handle only on success; on an error `handle` is left as it was. Read permission is not
// checked in any mode.
int MemoryFileSystem::Open(const std::string& path, OpenMode mode, std::uint32_t permissions, int& handle) {
  if (const auto swap = swaps_.find(path); swap != swaps_.end()) {
    // Copied before the erase, which destroys the entry `swap` points to. The plan is used up even
    // if the open then fails; with `CreateNew`, for example, the planted file itself causes
    // EEXIST.
    const Swap planted = swap->second;
    swaps_.erase(swap);
    PutOwnedBy(planted.owner, path, planted.bytes, planted.permissions);
  }
  std::shared_ptr<Data> data;
  if (mode == OpenMode::CreateNew) {
    // A link counts as an existing name even if its target is missing, so creating never goes
    // through a link.
    if (Has(path) || folders_.count(path) != 0) return EEXIST;
    data = std::make_shared<Data>();
    data->inode = nextInode_++;
    data->permissions = permissions & 0777;
    data->owner = user;
    data->group = group;
    Touch(*data);
    files_[path] = data;
  } else {
    if (mode == OpenMode::ReadNoLink && links_.count(path) != 0) return ELOOP;
    if (folders_.count(path) != 0) return EISDIR;
    data = Find(path, true);
    if (!data) return ENOENT;
    // As for anyone but root: writing needs the owner's write bit, or for another user the others' one.
    const bool writing = mode == OpenMode::ReadWrite || mode == OpenMode::WriteStream;
    // For example, a file with 0644 owned by another user gives 0644 & 0002 = 0, so opening it for
    // writing is refused, while its owner passes with 0644 & 0200.
    if (writing && (data->permissions & (data->owner == user ? 0200u : 0002u)) == 0) return EACCES;
  }
  handle = nextHandle_++;
  // Whether a handle may write is settled here, by its mode alone. A file created with 0400 can
  // thus still be written through the handle that created it, and a later `SetPermissions` takes
  // nothing from open handles.
  handles_[handle] = {.data = data,
                      .writable = mode != OpenMode::Read && mode != OpenMode::ReadNoLink && mode != OpenMode::ReadStream};
  return 0;
}

// Gives up the handle's locks of both kinds before the handle goes. `locks_` is keyed by the
// address of the `Data`, which the handle may be the last to keep alive.
int MemoryFileSystem::Close(int handle) {
  std::erase_if(locks_, [handle](const auto& lock) { return lock.second == handle; });
  for (auto& [data, holders] : sharedLocks_) holders.erase(handle);
  return handles_.erase(handle) == 1 ? 0 : EBADF;
}

// Takes the exclusive lock without waiting. Locks belong to handles, not to the process: a second
// handle on the same file is refused, while the holder may lock again.
int MemoryFileSystem::Lock(int handle) {
  const auto open = handles_.find(handle);
  if (open == handles_.end()) return EBADF;
  const Data* data = open->second.data.get();
  if (LockedByOther(data, handle, false)) return EWOULDBLOCK;
  locks_[data] = handle;
  return 0;
}

// An exclusive lock of another handle blocks both kinds of request. Shared locks block only an
// exclusive request, so a shared one passes `exclusiveOnly` and skips them; the handle's own locks
// never count against it.
bool MemoryFileSystem::LockedByOther(const Data* data, int handle, bool exclusiveOnly) const {
  if (const auto lock = locks_.find(data); lock != locks_.end() && lock->second != handle) return true;
  if (exclusiveOnly) return false;
  const auto shared = sharedLocks_.find(data);
  return shared != sharedLocks_.end() && std::any_of(shared->second.begin(), shared->second.end(),
                                                     [handle](int holder) { return holder != handle; });
}

// Nothing else runs meanwhile, so a lock held elsewhere is never given up: no waiting.
int MemoryFileSystem::WaitForLock(int handle, LockKind kind, int) {
  const auto open = handles_.find(handle);
  if (open == handles_.end()) return EBADF;
  const Data* data = open->second.data.get();
  if (LockedByOther(data, handle, kind == LockKind::Shared)) return EWOULDBLOCK;
  if (kind == LockKind::Shared) {
    sharedLocks_[data].insert(handle);
  } else {
    locks_[data] = handle;
  }
  return 0;
}

std::uint32_t MemoryFileSystem::UserId() { return user; }
std::int64_t MemoryFileSystem::ProcessId() { return processId; }

// Reading at or past the end succeeds with `got` 0, which is how a caller sees the end. With 10
// bytes, asking for 4 at offset 8 gives 2.
int MemoryFileSystem::ReadAt(int handle, char* data, std::size_t size, std::int64_t offset, std::size_t& got) {
  got = 0;
  const auto open = handles_.find(handle);
  if (open == handles_.end()) return EBADF;
  const std::string& bytes = open->second.data->bytes;
  if (offset >= static_cast<std::int64_t>(bytes.size())) return 0;
  got = std::min(size, bytes.size() - static_cast<std::size_t>(offset));
  std::memcpy(data, bytes.data() + offset, got);
  return 0;
}

int MemoryFileSystem::WriteAt(int handle, const char* data, std::size_t size, std::int64_t offset) {
  const auto open = handles_.find(handle);
  if (open == handles_.end() || !open->second.writable) return EBADF;
  std::string& bytes = open->second.data->bytes;
  const auto end = static_cast<std::size_t>(offset) + size;
  // A write past the end fills the gap with NULs: 2 bytes written at offset 5 of a 3-byte file
  // make it 7 long, with NULs at 3 and 4. A write inside the file leaves its length alone.
  if (bytes.size() < end) bytes.resize(end, '\0');
  std::memcpy(bytes.data() + offset, data, size);
  Touch(*open->second.data);
  return 0;
}

// Each handle has one position, shared by `ReadNext` and `WriteNext`; `ReadAt` and `WriteAt` do
// not move it. It advances by what was really read, so at the end it stays put.
int MemoryFileSystem::ReadNext(int handle, char* data, std::size_t size, std::size_t& got) {
  const auto open = handles_.find(handle);
  if (open == handles_.end()) return EBADF;
  const int error = ReadAt(handle, data, size, open->second.position, got);
  open->second.position += static_cast<std::int64_t>(got);
  return error;
}

int MemoryFileSystem::WriteNext(int handle, const char* data, std::size_t size) {
  const auto open = handles_.find(handle);
  if (open == handles_.end()) return EBADF;
  const int error = WriteAt(handle, data, size, open->second.position);
  if (error == 0) open->second.position += static_cast<std::int64_t>(size);
  return error;
}

// Only checks the handle: neither the length nor the bytes change.
int MemoryFileSystem::Reserve(int handle, std::int64_t, std::int64_t) { return handles_.count(handle) ? 0 : EBADF; }

// Cuts the file or lengthens it with NULs. The handle's position stays where it was, even if that
// is now past the end.
int MemoryFileSystem::SetLength(int handle, std::int64_t size) {
  const auto open = handles_.find(handle);
  if (open == handles_.end() || !open->second.writable) return EBADF;
  open->second.data->bytes.resize(static_cast<std::size_t>(size), '\0');
  Touch(*open->second.data);
  return 0;
}

int MemoryFileSystem::FindData(int handle, std::int64_t offset, std::int64_t& start) {
  const auto open = handles_.find(handle);
  if (open == handles_.end()) return EBADF;
  // Runs of 64 KiB of NULs count as holes, so that tests see them skipped.
  const std::string& bytes = open->second.data->bytes;
  constexpr std::size_t kHole = 1 << 16;
  // Goes from `offset` to the next multiple of 65536, then block by block. With the first other
  // byte at 70000 and an offset of 100, the first block is passed over and `start` becomes 65536:
  // the beginning of the block, not the byte itself. When the rest of the file is all NULs, or
  // `offset` is at the end, the answer is ENXIO.
  for (auto at = static_cast<std::size_t>(offset); at < bytes.size(); at = (at / kHole + 1) * kHole) {
    const std::size_t blockEnd = std::min(bytes.size(), (at / kHole + 1) * kHole);
    if (bytes.find_first_not_of('\0', at) < blockEnd) {
      start = static_cast<std::int64_t>(at);
      return 0;
    }
  }
  return ENXIO;
}

int MemoryFileSystem::SetPermissions(int handle, std::uint32_t permissions) {
  const auto open = handles_.find(handle);
  if (open == handles_.end()) return EBADF;
  open->second.data->permissions = permissions & 07777;
  return 0;
}

int MemoryFileSystem::SetGroup(int handle, std::uint32_t newGroup) {
  const auto open = handles_.find(handle);
  if (open == handles_.end()) return EBADF;
  open->second.data->group = newGroup;
  return 0;
}

int MemoryFileSystem::Sync(int handle) { return handles_.count(handle) ? 0 : EBADF; }

FileStatus MemoryFileSystem::StatusOfData(const Data& data) const {
  // The link count is the number of names that share this `Data`. It is 0 for a file that was
  // removed but is still open.
  const auto names = std::count_if(files_.begin(), files_.end(), [&](const auto& file) { return file.second.get() == &data; });
  return {.device = 1, .inode = data.inode,
          .size = std::max(static_cast<std::int64_t>(data.bytes.size()), data.apparentSize),
          .modifiedNanoseconds = data.modified, .permissions = data.permissions, .owner = data.owner,
          .group = data.group, .links = static_cast<std::uint32_t>(names), .type = FileType::Regular};
}

int MemoryFileSystem::StatusOf(int handle, FileStatus& status) {
  const auto open = handles_.find(handle);
  if (open == handles_.end()) return EBADF;
  status = StatusOfData(*open->second.data);
  return 0;
}

// Looks in a fixed order: folders that were made, then the link itself if links are not followed,
// then files, and last folders implied by the names below them.
int MemoryFileSystem::Status(const std::string& path, bool followLinks, FileStatus& status) {
  if (const auto folder = folders_.find(path); folder != folders_.end()) {
    status = {.permissions = folder->second.permissions, .owner = folder->second.owner, .type = FileType::Directory};
    return 0;
  }
  if (!followLinks && links_.count(path) != 0) {
    status = {.size = static_cast<std::int64_t>(links_.at(path).size()), .permissions = 0777, .owner = user,
              .type = FileType::Symlink};
    return 0;
  }
  const auto data = Find(path, true);
  if (!data) {
    // A folder that holds a name exists without being made: the user's own, private.
    const std::string inside = path.ends_with('/') ? path : path + "/";
    // `inside` ends with a slash, so a file "/a/bc" does not make "/a/b" exist as a folder.
    const auto holds = [&](const auto& entry) { return entry.first.starts_with(inside); };
    if (std::any_of(files_.begin(), files_.end(), holds) || std::any_of(links_.begin(), links_.end(), holds)) {
      status = {.permissions = 0700, .owner = user, .type = FileType::Directory};
      return 0;
    }
    return ENOENT;
  }
  status = StatusOfData(*data);
  return 0;
}

// A name that exists but is no link gives EINVAL, and an unknown one ENOENT, so callers can tell
// the two apart.
int MemoryFileSystem::ReadLink(const std::string& path, std::string& target) {
  if (const auto link = links_.find(path); link != links_.end()) {
    target = link->second;
    return 0;
  }
  return Has(path) || folders_.count(path) != 0 ? EINVAL : ENOENT;
}

int MemoryFileSystem::ListFolder(const std::string& name, std::vector<std::string>& names) {
  std::string folder = name;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (Has(folder)) return ENOTDIR;
  // Every folder above a name exists, so each one adds its step below `folder`.
  std::set<std::string> found;
  const auto addSteps = [&](const std::string& path) {
    // Climbs from the full path until `FolderOf` gives back its own argument. For the folder "/a",
    // the file "/a/b/c" adds nothing at its first step and "b" at its second. The set keeps "b"
    // once however many files lie below it, and sorts the names.
    for (std::string step = path; FolderOf(step) != step; step = FolderOf(step)) {
      if (FolderOf(step) == folder) found.insert(LastPartOf(step));
    }
  };
  for (const auto& [name, data] : files_) addSteps(name);
  for (const auto& [name, target] : links_) addSteps(name);
  for (const auto& [name, folder] : folders_) addSteps(name);
  // An empty folder is known only if it was made, and then gives an empty list with success.
  if (found.empty() && folders_.count(folder) == 0) return ENOENT;
  names.assign(found.begin(), found.end());
  return 0;
}

// Takes away the name only: handles and other hard links keep the data. Folders are not removed
// here and give ENOENT.
int MemoryFileSystem::Remove(const std::string& path) {
  return files_.erase(path) + links_.erase(path) > 0 ? 0 : ENOENT;
}

int MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  const auto file = files_.find(from);
  if (file == files_.end()) return ENOENT;
  // Needed because `to` may be a link: the rename replaces the link itself, not its target, and a
  // link left behind would hide the file in `Find`. A file already at `to` is replaced as well,
  // though its open handles keep its data.
  links_.erase(to);
  files_[to] = file->second;
  files_.erase(from);
  return 0;
}

// The new name shares the `Data`, so inode and bytes are the same through both. Unlike `Rename`,
// it never replaces an existing file or link.
int MemoryFileSystem::Link(const std::string& existing, const std::string& added) {
  if (Has(added)) return EEXIST;
  const auto file = files_.find(existing);
  if (file == files_.end()) return ENOENT;
  files_[added] = file->second;
  return 0;
}

int MemoryFileSystem::MakeFolder(const std::string& path, std::uint32_t permissions) {
  return folders_.try_emplace(path, Folder{.permissions = permissions & 07777, .owner = user}).second ? 0 : EEXIST;
}

int MemoryFileSystem::SyncFolderOf(const std::string&) { return 0; }

// Logs the call before deciding, so the call that fails or crashes is itself in `log` and `paths`.
// Its number is `calls` before the increment. A run without faults can therefore be logged first,
// and then repeated with `failCall` or `crashCall` set to each number in turn.
bool FaultyFileSystem::Fails(const char* name, const std::string& path) {
  log.emplace_back(name);
  paths.push_back(path);
  const int call = calls++;
  if (call == crashCall) throw SimulatedCrash{};
  return call == failCall || failEvery == name;
}

// Finds the path the handle was opened with, so that calls on handles are logged by file too. An
// unknown handle is logged with an empty path.
bool FaultyFileSystem::Fails(const char* name, int handle) {
  const auto open = opened_.find(handle);
  return Fails(name, open != opened_.end() ? open->second : std::string());
}

int FaultyFileSystem::Open(const std::string& path, OpenMode mode, std::uint32_t permissions, int& handle) {
  if (Fails("Open", path)) return error;
  // A refusal comes after `Fails`, so it is logged and numbered like any other call. Opening
  // existing files under the prefix still works.
  if (mode == OpenMode::CreateNew && !refusedPrefix.empty() && path.starts_with(refusedPrefix)) return refusedError;
  const int opened = inner_.Open(path, mode, permissions, handle);
  if (opened == 0) opened_[handle] = path;
  return opened;
}
int FaultyFileSystem::Close(int handle) {
  const int closed = inner_.Close(handle);  // a failed close still closes
  // Must come before the erase below, since `Fails` looks the path up in `opened_`.
  const bool fails = Fails("Close", handle);
  opened_.erase(handle);
  return fails ? error : closed;
}
int FaultyFileSystem::ReadAt(int handle, char* data, std::size_t size, std::int64_t offset, std::size_t& got) {
  if (Fails("ReadAt", handle)) return error;
  // `paths.back()` is the path `Fails` has just logged for this call. The size asked for is
  // counted, not the bytes obtained, so a read past the end counts in full.
  bytesRead[paths.back()] += static_cast<std::int64_t>(size);
  return inner_.ReadAt(handle, data, size, offset, got);
}
// Goes by the path given to `Open`, so a file renamed since then is still judged by its old name.
bool FaultyFileSystem::Full(int handle) const {
  const auto open = opened_.find(handle);
  return !fullPrefix.empty() && open != opened_.end() && open->second.starts_with(fullPrefix);
}

// The checks run in order: a chosen failure, the full prefix, then the budget. `bytesWritten` is
// raised before the last two, so it includes bytes that never land.
int FaultyFileSystem::WriteAt(int handle, const char* data, std::size_t size, std::int64_t offset) {
  if (Fails("WriteAt", handle)) return error;
  bytesWritten[paths.back()] += static_cast<std::int64_t>(size);
  if (Full(handle) && size > 0) return ENOSPC;
  // A negative budget means no limit. With a budget of 10, a write of 6 passes and leaves 4; a
  // write of 8 then lands its first 4 bytes and fails or crashes. After that the budget is 0, so
  // any write that is not empty fails with nothing landed.
  if (writeBudget >= 0 && static_cast<std::int64_t>(size) > writeBudget) {
    // A full disk or a dying process: part of the data lands, then the write stops.
    const auto part = static_cast<std::size_t>(writeBudget);
    writeBudget = 0;
    if (part > 0) IgnoreResult(inner_.WriteAt(handle, data, part, offset), "the failure made here is the one to give");
    if (crashOnBudget) throw SimulatedCrash{};
    return error;
  }
  if (writeBudget >= 0) writeBudget -= static_cast<std::int64_t>(size);
  return inner_.WriteAt(handle, data, size, offset);
}
int FaultyFileSystem::ReadNext(int handle, char* data, std::size_t size, std::size_t& got) {
  return Fails("ReadNext", handle) ? error : inner_.ReadNext(handle, data, size, got);
}
// Only `Fails` can stop this write: `fullPrefix`, `writeBudget` and `bytesWritten` apply to
// `WriteAt` alone.
int FaultyFileSystem::WriteNext(int handle, const char* data, std::size_t size) {
  return Fails("WriteNext", handle) ? error : inner_.WriteNext(handle, data, size);
}
int FaultyFileSystem::Reserve(int handle, std::int64_t offset, std::int64_t size) {
  return Fails("Reserve", handle) ? error : inner_.Reserve(handle, offset, size);
}
int FaultyFileSystem::SetLength(int handle, std::int64_t size) {
  return Fails("SetLength", handle) ? error : inner_.SetLength(handle, size);
}
int FaultyFileSystem::FindData(int handle, std::int64_t offset, std::int64_t& start) {
  return Fails("FindData", handle) ? error : inner_.FindData(handle, offset, start);
}
int FaultyFileSystem::SetPermissions(int handle, std::uint32_t permissions) {
  return Fails("SetPermissions", handle) ? error : inner_.SetPermissions(handle, permissions);
}
int FaultyFileSystem::SetGroup(int handle, std::uint32_t group) {
  return Fails("SetGroup", handle) ? error : inner_.SetGroup(handle, group);
}
int FaultyFileSystem::Sync(int handle) { return Fails("Sync", handle) ? error : inner_.Sync(handle); }
int FaultyFileSystem::Lock(int handle) { return Fails("Lock", handle) ? error : inner_.Lock(handle); }
int FaultyFileSystem::WaitForLock(int handle, LockKind kind, int milliseconds) {
  return Fails("WaitForLock", handle) ? error : inner_.WaitForLock(handle, kind, milliseconds);
}
// The two identity calls skip `Fails`, so they are not logged and do not shift the numbers of the
// other calls.
std::uint32_t FaultyFileSystem::UserId() { return inner_.UserId(); }
std::int64_t FaultyFileSystem::ProcessId() { return inner_.ProcessId(); }
int FaultyFileSystem::StatusOf(int handle, FileStatus& status) {
  return Fails("StatusOf", handle) ? error : inner_.StatusOf(handle, status);
}
int FaultyFileSystem::Status(const std::string& path, bool followLinks, FileStatus& status) {
  return Fails("Status", path) ? error : inner_.Status(path, followLinks, status);
}
int FaultyFileSystem::ReadLink(const std::string& path, std::string& target) {
  return Fails("ReadLink", path) ? error : inner_.ReadLink(path, target);
}
int FaultyFileSystem::ListFolder(const std::string& folder, std::vector<std::string>& names) {
  return Fails("ListFolder", folder) ? error : inner_.ListFolder(folder, names);
}
int FaultyFileSystem::Remove(const std::string& path) { return Fails("Remove", path) ? error : inner_.Remove(path); }
// Only `from` is logged; `Link` likewise logs only the existing name.
int FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
  return Fails("Rename", from) ? error : inner_.Rename(from, to);
}
int FaultyFileSystem::Link(const std::string& existing, const std::string& added) {
  return Fails("Link", existing) ? error : inner_.Link(existing, added);
}
int FaultyFileSystem::MakeFolder(const std::string& path, std::uint32_t permissions) {
  if (Fails("MakeFolder", path)) return error;
  // The same prefix that refuses new files in `Open` refuses new folders here, with the same
  // error.
  if (!refusedPrefix.empty() && path.starts_with(refusedPrefix)) return refusedError;
  return inner_.MakeFolder(path, permissions);
}
int FaultyFileSystem::SyncFolderOf(const std::string& path) {
  return Fails("SyncFolderOf", path) ? error : inner_.SyncFolderOf(path);
}

}  // namespace kest
