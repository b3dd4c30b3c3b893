/*
 * Exercises start-up from the raw arguments to the drawn title screen: splitting options from
 * words, turning the words into a file name, refusing a bad file, and loading a good one. The
 * tests that load a file make the calls in the order the program needs: StartUp checks the file
 * and fills `session.toRead`, ReadCheckedFile consumes that and sets `restOfStartUp`, and
 * FinishStartUp then splits the units and looks for kept copies. Tests about real folders and
 * letter case run in a temporary directory. Those about permissions, failing calls and odd names
 * use in-memory files, where such states can be set up directly.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <vector>

#include "app/app_test_support.h"
#include "app/restore_window.h"
#include "app/help.h"
#include "equipment/safe_save.h"
#include "screen/draw_window.h"
#include "testing/memory_files.h"
#include "tools/demo_file.h"

namespace kest {
namespace {

namespace fs = std::filesystem;

struct JoinCase {
  std::vector<std::string> arguments;
  std::string joined;
};

// Only blanks at the very front are dropped; inner and trailing ones are part of the name. An
// empty argument still gets its separator, so "a", "", "b" becomes "a", blank, blank, "b", and a
// single " " is trimmed to nothing, which later selects the default name.
TEST(JoinArguments, SingleBlanksAndNoLeadingBlanks) {
  const JoinCase cases[] = {
      {.arguments = {}, .joined = ""},
      {.arguments = {"units"}, .joined = "units"},
      {.arguments = {"my", "units"}, .joined = "my units"},
      {.arguments = {"  my", "units "}, .joined = "my units "},
      {.arguments = {"a", "", "b"}, .joined = "a  b"},
      {.arguments = {" "}, .joined = ""},
  };
  for (const JoinCase& c : cases) EXPECT_EQ(JoinArguments(c.arguments), c.joined) << c.joined;
}

// The parser returns at the first option it meets, so "-V" before "--help" gives Version. That
// return builds a fresh CommandLine, so words gathered earlier are dropped: "units", "--help" must
// leave `fileName` empty.
TEST(ParseCommandLine, OptionsAnywhereTheFirstDecidesAndDoubleDashEndsThem) {
  using Ask = CommandLine::Ask;
  // The rows are positional, so the order of these members matters. In "units", "--", "--" the
  // first "--" ends the options and the second is then an ordinary word, giving "units --". A lone
  // "-" is shorter than two characters and so counts as a word too.
  const struct {
    std::vector<std::string> arguments;
    Ask ask;
    std::string fileName;
    std::string option;
  } cases[] = {
      {{}, Ask::Edit, "", ""},
      {{"my", "units"}, Ask::Edit, "my units", ""},
      {{"-h"}, Ask::Help, "", ""},
      {{"--help"}, Ask::Help, "", ""},
      {{"units", "--help"}, Ask::Help, "", ""},
      {{"-V"}, Ask::Version, "", ""},
      {{"--version", "units"}, Ask::Version, "", ""},
      {{"-V", "--help"}, Ask::Version, "", ""},
      {{"--bogus"}, Ask::UnknownOption, "", "--bogus"},
      {{"units", "-x"}, Ask::UnknownOption, "", "-x"},
      {{"--Help"}, Ask::UnknownOption, "", "--Help"},
      {{"--help=yes"}, Ask::UnknownOption, "", "--help=yes"},
      {{"-hV"}, Ask::UnknownOption, "", "-hV"},
      {{"--bogus", "--help"}, Ask::UnknownOption, "", "--bogus"},
      {{"--", "--bogus"}, Ask::Edit, "--bogus", ""},
      {{"--", "-h", "units"}, Ask::Edit, "-h units", ""},
      {{"units", "--", "--"}, Ask::Edit, "units --", ""},
      {{"-"}, Ask::Edit, "-", ""},
      {{"--"}, Ask::Edit, "", ""},
  };
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandLine(c.arguments);
    std::string words;
    // The brackets keep argument boundaries visible in a failure message, where "my", "units" and
    // "my units" would otherwise look alike.
    for (const std::string& argument : c.arguments) words += "[" + argument + "]";
    EXPECT_EQ(line.ask, c.ask) << words;
    EXPECT_EQ(line.fileName, c.fileName) << words;
    EXPECT_EQ(line.option, c.option) << words;
  }
}

// One session can serve all these calls because StartUp returns on an unknown option before it
// resolves a name or changes the session. In both rows the offending option is the last argument,
// which is why the expected message can use `arguments.back()`.
TEST(StartUp, AnUnknownOptionIsOneLineAndStatusTwoAndNoFileIsLookedFor) {
  Session session;
  auto disk = std::make_shared<MemoryFileSystem>();
  session.files = disk;
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--bogus"}, std::vector<std::string>{"units.eqp", "-q"}}) {
    std::ostringstream out, err;
    EXPECT_EQ(StartUp(arguments, session, out, err).exitStatus, 2);
    EXPECT_EQ(err.str(), "kestedit: unknown option \"" + arguments.back() + "\" (see \"kestedit --help\")\n");
    EXPECT_EQ(out.str(), "");
  }
  // After "--" it is a name: the file test refuses it with the usage lines as ever.
  disk->Put("--BOGUS.EQP", "not an equipment file at all, far too short");
  std::ostringstream out, err;
  // The word has no full stop, so it gets ".EQP" and is tried in capitals first, which matches the
  // file put above. Finding that name in the error shows the word went through name resolution and
  // was not taken for an option.
  EXPECT_EQ(StartUp(std::vector<std::string>{"--", "--bogus"}, session, out, err).exitStatus, 1);
  EXPECT_NE(err.str().find("--BOGUS.EQP"), std::string::npos) << err.str();
  EXPECT_EQ(out.str(), kUsageLines);
}

// The limit is 79 rather than 80, so that a full line never reaches the last column of an
// 80-column terminal, where some terminals would wrap it.
TEST(HelpText, FitsEightyColumnsAndNamesTheNewKeys) {
  std::istringstream lines{std::string(HelpText())};
  std::string line;
  while (std::getline(lines, line)) EXPECT_LE(line.size(), 79u) << line;
  for (const char* part : {"-V, --version", "--  ", "F1 or ?", "Home and End", "Page Up", "92 units", "/ finds",
                           "n and N", "H, P, K, M and R", "Ctrl+J and Ctrl+M", "FILE.journal", "w writes", "no crash copy",
                           "r read-only", "o open anyway", "Go to unit:", "y or n", "m, o or c"}) {
    EXPECT_NE(HelpText().find(part), std::string_view::npos) << part;
  }
}

TEST(CandidateNames, CapitalsThenAsTypedWithExtensionOnlyWithoutFullStop) {
  const struct {
    std::string typed, capitals, asTyped;
  } cases[] = {
      {.typed = "", .capitals = "VEDODOZI.EQP", .asTyped = "VEDODOZI.EQP"},
      {.typed = "units", .capitals = "UNITS.EQP", .asTyped = "units.EQP"},
      {.typed = "units.dat", .capitals = "UNITS.DAT", .asTyped = "units.dat"},
      {.typed = "..\\units", .capitals = "..\\UNITS", .asTyped = "..\\units"},
      {.typed = "./data/units", .capitals = "./DATA/UNITS", .asTyped = "./data/units"},
      {.typed = "my units", .capitals = "MY UNITS.EQP", .asTyped = "my units.EQP"},
      {.typed = "l\x82gion", .capitals = "L\x82GION.EQP", .asTyped = "l\x82gion.EQP"},
  };
  for (const auto& c : cases) {
    const NameCandidates names = CandidateNames(c.typed);
    EXPECT_EQ(names.capitals, c.capitals) << c.typed;
    EXPECT_EQ(names.asTyped, c.asTyped) << c.typed;
  }
}

/// Runs each test inside a fresh folder, so relative names and the default name can be tried.
class InTempFolder : public testing::Test {
 protected:
  // Members are initialised in declaration order, so `folder_` already exists when `previous_`
  // records the old working directory, and only then does the body move into the new folder.
  InTempFolder() : previous_(fs::current_path()) { fs::current_path(folder_.Path()); }
  // The body runs before the members are destroyed, so the process has left the folder by the time
  // `folder_` goes. Some systems will not remove a directory that is still the current one.
  ~InTempFolder() override { fs::current_path(previous_); }

  void Put(const std::string& name, const std::string& bytes = "") {
    if (fs::path(name).has_parent_path()) fs::create_directories(fs::path(name).parent_path());
    WriteFileBytes(name, bytes);
  }
  /// Every entry under the folder with its bytes (directories as "<dir>"), to see nothing changed.
  std::map<std::string, std::string> Contents() const {
    // Keyed by relative path in a sorted map, so two snapshots compare equal whatever order the
    // directory iterator happens to use.
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder_.Path())) {
      const std::string name = fs::relative(entry.path(), folder_.Path()).string();
      contents[name] = entry.is_directory() ? "<dir>" : ReadFileBytes(entry.path().string());
    }
    return contents;
  }

  /// How many files the folder holds, in all its subfolders.
  std::size_t FileCount() const {
    std::size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder_.Path())) count += entry.is_regular_file();
    return count;
  }

  TempFolder folder_;
  DiskFileSystem disk_;

 private:
  fs::path previous_;
};

// `files` are created empty, since resolving looks at names and never at contents. When
// `ambiguous` is set, `name` is the spelling as typed and a problem text must come with it.
struct ResolveCase {
  std::vector<std::string> files;
  std::string typed;
  std::string name;
  bool ambiguous = false;
};

// Typing "units" beside both UNITS.EQP and units.EQP picks the capitals, because the as-typed
// candidate "units.EQP" differs from what was typed. Typing "units.EQP" in full picks that very
// file. "uNits" equals neither Units.eqp nor units.eqp, so two matches remain and the name is
// ambiguous. With nothing there, the capitals spelling is returned.
TEST_F(InTempFolder, ResolvesAWholeNameThenCapitalsThenAsTypedThenOneMatchInAnyCase) {
  const ResolveCase cases[] = {
      {.files = {"UNITS.EQP"}, .typed = "units", .name = "UNITS.EQP"},
      {.files = {"UNITS.EQP", "units.EQP"}, .typed = "units", .name = "UNITS.EQP"},
      {.files = {"units.EQP"}, .typed = "units", .name = "units.EQP"},
      {.files = {"Units.eqp"}, .typed = "units", .name = "Units.eqp"},
      {.files = {"Units.eqp", "units.eqp"}, .typed = "uNits", .name = "uNits.EQP", .ambiguous = true},
      {.files = {}, .typed = "units", .name = "UNITS.EQP"},
      {.files = {"UNITS.DAT"}, .typed = "units.dat", .name = "UNITS.DAT"},
      {.files = {"VEDODOZI.EQP"}, .typed = "", .name = "VEDODOZI.EQP"},
      {.files = {"vedodozi.eqp"}, .typed = "", .name = "vedodozi.eqp"},
      {.files = {"sub/Units.Eqp"}, .typed = "sub/units", .name = "sub/Units.Eqp"},
      {.files = {"UNITS"}, .typed = "./units", .name = "./UNITS"},
      {.files = {"UNITS.EQP.bak"}, .typed = "units", .name = "UNITS.EQP"},
      // A whole name that is there opens, beside its capitals too; an added ".EQP" keeps capitals first.
      {.files = {"U.EQP", "u.eqp"}, .typed = "u.eqp", .name = "u.eqp"},
      {.files = {"U.EQP", "u.eqp"}, .typed = "U.EQP", .name = "U.EQP"},
      {.files = {"UNITS.EQP", "units.EQP"}, .typed = "units.EQP", .name = "units.EQP"},
      {.files = {"UNITS.DAT", "units.dat"}, .typed = "units.dat", .name = "units.dat"},
      {.files = {"sub/U.EQP", "sub/u.eqp"}, .typed = "sub/u.eqp", .name = "sub/u.eqp"},
      {.files = {"U.EQP"}, .typed = "u.eqp", .name = "U.EQP"},
  };
  for (const ResolveCase& c : cases) {
    // The fixture makes one folder for the whole test, so each row has to start by emptying it; a
    // file left from the row before would count as a match.
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    for (const std::string& file : c.files) Put(file);
    // Where letter case does not tell names apart (Windows), two such names are one file.
    if (FileCount() != c.files.size()) continue;
    const ResolvedName resolved = ResolveEquipmentFileName(disk_, c.typed);
    EXPECT_EQ(resolved.name, c.name) << "typed '" << c.typed << "'";
    EXPECT_EQ(!resolved.problem.empty(), c.ambiguous) << resolved.problem;
  }
}

// A match in other letter case must be the only one in its own folder. The ARMY.EQP in /games/sub
// must therefore not count when /games/army is resolved, or that name would become ambiguous.
TEST(ResolveInMemory, NamesInOtherCaseAndFoldersThatCannotBeListed) {
  MemoryFileSystem memory;
  memory.Put("/games/units.EQP", "");
  memory.Put("/games/Army.eqp", "");
  memory.Put("/games/sub/ARMY.EQP", "");
  EXPECT_EQ(ResolveEquipmentFileName(memory, "/games/army").name, "/games/Army.eqp");
  EXPECT_EQ(ResolveEquipmentFileName(memory, "/games/sub/army").name, "/games/sub/ARMY.EQP");
  // Whichever call fails, a name that opens as typed is the one taken.
  for (int call = 0;; ++call) {
    // Each round makes a different call fail, counting from 0. If the folder listing fails, the
    // exact-spelling test fails with it, and the resolver has to fall back on whether the name as
    // typed opens.
    FaultyFileSystem faulty(memory);
    faulty.failCall = call;
    EXPECT_EQ(ResolveEquipmentFileName(faulty, "/games/units").name, "/games/units.EQP") << "call " << call;
    // Once a run makes too few calls to reach the chosen one, nothing failed in it and every
    // position has been tried. The count is taken from each run because a failure can change how
    // many calls follow.
    if (faulty.calls <= call) break;
  }
}

/// A generated file of 420 units with `change` applied to its bytes.
template <class Change>
std::string EquipmentBytes(Change change) {
  std::string bytes = MakeEquipmentFile({.unitCount = 420});
  change(bytes);
  return bytes;
}

// Writes the 16-bit count word that opens the file, low byte first. A negative count keeps its
// two's complement bits: -5 is stored as 0xFB, 0xFF.
void SetCount(std::string& bytes, int count) {
  bytes[0] = static_cast<char>(count & 0xFF);
  bytes[1] = static_cast<char>((count >> 8) & 0xFF);
}

// Rows are written by position. `alsoFile` comes last and has a default, so that only the
// ambiguity case needs to give it.
struct StartCase {
  const char* what;
  std::string file;  // put into the folder before starting, unless empty
  std::string bytes;
  std::vector<std::string> arguments;
  int status;
  std::string out;
  std::string errContains;  // empty: nothing on stderr; else the one line there, or part of it
  std::string alsoFile = "";  // a second file with the same bytes
};

// Files that fail the marker test, or are not there, also print the usage lines; those with a bad
// count or length print only the reason. The 21-byte file ends one byte before the end of record
// 0's 20-byte name, which starts at byte 2. For 420 units the count word is 421, so the full size
// is 2 + 421 * 50 = 21052 bytes, and 10002 bytes hold only 200 whole records.
TEST_F(InTempFolder, RefusalsPrintOneMessageAndTouchNothing) {
  const std::string good = MakeEquipmentFile({.unitCount = 420});
  const std::string usage(kUsageLines);
  const StartCase cases[] = {
      {"missing file", "", "", {"nothere"}, 1, usage, "kestedit: NOTHERE.EQP: No such file or directory"},
      {"default name missing", "", "", {}, 1, usage, "kestedit: VEDODOZI.EQP: No such file or directory"},
      {"missing folder", "", "", {"nodir/units"}, 1, usage, "kestedit: NODIR/UNITS.EQP: No such file or directory"},
      {"too short for the marker", "SHORT.EQP", good.substr(0, 21), {"short"}, 1, usage,
       "kestedit: SHORT.EQP: too short to be an equipment file"},
      {"marker in small letters", "LOWER.EQP", EquipmentBytes([](std::string& b) { b.replace(2, 8, "reserved"); }),
       {"lower"}, 1, usage, "kestedit: LOWER.EQP: not an equipment file (its first record is not \"RESERVED\")"},
      {"marker followed by blanks", "BLANK.EQP",
       EquipmentBytes([](std::string& b) { b.replace(10, 4, "    "); }), {"blank"}, 1, usage,
       "kestedit: BLANK.EQP: not an equipment file (its first record is not \"RESERVED\")"},
      {"count word 1", "ONE.EQP", EquipmentBytes([](std::string& b) { SetCount(b, 1); }), {"one"}, 1, "",
       "kestedit: ONE.EQP: the count word is 1, so the file holds no units"},
      {"negative count word", "NEG.EQP", EquipmentBytes([](std::string& b) { SetCount(b, -5); }), {"neg"}, 1, "",
       "count word is -5"},
      {"shorter than its records", "CUT.EQP", good.substr(0, 10002), {"cut"}, 1, "",
       "kestedit: CUT.EQP: file is too short for its 421 records: expected at least 21052 bytes, found 10002"},
      {"several matches in other case", "Two.eqp", good, {"tWo"}, 1, "", "2 files match", "two.EQp"},
  };
  for (const StartCase& c : cases) {
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    if (!c.file.empty()) Put(c.file, c.bytes);
    if (!c.alsoFile.empty()) Put(c.alsoFile, c.bytes);
    if (!c.alsoFile.empty() && FileCount() != 2) continue;  // one file where letter case is ignored
    // Taken after the row's files are in place and just before StartUp, so the comparison at the
    // end catches any file the refusal added, removed or altered.
    const auto before = Contents();
    Session session;
    std::ostringstream out, err;
    const StartupOutcome outcome = StartUp(c.arguments, session, out, err);
    EXPECT_FALSE(outcome.run) << c.what;
    EXPECT_EQ(outcome.exitStatus, c.status) << c.what;
    EXPECT_EQ(out.str(), c.out) << c.what;
    if (c.errContains.empty()) {
      EXPECT_EQ(err.str(), "") << c.what;
    } else {
      const std::string message = err.str();
      EXPECT_NE(message.find(c.errContains), std::string::npos) << c.what << ": " << message;
      // Exactly one newline means one message on one line, which the substring check above cannot
      // tell.
      EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << c.what;
    }
    EXPECT_EQ(Contents(), before) << c.what;
  }
}

// A directory has its own outcome: the system's reason goes to stderr, but no usage lines follow
// on stdout, unlike for a name that does not exist.
TEST_F(InTempFolder, DirectoryIsRefusedWithTheSystemsReason) {
  fs::create_directory("DIR.EQP");
  Session session;
  std::ostringstream out, err;
  EXPECT_EQ(StartUp(std::vector<std::string>{"dir"}, session, out, err).exitStatus, 1);
  EXPECT_EQ(err.str(), "kestedit: DIR.EQP: Is a directory\n");
  EXPECT_EQ(out.str(), "");
}

TEST_F(InTempFolder, HelpAndVersionEndAtOnceWithStatusZero) {
  Session session;
  std::ostringstream helpOut, helpErr, shortOut, versionOut, versionErr;
  EXPECT_EQ(StartUp(std::vector<std::string>{"--help"}, session, helpOut, helpErr).exitStatus, 0);
  EXPECT_EQ(StartUp(std::vector<std::string>{"-h"}, session, shortOut, helpErr).exitStatus, 0);
  EXPECT_EQ(shortOut.str(), helpOut.str());
  // What a new user needs: how to start it, each screen's keys, the name rules, the rescue copy, the companion.
  for (const char* part : {"Usage: kestedit [OPTION]... [FILE]", "unit list", "editor", "Enter keeps", "Backspace erases",
                           "Really quit?", "\".EQP\"", "FILE.unsaved", "eqptool --help", "NO_COLOR"}) {
    EXPECT_NE(helpOut.str().find(part), std::string::npos) << part;
  }
  // Had "-h" been taken for a file name, this is the name it would have resolved to.
  EXPECT_FALSE(fs::exists("-H.EQP"));
  EXPECT_EQ(StartUp(std::vector<std::string>{"--version"}, session, versionOut, versionErr).exitStatus, 0);
  // The version, and the licence that lets people pass the program on.
  EXPECT_EQ(versionOut.str(),
            "kestedit " + std::string(ProgramVersion()) + "\nMIT licence <https://opensource.org/licenses/MIT>\n");
  EXPECT_EQ(helpErr.str() + versionErr.str(), "");
  EXPECT_NE(ProgramVersion().find('.'), std::string_view::npos);
}

// The two arguments join to "My Units". Neither "MY UNITS.EQP" nor "My Units.EQP" is spelled like
// the file on disk, so the single match in other letter case is used, and the session must keep
// the disk's own spelling.
TEST_F(InTempFolder, AcceptedFileIsLoadedUnderTheNameThatOpened) {
  const std::string bytes = MakeEquipmentFile({.unitCount = 30, .trailingBytes = "tail"});
  Put("my units.eqp", bytes);
  Session session;
  std::ostringstream out, err;
  const StartupOutcome outcome = StartUp(std::vector<std::string>{"My", "Units"}, session, out, err);
  EXPECT_TRUE(outcome.run);
  EXPECT_EQ(out.str() + err.str(), "");
  EXPECT_EQ(session.EquipmentFileName, "my units.eqp");
  // Read, then split, behind the title.
  EXPECT_TRUE(session.loaded.records.empty());
  ASSERT_TRUE(session.toRead.has_value());
  EXPECT_EQ(session.toRead->recordCount, 31);  // the count word counts record 0
  ASSERT_EQ(ReadCheckedFile(session).failure, "");
  EXPECT_FALSE(session.toRead.has_value());
  EXPECT_TRUE(session.restOfStartUp);
  FinishStartUp(session);
  EXPECT_FALSE(session.restOfStartUp);
  EXPECT_EQ(UnitCount(session.units), 30);
  // Record 7 starts at byte 2 + 50 * 7 = 352. Unit numbers equal record numbers because record 0
  // is the marker, so no offset of one is needed. The name is compared over its full 20 bytes.
  EXPECT_EQ(UnitAt(session.units, 7).Name, std::string(bytes.substr(2 + 50 * 7, 20)));
  EXPECT_EQ(ReadFileBytes("my units.eqp"), bytes);
}

/// A save of UNITS.EQP killed while writing the records: the rollback copy is whole, the file torn.
/// Returns the file's bytes before that save.
std::string CutShortSave() {
  const std::string bytes = MakeEquipmentFile({.unitCount = 30, .seed = 4});
  WriteFileBytes("UNITS.EQP", bytes);
  DiskFileSystem disk;
  FaultyFileSystem faulty(disk);
  // The two sets of 30 records account for 3000 of the 3204 bytes allowed. The final 120 is not a
  // multiple of the 50-byte record, so the cut does not fall on a record boundary. A change to the
  // unit count or to the layout of the copy means working this sum out again.
  faulty.writeBudget = 84 + 2 * 30 * 50 + 120;  // the copy holds the old records and the new, one run of all
  faulty.crashOnBudget = true;
  // 31 is the 30 units plus record 0, the same way the file's count word counts them.
  UnitTable table = CreateUnitTable(31);
  LoadedFile loaded;
  EXPECT_EQ(LoadUnits(disk, table, "UNITS.EQP", loaded).failure, "");
  // The budget above relies on the save covering all 30 records in one run, so every unit is given
  // the value, not just one.
  for (int unit = 1; unit <= 30; ++unit) UnitAt(table, unit).Stats.Range = 0;
  EXPECT_THROW(IgnoreResult(WriteUnitsInPlace(faulty, table, "UNITS.EQP", nullptr), "it throws"), SimulatedCrash);
  // The callers compare the recovered file with these bytes. If the crash had left the file
  // unchanged, that comparison would pass without any recovery taking place.
  EXPECT_NE(ReadFileBytes("UNITS.EQP"), bytes);
  return bytes;
}

// Recovery runs inside StartUp, ahead of the file check, so the torn records are back in place
// before anything is read. Its note goes to `closingMessages` and not to `err`, which is why both
// streams must stay empty here.
TEST_F(InTempFolder, ASaveCutShortIsFinishedAndRescueCopiesAreNamedBeforeTheRun) {
  const std::string bytes = CutShortSave();
  Put("UNITS.EQP.unsaved", "an earlier rescue");
  Session session;
  std::ostringstream out, err;
  EXPECT_TRUE(StartUp(std::vector<std::string>{"units"}, session, out, err).run);
  ASSERT_EQ(ReadCheckedFile(session).failure, "");
  FinishStartUp(session);
  EXPECT_EQ(out.str() + err.str(), "");  // notes wait until the terminal is given back
  EXPECT_EQ(ReadFileBytes("UNITS.EQP"), bytes);
  EXPECT_FALSE(fs::exists("UNITS.EQP.rollback"));
  EXPECT_EQ(UnitAt(session.units, 7).Name, bytes.substr(RecordOffset(7), 20));
  EXPECT_EQ(session.closingMessages, std::vector<std::string>{
                               "kestedit: UNITS.EQP: a save was cut short; the file was put back as it was before that save"});
  // The copy is found (a copy of nothing it can restore) and named at the end while it is kept.
  ASSERT_EQ(session.foundCopies.size(), 1u);
  EXPECT_EQ(session.foundCopies[0].copy.path, "UNITS.EQP.unsaved");
  EXPECT_NE(session.foundCopies[0].copy.problem, "");
  EXPECT_EQ(FoundCopyNotes(session), std::vector<std::string>{
                                         "kestedit: a rescue copy of unsaved changes to UNITS.EQP from an earlier run "
                                         "is kept in UNITS.EQP.unsaved"});
}

TEST_F(InTempFolder, ASaveCutShortThatCannotBeFinishedRefusesTheFileAndTouchesNothing) {
  CutShortSave();
  // Another program holds the rollback copy locked, as a save still under way does.
  DiskFileSystem other;
  // Declared after `other`, so it is destroyed before the file system it refers to. It stays in
  // scope to the end of the test, which keeps the lock held while StartUp runs.
  FileHandle held(other);
  ASSERT_EQ(other.Open("UNITS.EQP.rollback", OpenMode::Read, 0, held.handle), 0);
  ASSERT_EQ(other.Lock(held.handle), 0);
  const std::map<std::string, std::string> before = Contents();
  Session session;
  std::ostringstream out, err;
  const StartupOutcome outcome = StartUp(std::vector<std::string>{"units"}, session, out, err);
  EXPECT_FALSE(outcome.run);
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "kestedit: UNITS.EQP: another program is saving the file right now; try again in a moment\n");
  // Compared inside EXPECT_TRUE so that a failure does not print the raw bytes of every file.
  EXPECT_TRUE(Contents() == before);
}

// The cells chosen pin the edges of each area. The window's frame runs from row 21, column 16 to
// row 30, column 65. Its shadow lies one cell down and one to the right, so row 31 is shaded from
// column 17 and column 66 from row 22, while (21, 66) and (31, 16) still show the background.
TEST(TitleScreen, CellsAndColours) {
  TextScreen screen;
  DrawTitleScreen(screen);
  const struct {
    int row, column;
    std::uint8_t code;
    int foreground, background;
  } cells[] = {
      {1, 1, 0xB0, 0, 7},    {50, 80, 0xB0, 0, 7},  {20, 40, 0xB0, 0, 7},  {21, 66, 0xB0, 0, 7},
      {21, 16, 0xC9, 14, 0}, {21, 65, 0xBB, 14, 0}, {30, 16, 0xC8, 14, 0}, {30, 65, 0xBC, 14, 0},
      {21, 40, 0xCD, 14, 0}, {25, 16, 0xBA, 14, 0}, {22, 17, ' ', 14, 4},  {29, 64, ' ', 14, 4},
      {31, 17, 0xB0, 8, 0},  {31, 66, 0xB0, 8, 0},  {22, 66, 0xB0, 8, 0},  {31, 16, 0xB0, 0, 7},
      {24, 26, 'K', 14, 4},  {27, 23, 'V', 14, 4},
  };
  for (const auto& c : cells) {
    EXPECT_EQ(screen.CodeAt(c.row, c.column), c.code) << c.row << "," << c.column;
    EXPECT_EQ(screen.ForegroundAt(c.row, c.column), c.foreground) << c.row << "," << c.column;
    EXPECT_EQ(screen.BackgroundAt(c.row, c.column), c.background) << c.row << "," << c.column;
  }
  // The title is 24 characters long and starts at column 26. Reading 26 cells from column 25 takes
  // in one blank on each side, so a shifted or overlong title is caught.
  EXPECT_EQ(screen.TextAt(24, 25, 26), " KESTRAN EQUIPMENT EDITOR ");
  const std::string version = "Version " + std::string(ProgramVersion());
  // The length comes from the version string itself, so a new version number needs no change here.
  // The extra cell checks that nothing follows the text.
  EXPECT_EQ(screen.TextAt(27, 23, static_cast<int>(version.size()) + 1), version + " ");
}

// Being unable to write does not stop the start: `run` stays true and only `fileReadOnly` changes.
// For another user's file the permissions for others decide, so 0644 is read-only and 0666 is not.
TEST(StartUp, AFileThatWouldNotOpenForWritingIsReadOnlyAndUntouched) {
  struct Case {
    const char* what;
    std::uint32_t owner;  // 0: this user
    std::uint32_t permissions;
    bool readOnly;
  };
  static constexpr Case kCases[] = {
      {.what = "own, writable", .owner = 0, .permissions = 0644, .readOnly = false},
      {.what = "own, 0444", .owner = 0, .permissions = 0444, .readOnly = true},
      {.what = "another user's, 0444", .owner = 4242, .permissions = 0444, .readOnly = true},
      {.what = "another user's, 0644", .owner = 4242, .permissions = 0644, .readOnly = true},
      {.what = "another user's, 0666", .owner = 4242, .permissions = 0666, .readOnly = false},
  };
  for (const Case& c : kCases) {
    auto disk = std::make_shared<MemoryFileSystem>();
    const std::string bytes = MakeEquipmentFile({.unitCount = 3});
    disk->PutOwnedBy(c.owner == 0 ? disk->user : c.owner, "UNITS.EQP", bytes, c.permissions);
    Session session;
    session.files = disk;
    std::ostringstream out, err;
    ASSERT_TRUE(StartUp(std::vector<std::string>{"UNITS.EQP"}, session, out, err).run) << c.what;
    EXPECT_EQ(session.fileReadOnly, c.readOnly) << c.what;
    EXPECT_EQ(disk->Bytes("UNITS.EQP"), bytes) << c.what;
  }
  // A read-only mount refuses the open for writing with EROFS, whatever the bits say: the last open of the file.
  MemoryFileSystem disk;
  disk.Put("UNITS.EQP", MakeEquipmentFile({.unitCount = 3}));
  // Filled by the first pass and used by the second, so the order false, true of the loop matters.
  // It relies on both passes making the same calls up to that point.
  int probe = -1;
  for (const bool refused : {false, true}) {
    auto mount = std::make_shared<FaultyFileSystem>(disk);
    mount->error = EROFS;
    if (refused) mount->failCall = probe;
    Session session;
    session.files = mount;
    std::ostringstream out, err;
    ASSERT_TRUE(StartUp(std::vector<std::string>{"UNITS.EQP"}, session, out, err).run);
    EXPECT_EQ(session.fileReadOnly, refused);
    for (std::size_t call = 0; !refused && call < mount->log.size(); ++call) {
      // Later matches overwrite earlier ones, so `probe` ends as the last open of the file, which
      // in StartUp is the trial open for writing. If StartUp ever opened the file again after
      // that, the second pass would fail the wrong call.
      if (mount->log[call] == "Open" && mount->paths[call] == "UNITS.EQP") probe = static_cast<int>(call);
    }
  }
}

// The refusal shows the capitals spelling and the closing note the spelling on disk, so `shown`
// leaves out neighbouring letters whose case differs between the two. One literal is split after
// \x9b because the digits 3 and 1 would otherwise be read as part of the hex escape.
TEST(StartUp, NamesWithControlsOrStrayBytesAreEscapedInEveryLine) {
  struct Case {
    std::string_view name;
    std::string_view shown;  // how its odd part is written out
    bool utf8;               // false: a name Windows cannot hold, whose names are UTF-16
  };
  // ESC, a newline, a byte that is not UTF-8, and the 8-bit CSI.
  static constexpr Case kCases[] = {
      {.name = "/g/a\x1b[2J.EQP", .shown = "\\x1b[2J", .utf8 = true},
      {.name = "/g/two\nlines.EQP", .shown = "\\x0a", .utf8 = true},
      {.name = "/g/bad\xff.EQP", .shown = "\\xff", .utf8 = false},
      {.name = "/g/csi\x9b" "31m.EQP", .shown = "\\x9b31", .utf8 = false},
  };
  const auto expectEscaped = [](const std::string& text, std::string_view shown) {
    // Printable ASCII only (these names have no other letters), and the odd part written out.
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; })) << text;
    EXPECT_NE(text.find(shown), std::string::npos) << text;
  };
  for (const Case& c : kCases) {
    // The path separator tells Windows from the other platforms at run time, and names that are
    // not UTF-8 are skipped there.
    if (!c.utf8 && std::filesystem::path::preferred_separator != '/') continue;
    const std::string file(c.name);
    auto disk = std::make_shared<MemoryFileSystem>();
    Session refused;
    refused.files = disk;
    std::ostringstream out, err;
    // No such file: the refusal.
    EXPECT_FALSE(StartUp(std::vector<std::string>{file}, refused, out, err).run) << file;
    const std::string refusal = err.str();
    ASSERT_TRUE(refusal.ends_with('\n')) << refusal;
    // The closing newline is cut off first because the check rejects every control character. A
    // newline that came from the name itself would still be inside the text and fail.
    expectEscaped(refusal.substr(0, refusal.size() - 1), c.shown);
    // A rescue copy of an earlier run: the note at the end that names it.
    disk->Put(file, MakeEquipmentFile({.unitCount = 3}));
    disk->Put(file + ".unsaved", MakeEquipmentFile({.unitCount = 3}));
    Session found;
    found.files = disk;
    EXPECT_TRUE(StartUp(std::vector<std::string>{file}, found, out, err).run) << file;
    ASSERT_EQ(ReadCheckedFile(found).failure, "") << file;
    // Fills `foundCopies`, from which the notes are made. It does nothing unless ReadCheckedFile
    // has succeeded before it.
    FinishStartUp(found);
    const std::vector<std::string> notes = FoundCopyNotes(found);
    ASSERT_EQ(notes.size(), 1u) << file;
    expectEscaped(notes.front(), c.shown);
  }
}

}  // namespace
}  // namespace kest
