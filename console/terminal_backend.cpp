/*
 * Passes screen and key calls on to the platform object made in the constructor; the key calls go
 * through UsableFrame first, so without a usable terminal they throw, while Present does nothing.
 */
#include "console/terminal_backend.h"

#include "console/terminal_platform.h"

namespace kest {
namespace {

TerminalFrame& UsableFrame(TerminalBackend::Platform& platform) {
  if (!platform.Usable()) throw KeyboardClosed(platform.EndSignalNow(), "the terminal is not open");
  return platform.frame;
}

}  // namespace

TerminalBackend::TerminalBackend(TextScreen& screen) : platform_(MakeTerminalPlatform(screen)) {}

// Defined here, where terminal_platform.h is included, because unique_ptr needs the complete
// Platform to delete it.
TerminalBackend::~TerminalBackend() {
  try {
    Close();
  } catch (...) {
    // A destructor gives back what it can and never throws.
  }
}

void TerminalBackend::Open() { platform_->Open(); }

void TerminalBackend::Close() { platform_->Close(); }

void TerminalBackend::Present() {
  if (platform_->Usable()) platform_->frame.Show();
}

void TerminalBackend::Follow(const ScreenNotes& notes) { platform_->frame.Follow(notes); }

// The result is dereferenced unchecked, so NextKey(-1) must give a key or throw, never come back
// empty.
Key TerminalBackend::WaitKey() { return *UsableFrame(*platform_).NextKey(-1); }

std::optional<Key> TerminalBackend::ReadKey() { return UsableFrame(*platform_).NextKey(0); }

bool TerminalBackend::KeyWaitingWithin(int milliseconds) { return UsableFrame(*platform_).KeyWaitingWithin(milliseconds); }

}  // namespace kest
