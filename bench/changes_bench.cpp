// The changes window opened on many changed units, then closed: the work between the key
// that opens it and its first page on the in-memory screen.
#include <benchmark/benchmark.h>

#include "app/changes_window.h"
#include "app/session.h"
#include "screen/draw_window.h"
#include "testing/scripted_keyboard.h"
#include "tools/demo_file.h"

namespace {

/// A session of 32,766 units whose first `changed` units each had their Cost changed.
kest::Session ChangedSession(int changed) {
  kest::Session session;
  session.units = kest::MakeDemoTable({.unitCount = 32766});
  for (int unit = 1; unit <= changed; ++unit) {
    kest::Unit& edited = kest::UnitAt(session.units, unit);
    const kest::RawRecord before = kest::BuildRecord(edited);
    edited.Stats.Cost = static_cast<std::int16_t>(edited.Stats.Cost ^ 1);
    kest::RecordChange(session.history, unit, before, kest::BuildRecord(edited));
  }
  return session;
}

/// Opens the window on the argument's number of changed units and closes it with Escape.
void BM_ChangesWindowOpens(benchmark::State& state) {
  const kest::Session session = ChangedSession(static_cast<int>(state.range(0)));
  kest::TextScreen screen;
  kest::DrawWindow(screen, kest::window_specs::ListBackground);
  for (auto _ : state) {
    kest::ScriptedKeyboard keyboard{kest::keys::Escape};
    kest::Console console{screen, keyboard};
    benchmark::DoNotOptimize(kest::ShowChanges(console, session));
  }
  state.SetLabel(std::to_string(state.range(0)) + " changed units");
}

}  // namespace

BENCHMARK(BM_ChangesWindowOpens)->Arg(10000)->Arg(100)->Unit(benchmark::kMillisecond);
