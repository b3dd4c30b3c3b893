// eqptool on files in memory and on file calls that fail: every command reaches
// its files through the file layer, and a save of import or set that fails or is
// cut short at any call leaves the equipment file whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "eqptool/eqptool_test_support.h"
#include "equipment/equipment_file.h"
#include "equipment/rescue.h"
#include "equipment/safe_save.h"
#include "equipment/unit_tables.h"
#include "testing/memory_files.h"
#include "tools/demo_file.h"

namespace kest {
namespace {

constexpr const char* kFile = "/games/UNITS.EQP";

TEST_F(EqptoolTest, CommandsRunOnFilesInMemory) {
  MemoryFileSystem memory;
  const std::string bytes = MakeEquipmentFile({.unitCount = 12, .seed = 4, .trailingBytes = "tail"});
  memory.Put(kFile, bytes);
  ASSERT_EQ(Run(memory, {"export", kFile, "-o", "/games/units.csv"}), kExitOk) << err_.str();
  ASSERT_EQ(Run(memory, {"import", kFile, "/games/units.csv"}), kExitOk) << err_.str();
  EXPECT_EQ(out_.str(), std::string("0 units changed in ") + kFile + "\n");
  EXPECT_EQ(memory.Bytes(kFile), bytes);
  memory.Put("/games/in.csv", "index,name\n2,Renamed\n");
  ASSERT_EQ(Run(memory, {"import", kFile, "/games/in.csv"}), kExitOk) << err_.str();
  EXPECT_EQ(memory.Bytes(kFile).substr(static_cast<std::size_t>(RecordOffset(2)), 8), std::string("Renamed\0", 8));

  memory.Put("/games/BASE.EQP", bytes);
  ASSERT_EQ(Run(memory, {"merge", "/games/BASE.EQP", "/games/BASE.EQP", kFile, "-o", "/games/OUT.EQP"}), kExitOk);
  EXPECT_EQ(memory.Bytes("/games/OUT.EQP"), memory.Bytes(kFile));
  EXPECT_EQ(Run(memory, {"diff", "/games/BASE.EQP", kFile}), kExitDifferent);

  // The same file under another name is refused as the output; through a symlink the file it names is written.
  ASSERT_EQ(memory.Link(kFile, "/games/hard.csv"), 0);
  memory.PutLink("/games/link.csv", "/games/units.csv");
  EXPECT_EQ(Run(memory, {"export", kFile, "-o", "/games/hard.csv"}), kExitError);
  EXPECT_EQ(err_.str(), "eqptool: /games/hard.csv: is the equipment file itself; choose another output file\n");
  ASSERT_EQ(Run(memory, {"export", kFile, "-o", "/games/link.csv"}), kExitOk) << err_.str();
  EXPECT_TRUE(memory.Bytes("/games/units.csv").starts_with("index,name,"));
  FileStatus link;
  ASSERT_EQ(memory.Status("/games/link.csv", false, link), 0);
  EXPECT_EQ(link.type, FileType::Symlink);
}

TEST_F(EqptoolTest, AFileTooShortForTheMarkerIsNamedInTheFileChecksWords) {
  MemoryFileSystem memory;
  memory.Put(kFile, std::string("\x03\x00", 2));
  for (const char* command : {"export", "show"}) {
    std::vector<std::string> args{command, kFile};
    if (args[0] == "show") args.push_back("1");
    EXPECT_EQ(Run(memory, args), kExitError) << command;
    EXPECT_EQ(err_.str(), "eqptool: " + CheckEquipmentFile(memory, kFile).message + "\n") << command;
    EXPECT_EQ(err_.str(), std::string("eqptool: ") + kFile + ": too short to be an equipment file\n") << command;
  }
}

/// A command that saves the equipment file, and what its input is.
struct SavingCommand {
  const char* what;
  std::vector<std::string> args;
  std::string input;  ///< at /games/in.csv
};

/// How an attempt ended.
enum class Ended { Done, Failed, Killed };

TEST_F(EqptoolTest, ASaveOfImportOrSetThatFailsOrIsCutShortLeavesTheFileWhole) {
  const SavingCommand commands[] = {
      {"import", {"import", kFile, "/games/in.csv"}, "index,SoftAttack,name\n1,7,First\n30,9,Last\n"},
      {"set", {"set", kFile, "30", "SoftAttack=9", "name=Last"}, ""},
  };
  const std::string old = MakeEquipmentFile({.unitCount = 30, .seed = 8, .trailingBytes = std::string(70, '\x7F')});
  for (const SavingCommand& command : commands) {
    const auto fresh = [&] {
      MemoryFileSystem memory;
      memory.Put(kFile, old);
      if (!command.input.empty()) memory.Put("/games/in.csv", command.input);
      return memory;
    };
    MemoryFileSystem clean = fresh();
    FaultyFileSystem counting(clean);
    ASSERT_EQ(Run(counting, command.args), kExitOk) << command.what << err_.str();
    const std::string saved = clean.Bytes(kFile);
    ASSERT_NE(saved, old) << command.what;
    const std::vector<std::string> names = clean.Names();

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
        try {
          ended = Run(faulty, command.args) == kExitOk ? Ended::Done : Ended::Failed;
        } catch (const SimulatedCrash&) {
          ended = Ended::Killed;
        }
        if (ended == Ended::Done) {
          EXPECT_EQ(memory.Bytes(kFile), saved) << what << ": a command that succeeded has saved";
        }
        if (ended == Ended::Failed) {
          const std::string message = err_.str();
          EXPECT_TRUE(message.starts_with("eqptool: ")) << what << ": " << message;
          EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << what << ": " << message;
        }
        // A command that only reads leaves a cut-short save as it is; the next one that writes finishes it:
        // the file as before or as after, nothing beside it.
        const std::string left = memory.Bytes(kFile);
        const std::vector<std::string> leftNames = memory.Names();
        EXPECT_NE(Run(memory, {"export", kFile}), kExitError) << what << ": " << err_.str();
        EXPECT_TRUE(memory.Bytes(kFile) == left) << what << ": export wrote the file";
        EXPECT_EQ(memory.Names(), leftNames) << what << ": export changed the names";
        EXPECT_TRUE(FinishInterruptedSave(memory, kFile, RescuePlacesFromEnvironment()).usable) << what;
        EXPECT_TRUE(memory.Bytes(kFile) == old || memory.Bytes(kFile) == saved) << what << ": the file is torn";
        EXPECT_EQ(memory.Names(), names) << what << ": something was left beside the file";
      }
    }
  }
}

}  // namespace
}  // namespace kest
