// A file system whose syncs take their time, as on a slow disk: every call passes to
// another one (which two threads may call, such as the disk's), SyncData and SyncFolderOf
// after a pause. It tells whether a handle was closed, or its file cut, while a sync of it
// was in flight, and keeps the order of the writes and syncs with the thread of each.
#pragma once

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "equipment/file_system.h"

namespace kest {

/// Passes every call to `inner`; SyncData and SyncFolderOf wait `pause` first (cut short by a Close,
/// SetLength or Remove meanwhile, which is then noted) and fail with `syncError` when it is set.
class SlowSyncFileSystem final : public FileSystem {
 public:
  SlowSyncFileSystem(FileSystem& inner, std::chrono::milliseconds pause) : inner_(inner), pause_(pause) {}

  /// How the syncs stand, read under the lock.
  struct Counts {
    int begun = 0;
    int ended = 0;
    bool touchedUnderSync = false;  ///< the synced handle was closed or cut, or a file removed, mid-sync
    bool onOtherThread = false;     ///< a sync ran on a thread other than the one that made this
  };
  /// A write or sync as it was called, in the order called (a sync when it began).
  struct Event {
    enum class Call { Write, SyncData, SyncFolder } call;
    int handle = -1;      ///< the handle written or synced; -1 for a folder
    std::string path;     ///< the name whose folder was synced
    bool onMaker = true;  ///< called on the thread that made this
  };
  /// Every write and sync so far.
  [[nodiscard]] std::vector<Event> Events() {
    const std::lock_guard<std::mutex> held(guard_);
    return events_;
  }
  /// The counts now.
  [[nodiscard]] Counts Now() {
    const std::lock_guard<std::mutex> held(guard_);
    return counts_;
  }
  /// Waits (at most `limit`) until `ready` holds of the counts; the counts then.
  [[nodiscard]] Counts WaitUntil(const std::function<bool(const Counts&)>& ready, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> held(guard_);
    changed_.wait_for(held, limit, [&] { return ready(counts_); });
    return counts_;
  }
  /// From now on, every SyncData and SyncFolderOf fails with `error` (0: none do).
  void FailSyncs(int error) {
    const std::lock_guard<std::mutex> held(guard_);
    syncError_ = error;
  }

  [[nodiscard]] int SyncData(int handle) override {
    return Slowly({.call = Event::Call::SyncData, .handle = handle}, [&] { return inner_.SyncData(handle); });
  }
  [[nodiscard]] int SyncFolderOf(const std::string& path) override {
    return Slowly({.call = Event::Call::SyncFolder, .path = path}, [&] { return inner_.SyncFolderOf(path); });
  }
  [[nodiscard]] int WriteAt(int handle, const char* data, std::size_t size, std::int64_t offset) override {
    Note({.call = Event::Call::Write, .handle = handle});
    return inner_.WriteAt(handle, data, size, offset);
  }
  [[nodiscard]] int Close(int handle) override {
    Touch(handle);
    return inner_.Close(handle);
  }
  [[nodiscard]] int SetLength(int handle, std::int64_t size) override {
    Touch(handle);
    return inner_.SetLength(handle, size);
  }
  [[nodiscard]] int Remove(const std::string& path) override {
    Touch(-2);
    return inner_.Remove(path);
  }

  [[nodiscard]] int Open(const std::string& path, OpenMode mode, std::uint32_t permissions, int& handle) override {
    return inner_.Open(path, mode, permissions, handle);
  }
  [[nodiscard]] int ReadAt(int handle, char* data, std::size_t size, std::int64_t offset, std::size_t& got) override {
    return inner_.ReadAt(handle, data, size, offset, got);
  }
  [[nodiscard]] int ReadNext(int handle, char* data, std::size_t size, std::size_t& got) override {
    return inner_.ReadNext(handle, data, size, got);
  }
  [[nodiscard]] int WriteNext(int handle, const char* data, std::size_t size) override {
    Note({.call = Event::Call::Write, .handle = handle});
    return inner_.WriteNext(handle, data, size);
  }
  [[nodiscard]] int Reserve(int handle, std::int64_t offset, std::int64_t size) override {
    return inner_.Reserve(handle, offset, size);
  }
  [[nodiscard]] int FindData(int handle, std::int64_t offset, std::int64_t& start) override {
    return inner_.FindData(handle, offset, start);
  }
  [[nodiscard]] int SetPermissions(int handle, std::uint32_t permissions) override {
    return inner_.SetPermissions(handle, permissions);
  }
  [[nodiscard]] int SetGroup(int handle, std::uint32_t group) override { return inner_.SetGroup(handle, group); }
  [[nodiscard]] int Sync(int handle) override { return inner_.Sync(handle); }
  [[nodiscard]] int Lock(int handle) override { return inner_.Lock(handle); }
  [[nodiscard]] int WaitForLock(int handle, LockKind kind, int milliseconds) override {
    return inner_.WaitForLock(handle, kind, milliseconds);
  }
  [[nodiscard]] std::uint32_t UserId() override { return inner_.UserId(); }
  [[nodiscard]] std::int64_t ProcessId() override { return inner_.ProcessId(); }
  [[nodiscard]] int StatusOf(int handle, FileStatus& status) override { return inner_.StatusOf(handle, status); }
  [[nodiscard]] int Status(const std::string& path, bool followLinks, FileStatus& status) override {
    return inner_.Status(path, followLinks, status);
  }
  [[nodiscard]] int ReadLink(const std::string& path, std::string& target) override {
    return inner_.ReadLink(path, target);
  }
  [[nodiscard]] int ListFolder(const std::string& folder, std::vector<std::string>& names) override {
    return inner_.ListFolder(folder, names);
  }
  [[nodiscard]] int Rename(const std::string& from, const std::string& to) override { return inner_.Rename(from, to); }
  [[nodiscard]] int Link(const std::string& existing, const std::string& added) override {
    return inner_.Link(existing, added);
  }
  [[nodiscard]] int MakeFolder(const std::string& path, std::uint32_t permissions) override {
    return inner_.MakeFolder(path, permissions);
  }

 private:
  /// Notes `event` as called now.
  void Note(Event event) {
    const std::lock_guard<std::mutex> held(guard_);
    event.onMaker = std::this_thread::get_id() == maker_;
    events_.push_back(std::move(event));
  }
  /// A sync: noted and counted, then `sync` after the pause, or `syncError` instead.
  int Slowly(Event event, const std::function<int()>& sync) {
    std::unique_lock<std::mutex> held(guard_);
    ++counts_.begun;
    event.onMaker = std::this_thread::get_id() == maker_;
    if (!event.onMaker) counts_.onOtherThread = true;
    inFlight_ = event.handle;
    syncing_ = true;
    events_.push_back(std::move(event));
    touched_ = false;
    changed_.notify_all();
    changed_.wait_for(held, pause_, [&] { return touched_; });
    const int error = syncError_ != 0 ? syncError_ : sync();
    inFlight_ = -1;
    syncing_ = false;
    ++counts_.ended;
    changed_.notify_all();
    return error;
  }
  /// Notes a call on `handle` (-2: on a name) made while a sync is in flight, and ends that sync's pause.
  void Touch(int handle) {
    const std::lock_guard<std::mutex> held(guard_);
    if (!syncing_ || (handle >= 0 && handle != inFlight_)) return;
    counts_.touchedUnderSync = true;
    touched_ = true;
    changed_.notify_all();
  }
  FileSystem& inner_;
  std::chrono::milliseconds pause_;
  std::mutex guard_;
  std::condition_variable changed_;
  Counts counts_;
  std::vector<Event> events_;
  int inFlight_ = -1;  ///< the handle of the sync in flight; -1 for a folder's
  bool syncing_ = false;
  bool touched_ = false;
  int syncError_ = 0;
  std::thread::id maker_ = std::this_thread::get_id();
};

}  // namespace kest
