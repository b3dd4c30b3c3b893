/*
 * Checks the text formats of export and import at three levels. One test runs the commands for
 * each entry of TextFormats(), so a newly added format is covered without touching the loop, and
 * checks that help, completion list, written file, detection and import agree. The second gives
 * DetectTextFormat short texts in memory. The last passes a small table of its own to the lookup,
 * message and detection functions, so its results do not depend on the real formats.
 */
#include "eqptool/text_formats.h"

#include <gtest/gtest.h>

#include "eqptool/eqptool_test_support.h"
#include "equipment/unit_tables.h"
#include "tools/demo_file.h"

namespace kest {
namespace {

/// The text `help` gives for the option --format: from its form to the next option.
std::string FormatHelp(const std::string& help) {
  // With no later option, find gives npos, and npos - start still exceeds what is left, so substr
  // stops at the end of the help. Wrapped lines are indented deeper than two blanks and do not end
  // the text early.
  const std::size_t start = help.find("--format FORMAT");
  return start == std::string::npos ? "" : help.substr(start, help.find("\n  -", start) - start);
}

/// True when `list` names `word` whole: "json" is not named by "jsonl".
bool Names(const std::string& list, std::string_view word) {
  // A rejected match does not end the search: the word may still stand whole further on.
  for (std::size_t at = list.find(word); at != std::string::npos; at = list.find(word, at + 1)) {
    // The end of the list counts as a line end, so a last word is still whole.
    const char after = at + word.size() < list.size() ? list[at + word.size()] : '\n';
    if (at > 0 && list[at - 1] == ' ' && (after == ' ' || after == ',' || after == '\n')) return true;
  }
  return false;
}

TEST_F(EqptoolTest, EachFormatIsWrittenReadBackDetectedCompletedAndListedInTheHelp) {
  WriteFileBytes(Path("A.EQP"), MakeEquipmentFile({.unitCount = 6, .seed = 4}));
  // Compared from record 1 on, so the bytes before it may differ between the files.
  const std::string recordsOfA = ReadFileBytes(Path("A.EQP")).substr(static_cast<std::size_t>(RecordOffset(1)));
  std::string help[2], completed[2];  // [0] for export, which writes; [1] for import, which reads
  for (const bool reading : {false, true}) {
    const std::string command = reading ? "import" : "export";
    ASSERT_EQ(Run({command, "--help"}), kExitOk);
    help[reading] = FormatHelp(out_.str());
    ASSERT_EQ(Run({"--list-formats", command}), kExitOk) << err_.str();
    completed[reading] = out_.str();
  }
  for (const TextFormat& format : TextFormats()) {
    const std::string name(format.name);
    const std::string line = name + ' ' + std::string(format.ending) + '\n';
    EXPECT_TRUE(Names(help[0], name)) << name << ": " << help[0];
    EXPECT_NE(completed[0].find(line), std::string::npos) << name << ": " << completed[0];
    ASSERT_EQ(Run({"export", Path("A.EQP"), "--format", name, "-o", Path("out")}), kExitOk) << name << err_.str();
    const std::string text = ReadFileBytes(Path("out"));
    // Tested as an equality, so a format without a reader must be absent from import's help, not
    // merely allowed to be.
    EXPECT_EQ(Names(help[1], name), format.read != nullptr) << name << ": " << help[1];
    EXPECT_EQ(completed[1].find(line) != std::string::npos, format.read != nullptr) << name << ": " << completed[1];
    if (!format.read) continue;
    // Its own text is told to be in it, and read with or without --format into another file
    // gives that file A's units byte for byte; read as any other format it is refused.
    EXPECT_EQ(&DetectTextFormat(text), &format) << name;
    // Another seed than A's, so that A's records can reach B only through the import.
    const std::string b = MakeEquipmentFile({.unitCount = 6, .seed = 9});
    for (const bool named : {false, true}) {
      // Written anew on each pass, or the second import would start from A's units.
      WriteFileBytes(Path("B.EQP"), b);
      std::vector<std::string> args{"import", Path("B.EQP"), Path("out")};
      if (named) args.insert(args.end(), {"-f", name});
      ASSERT_EQ(Run(args), kExitOk) << name << err_.str();
      EXPECT_EQ(ReadFileBytes(Path("B.EQP")).substr(static_cast<std::size_t>(RecordOffset(1))), recordsOfA)
          << name << named;
    }
    // The imports above changed B; restored, it shows after the loop whether a refused import
    // wrote anything.
    WriteFileBytes(Path("B.EQP"), b);
    for (const TextFormat& other : TextFormats()) {
      if (&other == &format || !other.read) continue;
      EXPECT_EQ(Run({"import", Path("B.EQP"), Path("out"), "--format", std::string(other.name)}), kExitDifferent)
          << name << " as " << other.name;
    }
    EXPECT_EQ(ReadFileBytes(Path("B.EQP")), b) << name;
  }
  // Spelled out in full, so adding a format or rewording its help has to be matched here.
  EXPECT_EQ(help[0], "--format FORMAT     csv, json (one array), jsonl (one object a line) or\n"
                     "                          table (aligned columns for people)");
}

// Only the first character decides: the bracket inside a later quoted name leaves the text CSV, as
// does having no character at all.
TEST(DetectTextFormat, TheFirstCharacterAfterAByteOrderMarkAndBlanks) {
  const struct {
    std::string_view text;
    std::string_view format;
  } cases[] = {
      {"", "csv"},
      {" \r\n\t", "csv"},
      {"index,Cost\n2,7\n", "csv"},
      {"\xEF\xBB\xBFindex;Cost\n", "csv"},
      {"name,index\n\"[x]\",2\n", "csv"},
      {"[{\"index\":2}]", "json"},
      {"\xEF\xBB\xBF\r\n  [\n{\"index\":2}\n]\n", "json"},
      {"{\"index\":2}\n{\"index\":3}\n", "jsonl"},
      {"\xEF\xBB\xBF\t{\"index\":2}\r\n", "jsonl"},
  };
  for (const auto& c : cases) EXPECT_EQ(DetectTextFormat(c.text).name, c.format) << c.text;
}

TEST(TextFormats, AFormatThatIsOnlyWrittenIsNeitherReadNorDetected) {
  // A table as a later format would extend it: one written only, placed first, and one that opens with either of two characters.
  constexpr TextFormat formats[] = {
      {.name = "table", .help = "aligned", .ending = ".txt", .write = ExportCsv},
      {.name = "csv", .ending = ".csv", .write = ExportCsv, .read = ReadCsvRows},
      {.name = "angle", .help = "one tag", .ending = ".ang", .opens = "<(", .write = ExportCsv, .read = ReadCsvRows},
  };
  EXPECT_EQ(FormatNames(false, true, formats), "table (aligned), csv or angle (one tag)");
  EXPECT_EQ(FormatNames(true, true, formats), "csv or angle (one tag)");
  EXPECT_EQ(FindTextFormat("table", false, formats), &formats[0]);
  // The same name is found for writing but not for reading.
  EXPECT_EQ(FindTextFormat("table", true, formats), nullptr);
  EXPECT_EQ(FindTextFormat("angle", true, formats), &formats[2]);
  EXPECT_EQ(FindTextFormat("Angle", false, formats), nullptr);
  EXPECT_EQ(FormatProblem("table", true, formats), "format \"table\" is written, not read: csv or angle");
  EXPECT_EQ(FormatProblem("xml", true, formats), "unknown format \"xml\": csv or angle");
  EXPECT_EQ(FormatProblem("xml", false, formats), "unknown format \"xml\": table, csv or angle");
  // The number is an index into formats: empty text falls to csv at 1 although table stands first,
  // and "x<" does too, since its "<" is not the first character.
  for (const auto& [text, format] : {std::pair{"", 1}, {"x<", 1}, {"  <a>", 2}, {"(", 2}}) {
    EXPECT_EQ(&DetectTextFormat(text, formats), &formats[format]) << text;
  }
}

}  // namespace
}  // namespace kest
