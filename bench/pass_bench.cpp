// One list pass and one form pass on the in-memory screen: the work behind
// every key press, before the terminal backend sends what changed.
#include <benchmark/benchmark.h>

#include "app/list_browser.h"
#include "app/session.h"
#include "editor/form.h"
#include "screen/draw_window.h"
#include "tools/demo_file.h"

namespace {

kest::UnitTable DemoTable() { return kest::MakeDemoTable({.unitCount = 420}); }

void BM_ListPass(benchmark::State& state) {
  const kest::UnitTable table = DemoTable();
  const kest::ListLayout layout = kest::LayoutOf(kest::UnitCount(table));
  kest::TextScreen screen;
  kest::DrawWindow(screen, kest::window_specs::ListBackground);
  kest::ListPosition position;
  for (auto _ : state) {
    kest::DrawUnitList(screen, table, position, layout);
    benchmark::DoNotOptimize(screen.WriteCount());
  }
}

void BM_FormPass(benchmark::State& state) {
  kest::UnitTable table = DemoTable();
  kest::TextScreen screen;
  kest::DrawWindow(screen, kest::window_specs::EditorWindow);
  std::string name = kest::UnitAt(table, 7).Name;
  kest::StripTrailingNuls(name);
  int fieldCursor = 5;
  for (auto _ : state) {
    kest::DrawForm(screen, name, kest::UnitAt(table, 7).Stats, fieldCursor);
    benchmark::DoNotOptimize(screen.WriteCount());
  }
}

BENCHMARK(BM_ListPass);
BENCHMARK(BM_FormPass);

}  // namespace
