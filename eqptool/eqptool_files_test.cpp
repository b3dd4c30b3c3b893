// eqptool on files in memory and on file calls that fail: every command reaches
// its files through the file layer, and a save of import or set that fails or is
// cut short at any call leaves the equipment file whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "eqptool/eqptool_commands.h"
#include "eqptool/eqptool_test_support.h"
#include "equipment/equipment_file.h"
#include "equipment/labels.h"
#include "equipment/rescue.h"
#include "equipment/results.h"
#include "equipment/safe_save.h"
#include "text/cp437.h"
#include "equipment/unit_tables.h"
#include "testing/memory_files.h"
#include "tools/demo_file.h"

namespace kest {
namespace {

// A path inside the memory file systems below; no file on disk is opened under it. Being a plain
// pointer, it needs wrapping in std::string before a literal can be added to it, as the expected
// messages do.
constexpr const char* kFile = "/games/UNITS.EQP";

// Compares the route that reads single records with the one that reads the whole table, by giving
// the same units by number and by name. The second half proves which route ran: a file whose later
// records do not exist can still answer for a unit by number, while a read of the whole table must
// fail.
TEST_F(EqptoolTest, ShowOfUnitsByNumberReadsOnlyTheirRecordsAndSaysWhatShowOfTheWholeFileSays) {
  MemoryFileSystem memory;
  memory.Put(kFile, MakeEquipmentFile({.unitCount = 8, .seed = 4}));
  // Joins exit status, standard output and standard error into one string, so a single comparison
  // covers all three and text that lands on the wrong stream still shows up beside a status that
  // does not fit it.
  const auto shown = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"show", kFile});
    const int status = Run(memory, args);
    return std::to_string(status) + "\n" + out_.str() + err_.str();
  };
  // The second argument has to equal the seed the file was made with, or the names would belong to
  // other units. The file keeps names in code page 437 while arguments are UTF-8, hence the
  // conversion.
  const std::string name2 = Cp437ToUtf8(DemoUnitName(2, 4));
  const std::string name5 = Cp437ToUtf8(DemoUnitName(5, 4));
  // By number, and by name (which reads every unit), the same words.
  EXPECT_EQ(shown({"2"}), shown({name2}));
  // The numbered route reads units into a table in file order, so 5, 2, 5 checks that the order
  // asked for and the repeated unit are both restored when printing.
  EXPECT_EQ(shown({"5", "2", "5", "--raw"}), shown({name5, name2, name5, "--raw"}));
  // One bad number refuses the whole command: the result holds only the message and nothing of
  // unit 2.
  EXPECT_EQ(shown({"9", "2"}), "2\neqptool: unit 9 does not exist: the file has units 1 to 8\n");
  // Here the good unit comes first, so this also shows that the numbers are checked before
  // anything is printed. Units count from 1, which makes 0 as wrong as 9.
  EXPECT_EQ(shown({"2", "0"}), "2\neqptool: unit 0 does not exist: the file has units 1 to 8\n");
  // Only the start is compared: the status digit, the line break and "unit 2 " are together the 9
  // characters taken.
  EXPECT_EQ(shown({"2"}).substr(0, 9), "0\nunit 2 ");

  // A file that says it holds 30,000 units but has the bytes of 8: only a read of the rest finds out.
  std::string head = memory.Bytes(kFile);
  // The file starts with a two-byte count, low byte first, that is one above the number of units.
  // So 30,000 units are stored as 30001, which is 0x7531: byte 0x31, then 0x75.
  head[0] = static_cast<char>(30001 & 0xFF);
  head[1] = static_cast<char>(30001 >> 8);
  memory.Put(kFile, head);
  // Without this the length would contradict the count and the file would be refused before any
  // unit is read. The record after unit 30,000 would start at RecordOffset(30001), which is the
  // length a file of that many units has without trailing bytes.
  memory.SetApparentSize(kFile, RecordOffset(30001));
  // Unit 8 is the last one whose bytes are really there, so it is the furthest a read of single
  // records can reach.
  EXPECT_EQ(shown({"8"}).substr(0, 9), "0\nunit 8 ");
  // A name, and --where, look at every unit.
  for (const std::vector<std::string>& args : {std::vector<std::string>{name2}, {"2", "--where", "Cost>0"}}) {
    // The eight real records end where unit 9 would start, so the message gives RecordOffset(9).
    // The second argument list does give a number, but its --where has to look at the other units
    // as well.
    EXPECT_EQ(shown(args), "2\neqptool: " + std::string(kFile) + ": file ended after " +
                               std::to_string(RecordOffset(9)) + " bytes while reading its units\n")
        << args.front();
  }
}

// The same comparison for the commands that write. Here the bytes of the file after the run are
// part of what must match, since the numbered route puts changed records into the file without
// having the full table.
TEST_F(EqptoolTest, SetAndCopyOfUnitsByNumberReadOnlyTheirRecordsAndDoWhatTheyDoByName) {
  // The bytes after the last unit belong to no record. They are there so that a save which drops
  // or moves them makes the comparison of the files fail.
  const std::string bytes = MakeEquipmentFile({.unitCount = 8, .seed = 4, .trailingBytes = "tail"});
  const std::string name2 = Cp437ToUtf8(DemoUnitName(2, 4));
  const std::string name5 = Cp437ToUtf8(DemoUnitName(5, 4));
  const std::string name7 = Cp437ToUtf8(DemoUnitName(7, 4));
  // Each command by number, then by name (which reads every unit): the same words and the same bytes.
  const struct {
    std::vector<std::string> byNumber;
    std::vector<std::string> byName;
  } cases[] = {
      {{"set", kFile, "5", "Cost+=1", "name=Five"}, {"set", kFile, name5, "Cost+=1", "name=Five"}},
      {{"set", kFile, "5", "Cost*=9", "--clamp"}, {"set", kFile, name5, "Cost*=9", "--clamp"}},
      {{"set", kFile, "5", "Cost=99999", "Tpye=1"}, {"set", kFile, name5, "Cost=99999", "Tpye=1"}},
      {{"set", kFile, "5", "Cost+=1", "-n"}, {"set", kFile, name5, "Cost+=1", "-n"}},
      {{"copy", kFile, "7", "2", "5", "--with-name"}, {"copy", kFile, name7, name2, name5, "--with-name"}},
      {{"copy", kFile, "2", "9"}, {"copy", kFile, name2, "9"}},
  };
  // The table mixes saves, a dry run and refusals: two problems in one command (a value out of
  // range and a misspelled column) and a copy to a unit past the end. Both routes must report
  // these in the same words and leave the same bytes.
  for (const auto& c : cases) {
    // Builds a new file system for each run, because a change saved by the numbered run would
    // otherwise be the starting point of the run by name. The file's bytes are appended to the
    // words, so untouched units and the tail are compared too.
    const auto ran = [&](const std::vector<std::string>& args) {
      MemoryFileSystem memory;
      memory.Put(kFile, bytes);
      const int status = Run(memory, args);
      return std::to_string(status) + "\n" + out_.str() + err_.str() + memory.Bytes(kFile);
    };
    EXPECT_EQ(ran(c.byNumber), ran(c.byName)) << c.byNumber[0] << ' ' << c.byNumber[2];
  }

  MemoryFileSystem small;
  small.Put(kFile, bytes);
  EXPECT_EQ(Run(small, {"set", kFile, "9", "Cost+=1"}), kExitError);
  EXPECT_EQ(err_.str(), "eqptool: unit 9 does not exist: the file has units 1 to 8\n");

  // A file that says it holds 30,000 units but has the bytes of 8: by number, a dry run never reads the rest.
  MemoryFileSystem memory;
  // Cuts the file right after unit 8, which also drops the tail, so that a read of anything past
  // the eight records meets the end of the file.
  std::string head = bytes.substr(0, static_cast<std::size_t>(RecordOffset(9)));
  head[0] = static_cast<char>(30001 & 0xFF);
  head[1] = static_cast<char>(30001 >> 8);
  memory.Put(kFile, head);
  memory.SetApparentSize(kFile, RecordOffset(30001));
  EXPECT_EQ(Run(memory, {"set", kFile, "8", "Cost=5", "-n"}), kExitOk) << err_.str();
  EXPECT_EQ(Run(memory, {"copy", kFile, "2", "8", "-n"}), kExitOk) << err_.str();
  // The same edit with the unit given by name has to search the whole table and meets the missing
  // records. This shows that the two runs above succeeded because they did not read them.
  EXPECT_EQ(Run(memory, {"set", kFile, name2, "Cost=5", "-n"}), kExitError);
}

// Calls ReadNumberedUnits and FinishImport directly instead of running a command, because the
// change by another program has to fall between the read and the save.
TEST_F(EqptoolTest, AChangeWrittenOnlyIntoTheUnitsReadIsRefusedWhenTheFileChangedSinceTheyWereRead) {
  const std::string bytes = MakeEquipmentFile({.unitCount = 8, .seed = 4});
  for (const int other : {5, 3}) {  // the unit read, and one that was not read
    MemoryFileSystem memory;
    memory.Put(kFile, bytes);
    SomeUnits some;
    const std::vector<std::string> asked = {"5"};
    const std::optional<UnitTable> table = ReadNumberedUnits(memory, kFile, asked, RecoveryMode::Repair, some, err_);
    ASSERT_TRUE(table);
    // Units are counted here by their place in the small table, not by their number in the file.
    // Unit 5 is the only one read, so it is unit 1 of the table, and `some` carries the way back
    // to its number.
    ImportCheck check{.edited = *table, .changedUnits = {1}};
    UnitAt(check.edited, 1).Stats.Cost = 77;
    // Another program changes a unit meanwhile.
    std::string changed = bytes;
    // Flips the lowest bit of byte 41 of the record, its Cost. The file keeps its length, so only
    // a look at the contents, or at the file's status, can tell that it changed. With unit 3 the
    // change lies outside the record that was read, and must be noticed all the same.
    changed[static_cast<std::size_t>(RecordOffset(other) + 41)] ^= 1;
    memory.Rewrite(kFile, changed);
    std::istringstream in;
    // The empty LoadedFile is allowed because `some` is given and says how the file was found.
    // Default options mean neither a dry run nor --force, so this is a real attempt to write.
    EXPECT_EQ(FinishImport(memory, check, *table, {}, kFile, "the command line", {}, {in, out_, err_}, true, {}, &some),
              kExitError);
    EXPECT_TRUE(err_.str().ends_with("since it was loaded; nothing was written; run the command again on the file as it "
                                     "is now\n")) << err_.str();
    // The other program's version must stand unaltered, with neither the new Cost of 77 nor the
    // old byte put back.
    EXPECT_EQ(memory.Bytes(kFile), changed) << other;
    // FinishImport appends to the stream it is given, so it is emptied by hand before the next
    // round.
    err_.str("");
  }
}

TEST_F(EqptoolTest, CommandsRunOnFilesInMemory) {
  MemoryFileSystem memory;
  const std::string bytes = MakeEquipmentFile({.unitCount = 12, .seed = 4, .trailingBytes = "tail"});
  memory.Put(kFile, bytes);
  ASSERT_EQ(Run(memory, {"export", kFile, "-o", "/games/units.csv"}), kExitOk) << err_.str();
  // Importing a file's own export is the round trip: no value may come out different, so no unit
  // counts as changed and the bytes, tail included, stay equal.
  ASSERT_EQ(Run(memory, {"import", kFile, "/games/units.csv"}), kExitOk) << err_.str();
  EXPECT_EQ(out_.str(), std::string("0 units changed in ") + kFile + "\n");
  EXPECT_EQ(memory.Bytes(kFile), bytes);
  memory.Put("/games/in.csv", "index,name\n2,Renamed\n");
  ASSERT_EQ(Run(memory, {"import", kFile, "/games/in.csv"}), kExitOk) << err_.str();
  // The explicit length of 8 keeps the zero byte in the expected string; it checks that the
  // shorter name is ended and that no letter of the old one follows it directly.
  EXPECT_EQ(memory.Bytes(kFile).substr(static_cast<std::size_t>(RecordOffset(2)), 8), std::string("Renamed\0", 8));

  memory.Put("/games/BASE.EQP", bytes);
  // With BASE given as ours too, ours has no changes of its own, so each change in theirs is taken
  // without conflict and the result equals theirs byte for byte.
  ASSERT_EQ(Run(memory, {"merge", "/games/BASE.EQP", "/games/BASE.EQP", kFile, "-o", "/games/OUT.EQP"}), kExitOk);
  EXPECT_EQ(memory.Bytes("/games/OUT.EQP"), memory.Bytes(kFile));
  EXPECT_EQ(Run(memory, {"diff", "/games/BASE.EQP", kFile}), kExitDifferent);
  // What a killed run left beside the output does not stop the next one, and is left alone.
  EXPECT_EQ(memory.Remove("/games/OUT.EQP"), 0);
  memory.Put("/games/OUT.EQP.eqptool-new", "left by a killed run");
  ASSERT_EQ(Run(memory, {"merge", "/games/BASE.EQP", "/games/BASE.EQP", kFile, "-o", "/games/OUT.EQP"}), kExitOk)
      << err_.str();
  EXPECT_EQ(memory.Bytes("/games/OUT.EQP"), memory.Bytes(kFile));
  EXPECT_EQ(memory.Bytes("/games/OUT.EQP.eqptool-new"), "left by a killed run");

  // The same file under another name is refused as the output; through a symlink the file it names is written.
  ASSERT_EQ(memory.Link(kFile, "/games/hard.csv"), 0);
  // The two names test opposite things. A hard link is the equipment file itself under a name that
  // looks unrelated, so comparing names would not catch it; a symlink to another file is a proper
  // output.
  memory.PutLink("/games/link.csv", "/games/units.csv");
  EXPECT_EQ(Run(memory, {"export", kFile, "-o", "/games/hard.csv"}), kExitError);
  EXPECT_EQ(err_.str(), "eqptool: /games/hard.csv: is the equipment file itself; choose another output file\n");
  ASSERT_EQ(Run(memory, {"export", kFile, "-o", "/games/link.csv"}), kExitOk) << err_.str();
  EXPECT_TRUE(memory.Bytes("/games/units.csv").starts_with("index,name,"));
  FileStatus link;
  // The false asks for the status of the link itself instead of its target. A save that renamed a
  // new file over the link would leave a regular file here.
  ASSERT_EQ(memory.Status("/games/link.csv", false, link), 0);
  EXPECT_EQ(link.type, FileType::Symlink);
}

TEST_F(EqptoolTest, AFileTooShortForTheMarkerIsNamedInTheFileChecksWords) {
  MemoryFileSystem memory;
  // The length is given because the second byte is zero and would otherwise end the string after
  // one byte.
  memory.Put(kFile, std::string("\x03\x00", 2));
  for (const char* command : {"export", "show"}) {
    std::vector<std::string> args{command, kFile};
    // export needs only the file, but show has to be told a unit; without one it could fail over
    // its arguments before the file is looked at.
    if (args[0] == "show") args.push_back("1");
    EXPECT_EQ(Run(memory, args), kExitError) << command;
    // The first comparison ties the command to the words of CheckEquipmentFile, the second pins
    // the words themselves. Together they fail both when a command goes its own way and when the
    // shared message changes.
    EXPECT_EQ(err_.str(), "eqptool: " + CheckEquipmentFile(memory, kFile).message + "\n") << command;
    EXPECT_EQ(err_.str(), std::string("eqptool: ") + kFile + ": too short to be an equipment file\n") << command;
  }
}

TEST_F(EqptoolTest, AFileCutShortAfterItsCheckIsNamedWithWhereItEnded) {
  MemoryFileSystem memory;
  const std::string bytes = MakeEquipmentFile({.unitCount = 420});
  memory.Put(kFile, bytes.substr(0, 10002));
  // The check sees the full length of 420 units and passes, and then the read stops at byte 10002,
  // as if the file had been cut between the two.
  memory.SetApparentSize(kFile, static_cast<std::int64_t>(bytes.size()));  // as its length was looked at
  for (std::vector<std::string> args : {std::vector<std::string>{"export", kFile, "-o", "/games/units.csv"},
                                        std::vector<std::string>{"diff", kFile, kFile}}) {
    EXPECT_EQ(Run(memory, args), kExitError) << args[0];
    EXPECT_EQ(err_.str(), std::string("eqptool: ") + kFile + ": file ended after 10002 bytes while reading its units\n")
        << args[0];
    EXPECT_EQ(out_.str(), "") << args[0];
  }
  // export had an output to write, so this also shows that the failed run left neither that file
  // nor a temporary one behind.
  EXPECT_EQ(memory.Names(), std::vector<std::string>{kFile});
}

// Syncing the folder is what makes a new name last through a power cut, and it comes after the
// file is in place. A failure there therefore cannot be reported as "not written", yet it may not
// count as success either.
TEST_F(EqptoolTest, AnOutputWhoseFolderCannotBeSyncedIsReportedAlthoughItIsInPlace) {
  const std::string bytes = MakeEquipmentFile({.unitCount = 12, .seed = 4, .trailingBytes = "tail"});
  const std::vector<std::string> commands[] = {
      {"export", kFile, "-o", "/games/OUT"},  // written whole from text
      {"merge", "/games/BASE.EQP", "/games/BASE.EQP", kFile, "-o", "/games/OUT"},  // with the bytes of ours
  };
  for (const std::vector<std::string>& command : commands) {
    MemoryFileSystem memory;
    memory.Put(kFile, bytes);
    memory.Put("/games/BASE.EQP", bytes);
    FaultyFileSystem faulty(memory);
    // Makes each call of this name fail, wherever it comes in the run, so the test does not depend
    // on call numbers that differ between the two commands.
    faulty.failEvery = "SyncFolderOf";
    EXPECT_EQ(Run(faulty, command), kExitError) << command[0];
    EXPECT_EQ(err_.str(), "eqptool: /games/OUT: it was written, but its folder could not be synced, so a power cut "
                          "may undo it: " + SystemReason(ENOSPC) + "\n")
        << command[0];
    EXPECT_TRUE(memory.Has("/games/OUT")) << command[0];
  }
}

/// A command that saves the equipment file, and what its input is.
struct SavingCommand {
  // Names the command in failure messages; it is not used to run it.
  const char* what;
  std::vector<std::string> args;
  std::string input;  ///< at /games/in.csv
};

/// How an attempt ended.
enum class Ended { Done, Failed, Killed };

// A clean run first records the sequence of file calls. Then the command is repeated from the same
// start once per call and kind of fault, with that call failing or the run killed there. Whatever
// happened, a later repair must leave the old file or the complete new one, and no extra files.
TEST_F(EqptoolTest, ASaveOfImportSetOrCopyThatFailsOrIsCutShortLeavesTheFileWhole) {
  const SavingCommand commands[] = {
      {"import", {"import", kFile, "/games/in.csv"}, "index,SoftAttack,name\n1,7,First\n30,9,Last\n"},
      {"set", {"set", kFile, "30", "SoftAttack=9", "name=Last"}, ""},
      {"copy", {"copy", kFile, "1", "30", "--with-name"}, ""},
  };
  const std::string old = MakeEquipmentFile({.unitCount = 30, .seed = 8, .trailingBytes = std::string(70, '\x7F')});
  for (const SavingCommand& command : commands) {
    // Each attempt needs untouched files, since the previous one may have left a half-finished
    // save. The CSV is added only for import, so the set of names differs between commands and is
    // taken anew for each.
    const auto fresh = [&] {
      MemoryFileSystem memory;
      memory.Put(kFile, old);
      if (!command.input.empty()) memory.Put("/games/in.csv", command.input);
      return memory;
    };
    MemoryFileSystem clean = fresh();
    // With no fault set this only counts and logs the calls as it passes them on.
    FaultyFileSystem counting(clean);
    ASSERT_EQ(Run(counting, command.args), kExitOk) << command.what << err_.str();
    const std::string saved = clean.Bytes(kFile);
    // If the command changed nothing, old and saved would be equal and the checks for a torn file
    // below would lose their meaning.
    ASSERT_NE(saved, old) << command.what;
    const std::vector<std::string> names = clean.Names();

    // A call number means the same call here as in the log because both runs start from the same
    // files and take the same steps up to the fault. The loop thus reaches each call of the clean
    // run, reads as well as writes.
    for (int call = 0; call < counting.calls; ++call) {
      for (const bool crash : {false, true}) {
        // A kill at a close comes after the close (many run in destructors): the same as one at the next call.
        if (crash && counting.log[static_cast<std::size_t>(call)] == "Close") continue;
        const std::string what = std::string(command.what) + (crash ? ", killed at call " : ", failing call ") +
                                 std::to_string(call) + " (" + counting.log[static_cast<std::size_t>(call)] + ")";
        MemoryFileSystem memory = fresh();
        FaultyFileSystem faulty(memory);
        (crash ? faulty.crashCall : faulty.failCall) = call;
        Ended ended = Ended::Done;
        // SimulatedCrash has to leave Run as an exception. It stands for the process ending at
        // that point, so no exit status exists and the message is not checked in that case.
        try {
          ended = Run(faulty, command.args) == kExitOk ? Ended::Done : Ended::Failed;
        } catch (const SimulatedCrash&) {
          ended = Ended::Killed;
        }
        // A run may end well although a call failed, if the command can do without that call.
        // Success is then a promise, so the file must hold the new contents. A failed run gets no
        // such check, as the fault may come after the new file is in place.
        if (ended == Ended::Done) {
          EXPECT_EQ(memory.Bytes(kFile), saved) << what << ": a command that succeeded has saved";
        }
        if (ended == Ended::Failed) {
          const std::string message = err_.str();
          EXPECT_TRUE(message.starts_with("eqptool: ")) << what << ": " << message;
          // One line break means one message: a fault in the save is not followed by a second
          // complaint from the cleanup.
          EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << what << ": " << message;
        }
        // A command that only reads leaves a cut-short save as it is; the next one that writes finishes it:
        // the file as before or as after, nothing beside it.
        const std::string left = memory.Bytes(kFile);
        const std::vector<std::string> leftNames = memory.Names();
        // This run uses the memory file system directly, without faults. A reader must get usable
        // units even in the middle of a cut-short save, while the two checks after it make sure it
        // has not done the repair itself.
        EXPECT_NE(Run(memory, {"export", kFile}), kExitError) << what << ": " << err_.str();
        EXPECT_TRUE(memory.Bytes(kFile) == left) << what << ": export wrote the file";
        EXPECT_EQ(memory.Names(), leftNames) << what << ": export changed the names";
        // The step a writing command takes before its own work. Only after it do the checks below
        // demand a whole file and the same names as after a clean run.
        EXPECT_TRUE(FinishInterruptedSave(memory, kFile, RescuePlacesFromEnvironment()).usable) << what;
        EXPECT_TRUE(memory.Bytes(kFile) == old || memory.Bytes(kFile) == saved) << what << ": the file is torn";
        EXPECT_EQ(memory.Names(), names) << what << ": something was left beside the file";
      }
    }
  }
}

// Runs set over a table of arguments and compares status, both streams and whether the file
// changed. The values rest on the demo file with seed 3, so another seed or a change to the demo
// units changes the expected texts.
TEST_F(EqptoolTest, SetListsWhatItChangesInTheTermsGivenAndHintsAtTheOtherTerms) {
  const std::string bytes = MakeEquipmentFile({.unitCount = 8, .seed = 3});
  const std::string unit5 = "unit 5 \"L\u00e9gion Ostra AA Gun \"\n";
  const std::string notChanged = std::string(kFile) + " not changed: 1 problem in the command line\n";
  // Cost is stored in twelfths of what the editor shows: 36 is shown as 432, and 200 as 2,400.
  // With --shown, Cost+=12.0 gives 444, stored as 37, but Cost+=5 gives 437, which no stored value
  // stands for. Without it, 264 is too large for a byte, yet it would be 22 in the editor's terms,
  // hence the hint.
  const struct {
    std::vector<std::string> args;  ///< after "set FILE"
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {{"5", "Cost=200"}, kExitOk,
       unit5 + "  Cost: 36 -> 200 (as the editor shows it: 432 -> 2,400)\n1 unit changed in " + kFile + "\n", ""},
      {{"5", "Type=6", "ReleaseYear=44", "SoftAttack=9"}, kExitOk,
       unit5 + "  Type: 5 -> 6 (as the editor shows it: Anti-Aircraft -> Air-Defense)\n  SoftAttack: 1 -> 9\n"
               "  ReleaseYear: 42 -> 44 (as the editor shows it: 12.42 -> 12.44)\n1 unit changed in " + kFile + "\n",
       ""},
      {{"5", "--shown", "Cost=2400", "ReleaseDate=1.40", "Range=9"}, kExitOk,
       unit5 + "  Range: 5 -> 9\n  Cost: 432 -> 2400 (stored: 36 -> 200)\n"
               "  ReleaseDate: 12.42 -> 1.40 (stored: month 12 year 42 -> month 1 year 40)\n1 unit changed in " +
           kFile + "\n",
       ""},
      {{"l\u00e9gion ostra aa gun", "SoftAttack=9", "-n"}, kExitOk,
       unit5 + "  SoftAttack: 1 -> 9\n1 unit would change in " + kFile + " (dry run, nothing written)\n", ""},
      // Changes by a number, in the terms given.
      {{"5", "Cost+=12"}, kExitOk,
       unit5 + "  Cost: 36 -> 48 (as the editor shows it: 432 -> 576)\n1 unit changed in " + kFile + "\n", ""},
      {{"5", "--shown", "Cost+=12.0"}, kExitOk,
       unit5 + "  Cost: 432 -> 444 (stored: 36 -> 37)\n1 unit changed in " + kFile + "\n", ""},
      {{"5", "SoftAttack-=2"}, kExitDifferent, "",
       "unit 5: column SoftAttack: 1 - 2 gives -1, out of range 0 to 255 (--clamp stops at 0)\n" + notChanged},
      {{"5", "--shown", "Cost+=5"}, kExitDifferent, "",
       "unit 5: column Cost: 437 is not a multiple of 12 (the file keeps Cost in steps of 12)\n" + notChanged},
      {{"5", "--shown", "Type+=1"}, kExitDifferent, "",
       "unit 5: column Type: += changes numbers, and this is no number\n" + notChanged},
      {{"5", "Range+=x"}, kExitDifferent, "", "unit 5: column Range: \"x\" is not a whole number\n" + notChanged},
      // A change too large for any value is named as typed, never as a sum that was not asked for.
      {{"5", "Cost+=99999999999999999999999"}, kExitDifferent, "",
       "unit 5: column Cost: a change by +99999999999999999999999 is out of range from any value\n" + notChanged},
      {{"5", "--shown", "Cost-=1099511627777"}, kExitDifferent, "",
       "unit 5: column Cost: a change by -1099511627777 is out of range from any value\n" + notChanged},
      {{"5", "Cost-=36"}, kExitOk,
       unit5 + "  Cost: 36 -> 0 (as the editor shows it: 432 -> 0)\n1 unit changed in " + kFile + "\n", ""},
      // The editor's terms without --shown: the hint to give it.
      {{"5", "Type=Tank"}, kExitDifferent, "",
       "unit 5: column Type: \"Tank\" is not a whole number; it is a value as the editor shows it, read with --shown\n" +
           notChanged},
      {{"5", "Cost=2,400"}, kExitDifferent, "",
       "unit 5: column Cost: \"2,400\" is not a whole number; it is a value as the editor shows it, read with --shown\n" +
           notChanged},
      {{"5", "Cost=264"}, kExitDifferent, "",
       "unit 5: column Cost: 264 is out of range 0 to 255; it is a value as the editor shows it, read with --shown\n" +
           notChanged},
      {{"5", "ReleaseDate=6.41"}, kExitDifferent, "",
       "unit 5: column ReleaseDate: a column of the editor's view, read with --shown\n" + notChanged},
      // Several units: every one is listed, a refused value is said once.
      {{"--units", "5-6", "SoftAttack=9"}, kExitOk,
       unit5 + "  SoftAttack: 1 -> 9\nunit 6 \"Brand SAM Site Mk4\"\n  SoftAttack: 5 -> 9\n2 units changed in " + kFile +
           "\n",
       ""},
      {{"--units", "5-6", "SoftAttack=900"}, kExitDifferent, "",
       "unit 5: column SoftAttack: 900 is out of range 0 to 255\n" + notChanged},
      {{"--name", "brand", "--units", "1-4", "Range-=1"}, kExitOk,
       "unit 2 \"Brand Scouts\"\n  Range: 5 -> 4\nunit 4 \"Brand Howitzer M2\"\n  Range: 4 -> 3\n2 units changed in " +
           std::string(kFile) + "\n",
       ""},
      {{"--where", "Type=Fortification", "--shown", "Range+=1"}, kExitOk,
       "unit 7 \"Ostra Bunker\"\n  Range: 4 -> 5\n1 unit changed in " + std::string(kFile) + "\n", ""},
      {{"--where", "Type=7", "--where", "Range=9", "Range=1"}, kExitDifferent, "",
       std::string("eqptool: no unit matches the selection in ") + kFile + "\n"},
      {{"--where", "type=tank", "-s", "--where", "range<5", "range+=1"}, kExitOk,
       "unit 1 \"Ostra Tank Mk4\"\n  Range: 4 -> 5\n1 unit changed in " + std::string(kFile) + "\n", ""},
      {{"--where", "Type=Tank", "Range=1"}, kExitError, "",
       "eqptool: --where \"Type=Tank\": column 6: \"Tank\" is not a whole number; it is a value as the editor shows "
       "it, read with --shown\n"},
      {{"--where", "Kind=1", "Range=1"}, kExitError, "",
       "eqptool: --where \"Kind=1\": column 1: unknown field \"Kind\": a field is named as export names its column or "
       "as show labels it\n"},
  };
  MemoryFileSystem memory;
  for (const auto& c : cases) {
    // Puts the original file back before each case, since the cases before may have saved.
    memory.Put(kFile, bytes);
    std::vector<std::string> args{"set", kFile};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(Run(memory, args), c.status) << c.args[1];
    EXPECT_EQ(out_.str(), c.out) << c.args[1];
    EXPECT_EQ(err_.str(), c.err) << c.args[1];
    // Read from the expected result: success without the words "dry run" means a save. The
    // comparison below then works both ways, so a refused command that writes fails as surely as a
    // successful one that does not.
    const bool written = c.status == kExitOk && c.out.find("dry run") == std::string::npos;
    EXPECT_EQ(memory.Bytes(kFile) != bytes, written) << c.args[1];
  }
}

/// The units a command's output names, in its order: "unit N" lines (show, set, diff), the
/// first cell of CSV rows after the header (export, list --format csv), the first word of a
/// table's rows after its two header lines (list).
std::vector<int> UnitsNamed(const std::string& command, const std::string& out) {
  std::vector<int> units;
  std::istringstream lines(out);
  std::size_t row = 0;
  for (std::string line; std::getline(lines, line); ++row) {
    if (command == "export" || command == "list csv") {
      // std::stoi reads the leading digits and stops at the comma, so "2,Renamed" gives 2. Row 0
      // is the header and would make it throw.
      if (row > 0) units.push_back(std::stoi(line));
    } else if (command == "list") {
      // The numbers are right-aligned, and std::stoi skips the blanks before them.
      if (row > 1) units.push_back(std::stoi(line));
    } else if (line.starts_with("unit ") && line.find(": only in") == std::string::npos) {
      // Skips the five characters of "unit ". The condition above leaves out the lines of diff
      // about a unit that only one file has, as those are not compared units.
      units.push_back(std::stoi(line.substr(5)));
    }
  }
  return units;
}

TEST_F(EqptoolTest, OneSelectionPicksTheSameUnitsOnEveryCommand) {
  MemoryFileSystem memory;
  const std::string bytes = MakeEquipmentFile({.unitCount = 40, .seed = 6});
  // Made from the same options as the bytes, so it holds the same units. The expected selections
  // are worked out from it without using the commands' own code for selecting.
  const UnitTable table = MakeDemoTable({.unitCount = 40, .seed = 6});
  // B: every unit renamed, so that diff lists every unit it compares.
  std::string renamed = bytes;
  for (int unit = 1; unit <= UnitCount(table); ++unit) {
    // Overwrites the 20 bytes of the name with 20 others, so no offset moves. The values stay as
    // they were, which means a selection by value picks the same units in both files of the diff.
    renamed.replace(static_cast<std::size_t>(RecordOffset(unit)), 20, 20, 'Z');
  }
  memory.Put(kFile, bytes);
  memory.Put("/games/B.EQP", renamed);
  // Each command, run on the file with a selection, names the units it picks.
  const struct {
    // Tells UnitsNamed how to read the output; "list" and "list csv" run the same command but
    // print differently.
    std::string command;
    std::vector<std::string> args;  // the selection goes after these
  } commands[] = {
      {"export", {"export", kFile}},
      {"list", {"list", kFile}},
      {"list csv", {"list", kFile, "--format", "csv"}},
      {"show", {"show", kFile}},
      {"set", {"set", kFile, "-n", "name=ZZ"}},
      {"diff", {"diff", kFile, "/games/B.EQP"}},
  };
  // Each selection, with the units it must pick, worked out here from the values themselves.
  const auto where = [&](auto holds) {
    std::vector<int> units;
    for (int unit = 1; unit <= UnitCount(table); ++unit) {
      // The unit's number is passed along with its values so that a selection with --units can be
      // worked out in the same way.
      if (holds(UnitAt(table, unit).Stats, unit)) units.push_back(unit);
    }
    return units;
  };
  const struct {
    std::vector<std::string> selection;
    std::vector<int> units;
  } selections[] = {
      {{"--where", "Movement>10"}, where([](const UnitStats& s, int) { return s.Movement > 10; })},
      {{"-w", "Movement<=10", "--where", "Cost>=30", "--units", "1-20"},
       where([](const UnitStats& s, int u) { return s.Movement <= 10 && s.Cost >= 30 && u <= 20; })},
      {{"--shown", "--where", "type=fighter|TANK"},
       where([](const UnitStats& s, int) { return s.Type == unit_type::Fighter || s.Type == unit_type::Tank; })},
      {{"--shown", "--where", "Cost!=240|360", "--where", "ReleaseDate<6.41"},
       where([](const UnitStats& s, int) {
         // The selection is in the editor's terms, the values here are stored ones: 240 and 360
         // divided by 12 are 20 and 30, and != with two values means neither of them. Dates
         // compare by year first, so 12.40 and 5.41 come before 6.41, though 12 is the larger
         // month.
         return s.Cost != 20 && s.Cost != 30 && (s.ReleaseYear < 41 || (s.ReleaseYear == 41 && s.ReleaseMonth < 6));
       })},
  };
  for (const auto& s : selections) {
    ASSERT_FALSE(s.units.empty()) << s.selection.back();  // else the table tests nothing
    for (const auto& c : commands) {
      std::vector<std::string> args = c.args;
      args.insert(args.end(), s.selection.begin(), s.selection.end());
      // Each unit has another name in B.EQP, so any selection that picks a unit makes diff report
      // a difference, while the other commands simply succeed.
      EXPECT_EQ(Run(memory, args), c.command == "diff" ? kExitDifferent : kExitOk) << c.command << err_.str();
      EXPECT_EQ(UnitsNamed(c.command, out_.str()), s.units) << c.command << ' ' << s.selection.back();
    }
  }
  // A malformed expression and one that selects nothing are said alike by every command; nothing is written.
  const struct {
    std::vector<std::string> selection;
    int status;
    // Left empty where the expression is sound but nothing matches; the message is then searched
    // for the shared words instead of compared whole. Movement>255 is such a case: it is well
    // formed, but no stored byte is that large.
    std::string err;
  } refusals[] = {
      {{"--where", "Movement>>10"}, kExitError,
       "eqptool: --where \"Movement>>10\": column 10: expected a value after \">\", found \">\"; the operators are "
       "=, !=, <, <=, >, >= or ~\n"},
      {{"--where", "Type=Tank"}, kExitError,
       "eqptool: --where \"Type=Tank\": column 6: \"Tank\" is not a whole number; it is a value as the editor shows "
       "it, read with --shown\n"},
      {{"--shown", "--where", "Cost=22"}, kExitError,
       "eqptool: --where \"Cost=22\": column 6: 22 is not a multiple of 12: the file keeps Cost in steps of 12; it is a "
       "stored value, read without --shown\n"},
      {{"--where", "Movement>255"}, kExitDifferent, ""},
      {{"--name", "no such unit"}, kExitDifferent, ""},
  };
  for (const auto& r : refusals) {
    for (const auto& c : commands) {
      std::vector<std::string> args = c.args;
      args.insert(args.end(), r.selection.begin(), r.selection.end());
      EXPECT_EQ(Run(memory, args), r.status) << c.command << ' ' << r.selection.back();
      EXPECT_EQ(out_.str(), "") << c.command;
      if (r.err.empty()) {
        EXPECT_NE(err_.str().find("no unit matches the selection in " + std::string(kFile)), std::string::npos)
            << c.command << err_.str();
      } else {
        EXPECT_EQ(err_.str(), r.err) << c.command;
      }
    }
  }
  // Holds for all the runs above at once: set had -n in its arguments, and no other command in the
  // table writes to the equipment file.
  EXPECT_EQ(memory.Bytes(kFile), bytes);
}

TEST_F(EqptoolTest, AFieldIsNamedByItsColumnOrItsLabelInAnySpelling) {
  MemoryFileSystem memory;
  const std::string bytes = MakeEquipmentFile({.unitCount = 8, .seed = 3});
  // Each spelling sets unit 5's Soft Attack, or Release Date with --shown, and selects it by the same name.
  const struct {
    std::string field;
    bool shown;
    // A part of the message expected on refusal, not the whole of it.
    std::string problem;  // empty: taken
  } cases[] = {
      {"SoftAttack", false, ""},
      {"softattack", false, ""},
      {"Soft Attack", false, ""},
      {"\"Soft Attack\"", false, ""},
      {"soft_attack", false, ""},
      {"SOFT ATTACK", false, ""},
      {"Release Date", true, ""},
      {"releasedate", true, ""},
      {"Close/ASW Defense", false, ""},
      {"SoftAtack", false, "did you mean SoftAttack?"},
      {"Relase Date", true, "did you mean ReleaseDate"},
      {"Release Date", false, "a column of the editor's view, read with --shown"},
  };
  for (const auto& c : cases) {
    memory.Put(kFile, bytes);
    // Searching for "elease" finds the name with a large or a small R. "Relase Date" is missed and
    // gets 201, which does no harm because its name is refused anyway.
    const std::string value = c.field.find("elease") != std::string::npos ? "6.46" : "201";  // no other unit's
    std::vector<std::string> args{"set", kFile, "5", c.field + '=' + value};
    if (c.shown) args.push_back("--shown");
    const int status = Run(memory, args);
    EXPECT_EQ(status, c.problem.empty() ? kExitOk : kExitDifferent) << c.field << err_.str();
    // For an accepted name the text sought is empty, which is found in any string, so this line
    // tests only the refusals.
    EXPECT_NE(err_.str().find(c.problem), std::string::npos) << c.field << err_.str();
    if (!c.problem.empty()) continue;
    // Uses the same spelling in two more places, the expression and the column list. The value
    // belongs to unit 5 alone after the set above, so finding exactly that unit shows that both
    // commands mean the same field.
    args = {"list", kFile, "--where", c.field + '=' + value, "--format", "csv", "--columns", c.field};
    if (c.shown) args.push_back("--shown");
    ASSERT_EQ(Run(memory, args), kExitOk) << c.field << err_.str();
    EXPECT_EQ(UnitsNamed("list csv", out_.str()), std::vector<int>{5}) << c.field << out_.str();
  }
}

TEST_F(EqptoolTest, ListsTheDefaultColumnsWithinEightyColumns) {
  MemoryFileSystem memory;
  std::string bytes = MakeEquipmentFile({.unitCount = 120, .seed = 5});
  // Unit 100 as wide as stored values go: a name of 20 characters, every number at its most.
  const std::size_t record = static_cast<std::size_t>(RecordOffset(100));
  // The name fills all 20 bytes, so there is no zero byte to end it and the reader has to stop at
  // the field's length.
  bytes.replace(record, 20, "Widest Name Possible");
  // These are the bytes of the seven number columns that list prints by default; 21 is Soft Attack
  // and 41 is Cost, for example. Each becomes 255, the widest number a byte can give.
  for (const std::size_t offset : {20, 21, 22, 23, 24, 36, 41}) bytes[record + offset] = static_cast<char>(255);
  memory.Put(kFile, bytes);
  // Asked for as 100,7 but expected as 7, then 100: a list follows the file's order, not that of
  // --units.
  ASSERT_EQ(Run(memory, {"list", kFile, "--units", "100,7"}), kExitOk) << err_.str();
  EXPECT_EQ(out_.str(),
            "                              ----- Attack ------\n"
            "  # Name                 Type Soft Hard Air Naval Cost Movement\n"
            "  7 Orlen Bunker M2         7    0   16  18     4   31        8\n"
            "100 Widest Name Possible  255  255  255 255   255  255      255\n");
  // In the editor's terms too, where a type is a text of up to 15 characters.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"list", kFile},
                                               std::vector<std::string>{"list", kFile, "--shown"}}) {
    ASSERT_EQ(Run(memory, args), kExitOk) << err_.str();
    std::istringstream lines(out_.str());
    for (std::string line; std::getline(lines, line);) {
      std::size_t cells = 0;
      for (std::size_t at = 0; at < line.size(); ++cells) IgnoreResult(NextUtf8Character(line, at), "counted only");
      // At most 79, so the last of eighty columns stays free.
      EXPECT_LE(cells, 79u) << line;
    }
  }
}

TEST_F(EqptoolTest, ImportIgnoreUnknownNamesTheSkippedColumnsInItsSummary) {
  MemoryFileSystem memory;
  const std::string bytes = MakeEquipmentFile({.unitCount = 8, .seed = 3});
  memory.Put(kFile, bytes);
  // The quoted cell contains a comma. If skipping a column were done by splitting at commas, the 9
  // would no longer fall under SoftAttack.
  memory.Put("/games/in.csv", "index,notes,SoftAttack,Extra\n5,\"stronger, for the test\",9,x\n");
  EXPECT_EQ(Run(memory, {"import", kFile, "/games/in.csv"}), kExitDifferent);
  EXPECT_EQ(err_.str(), "/games/in.csv:1: column notes: unknown column name\n"
                        "/games/in.csv:1: column Extra: unknown column name\n" +
                            std::string(kFile) + " not changed: 2 problems in /games/in.csv\n");
  ASSERT_EQ(Run(memory, {"import", kFile, "/games/in.csv", "--ignore-unknown", "-n"}), kExitOk) << err_.str();
  EXPECT_EQ(out_.str(), "unit 5 \"L\u00e9gion Ostra AA Gun \"\n  SoftAttack: 1 -> 9\n1 unit would change in " +
                            std::string(kFile) + " (columns skipped: notes, Extra) (dry run, nothing written)\n");
  ASSERT_EQ(Run(memory, {"import", kFile, "/games/in.csv", "--ignore-unknown"}), kExitOk) << err_.str();
  EXPECT_EQ(out_.str(), "1 unit changed in " + std::string(kFile) + " (columns skipped: notes, Extra)\n");
  // Byte 21 of the record is Soft Attack. It was 1 before, as the dry run's listing shows, so 9
  // proves that the known column was written while the others were skipped.
  EXPECT_EQ(memory.Bytes(kFile)[static_cast<std::size_t>(RecordOffset(5) + 21)], 9);
}

// Builds the expected output of --all from eight separate runs of show, so the two views cannot
// drift apart. The raw view is then checked against known stored values.
TEST_F(EqptoolTest, ShowAllIsOneFieldALineAndShowRawTheStoredValues) {
  MemoryFileSystem memory;
  memory.Put(kFile, MakeEquipmentFile({.unitCount = 8, .seed = 3}));
  ASSERT_EQ(Run(memory, {"show", "--all", kFile}), kExitOk) << err_.str();
  const std::string all = out_.str();
  EXPECT_EQ(all.find('\r'), std::string::npos);
  // Each line of a unit is its line of the form's view, led by the unit: any one line says whose value it is.
  std::string expected;
  for (int unit = 1; unit <= 8; ++unit) {
    ASSERT_EQ(Run(memory, {"show", kFile, std::to_string(unit)}), kExitOk);
    std::istringstream form(out_.str());
    std::string line;
    std::getline(form, line);  // unit N "NAME"
    const std::size_t quote = line.find('"');
    // Takes the name out of its quotes: in a line of 11 characters with the first quote at 7, the
    // 2 characters from 8 on. Blanks inside the quotes stay, which is why unit 5 has one before
    // its colon below.
    const std::string lead = std::to_string(unit) + ' ' + line.substr(quote + 1, line.size() - quote - 2) + ": ";
    // An empty line separates units, and none comes before the first.
    if (unit > 1) expected += '\n';
    while (std::getline(form, line)) {
      const std::size_t colon = line.find(':');
      // Drops the indent of two, keeps the label up to and including its colon (colon - 1
      // characters from position 2), and shrinks the padding before the value to one blank. "
      // Cost:    432" becomes "Cost: 432" after the lead.
      expected += lead + line.substr(2, colon - 1) + ' ' + line.substr(line.find_first_not_of(' ', colon + 1)) + '\n';
    }
  }
  EXPECT_EQ(all, expected);
  EXPECT_NE(all.find("\n5 L\u00e9gion Ostra AA Gun : Cost: 432\n"), std::string::npos) << all;
  ASSERT_EQ(Run(memory, {"show", "--all", "--raw", kFile}), kExitOk) << err_.str();
  EXPECT_NE(out_.str().find("\n5 L\u00e9gion Ostra AA Gun : Cost: 36\n"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("\n8 "), std::string::npos) << out_.str();

  ASSERT_EQ(Run(memory, {"show", "--raw", kFile, "5"}), kExitOk) << err_.str();
  const std::string raw = out_.str();
  EXPECT_TRUE(raw.starts_with("unit 5 \"L\u00e9gion Ostra AA Gun \"\n  Type:             5\n  SoftAttack:       1\n"))
      << raw;
  for (const char* line : {"\n  Cost:             36\n", "\n  ReleaseMonth:     12\n  ReleaseYear:      42\n",
                           "\n  RawByte41:        "}) {
    EXPECT_NE(raw.find(line), std::string::npos) << line << raw;
  }
  // The first 1 is the heading line. Counting all 29 lines catches a field that is added or lost
  // although the lines looked for above are still there.
  EXPECT_EQ(std::count(raw.begin(), raw.end(), '\n'), 1 + 25 + 3);
}

TEST_F(EqptoolTest, MergeConflictsListsTheConflictsAgainAndWritesNothing) {
  MemoryFileSystem memory;
  std::string base = MakeEquipmentFile({.unitCount = 8, .seed = 3});
  std::string ours = base;
  std::string theirs = base;
  // Both sides change the Cost of unit 5 away from the base's 36, to 20 and to 30, which makes the
  // conflict. Times 12 these are the 432, 240 and 360 that the message gives as shown.
  ours[static_cast<std::size_t>(RecordOffset(5) + 41)] = 20;
  theirs[static_cast<std::size_t>(RecordOffset(5) + 41)] = 30;
  // Only theirs changes this field, so a merge can take it without asking, and it must not appear
  // among the conflicts.
  theirs[static_cast<std::size_t>(RecordOffset(6) + 21)] = 4;
  memory.Put("/m/BASE", base);
  memory.Put("/m/OURS", ours);
  memory.Put("/m/THEIRS", theirs);
  ASSERT_EQ(Run(memory, {"merge", "--conflicts", "/m/BASE", "/m/OURS", "/m/THEIRS"}), kExitDifferent) << err_.str();
  EXPECT_EQ(out_.str(), "conflict in unit 5 \"L\u00e9gion Ostra AA Gun \", Cost: base 36, ours 20, theirs 30 (shown 432, "
                        "240, 360)\n");
  EXPECT_EQ(err_.str(), "");
  EXPECT_EQ(memory.Bytes("/m/OURS"), ours);
  // Ours is now the base itself, so each change in theirs stands unopposed: nothing is listed and
  // the status is success. BASE is also the file a normal merge would write, hence the check that
  // it is unaltered.
  ASSERT_EQ(Run(memory, {"merge", "--conflicts", "/m/BASE", "/m/BASE", "/m/THEIRS"}), kExitOk);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(memory.Bytes("/m/BASE"), base);
}

TEST_F(EqptoolTest, AnInputOfAnyLineEndsIsReadAtAnySize) {
  // About 1.8 MiB of CSV, more than the longest line: every line end counts as one, however large the input.
  MemoryFileSystem memory;
  memory.Put(kFile, MakeEquipmentFile({.unitCount = 20000, .seed = 2}));
  ASSERT_EQ(Run(memory, {"export", kFile}), kExitOk) << err_.str();
  const std::string crlf = out_.str();
  // Guards the test's purpose: the input as a whole has to be larger than the limit for one line.
  // If a lone CR were not taken as a line end, the CR case would look like a single line above
  // that limit.
  ASSERT_GT(crlf.size(), std::size_t{1} << 20);
  // Replaces each CR LF by `end`. The text must finish with CR LF, as the result of find is used
  // without a check; each step then moves past the two characters found.
  const auto withLineEnd = [](std::string text, const std::string& end) {
    std::string out;
    for (std::size_t at = 0, next; at < text.size(); at = next + 2) {
      next = text.find("\r\n", at);
      out += text.substr(at, next - at) + end;
    }
    return out;
  };
  // Exactly 1 MiB. One more x puts a line over the limit, and one x less gives the long line that
  // is still read.
  const std::string longLine(std::size_t{1} << 20, 'x');
  const struct {
    const char* what;
    std::string csv;
    int status;
    std::string err;
  } cases[] = {
      {"CR LF", crlf, kExitOk, ""},
      {"LF", withLineEnd(crlf, "\n"), kExitOk, ""},
      {"CR", withLineEnd(crlf, "\r"), kExitOk, ""},
      // A line too long is still found, and named by its number in each kind of line ends.
      {"CR, then a line too long", "index\r1\r" + longLine + "x\r", kExitError,
       "eqptool: /games/in.csv:3: line longer than 1 MiB; not read\n"},
      {"CR LF, then a line too long", "index\r\n1\r\n" + longLine + "x\r\n", kExitError,
       "eqptool: /games/in.csv:3: line longer than 1 MiB; not read\n"},
      {"the longest line", "index\r" + longLine.substr(1) + "\r", kExitDifferent, ""},
  };
  for (const auto& c : cases) {
    memory.Put("/games/in.csv", c.csv);
    // A dry run, so the file stays as exported and the three copies of its own CSV find nothing to
    // change.
    EXPECT_EQ(Run(memory, {"import", kFile, "/games/in.csv", "--dry-run"}), c.status) << c.what << ": " << err_.str();
    if (c.status == kExitDifferent) {
      EXPECT_EQ(err_.str().find("longer than"), std::string::npos) << c.what;  // read, and its cells checked
    } else {
      EXPECT_EQ(err_.str(), c.err) << c.what;
    }
  }
}

// Runs each command with names that would be taken for options if they stood before the two
// dashes. The files are shared by all the lines, so later commands work on what import, set and
// copy have saved.
TEST_F(EqptoolTest, AfterTwoDashesEveryCommandTakesANameThatBeginsWithADash) {
  // As git's textconv and merge driver give names, relative: "-n.EQP" would otherwise be an option.
  MemoryFileSystem memory;
  memory.Put("-n.EQP", MakeEquipmentFile({.unitCount = 6, .seed = 5}));
  memory.Put("-i.csv", "index,Range\n2,3\n");
  const std::vector<std::vector<std::string>> lines = {
      {"export", "-o", "-x.csv", "--", "-n.EQP"},
      {"import", "--", "-n.EQP", "-i.csv"},
      {"diff", "--", "-n.EQP", "-n.EQP"},
      {"show", "--all", "--", "-n.EQP"},
      {"show", "--", "-n.EQP", "2"},
      {"set", "--", "-n.EQP", "2", "Range=4"},
      {"copy", "--", "-n.EQP", "2", "3"},
      {"merge", "--", "-n.EQP", "-n.EQP", "-n.EQP"},
      {"kept", "--", "-n.EQP"},
  };
  for (const std::vector<std::string>& args : lines) {
    // Success is expected of diff and merge as well, since they are given the same file in each
    // place and so find neither a difference nor a conflict.
    EXPECT_EQ(Run(memory, args), kExitOk) << args[0] << ": " << err_.str();
  }
  // The output name also begins with a dash but stands before the two dashes, as the value of -o.
  // The file under that very name shows that it was taken as a name there too.
  EXPECT_TRUE(memory.Bytes("-x.csv").starts_with("index,name,"));
}

}  // namespace
}  // namespace kest
