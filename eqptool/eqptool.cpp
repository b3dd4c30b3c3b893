#include "eqptool/eqptool.h"

#include <string_view>
#include <vector>

#include "eqptool/eqptool_commands.h"

namespace kest {
namespace {

enum class CommandKind { Export, Import, Diff };

/// One command: its arguments and its help text.
struct Command {
  std::string_view name;
  CommandKind kind;
  std::string_view usage;        ///< the arguments as the usage line shows them
  std::size_t fileCount;         ///< how many file names it takes
  std::string_view valueOption;  ///< an option followed by a value, or empty
  std::string_view flagOption;   ///< an option on its own, or empty
  std::string_view help;         ///< what follows the usage line in COMMAND --help
};

constexpr Command kCommands[] = {
    {.name = "export", .kind = CommandKind::Export, .usage = "FILE.EQP [-o OUT.csv]", .fileCount = 1,
     .valueOption = "-o",
     .help = "Writes one CSV row per unit to OUT.csv, or to standard output without -o.\n"
             "Columns: index, name, the 25 values in record order, RawByte31, RawByte40,\n"
             "RawByte41. Numbers are written as stored (Cost in steps of 12). Names are\n"
             "converted from code page 437 to UTF-8 without their trailing NULs; a NUL\n"
             "inside a name is written as \u2400 (U+2400).\n"},
    {.name = "import", .kind = CommandKind::Import, .usage = "FILE.EQP IN.csv [--dry-run]", .fileCount = 2,
     .flagOption = "--dry-run",
     .help = "Writes the rows of IN.csv into FILE.EQP in place. The header row names the\n"
             "columns, in any order; \"index\" is required and a missing column keeps the\n"
             "file's values. Every row is checked first; each problem is reported as\n"
             "IN.csv:LINE: column NAME: what is wrong, and then nothing is written.\n"
             "  --dry-run  check and list the changes without writing\n"
             "Exit status: 0 done, 1 problems in IN.csv (file untouched), 2 usage or file error.\n"},
    {.name = "diff", .kind = CommandKind::Diff, .usage = "A.EQP B.EQP", .fileCount = 2,
     .help = "Lists each unit whose name or values differ, with both values, and a\n"
             "different number of units.\n"
             "Exit status: 0 same units, 1 different, 2 error.\n"},
};

/// A command line taken apart.
struct Invocation {
  std::vector<std::string> files;
  std::string value;  ///< the value option's argument
  bool flag = false;
  bool help = false;
};

bool IsHelp(std::string_view arg) { return arg == "--help" || arg == "-h"; }

void WriteUsageLine(const Command& command, std::ostream& out) {
  out << "Usage: eqptool " << command.name << ' ' << command.usage << '\n';
}

void WriteMainHelp(std::ostream& out) {
  out << "Usage: eqptool COMMAND ARGUMENTS\n"
         "Exports an equipment file to CSV, imports a CSV back into it, and compares two files.\n\n"
         "Commands:\n";
  for (const Command& command : kCommands) out << "  eqptool " << command.name << ' ' << command.usage << '\n';
  out << "\n\"eqptool COMMAND --help\" tells more about one command.\n";
}

int UsageError(std::ostream& err, const std::string& what, std::string_view helpCommand) {
  err << "eqptool: " << what << "\nRun \"eqptool " << helpCommand << (helpCommand.empty() ? "" : " ")
      << "--help\" for usage.\n";
  return kExitError;
}

/// Splits the arguments after the command name; options may come anywhere.
bool ParseArguments(const Command& command, std::span<const std::string> args, Invocation& invocation,
                    std::ostream& err) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (IsHelp(arg)) {
      invocation.help = true;
    } else if (!command.valueOption.empty() && arg == command.valueOption) {
      if (++i == args.size() || args[i].empty()) {
        UsageError(err, std::string(command.name) + ": " + arg + " needs a file name", command.name);
        return false;
      }
      invocation.value = args[i];
    } else if (!command.flagOption.empty() && arg == command.flagOption) {
      invocation.flag = true;
    } else if (arg.size() > 1 && arg.front() == '-') {
      UsageError(err, std::string(command.name) + ": unknown option \"" + arg + '"', command.name);
      return false;
    } else {
      invocation.files.push_back(arg);
    }
  }
  if (invocation.help || invocation.files.size() == command.fileCount) return true;
  UsageError(err, "usage: eqptool " + std::string(command.name) + ' ' + std::string(command.usage), command.name);
  return false;
}

}  // namespace

int RunEqptool(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return UsageError(err, "no command given", "");
  if (IsHelp(args[0])) {
    WriteMainHelp(out);
    return kExitOk;
  }
  const Command* command = nullptr;
  for (const Command& candidate : kCommands) {
    if (candidate.name == args[0]) command = &candidate;
  }
  if (!command) return UsageError(err, "unknown command \"" + args[0] + '"', "");
  Invocation invocation;
  if (!ParseArguments(*command, args.subspan(1), invocation, err)) return kExitError;
  if (invocation.help) {
    WriteUsageLine(*command, out);
    out << command->help;
    return kExitOk;
  }
  const std::vector<std::string>& files = invocation.files;
  switch (command->kind) {
    case CommandKind::Export:
      return ExportCommand(files[0], invocation.value, out, err);
    case CommandKind::Import:
      return ImportCommand(files[0], files[1], invocation.flag, out, err);
    case CommandKind::Diff:
      return DiffCommand(files[0], files[1], out, err);
  }
  return kExitError;
}

}  // namespace kest
