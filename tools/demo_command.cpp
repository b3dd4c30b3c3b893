/*
 * Turns a command line into a generated equipment file or a one-line error. Options are scanned
 * first, and help or version ends the run before any operand is looked at. The operands are then
 * checked in order, and only when all have passed are the bytes made and handed to the file layer,
 * so a bad UNITS or SEED leaves the output file untouched. Messages go to the streams passed in.
 */
#include "tools/demo_command.h"

#include <getopt.h>

#include <charconv>
#include <ostream>
#include <string_view>
#include <vector>

#include "equipment/equipment_file.h"
#include "equipment/safe_save.h"
#include "tools/demo_file.h"

#ifndef KESTEDIT_VERSION
#error "KESTEDIT_VERSION comes from the project version in CMake"
#endif
#ifndef KESTEDIT_LICENCE
#error "KESTEDIT_LICENCE comes from the project's licence line in CMake"
#endif

namespace kest {
namespace {

constexpr std::string_view kUsage = "make_demo OUTPUT.EQP [UNITS [SEED]]";

// Failed means the file could not be written; Usage means the command line was wrong and nothing
// was attempted.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

/// One line on standard error with a hint to the help.
int UsageError(std::ostream& err, const std::string& what) {
  err << "make_demo: " << what << " (see \"make_demo --help\")\n";
  return kExitUsage;
}

/// The whole of `text` as a number, or false.
template <class Number>
bool ReadNumber(const std::string& text, Number& number) {
  // `from_chars` takes no leading blank or plus sign and reports overflow, and the `stop` test
  // refuses a tail such as "12x". `number` may already be changed when the result is false, so
  // callers must give up then.
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  return error == std::errc() && stop == end && !text.empty();
}

}  // namespace

int RunMakeDemo(FileSystem& files, std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  const option longOptions[] = {{"help", no_argument, nullptr, 'h'}, {"version", no_argument, nullptr, 'V'}, {}};
  // getopt starts scanning at index 1, so a program name has to fill index 0.
  std::vector<std::string> words{"make_demo"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of `words`, which must not grow or change from here on.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  optind = 0;  // a fresh scan for every command line
  // Silences getopt's own messages, which would bypass `err`.
  opterr = 0;
  int found = 0;
  while ((found = getopt_long(static_cast<int>(words.size()), argv.data(), "hV", longOptions, nullptr)) != -1) {
    switch (found) {
      case 'h':
        out << "Usage: " << kUsage << "\n"
            << "Writes a synthetic equipment file of UNITS made-up units (1 to 32766, 420\n"
               "unless given); the same SEED (1 unless given) gives the same bytes.\n\n"
               "Options:\n"
               "  -h, --help     this help\n"
               "  -V, --version  the version\n";
        return kExitOk;
      case 'V':
        out << "make_demo " << KESTEDIT_VERSION << '\n' << KESTEDIT_LICENCE << '\n';
        return kExitOk;
      default: {
        // A short option is named by its letter (it may sit in a cluster); a long one by its word.
        const std::string word = argv[optind - 1];
        // In "-xh" getopt refuses x before it has moved `optind` past the word, so `word` may be
        // the one before it; `optopt` holds the letter either way.
        if (!word.starts_with("--")) {
          return UsageError(err, "unknown option \"-" + std::string(1, static_cast<char>(optopt)) + '"');
        }
        const std::string name = word.substr(0, word.find('='));
        // "--help=x" also arrives here as an error; the part before "=" shows that the option
        // exists and only its value is wrong.
        if (name != word && (name == "--help" || name == "--version")) {
          return UsageError(err, "option \"" + name + "\" takes no value");
        }
        return UsageError(err, "unknown option \"" + name + '"');
      }
    }
  }
  const std::vector<std::string> operands(words.begin() + optind, words.end());
  if (operands.empty() || operands.size() > 3) return UsageError(err, "usage: " + std::string(kUsage));
  DemoOptions options;
  // Zero and negative counts parse as an int, so the range test has to refuse them.
  if (operands.size() >= 2 && (!ReadNumber(operands[1], options.unitCount) || options.unitCount < 1 ||
                               options.unitCount > 32766)) {
    return UsageError(err, "UNITS must be 1 to 32766");
  }
  // The seed is unsigned 32-bit, so the parse alone refuses "-1" and 4294967296.
  if (operands.size() >= 3 && !ReadNumber(operands[2], options.seed)) {
    return UsageError(err, "SEED must be a whole number from 0 to 4294967295");
  }
  if (const FileResult written = ReplaceFileWhole(files, operands[0], MakeEquipmentFile(options)); !written.Ok()) {
    err << "make_demo: " << written.failure << '\n';
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace kest
