#include "console/key_line.h"

#include <gtest/gtest.h>

namespace kest {
namespace {

constexpr KeyHint kKeys[] = {{.key = "arrows", .does = "move"}, {.key = "Enter", .does = "edit"},
                             {.key = "Esc", .does = "leave"}};

TEST(KeyLine, KeysLeftStatusRightGivingWayInOrder) {
  int unit = 7;
  bool modified = true;
  bool clean = false;
  int threeChanged = 3;
  int noneChanged = 0;
  const std::string noSpace = "No space left on device";
  const std::string journalled;
  struct Case {
    const char* what;
    std::string fileName;
    const bool* modifiedFlag;
    const int* currentUnit;
    int width;
    std::string line;
    const int* changedUnits = nullptr;
    bool readOnly = false;
    const std::string* noCrashCopy = nullptr;
    bool otherEditor = false;
  };
  const Case cases[] = {
      {"everything fits", "DEMO.EQP", &clean, &unit, 60,
       "arrows move  Enter edit  Esc leave   DEMO.EQP  unit 7 of 420"},
      {"the unsaved mark", "DEMO.EQP", &modified, &unit, 62,
       "arrows move  Enter edit  Esc leave   DEMO.EQP *  unit 7 of 420"},
      {"no unit chosen yet", "DEMO.EQP", &clean, nullptr, 50, "arrows move  Enter edit  Esc leave        DEMO.EQP"},
      {"a long path keeps its end", "/home/someone/games/UNITS.EQP", &modified, &unit, 70,
       "arrows move  Enter edit  Esc leave  ...ames/UNITS.EQP *  unit 7 of 420"},
      {"no room for the name", "UNITS.EQP", &modified, &unit, 54,
       "arrows move  Enter edit  Esc leave    *  unit 7 of 420"},
      {"hints give way before the unit", "UNITS.EQP", &modified, &unit, 40, "arrows move  Esc leave  *  unit 7 of 420"},
      {"no room for the unit", "UNITS.EQP", &modified, &unit, 39, "arrows move  Enter edit  Esc leave    *"},
      {"keys cut at the width", "UNITS.EQP", &modified, &unit, 20, "arrows move  Enter e"},
      {"the units changed", "DEMO.EQP", &modified, &unit, 72,
       "arrows move  Enter edit  Esc leave   DEMO.EQP * 3 changed  unit 7 of 420", &threeChanged},
      {"unsaved with no unit changed", "DEMO.EQP", &modified, &unit, 62,
       "arrows move  Enter edit  Esc leave   DEMO.EQP *  unit 7 of 420", &noneChanged},
      {"hints give way before the count", "UNITS.EQP", &modified, &unit, 50,
       "arrows move  Esc leave  * 3 changed  unit 7 of 420", &threeChanged},
      {"the count gives way after the unit", "UNITS.EQP", &modified, &unit, 49,
       "arrows move  Enter edit  Esc leave    * 3 changed", &threeChanged},
      {"and before the mark", "UNITS.EQP", &modified, &unit, 42, "arrows move  Enter edit  Esc leave       *",
       &threeChanged},
      {"a file that cannot be written", "DEMO.EQP", &clean, &unit, 70,
       "arrows move  Enter edit  Esc leave   DEMO.EQP read-only  unit 7 of 420", nullptr, true},
      {"read-only and changed", "DEMO.EQP", &modified, &unit, 82,
       "arrows move  Enter edit  Esc leave   DEMO.EQP read-only * 3 changed  unit 7 of 420", &threeChanged, true},
      {"the read-only mark stays with the unsaved one", "UNITS.EQP", &modified, &unit, 50,
       "arrows move  Enter edit  Esc leave     read-only *", &threeChanged, true},
      {"a name beyond ASCII", "\xc3\x84\n.EQP", &clean, nullptr, 44, "arrows move  Enter edit  Esc leave   ???.EQP"},
      {"no crash copy", "DEMO.EQP", &modified, &unit, 80,
       "arrows move  Enter edit  Esc leave     no crash copy  * 3 changed  unit 7 of 420", &threeChanged, false,
       &noSpace},
      {"no crash copy wins over the hints", "DEMO.EQP", &modified, &unit, 60,
       "arrows move  Esc leave       no crash copy  *  unit 7 of 420", nullptr, false, &noSpace},
      {"and stays with the unsaved mark", "DEMO.EQP", &modified, &unit, 40,
       "arrows move  Esc leave  no crash copy  *", &threeChanged, false, &noSpace},
      {"a journal holds the changes", "DEMO.EQP", &modified, &unit, 62,
       "arrows move  Enter edit  Esc leave   DEMO.EQP *  unit 7 of 420", nullptr, false, &journalled},
      {"nothing unsaved needs no crash copy", "DEMO.EQP", &clean, &unit, 60,
       "arrows move  Enter edit  Esc leave   DEMO.EQP  unit 7 of 420", nullptr, false, &noSpace},
      {"another editor", "DEMO.EQP", &clean, &unit, 80,
       "arrows move  Enter edit  Esc leave       another editor  DEMO.EQP  unit 7 of 420", nullptr, false, nullptr, true},
      {"both warnings", "DEMO.EQP", &modified, &unit, 80,
       "arrows move  Esc leave  another editor  no crash copy  DEMO.EQP *  unit 7 of 420", nullptr, false, &noSpace,
       true},
  };
  for (const Case& c : cases) {
    const ScreenNotes notes{.fileName = c.fileName, .unitCount = 420, .currentUnit = c.currentUnit,
                            .modifiedFlag = c.modifiedFlag, .changedUnits = c.changedUnits, .readOnly = c.readOnly, .noCrashCopy = c.noCrashCopy,
                            .otherEditor = c.otherEditor, .focus = {},
                            .keys = kKeys};
    const std::string line = KeyLineText(notes, c.width);
    EXPECT_EQ(line, c.line) << c.what;
    EXPECT_EQ(std::ssize(line), c.width) << c.what;
  }
}

TEST(KeyLine, NothingPublishedIsABlankLine) {
  EXPECT_EQ(KeyLineText(ScreenNotes{}, 80), std::string(80, ' '));
}

}  // namespace
}  // namespace kest
