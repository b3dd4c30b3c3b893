// Finding the code page 437 code of each character, as eqptool's import does for
// every character of every name: the table lookup beside the search through all
// codes it replaced, on a typical name and on every glyph of the code page.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "text/cp437.h"

namespace {

// The earlier way: each code's glyph compared in turn.
std::optional<std::uint8_t> SearchEveryCode(char32_t character) {
  if (character == U' ') return 32;
  for (int code = 1; code < 256; ++code) {
    if (kest::Cp437ToUnicode(static_cast<std::uint8_t>(code)) == character) return static_cast<std::uint8_t>(code);
  }
  return std::nullopt;
}

std::vector<char32_t> Characters(std::int64_t which) {
  std::vector<char32_t> characters;
  if (which == 0) {
    const std::string name = "Palo Tank Mk4 (Heavy)";
    for (char c : name) characters.push_back(static_cast<unsigned char>(c));
  } else {
    for (int code = 1; code < 256; ++code) characters.push_back(kest::Cp437ToUnicode(static_cast<std::uint8_t>(code)));
  }
  return characters;
}

template <std::optional<std::uint8_t> (*Lookup)(char32_t)>
void Convert(benchmark::State& state) {
  const std::vector<char32_t> characters = Characters(state.range(0));
  for (auto _ : state) {
    for (char32_t character : characters) benchmark::DoNotOptimize(Lookup(character));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(characters.size()));
  state.SetLabel(state.range(0) == 0 ? "a unit's name" : "every glyph");
}

void BM_UnicodeToCp437(benchmark::State& state) { Convert<kest::UnicodeToCp437>(state); }
void BM_UnicodeToCp437BySearch(benchmark::State& state) { Convert<SearchEveryCode>(state); }

}  // namespace

BENCHMARK(BM_UnicodeToCp437)->Arg(0)->Arg(1);
BENCHMARK(BM_UnicodeToCp437BySearch)->Arg(0)->Arg(1);
