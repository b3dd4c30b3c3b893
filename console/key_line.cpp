#include "console/key_line.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace kest {
namespace {

constexpr std::string_view kKeyGap = "  ";
constexpr std::string_view kCutMark = "...";
// Fewer characters of a cut name than this say nothing: the name goes.
constexpr int kShortestCutName = 4;

// The first hint, Escape's and the help's say how to go on and how to learn the rest.
bool KeptHint(const KeyHint& hint, const KeyHint& first) {
  return &hint == &first || hint.key == "Esc" || hint.key.starts_with("F1");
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

// The warnings stand first and give way last, with the unsaved mark: they say what could be lost.
std::string WarningsText(const ScreenNotes& notes) {
  std::string text;
  for (const KeyLineWarning& warning : kKeyLineWarnings) {
    if (!(notes.*warning.shown)()) continue;
    if (!text.empty()) text += kKeyGap;
    text += warning.mark;
  }
  return text;
}

std::string WithWarnings(const std::string& warnings, const std::string& status) {
  if (warnings.empty() || status.empty()) return warnings + status;
  return warnings + std::string(kKeyGap) + status;
}

}  // namespace

std::string KeyLineText(const ScreenNotes& notes, int width) {
  width = std::max(width, 0);
  std::string name = Printable(notes.fileName);
  const WorkStatus work = notes.Work();
  const std::string unsaved = StatusText(notes.readOnly ? "read-only" : "", work.unsaved ? "*" : "", "");
  const int changed = work.changedUnits;
  const std::string counted = changed > 0 ? unsaved + " " + std::to_string(changed) + " changed" : unsaved;
  std::string unit;
  if (work.currentUnit > 0) {
    unit = "unit " + std::to_string(work.currentUnit) + " of " + std::to_string(notes.unitCount);
  }

  const std::string warnings = WarningsText(notes);
  const auto statusOf = [&](const std::string& shownName, const std::string& mark, const std::string& shownUnit) {
    return WithWarnings(warnings, StatusText(shownName, mark, shownUnit));
  };

  // Hints the help lists give way, whole and from the end, before the warnings, the unsaved mark and the unit.
  const int wanted = static_cast<int>(statusOf("", counted, unit).size());
  // When even the fewest hints leave no room for them, every hint stays and the status gives way instead;
  // but a warning still wins room for itself and the unsaved mark.
  const int warned = warnings.empty() ? 0 : static_cast<int>(statusOf("", unsaved, "").size());
  std::string keys = KeysText(notes, 0);
  bool fitted = false;
  // Keeps the most hints, leaving out at least `fewestDropped`, beside which `need` characters fit.
  const auto fitHints = [&](int need, int fewestDropped) {
    for (int dropped = fewestDropped; !fitted && need > 0 && dropped <= std::ssize(notes.keys); ++dropped) {
      std::string fewer = KeysText(notes, dropped);
      fitted = std::ssize(fewer) + std::ssize(kKeyGap) + need <= width;
      if (fitted) keys = std::move(fewer);
    }
  };
  // The file's name stays before every hint the help lists: whole while dropping hints makes room,
  // else with the fewest hints, cut from its start below.
  const int withName = name.empty() ? 0 : static_cast<int>(statusOf(name, counted, unit).size());
  const int cutName = name.empty() ? 0 : wanted + kShortestCutName + static_cast<int>(kCutMark.size()) + 1;
  fitHints(withName, 0);
  fitHints(cutName, static_cast<int>(std::ssize(notes.keys)));
  fitHints(wanted, 0);
  fitHints(warned, 0);
  if (std::ssize(keys) > width) keys.resize(static_cast<std::size_t>(width));
  const int room = width - static_cast<int>(keys.size()) - (keys.empty() ? 0 : static_cast<int>(kKeyGap.size()));
  std::string status = statusOf(name, counted, unit);
  if (std::ssize(status) > room && !name.empty()) {
    // The end of a path names the file; its start is what goes.
    const int keep = static_cast<int>(name.size()) - (static_cast<int>(status.size()) - room) -
                     static_cast<int>(kCutMark.size());
    name = keep >= kShortestCutName ? std::string(kCutMark) + name.substr(name.size() - static_cast<std::size_t>(keep)) : "";
    status = statusOf(name, counted, unit);
  }
  if (std::ssize(status) > room) status = statusOf("", counted, unit);
  if (std::ssize(status) > room) status = statusOf("", counted, "");
  if (std::ssize(status) > room) status = statusOf("", unsaved, "");
  if (std::ssize(status) > room) status.clear();

  std::string line = keys;
  line.resize(static_cast<std::size_t>(width - static_cast<int>(status.size())), ' ');
  return line + status;
}

std::vector<std::string_view> WarningLines(const ScreenNotes& notes) {
  std::vector<std::string_view> lines;
  for (const KeyLineWarning& warning : kKeyLineWarnings) {
    if ((notes.*warning.shown)()) lines.insert(lines.end(), std::begin(warning.help), std::end(warning.help));
  }
  return lines;
}

std::string WindowTitle(std::string_view fileName, bool unsaved) {
  std::string title = "kestedit: " + std::string(fileName);
  if (unsaved) title += " *";
  return title;
}

}  // namespace kest
