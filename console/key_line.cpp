#include "console/key_line.h"

#include <algorithm>

namespace kest {
namespace {

constexpr std::string_view kKeyGap = "  ";
constexpr std::string_view kCutMark = "...";
// Fewer characters of a cut name than this say nothing: the name goes.
constexpr int kShortestCutName = 4;

// The first hint, Escape's and the help's say how to go on and how to learn the rest.
bool KeptHint(const KeyHint& hint, const KeyHint& first) {
  return &hint == &first || hint.key == "Esc" || hint.key == "F1";
}

// The hints, leaving out the last `dropped` of those that may give way.
std::string KeysText(const ScreenNotes& notes, int dropped) {
  int droppable = 0;
  for (const KeyHint& hint : notes.keys) droppable += KeptHint(hint, notes.keys.front()) ? 0 : 1;
  std::string text;
  for (const KeyHint& hint : notes.keys) {
    if (!KeptHint(hint, notes.keys.front()) && droppable-- <= dropped) continue;
    if (!text.empty()) text += kKeyGap;
    text += hint.key;
    if (!hint.does.empty()) text += " " + std::string(hint.does);
  }
  return text;
}

// A file name may hold anything; the line holds printable ASCII only.
std::string Printable(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    if (c < ' ' || c > '~') c = '?';
  }
  return shown;
}

std::string StatusText(const std::string& name, const std::string& mark, const std::string& unit) {
  std::string text = name;
  if (!mark.empty()) text += (text.empty() ? "" : " ") + mark;
  if (!unit.empty()) text += (text.empty() ? "" : "  ") + unit;
  return text;
}

}  // namespace

std::string KeyLineText(const ScreenNotes& notes, int width) {
  width = std::max(width, 0);
  std::string name = Printable(notes.fileName);
  const std::string unsaved = StatusText(notes.readOnly ? "read-only" : "", notes.Unsaved() ? "*" : "", "");
  const int changed = notes.changedUnits != nullptr ? *notes.changedUnits : 0;
  const std::string counted = changed > 0 ? unsaved + " " + std::to_string(changed) + " changed" : unsaved;
  std::string unit;
  if (notes.currentUnit != nullptr) {
    unit = "unit " + std::to_string(*notes.currentUnit) + " of " + std::to_string(notes.unitCount);
  }

  // Hints the help lists give way, whole and from the end, before the unsaved mark and the unit.
  const int wanted = static_cast<int>(StatusText("", counted, unit).size());
  // When even the fewest hints leave no room for them, every hint stays and the status gives way instead.
  std::string keys = KeysText(notes, 0);
  for (int dropped = 0; wanted > 0 && dropped <= std::ssize(notes.keys); ++dropped) {
    const std::string fewer = KeysText(notes, dropped);
    if (std::ssize(fewer) + std::ssize(kKeyGap) + wanted <= width) {
      keys = fewer;
      break;
    }
  }
  if (std::ssize(keys) > width) keys.resize(static_cast<std::size_t>(width));
  const int room = width - static_cast<int>(keys.size()) - (keys.empty() ? 0 : static_cast<int>(kKeyGap.size()));
  std::string status = StatusText(name, counted, unit);
  if (std::ssize(status) > room && !name.empty()) {
    // The end of a path names the file; its start is what goes.
    const int keep = static_cast<int>(name.size()) - (static_cast<int>(status.size()) - room) -
                     static_cast<int>(kCutMark.size());
    name = keep >= kShortestCutName ? std::string(kCutMark) + name.substr(name.size() - static_cast<std::size_t>(keep)) : "";
    status = StatusText(name, counted, unit);
  }
  if (std::ssize(status) > room) status = StatusText("", counted, unit);
  if (std::ssize(status) > room) status = StatusText("", counted, "");
  if (std::ssize(status) > room) status = StatusText("", unsaved, "");
  if (std::ssize(status) > room) status.clear();

  std::string line = keys;
  line.resize(static_cast<std::size_t>(width - static_cast<int>(status.size())), ' ');
  return line + status;
}

}  // namespace kest
