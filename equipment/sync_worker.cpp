#include "equipment/sync_worker.h"

#include <utility>

namespace kest {
namespace {

/// The thread: one sync at a time, each answering every request made before it began.
void SyncWhenAsked(SyncWorker& worker) {
  std::unique_lock<std::mutex> held(worker.guard);
  for (;;) {
    worker.changed.wait(held, [&worker] { return worker.asked > worker.done || worker.stopping; });
    if (worker.asked == worker.done) return;  // stopping, with nothing in flight
    const std::uint64_t answering = worker.asked;
    const std::string name = std::exchange(worker.newName, {});
    held.unlock();
    // Done only when both are: the records are durable once the name that leads to them is.
    int error = worker.files->SyncData(worker.handle);
    if (error == 0 && !name.empty()) error = worker.files->SyncFolderOf(name);
    held.lock();
    worker.done = answering;
    if (error != 0 && worker.failure == 0) worker.failure = error;
    worker.changed.notify_all();
  }
}

}  // namespace

SyncWorker::~SyncWorker() { StopSyncWorker(*this); }

void StartSyncWorker(SyncWorker& worker, FileSystem& files, int handle) {
  worker.files = &files;
  worker.handle = handle;
  worker.thread = std::thread(SyncWhenAsked, std::ref(worker));
}

void AskForSync(SyncWorker& worker) {
  const std::lock_guard<std::mutex> held(worker.guard);
  ++worker.asked;
  worker.changed.notify_all();
}

void AskForSyncOfNew(SyncWorker& worker, const std::string& name) {
  const std::lock_guard<std::mutex> held(worker.guard);
  worker.newName = name;
  ++worker.asked;
  worker.changed.notify_all();
}

int WaitForSyncs(SyncWorker& worker) {
  std::unique_lock<std::mutex> held(worker.guard);
  worker.changed.wait(held, [&worker] { return worker.done == worker.asked; });
  return std::exchange(worker.failure, 0);
}

int TakeSyncFailure(SyncWorker& worker) {
  const std::lock_guard<std::mutex> held(worker.guard);
  return std::exchange(worker.failure, 0);
}

void StopSyncWorker(SyncWorker& worker) {
  if (!worker.thread.joinable()) return;
  {
    const std::lock_guard<std::mutex> held(worker.guard);
    worker.stopping = true;
    worker.changed.notify_all();
  }
  worker.thread.join();  // the thread finishes what was asked before it ends
}

}  // namespace kest
