#include "app/find_prompt.h"

#include <algorithm>

#include "screen/colour_roles.h"
#include "screen/command_key.h"
#include "screen/draw_window.h"
#include "text/ascii_case.h"

namespace kest {
namespace {

constexpr int kTextRow = 24;
constexpr int kLabelColumn = 14;
constexpr int kNoteRow = 26;
constexpr int kNoteRows = 3;
constexpr int kNoteWidth = 54;
constexpr int kInsideRight = window_specs::FindWindow.right - 1;
/// The most of the last search the label shows; a longer one ends in "~".
constexpr std::size_t kDefaultShown = 13;
/// No name holds these: a text with one is a selection.
constexpr std::string_view kSelectionCharacters = "=!<>~|";
constexpr std::string_view kNoName = "No unit name holds that.";
constexpr std::string_view kNoSelection = "No unit holds all of that.";

constexpr KeyHint kFindKeys[] = {{.key = "type", .does = "a name or Cost>2000"},
                                 {.key = "Up/Down", .does = "earlier"},
                                 {.key = "Enter", .does = "find"},
                                 {.key = "Esc", .does = "close"},
                                 kTypedHelpHint};
constexpr KeyHint kFindHelp[] = {
    {.key = "type", .does = "part of a name, or values: Cost>2000, Type=Tank|Recon,"},
    {.key = "", .does = "Name~tank, several joined with blanks, all holding"},
    {.key = "Backspace", .does = "erase"},
    {.key = "Up/Down", .does = "the earlier and later finds of this run"},
    {.key = "Enter", .does = "find the next; on nothing typed, the last find again"},
    {.key = "Esc", .does = "close"},
    kTypedHelpHint,
};

/// True when `text` has a character of the selection language at `at` that no backslash takes as it is.
bool SelectionCharacterAt(std::string_view text, std::size_t at) {
  return kSelectionCharacters.find(text[at]) != std::string_view::npos && (at == 0 || text[at - 1] != '\\');
}

bool LooksLikeSelection(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (SelectionCharacterAt(text, at)) return true;
  }
  return false;
}

/// The expressions of `text`: a word with an operator starts one, a word without joins the one
/// before, so that a value may hold blanks ("TargetType=soft target Cost>2000").
std::vector<std::string> Expressions(std::string_view text) {
  std::vector<std::string> expressions;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(text.find(' ', start), text.size());
    const std::string_view word = text.substr(start, end - start);
    bool starts = expressions.empty();
    for (std::size_t k = 0; k < word.size() && !starts; ++k) starts = SelectionCharacterAt(word, k);
    if (starts) {
      expressions.emplace_back(word);
    } else {
      expressions.back() += " " + std::string(word);
    }
    at = end;
  }
  return expressions;
}

/// What a problem of the parser says after the expression, which the prompt shows already.
std::string WithoutExpression(const std::string& problem) {
  const std::size_t column = problem.find(": column ");
  return column == std::string::npos ? problem : problem.substr(column + 2);
}

std::string_view NoMatchNote(const Search& search) { return search.selection.empty() ? kNoName : kNoSelection; }

/// The note in up to three lines of the window, broken at blanks.
void ShowNote(TextScreen& screen, std::string_view note) {
  for (int line = 0; line < kNoteRows; ++line) {
    std::string_view part = note.substr(0, std::min<std::size_t>(note.size(), kNoteWidth));
    if (part.size() < note.size()) {
      const std::size_t blank = part.rfind(' ');
      if (blank != std::string_view::npos && blank > 0) part = part.substr(0, blank);
    }
    note.remove_prefix(part.size());
    if (note.starts_with(' ')) note.remove_prefix(1);
    screen.SetCursor(kNoteRow + line, kLabelColumn);
    screen.Print(part);
    screen.PrintRepeated(' ', kNoteWidth - static_cast<int>(part.size()));
  }
}

/// The label, with the last search as its default, the text after it and the cursor.
void ShowText(TextScreen& screen, const FindHistory& history, const std::string& text) {
  std::string label = "Find:";
  if (!history.searches.empty()) {
    std::string last = history.searches.back();
    if (last.size() > kDefaultShown) last = last.substr(0, kDefaultShown - 1) + "~";
    label = "Find [" + last + "]:";
  }
  screen.SetForeground(colours::Text);
  screen.SetCursor(kTextRow, kLabelColumn);
  screen.Print(label + " ");
  const int textColumn = kLabelColumn + static_cast<int>(label.size()) + 1;
  // The text's room runs to the frame, whatever the label leaves of it.
  PrintTypedText(screen, kTextRow, textColumn, kInsideRight - textColumn, text);
}

/// Keeps `text` as the newest search, once.
void Remember(FindHistory& history, const std::string& text) {
  std::erase(history.searches, text);
  history.searches.push_back(text);
}

std::optional<int> FindPrompt(Console& console, const UnitTable& units, int currentUnit, FindHistory& history,
                              std::string note) {
  TextScreen& screen = console.screen;
  const TextScreen saved = screen;
  DrawWindow(screen, window_specs::FindWindow);
  screen.SetColours(colours::Text, window_specs::FindWindow.insideBackground);
  const FocusRows focus = FocusOn(window_specs::FindWindow, kTextRow);
  std::string text;
  std::size_t recalled = history.searches.size();  // Up goes to the one before
  std::optional<int> found;
  for (;;) {
    ShowText(screen, history, text);
    ShowNote(screen, note);
    const Key key = ReadWholeKey(console, focus, {.keyLine = kFindKeys, .help = kFindHelp}, TypedHelp::F1);
    if (key == keys::Escape) break;
    if (key == keys::Up || key == keys::Down) {
      if (key == keys::Up && recalled > 0) --recalled;
      if (key == keys::Down && recalled < history.searches.size()) ++recalled;
      text = recalled < history.searches.size() ? history.searches[recalled] : "";
      note.clear();
      continue;
    }
    if (key.extended) continue;
    if (key == keys::Enter) {
      if (text.empty() && history.searches.empty()) break;  // nothing to look for: closed as by Escape
      const std::string wanted = text.empty() ? history.searches.back() : text;
      const Search search = ReadSearch(wanted);
      if (!search.problem.empty()) {
        note = search.problem;  // the text stays for correction
        continue;
      }
      found = FindNext(units, search, currentUnit, 1);
      if (found) {
        Remember(history, wanted);
        break;
      }
      note = NoMatchNote(search);
      continue;
    }
    // Pasted text is typed text; a pasted Enter or Backspace is refused (Key::pasted).
    if (key == keys::Backspace) {
      if (!text.empty()) text.pop_back();
    } else if (key.code >= ' ' && key.code <= '~' && std::ssize(text) < kFindTextLimit) {
      text += static_cast<char>(key.code);
    }
    note.clear();
  }
  RestoreScreen(screen, saved);
  return found;
}

}  // namespace

std::optional<int> FindUnit(const UnitTable& units, std::string_view text, int from, int step) {
  return FindNext(units, Search{.text = std::string(text)}, from, step);
}

Search ReadSearch(std::string_view text) {
  Search search{.text = std::string(text)};
  if (!LooksLikeSelection(text)) return search;
  for (const std::string& expression : Expressions(text)) {
    ParsedQuery parsed = ParseUnitQuery(expression, {.terms = ValueTerms::Shown});
    if (!parsed.problem.empty()) {
      search.problem = WithoutExpression(parsed.problem);
      if (Expressions(text).size() > 1) search.problem = expression + ": " + search.problem;
      search.selection.clear();
      return search;
    }
    search.selection.push_back(std::move(parsed.query));
  }
  return search;
}

std::optional<int> FindNext(const UnitTable& units, const Search& search, int from, int step) {
  const std::string wanted = InCapitals(search.text);
  const int count = UnitCount(units);
  for (int k = 1; k <= count; ++k) {
    const int unit = ((from - 1 + step * k) % count + count) % count + 1;
    if (!search.selection.empty()) {
      if (UnitMatchesAll(search.selection, UnitAt(units, unit), unit)) return unit;
      continue;
    }
    std::string_view name = UnitAt(units, unit).Name;
    const std::size_t end = name.find_last_not_of(std::string_view(" \0", 2));
    name = name.substr(0, end == std::string_view::npos ? 0 : end + 1);
    if (InCapitals(name).find(wanted) != std::string::npos) return unit;
  }
  return std::nullopt;
}

std::optional<int> FindFromList(Console& console, const UnitTable& units, int currentUnit, FindHistory& history,
                                FindAsk ask) {
  std::string note;
  if (ask != FindAsk::Prompt && !history.searches.empty()) {
    const Search last = ReadSearch(history.searches.back());
    if (const std::optional<int> found = FindNext(units, last, currentUnit, ask == FindAsk::Previous ? -1 : 1)) {
      return found;
    }
    note = NoMatchNote(last);
  }
  return FindPrompt(console, units, currentUnit, history, note);
}

}  // namespace kest
