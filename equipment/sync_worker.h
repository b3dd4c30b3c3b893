// A thread of its own that makes a journal's written records durable, so that the
// thread reading keys never waits for the disk. It calls nothing but SyncData on the
// one handle it is given and, once, SyncFolderOf on the name a new journal was given;
// whoever closes that handle stops it first.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "equipment/file_system.h"

namespace kest {

/// The worker of one open journal handle: the syncs asked for, the syncs done, the first failure.
struct SyncWorker {
  FileSystem* files = nullptr;
  int handle = -1;
  std::mutex guard;
  std::condition_variable changed;
  std::thread thread;
  std::uint64_t asked = 0;  ///< syncs asked for; one sync answers every request made before it began
  std::uint64_t done = 0;   ///< the requests a finished sync answered
  int failure = 0;          ///< the first failed sync's error, until it is taken
  std::string newName;      ///< a name just made: its folder is synced after the next data sync
  bool stopping = false;
  SyncWorker() = default;
  SyncWorker(const SyncWorker&) = delete;
  SyncWorker& operator=(const SyncWorker&) = delete;
  /// Waits for the syncs in flight and ends the thread.
  ~SyncWorker();
};

/// Starts `worker`'s thread, to sync `handle` of `files` whenever asked.
void StartSyncWorker(SyncWorker& worker, FileSystem& files, int handle);

/// Asks for a sync of everything written so far, and returns at once.
void AskForSync(SyncWorker& worker);

/// Asks for a sync of everything written so far and then of the folder that holds `name`, so that
/// a file just made outlasts a power cut; returns at once. Later requests are answered after it.
void AskForSyncOfNew(SyncWorker& worker, const std::string& name);

/// Waits until every sync asked for is done; gives the first failure since the last call (0: none).
[[nodiscard]] int WaitForSyncs(SyncWorker& worker);

/// The first failure of a sync since the last call, without waiting (0: none).
[[nodiscard]] int TakeSyncFailure(SyncWorker& worker);

/// Waits for the syncs in flight and ends the thread; the handle may be closed then.
void StopSyncWorker(SyncWorker& worker);

}  // namespace kest
