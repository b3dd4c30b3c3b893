// Bench only, never linked into a program: preloaded into one (LD_PRELOAD) to make each fsync and
// fdatasync wait KEST_SLOW_SYNC_MS milliseconds (20 when unset) before it syncs, as on a slow disk,
// so that a run in a terminal shows what waits for the disk and what does not.
#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {

using SyncCall = int (*)(int);

/// Sleeps the pause the environment asks for, all of it even when a signal cuts it short.
void Pause() {
  const char* set = std::getenv("KEST_SLOW_SYNC_MS");
  const long milliseconds = set != nullptr ? std::strtol(set, nullptr, 10) : 20;
  timespec left{.tv_sec = milliseconds / 1000, .tv_nsec = (milliseconds % 1000) * 1000000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

/// The C library's own `name` on `handle`, after the pause.
int Slowly(const char* name, int handle) {
  Pause();
  const auto real = reinterpret_cast<SyncCall>(dlsym(RTLD_NEXT, name));
  if (real == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  return real(handle);
}

}  // namespace

/// fsync, 20 ms (KEST_SLOW_SYNC_MS) late.
extern "C" int fsync(int handle) { return Slowly("fsync", handle); }
/// fdatasync, 20 ms (KEST_SLOW_SYNC_MS) late.
extern "C" int fdatasync(int handle) { return Slowly("fdatasync", handle); }
