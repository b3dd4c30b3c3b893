/*
 * Turns one command line into one call of a command function and hands back that function's result
 * as the exit status. RunEqptool answers the options that stand in place of a command, then looks
 * the first word up in kCommands and has ParseArguments fill an Invocation from the rest. The bits
 * in a command's row tie the two tables together: they decide which options getopt_long is given,
 * which ones --help lists and which names a misspelt option is compared with. Mistakes in the form
 * of the command line end in UsageError before a command function gets the file system. The scan
 * uses getopt's global variables, so two calls must not overlap.
 */
#include "eqptool/eqptool.h"

#include <getopt.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "eqptool/copy_command.h"
#include "eqptool/eqptool_commands.h"
#include "eqptool/kept_command.h"
#include "eqptool/text_formats.h"
#include "equipment/field_names.h"
#include "equipment/shown_values.h"
#include "equipment/unit_fields.h"
#include "text/escaped_text.h"

#ifndef KESTEDIT_VERSION
#error "KESTEDIT_VERSION comes from the project version in CMake"
#endif
#ifndef KESTEDIT_LICENCE
#error "KESTEDIT_LICENCE comes from the project's licence line in CMake"
#endif

namespace kest {
namespace {

// A new kind needs a row in kCommands and a case in RunEqptool's switch; WrongForm needs a line
// only when the counts in the row cannot tell a right command line from a wrong one.
enum class CommandKind { Export, Import, Diff, Show, List, Set, Copy, Merge, Kept };

/// One option: how it is written and what it is for.
struct OptionRow {
  unsigned bit;               ///< the option's bit in a command's `options`
  // Handed to getopt_long through data(), so it must view a string literal, whose closing NUL
  // getopt_long relies on.
  std::string_view longName;
  char shortName;             ///< 0: none
  // Emptiness is what decides the parsing too: a row with an empty argument is registered as
  // no_argument, another as required_argument, and OptionProblem words its message by it.
  std::string_view argument;  ///< the value's name in the help, empty for an option on its own
  std::string_view help;
};

/// getopt_long's code for the long form of kOptions[i] is kLongOptionBase + i, clear of every letter.
constexpr int kLongOptionBase = 1000;

// Each constant is a single bit, so a command's options are these joined by |. The values run from
// 1 up to 1048576, which is 1 << 20; the next free one is 2097152. kAll and kRemoveAll are both
// written --all but fill different fields of CommandOptions, so one command may take one of them
// and not both: getopt_long would otherwise get two entries of the same name.
constexpr unsigned kOutput = 1, kDryRun = 2, kShown = 4, kFormat = 8, kUnits = 16, kName = 32, kHelp = 64,
                   kWhere = 128, kAll = 256, kRaw = 512, kConflicts = 1024, kIgnoreUnknown = 2048, kRemove = 4096,
                   kRemoveAll = 8192, kOrphans = 16384, kForce = 32768, kColumns = 65536, kSort = 131072,
                   kClamp = 262144, kFields = 524288, kWithName = 1048576;
// What every command that reads units takes to pick them.
constexpr unsigned kSelection = kUnits | kName | kWhere;

// clang-format off
constexpr OptionRow kOptions[] = {
    {.bit = kOutput, .longName = "output",  .shortName = 'o', .argument = "FILE",   .help = "write to FILE (\"-\": standard output)"},
    {.bit = kDryRun, .longName = "dry-run", .shortName = 'n',                       .help = "check and list the changes, write nothing"},
    {.bit = kShown,  .longName = "shown",   .shortName = 's',                       .help = "values as the editor shows them: Cost times 12, texts for codes, the date as 6.41"},
    {.bit = kFormat, .longName = "format",  .shortName = 'f', .argument = "FORMAT"},  // its help names the command's formats
    {.bit = kUnits,  .longName = "units",   .shortName = 'u', .argument = "LIST",   .help = "only these units, as 10-20,35"},
    {.bit = kName,   .longName = "name",                      .argument = "TEXT",   .help = "only units whose name holds TEXT, in any letter case"},
    {.bit = kWhere,  .longName = "where",   .shortName = 'w', .argument = "EXPR",   .help = "only units that hold EXPR, FIELD OP VALUE with OP one of = != < <= > >= ~ (holds the text) and VALUE alternatives split by |, as 'Movement>10' or 'Type=Tank|Recon' (in the terms of --shown when given); may be repeated, and every one must hold"},
    {.bit = kColumns, .longName = "columns", .shortName = 'c', .argument = "LIST",  .help = "the unit's index and name, then these fields, as Type,Cost"},
    {.bit = kSort,   .longName = "sort",                      .argument = "LIST",   .help = "sort by these fields, as Cost,-Movement (- for descending; ties keep file order)"},
    {.bit = kAll,    .longName = "all",     .shortName = 'a',                       .help = "every unit, one field a line led by its unit's index and name: a view for git diff"},
    {.bit = kRaw,    .longName = "raw",     .shortName = 'r',                       .help = "stored values under their column names, as set takes them without --shown"},
    {.bit = kConflicts, .longName = "conflicts",                                    .help = "list the conflicts on standard output and write nothing"},
    {.bit = kIgnoreUnknown, .longName = "ignore-unknown",                           .help = "skip columns the file has nothing for (as notes) and name them"},
    {.bit = kRemove, .longName = "remove",                    .argument = "N",      .help = "remove copy N of the list (or the copy at the path N), once it is checked to be still the copy listed"},
    {.bit = kRemoveAll, .longName = "all",                                          .help = "remove every copy listed, each after the same check"},
    {.bit = kOrphans, .longName = "orphans",                                        .help = "the copies kept for files that are gone, or are other files now"},
    {.bit = kClamp,  .longName = "clamp",                                           .help = "a result of +=, -=, *= or /= beyond its field's range stops at the end of the range, and is listed as clamped"},
    {.bit = kFields, .longName = "fields",                    .argument = "LIST",   .help = "only these fields, by export's column names or show's labels in any letter case, as Cost,\"Soft Attack\""},
    {.bit = kWithName, .longName = "with-name",                                     .help = "the name too, as the editor's paste gives it"},
    {.bit = kForce,  .longName = "force",                                           .help = "write even while another running kestedit has the file open"},
    {.bit = kHelp,   .longName = "help",    .shortName = 'h',                       .help = "this help"},
};
// clang-format on

/// True when every option has a bit of its own, so that no two options read as one.
constexpr bool BitsAreDistinct() {
  unsigned seen = 0;
  for (const OptionRow& option : kOptions) {
    // A power of two shares no bit with the number below it: 8 & 7 is 0, while 12 & 11 is 8 and is
    // refused. Zero would pass that test, so it is ruled out first. The last test finds a bit that
    // an earlier row has already taken.
    if (option.bit == 0 || (option.bit & (option.bit - 1)) != 0 || (seen & option.bit) != 0) return false;
    seen |= option.bit;
  }
  return true;
}
// Checked while compiling. Two rows sharing a bit would let a command that takes one of the
// options accept the other as well, and store it as if it were the first.
static_assert(BitsAreDistinct(), "two options share a bit");

/// One command: its arguments, its options and its help text.
struct Command {
  // Compared exactly by FindCommand, so the letter case counts here, unlike in field names.
  std::string_view name;
  CommandKind kind;
  // A bar with a blank on both sides separates whole forms, and WriteUsageLine starts a new line
  // there. A bar without blanks, as in [--remove N|--all], stays inside its form.
  std::string_view usage;  ///< the arguments as the usage line shows them
  // The equipment file itself counts, as do units and assignments: "set F.EQP 12 Cost=5" has three
  // arguments. RunEqptool indexes the arguments without further checks, so this minimum must cover
  // the ones it reads for the command.
  std::size_t minFiles;    ///< how many arguments besides options it takes, at least
  std::size_t maxFiles;    ///< and at most
  // --help is left out of the rows; the code that reads this field adds kHelp itself.
  unsigned options;
  std::string_view help;   ///< what follows the usage line in COMMAND --help
};

// Stands for no upper limit; it is only compared with the number of arguments given.
constexpr std::size_t kAny = 1000000;

// The main help lists the commands in this order. The texts are printed as they stand, so the line
// breaks in help are set by hand, while the option texts in kOptions are wrapped by WriteWrapped.
constexpr Command kCommands[] = {
    {.name = "export", .kind = CommandKind::Export, .usage = "FILE.EQP [OPTIONS]",
     .minFiles = 1, .maxFiles = 1, .options = kOutput | kShown | kFormat | kSelection | kColumns | kSort,
     .help = "Writes one row (CSV) or object (JSON) per unit to OUT, or to standard output.\n"
             "Columns: index, name, the 25 values in record order, RawByte31, RawByte40,\n"
             "RawByte41. Numbers are written as stored (Cost in steps of 12); with --shown\n"
             "as the editor shows them, the release date as one column ReleaseDate. Names\n"
             "are converted from code page 437 to UTF-8 without their trailing NULs; a NUL\n"
             "inside a name is written as \u2400 (U+2400). --units, --name and --where pick\n"
             "units, --columns the columns (after index and name), --sort their order.\n"
             "Exit status: 0 done, 1 no unit matches the selection, 2 usage or file error.\n"},
    {.name = "import", .kind = CommandKind::Import, .usage = "FILE.EQP IN [OPTIONS]",
     .minFiles = 2, .maxFiles = 2, .options = kDryRun | kShown | kFormat | kIgnoreUnknown | kForce,
     .help = "Writes the rows of IN (\"-\": standard input) into FILE.EQP in place. IN is CSV\n"
             "(separated by commas, semicolons or tabs, as its header shows), a JSON array\n"
             "or JSON lines, told by its first character unless --format says. The columns\n"
             "come in any order; \"index\" is required and a missing column keeps the file's\n"
             "values. --shown reads values as export --shown writes them. A whole number\n"
             "may have a fraction of zeros (23.0); a date needs a two-digit year (5.40, not\n"
             "5.4). --ignore-unknown skips a column that is no column of the file in any\n"
             "form or letter case and names it in the summary. Every row is\n"
             "checked first; each problem is reported as IN:LINE: column NAME: what is\n"
             "wrong, and then nothing is written.\n"
             "Exit status: 0 done, 1 problems in IN (file untouched), 2 usage or file error.\n"},
    {.name = "diff", .kind = CommandKind::Diff, .usage = "A.EQP B.EQP [--shown] [SELECTION]", .minFiles = 2, .maxFiles = 2,
     .options = kShown | kSelection,
     .help = "Lists each unit whose name or values differ, with both values, and a\n"
             "different number of units; with --shown in the editor's terms. A selection\n"
             "compares only the units it picks in either file.\n"
             "Exit status: 0 same units, 1 different or no unit matches, 2 error.\n"},
    {.name = "show", .kind = CommandKind::Show,
     .usage = "FILE.EQP UNIT... [--raw] | FILE.EQP --all [--raw] | FILE.EQP SELECTION [--shown] [--raw]",
     .minFiles = 1, .maxFiles = kAny, .options = kAll | kRaw | kShown | kSelection,
     .help = "Prints each UNIT (an index, or a unit's name in any letter case, trailing\n"
             "blanks ignored) with its values as the editor's form shows them, one label and\n"
             "value a line; --all prints every unit so, each line led by its unit's index\n"
             "and name. With --raw the stored values under their column names. A name that\n"
             "no unit has gets the closest names suggested. --units, --name and --where pick\n"
             "units too, or narrow the UNITs and --all. As git's textconv for diff=eqp:\n"
             "  git config diff.eqp.textconv \"eqptool show --all --\"\n"
             "(\"--\" ends the options, so that a file's name may begin with \"-\"; where git\n"
             "does not find eqptool on its PATH, give its whole path.)\n"},
    {.name = "list", .kind = CommandKind::List, .usage = "FILE.EQP [SELECTION] [OPTIONS]",
     .minFiles = 1, .maxFiles = 1, .options = kShown | kFormat | kSelection | kColumns | kSort,
     .help = "Prints the selected units (every unit without --units, --name or --where) as a\n"
             "table: the unit's index, its name and the columns asked for, by default Type,\n"
             "SoftAttack, HardAttack, AirAttack, NavalAttack, Cost and Movement. Values are\n"
             "stored ones, or with --shown as the editor shows them. --format writes export's\n"
             "CSV or JSON of the same units and columns instead.\n"
             "Exit status: 0 done, 1 no unit matches the selection, 2 usage or file error.\n"},
    {.name = "set", .kind = CommandKind::Set,
     .usage = "FILE.EQP UNIT FIELD=VALUE... | FILE.EQP --units/--name/--where ... FIELD=VALUE...",
     .minFiles = 2, .maxFiles = kAny, .options = kShown | kDryRun | kSelection | kClamp | kForce,
     .help = "Changes the fields of one UNIT (as show finds it), or of every unit that\n"
             "--units, --name and --where select together. FIELD is a column name of export\n"
             "(of export --shown with --shown) or the label show prints for it, in any letter\n"
             "case, with blanks, underscores or neither: SoftAttack, \"Soft Attack\" and\n"
             "soft_attack are one field. FIELD+=N and FIELD-=N change a number by N in the\n"
             "same terms, FIELD*=X and FIELD/=X multiply and divide it by a decimal X (as\n"
             "1.1), rounded to the nearest value the file keeps, halves away from zero (with\n"
             "--shown Cost to a multiple of 12). A result beyond the field's range is refused\n"
             "for each unit, or with --clamp held to the range. Each value is checked as\n"
             "import checks it, the file is written as import writes it, and every change is\n"
             "listed; where the stored value and the editor's differ, with both.\n"
             "Exit status: 0 done, 1 a value is refused or no unit matches (file untouched),\n"
             "2 usage or file error.\n"},
    {.name = "copy", .kind = CommandKind::Copy, .usage = "FILE.EQP FROM TO... [--fields LIST] [--with-name]",
     .minFiles = 3, .maxFiles = kAny, .options = kDryRun | kFields | kWithName | kForce,
     .help = "Copies the values of unit FROM onto each unit TO (units as show finds them):\n"
             "every value and not the name, or the fields --fields names; --with-name copies\n"
             "the name too. The bytes the editor never shows (RawByte31, RawByte40,\n"
             "RawByte41) stay as each unit has them, as the editor's paste keeps them. Every\n"
             "change is listed as set lists it, and the file is written as set writes it.\n"
             "Exit status: 0 done, 2 usage or file error.\n"},
    {.name = "merge", .kind = CommandKind::Merge, .usage = "BASE.EQP OURS.EQP THEIRS.EQP [-o OUT.EQP] | BASE.EQP OURS.EQP THEIRS.EQP --conflicts",
     .minFiles = 3, .maxFiles = 3, .options = kOutput | kConflicts | kForce,
     .help = "Merges the changes from BASE to THEIRS into OURS, field by field, and writes\n"
             "the result into OURS (or OUT), as a git merge driver does:\n"
             "  git config merge.eqp.driver \"eqptool merge -- %O %A %B\"\n"
             "A field changed on both sides to different values keeps OURS's value and is\n"
             "listed on standard error with the three values. With --conflicts nothing is\n"
             "written and the conflicts are listed on standard output: after a conflicted\n"
             "git merge, on the three stages git keeps (git show :1:F, :2:F and :3:F).\n"
             "Exit status: 0 merged, 1 conflicts, 2 files that cannot be merged (nothing\n"
             "written).\n"},
    {.name = "kept", .kind = CommandKind::Kept, .usage = "FILE.EQP [--remove N|--all] | --orphans [--remove N|--all]",
     .minFiles = 0, .maxFiles = 1, .options = kRemove | kRemoveAll | kOrphans,
     .help = "Lists every copy of unsaved work that the editor kept for FILE.EQP, beside it\n"
             "and in the state folder, newest first: its number, kind (rescue copy or\n"
             "journal), when it was written (local time), the units it changes, whether it\n"
             "still applies, and when the file changed since, how many fields only another\n"
             "program changed and which fields both changed. FILE.EQP is only read.\n"
             "--remove N removes one copy, --all every one, each only while its name still\n"
             "leads to the copy that was read. --orphans lists the copies of files that are\n"
             "gone or are other files now, and with --remove or --all removes them.\n"
             "Exit status: 0 done, 2 a copy not removed, or a usage or file error.\n"},
};

/// True when `command` reads the --format it takes; the others write it.
bool ReadsFormat(const Command& command) { return command.kind == CommandKind::Import; }

/// The command called `name`, or nullptr.
const Command* FindCommand(std::string_view name) {
  // Searches the table by its name member. The result points into the constant table, so it stays
  // valid for the whole run and the caller owns nothing.
  const auto* found = std::ranges::find(kCommands, name, &Command::name);
  return found == std::end(kCommands) ? nullptr : found;
}

/// What the help says of `option` for `command`: --format names the formats the command takes.
std::string OptionHelp(const OptionRow& option, const Command& command) {
  // The row of --format has no help text of its own, because import is told the formats it can
  // read and the other commands those they can write.
  return option.bit == kFormat ? FormatNames(ReadsFormat(command), true) : std::string(option.help);
}

/// A command line taken apart.
struct Invocation {
  // Holds whatever is no option, in the order given: after the file's name also the units of show,
  // the assignments of set or the targets of copy.
  std::vector<std::string> files;
  std::string format;  ///< --format's value, checked once the command line is whole
  CommandOptions options;
  // Once set, the counts, the form and the format go unchecked, so that "eqptool merge --help"
  // works without any file.
  bool help = false;
};

// Writes one line for each form in the usage text, the first after "Usage: " and the others after
// "   or: ", which is as wide, so that the forms line up.
void WriteUsageLine(const Command& command, std::ostream& out) {
  // A usage of two forms gets a line each.
  std::string_view usage = command.usage;
  std::string_view start = "Usage: ";
  // When no bar is left, substr(0, npos) takes the whole rest and usage becomes empty, which ends
  // the loop. The 3 steps over the bar and its two blanks. For kept this gives "FILE.EQP [--remove
  // N|--all]" and then "--orphans [--remove N|--all]".
  for (std::size_t bar = usage.find(" | "); !usage.empty(); bar = usage.find(" | ")) {
    out << start << "eqptool " << command.name << ' ' << usage.substr(0, bar) << '\n';
    usage = bar == std::string_view::npos ? std::string_view{} : usage.substr(bar + 3);
    start = "   or: ";
  }
}

/// Writes `text` in lines of at most 79 columns, each after `indent` blanks (the first after `first`):
/// a line of 80 would leave the cursor past the edge of a terminal 80 wide.
void WriteWrapped(std::string_view first, std::string_view text, std::size_t indent, std::ostream& out) {
  // The caller passes a first of exactly indent characters. A line no longer than indent therefore
  // counts as one without words, both here at the start and after each break.
  std::string line(first);
  while (!text.empty()) {
    const std::size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    text = blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
    // The 1 is the blank before the word. A line of 70 takes a word of 8, which makes 79, and
    // breaks before one of 9. Testing for a line that already has a word keeps an overlong word
    // from leaving an empty line before it: such a word is written past the edge, unbroken.
    if (line.size() > indent && line.size() + 1 + word.size() > 79) {
      out << line << '\n';
      line.assign(indent, ' ');
    } else if (line.size() > indent) {
      line += ' ';
    }
    line += word;
  }
  out << line << '\n';
}

// Goes to the stream it is given and reports nothing; RunEqptool picks standard output, since help
// that was asked for is a result and not an error.
void WriteMainHelp(std::ostream& out) {
  out << "Usage: eqptool COMMAND ARGUMENTS\n"
         "Exports an equipment file to CSV or JSON and imports it back, compares two\n"
         "files, lists, shows, changes and copies units, merges two versions of a file,\n"
         "and lists the copies of unsaved work the editor kept.\n\n"
         "SELECTION is any of --units LIST, --name TEXT and --where EXPR (repeatable),\n"
         "all of which must hold; EXPR is FIELD OP VALUE, as 'Movement>10'. A field is\n"
         "named by its column name or its label, in any letter case.\n\n"
         "Commands:\n";
  for (const Command& command : kCommands) {
    // Shows just the first form of a command that has several, to keep one entry a line; the
    // command's own help shows them all. Without a bar find gives npos and the whole usage is
    // written.
    out << "  eqptool " << command.name << ' ' << command.usage.substr(0, command.usage.find(" | ")) << '\n';
  }
  out << "\n\"eqptool COMMAND --help\" tells more about one command; \"eqptool --version\"\nthe version.\n";
}

void WriteCommandHelp(const Command& command, std::ostream& out) {
  WriteUsageLine(command, out);
  out << command.help << "Options:\n";
  for (const OptionRow& option : kOptions) {
    // The same test as in ParseArguments, so the help lists exactly the options that the command
    // accepts.
    if ((command.options | kHelp) & option.bit) {
      // Four blanks take the place of "-o, ", so that the long names stand under each other
      // whether or not there is a letter.
      std::string form = option.shortName ? std::string("-") + option.shortName + ", " : "    ";
      form += "--" + std::string(option.longName);
      if (!option.argument.empty()) form += ' ' + std::string(option.argument);
      // The 2 keeps at least two blanks between the form and its help. "-o, --output FILE" has 17
      // characters and fits; 22 is the most that does.
      if (form.size() + 2 > 24) {
        // Too long for the column: the help goes on the next line.
        out << "  " << form << '\n';
        form.clear();
      }
      // Pads the form to 24, which with the two leading blanks makes the 26 passed as the indent;
      // the two numbers must change together. A form already written on its own line is empty by
      // now and becomes blanks, so its help starts in the same column.
      form.resize(24, ' ');
      WriteWrapped("  " + form, OptionHelp(option, command), 26, out);
    }
  }
}

/// One line on standard error with a hint to the help; usage errors all end here.
int UsageError(std::ostream& err, std::string_view where, const std::string& what) {
  // `what` may quote the command line: a name in it is escaped as every message is.
  err << "eqptool: " << where << (where.empty() ? "" : ": ") << EscapedText(what) << " (see \"eqptool " << where
      << (where.empty() ? "" : " ") << "--help\")\n";
  // Returned so that a caller can report and leave in one statement. ParseArguments drops it and
  // returns false, for which RunEqptool gives the same status.
  return kExitError;
}

/// "; did you mean X?" with the closest of `names` to `written` (each after `prefix`), or nothing.
std::string DidYouMean(std::string_view written, std::span<const std::string_view> names, std::string_view prefix) {
  // Builds, for two close names and the prefix "--", the text "; did you mean --units, --name?".
  // It stays empty when ClosestNames finds none, so callers append the result without a test.
  std::string text;
  for (std::string_view name : ClosestNames(written, names)) {
    text += (text.empty() ? "; did you mean " : ", ") + std::string(prefix) + std::string(name);
  }
  return text.empty() ? text : text + '?';
}

/// What is wrong with an option of `command` getopt_long refused: `found` is '?' or ':', `word`
/// the argument it stopped after, `code` its optopt.
std::string OptionProblem(const Command& command, int found, std::string_view word, int code) {
  // A short option is named by its letter (it may sit in a cluster); a long one by its word.
  const bool longForm = code == 0 || code >= kLongOptionBase;
  // For a long option the value is cut off: "--foramt=csv" is named "--foramt". For a letter the
  // word would mislead: in the cluster "-sx" it is x that was refused, and the message names "-x".
  const std::string written = longForm ? std::string(word.substr(0, word.find('=')))
                                       : std::string("-") + static_cast<char>(code);
  // Judged by the word: getopt_long reports "--shown=yes" as '?' with glibc, as ':' elsewhere.
  if (longForm && word.find('=') != std::string_view::npos) {
    // Looks through the options of all commands, but reacts only to one written in full that takes
    // no value.
    for (const OptionRow& row : kOptions) {
      if (row.argument.empty() && written == "--" + std::string(row.longName)) {
        return "option \"" + written + "\" takes no value";
      }
    }
  }
  // Must follow the loop above: where getopt_long reports "--shown=yes" as ':', this line would
  // ask for a value that --shown does not take.
  if (found == ':') return "option \"" + written + "\" needs a value";
  std::vector<std::string_view> names;
  // Suggests only what this command takes, since an option of another command would be refused
  // again on the next try.
  for (const OptionRow& row : kOptions) {
    if ((command.options | kHelp) & row.bit) names.push_back(row.longName);
  }
  const std::string_view bare = std::string_view(written).substr(written.find_first_not_of('-'));
  return "unknown option \"" + written + '"' + (longForm ? DidYouMean(bare, names, "--") : std::string());
}

/// True when set's units come from --units, --name or --where rather than a UNIT argument.
bool SelectsUnits(const CommandOptions& options) {
  // Goes by the given flags and not by the texts, so --units with an empty value still counts as a
  // selection and its value is left for the command to judge. --where needs no flag, because each
  // use adds an entry, even an empty one.
  return options.unitsGiven || options.nameGiven || !options.where.empty();
}

/// What is wrong with the form of a command line whose count of arguments getopt_long
/// cannot judge alone (the two forms of show and set, merge's two ends); empty when nothing.
std::string_view WrongForm(CommandKind kind, const Invocation& invocation) {
  // ParseArguments has already held this count against minFiles and maxFiles, so the tests below
  // only cover what depends on the options. The views returned are of string literals and outlive
  // the call.
  const std::size_t arguments = invocation.files.size();
  const CommandOptions& given = invocation.options;
  if (kind == CommandKind::Show && given.all && arguments > 1) return "--all takes no UNIT";
  // The file alone is within show's limits, because --all or a selection may pick the units. "show
  // F.EQP" names nothing to show and is refused, while "show F.EQP --name Tank" passes.
  if (kind == CommandKind::Show && !given.all && !SelectsUnits(given) && arguments < 2) {
    return "give UNIT..., --all, or --units, --name or --where";
  }
  // Without a selection the file, a unit and at least one assignment make three. With one there is
  // no unit argument, and the row's minimum of two is enough.
  if (kind == CommandKind::Set && !SelectsUnits(given) && arguments < 3) {
    return "give UNIT and FIELD=VALUE..., or --units, --name or --where and FIELD=VALUE...";
  }
  if (kind == CommandKind::Merge && given.conflicts && !given.output.empty()) {
    return "--conflicts writes nothing; -o goes without it";
  }
  if (kind == CommandKind::Kept && given.orphans && arguments > 0) return "--orphans takes no FILE";
  // Together with the test before it, this makes the file and --orphans exclude each other:
  // exactly one of them is there when KeptCommand is called.
  if (kind == CommandKind::Kept && !given.orphans && arguments == 0) return "give FILE.EQP or --orphans";
  if (kind == CommandKind::Kept && given.removeGiven && given.removeAll) return "give --remove N or --all, not both";
  return {};
}

/// Takes the options of `command` apart with getopt_long; options may come anywhere and "--" ends them.
bool ParseArguments(const Command& command, std::span<const std::string> args, Invocation& invocation,
                    std::ostream& err) {
  // Both lists for getopt_long are built from kOptions for this command alone, so an option that
  // belongs to another command comes back as unknown.
  std::vector<option> longOptions;
  std::string shortOptions = ":";  // ':' reports a missing value apart from an unknown option
  for (std::size_t i = 0; i < std::size(kOptions); ++i) {
    const OptionRow& row = kOptions[i];
    if (!((command.options | kHelp) & row.bit)) continue;
    // With a null flag getopt_long returns the last member as its result. The code is made from
    // the row's place in the whole table, not in this shorter list: --shown is row 2 and gives
    // 1002 for each command that takes it.
    longOptions.push_back({row.longName.data(), row.argument.empty() ? no_argument : required_argument, nullptr,
                           kLongOptionBase + static_cast<int>(i)});
    // A colon after a letter says that it takes a value. For export the string becomes
    // ":o:sf:u:w:c:h".
    if (row.shortName) shortOptions += std::string(1, row.shortName) + (row.argument.empty() ? "" : ":");
  }
  // The entry of zeros that marks the end of the array for getopt_long.
  longOptions.push_back({});
  // getopt_long skips the first word as the program's name. The arguments come without one, so a
  // word is put there; otherwise the first real argument would be passed over.
  std::vector<std::string> words{"eqptool"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of words, so words must not grow or change from here on.
  // getopt_long may reorder the pointers, which leaves the strings where they are.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  optind = 0;  // a fresh scan for every command line
  // Keeps getopt_long from printing its own messages to the process's standard error; they are
  // worded by OptionProblem and go to err instead.
  opterr = 0;
  int found = 0;
  int longIndex = -1;
  while ((found = getopt_long(static_cast<int>(words.size()), argv.data(), shortOptions.c_str(), longOptions.data(),
                              &longIndex)) != -1) {
    unsigned bit = 0;
    for (std::size_t i = 0; i < std::size(kOptions); ++i) {
      const OptionRow& row = kOptions[i];
      // Brings both spellings to one bit: --shown arrives as 1002 and -s as the letter. Rows of
      // other commands need no filter here, because getopt_long returns only codes it was given,
      // and '?' and ':' match no row and leave bit at 0.
      if (found == kLongOptionBase + static_cast<int>(i) || (row.shortName && found == row.shortName)) bit = row.bit;
    }
    // optarg is null for an option that takes no value.
    const std::string value = optarg ? optarg : "";
    CommandOptions& options = invocation.options;
    if (found == '?' || found == ':') {
      // After a refused long option optind has moved past it, so the word before optind is the one
      // to name. Inside a cluster of letters it may not have moved yet, but then OptionProblem
      // goes by optopt and leaves the word alone. The first refused option ends the scan, even if
      // --help stands elsewhere on the line.
      UsageError(err, command.name, OptionProblem(command, found, argv[optind - 1], optopt));
      return false;
    }
    // An option given twice keeps its last value, except --where, whose expressions gather in a
    // list. The given flags tell an empty value from an option that is absent, which the text
    // alone could not. An option added to kOptions needs a case here, or it is accepted and has no
    // effect.
    switch (bit) {
      case kOutput: options.output = value; break;
      case kDryRun: options.dryRun = true; break;
      case kShown: options.shown = true; break;
      case kFormat: invocation.format = value; break;
      case kUnits: options.units = value; options.unitsGiven = true; break;
      case kWhere: options.where.push_back(value); break;
      case kColumns: options.columns = value; options.columnsGiven = true; break;
      case kSort: options.sort = value; break;
      case kAll: options.all = true; break;
      case kRaw: options.raw = true; break;
      case kConflicts: options.conflicts = true; break;
      case kIgnoreUnknown: options.ignoreUnknown = true; break;
      case kName: options.name = value; options.nameGiven = true; break;
      case kRemove: options.remove = value; options.removeGiven = true; break;
      case kRemoveAll: options.removeAll = true; break;
      case kOrphans: options.orphans = true; break;
      case kForce: options.force = true; break;
      case kClamp: options.clamp = true; break;
      case kFields: options.fields = value; options.fieldsGiven = true; break;
      case kWithName: options.withName = true; break;
      case kHelp: invocation.help = true; break;
      default: break;
    }
  }
  // By now getopt_long has moved the arguments that are no options behind the others, keeping
  // their order, so they start at optind. Words after "--" are among them even when they begin
  // with "-".
  for (int i = optind; i < static_cast<int>(words.size()); ++i) invocation.files.push_back(argv[i]);
  if (invocation.help) return true;
  if (invocation.files.size() < command.minFiles || invocation.files.size() > command.maxFiles) {
    UsageError(err, command.name, "usage: eqptool " + std::string(command.name) + ' ' + std::string(command.usage));
    return false;
  }
  // Comes after the count, so that a command line with far too few or too many arguments gets the
  // usage line and not advice on one of its forms.
  const std::string_view wrongForm = WrongForm(command.kind, invocation);
  if (!wrongForm.empty()) {
    UsageError(err, command.name, std::string(wrongForm));
    return false;
  }
  // An empty --format is the default, as no --format is.
  if (invocation.format.empty()) return true;
  // import looks the name up among the formats that can be read, the other commands among those
  // that can be written.
  invocation.options.format = FindTextFormat(invocation.format, ReadsFormat(command));
  if (!invocation.options.format) {
    UsageError(err, command.name, FormatProblem(invocation.format, ReadsFormat(command)));
    return false;
  }
  return true;
}

/// For the bash completion: the texts a coded column of export --shown takes, one a
/// line (none for a number); a name that is no such column is a usage error.
int ListLabels(std::string_view column, std::ostream& out, std::ostream& err) {
  // Named as every field is: by its column name or its label, in any spelling. A stored value's
  // name (ReleaseMonth) is no column of export --shown.
  const FieldLookup lookup = FindField(column);
  // Two pointers may be null here: no field has that name, or the field has no value shown to the
  // user. Both end as the same usage error.
  const UnitField* field = lookup.field ? lookup.field->value : nullptr;
  if (!field) {
    return UsageError(err, "", "--list-labels: \"" + std::string(column) + "\" is no column of export --shown");
  }
  // A known column without texts is no mistake: nothing is printed and the status is success, so
  // the completion simply has nothing to offer.
  if (field->kind != ShownKind::Label) return kExitOk;
  for (const CodeLabel& label : field->labels->labels) out << TrimBlanks(label.text) << '\n';
  if (!field->labels->otherCodes.empty()) out << TrimBlanks(field->labels->otherCodes) << '\n';
  return kExitOk;
}

/// For the bash completion: the formats COMMAND's --format takes, one a line, each with
/// the end of its files' names after a blank; a command without --format is a usage error.
int ListFormats(std::string_view name, std::ostream& out, std::ostream& err) {
  const Command* command = FindCommand(name);
  // A null command is tested first, so an unknown name and a command without --format share one
  // message.
  if (!command || !(command->options & kFormat)) {
    return UsageError(err, "", "--list-formats: \"" + std::string(name) + "\" is no command that takes --format");
  }
  for (const TextFormat& format : TextFormats()) {
    // The same lookup that ParseArguments makes, so the completion offers names that the command
    // will accept.
    if (FindTextFormat(format.name, ReadsFormat(*command))) out << format.name << ' ' << format.ending << '\n';
  }
  return kExitOk;
}

}  // namespace

// Fixed when the program is compiled, as the build passes the macro in; the view is of a literal
// and stays valid.
std::string_view EqptoolVersion() { return KESTEDIT_VERSION; }

int RunEqptool(FileSystem& files, std::span<const std::string> args, std::istream& in, std::ostream& out, std::ostream& err) {
  // The arguments start with the command, without the program's name. This test must come first,
  // as what follows reads args[0].
  if (args.empty()) return UsageError(err, "", "no command given");
  // Holds only in the first place. After a command, --help is an option of that command and goes
  // through ParseArguments.
  if (args[0] == "--help" || args[0] == "-h") {
    WriteMainHelp(out);
    return kExitOk;
  }
  if (args[0] == "--version" || args[0] == "-V") {
    out << "eqptool " << EqptoolVersion() << '\n' << KESTEDIT_LICENCE << '\n';
    return kExitOk;
  }
  if (args[0] == "--list-labels") {
    return args.size() == 2 ? ListLabels(args[1], out, err) : UsageError(err, "", "usage: eqptool --list-labels COLUMN");
  }
  if (args[0] == "--list-formats") {
    return args.size() == 2 ? ListFormats(args[1], out, err) : UsageError(err, "", "usage: eqptool --list-formats COMMAND");
  }
  const Command* command = FindCommand(args[0]);
  if (!command) {
    // A lone "-" is no option and is reported as an unknown command. Testing the size first also
    // keeps front() off an empty argument.
    const bool option = args[0].size() > 1 && args[0].front() == '-';
    if (option) return UsageError(err, "", "unknown option \"" + args[0] + '"');
    std::vector<std::string_view> names;
    for (const Command& known : kCommands) names.push_back(known.name);
    return UsageError(err, "", "unknown command \"" + args[0] + '"' + DidYouMean(args[0], names, ""));
  }
  Invocation invocation;
  // The message is already written when this returns false, so only the status is left to give.
  if (!ParseArguments(*command, args.subspan(1), invocation, err)) return kExitError;
  if (invocation.help) {
    WriteCommandHelp(*command, out);
    return kExitOk;
  }
  const std::vector<std::string>& names = invocation.files;
  const CommandOptions& options = invocation.options;
  const Streams streams{.in = in, .out = out, .err = err};
  // The cases index names without a test because ParseArguments has checked the counts: two for
  // import and diff, three for copy and merge. Lowering a minFiles in kCommands means looking at
  // its case here. There is no default, so a compiler can warn of a kind without a case.
  switch (command->kind) {
    case CommandKind::Export:
      return ExportCommand(files, names[0], options, streams);
    case CommandKind::Import:
      return ImportCommand(files, names[0], names[1], options, streams);
    case CommandKind::Diff:
      return DiffCommand(files, names[0], names[1], options, streams);
    case CommandKind::Show:
      return ShowCommand(files, names[0], {names.begin() + 1, names.end()}, options, streams);
    case CommandKind::List:
      return ListCommand(files, names[0], options, streams);
    case CommandKind::Set: {
      // With a selection every argument after the file is an assignment: a name may hold "=" too.
      const bool selected = SelectsUnits(options);
      // In "set F.EQP 12 Cost=5" the unit is "12" and the assignments start at place 2. With
      // --name Tank the unit is empty and they start at place 1. WrongForm has made sure that
      // names[1] is followed by an assignment when there is no selection.
      const std::optional<std::string> unit = selected ? std::nullopt : std::optional<std::string>(names[1]);
      return SetCommand(files, names[0], unit, {names.begin() + (selected ? 1 : 2), names.end()}, options, streams);
    }
    case CommandKind::Copy:
      // The first name after the file is the unit copied from and the rest are its targets, of
      // which minFiles ensures at least one.
      return CopyCommand(files, names[0], names[1], {names.begin() + 2, names.end()}, options, streams);
    case CommandKind::Merge:
      return MergeCommand(files, names[0], names[1], names[2], options, streams);
    case CommandKind::Kept:
      // Without a file the command line had --orphans, as WrongForm lets nothing else through.
      return KeptCommand(files, names.empty() ? std::nullopt : std::optional<std::string>(names[0]), options, streams);
  }
  // Reached only if kind holds a value that has no case above; it gives the function a result on
  // that path too.
  return kExitError;
}

}  // namespace kest
