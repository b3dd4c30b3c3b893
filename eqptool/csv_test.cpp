/*
 * Checks the CSV reader and writer against tables of small texts. Accepted texts are compared by
 * their fields and the line each row starts on, refused ones by error line and message, and each
 * written row is compared byte for byte and then read back.
 */
#include "eqptool/csv.h"

#include <gtest/gtest.h>

namespace kest {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Drops the line numbers so that the rows compare directly with the nested lists of a case.
Rows FieldsOf(const CsvParse& parse) {
  Rows rows;
  for (const CsvRecord& record : parse.records) rows.push_back(record.fields);
  return rows;
}

struct ParseCase {
  std::string_view name;
  std::string_view text;
  Rows rows;
  // Needs one entry per row of `rows`, the line where that row begins.
  std::vector<int> lines;
};

TEST(ParseCsv, ReadsWhatRfc4180Allows) {
  const ParseCase cases[] = {
      {.name = "LF", .text = "a,b\nc,d\n", .rows = {{"a", "b"}, {"c", "d"}}, .lines = {1, 2}},
      {.name = "CRLF, no final line end", .text = "a,b\r\nc,d", .rows = {{"a", "b"}, {"c", "d"}}, .lines = {1, 2}},
      {.name = "lone CR", .text = "a\rb\r", .rows = {{"a"}, {"b"}}, .lines = {1, 2}},
      {.name = "empty fields", .text = ",\na,,\n", .rows = {{"", ""}, {"a", "", ""}}, .lines = {1, 2}},
      {.name = "quotes", .text = "\"a,b\",\"say \"\"hi\"\"\",\"\"\n",
       .rows = {{"a,b", "say \"hi\"", ""}}, .lines = {1}},
      {.name = "line ends inside quotes are kept and counted", .text = "\"x\r\ny\nz\",1\nnext\n",
       .rows = {{"x\r\ny\nz", "1"}, {"next"}}, .lines = {1, 4}},
      {.name = "empty lines are skipped", .text = "\n\r\na\n\n\nb\n", .rows = {{"a"}, {"b"}}, .lines = {3, 6}},
      {.name = "a quoted empty line is one empty field", .text = "\"\"\n", .rows = {{""}}, .lines = {1}},
      {.name = "byte order mark", .text = "\xEF\xBB\xBFindex\n", .rows = {{"index"}}, .lines = {1}},
      {.name = "blanks are data", .text = " a , b \n", .rows = {{" a ", " b "}}, .lines = {1}},
      {.name = "nothing", .text = "", .rows = {}, .lines = {}},
  };
  for (const ParseCase& c : cases) {
    const CsvParse parse = ParseCsv(c.text);
    EXPECT_EQ(parse.error, "") << c.name;
    EXPECT_EQ(FieldsOf(parse), c.rows) << c.name;
    std::vector<int> lines;
    for (const CsvRecord& record : parse.records) lines.push_back(record.line);
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

TEST(ParseCsv, StopsAtBrokenQuotingWithTheLine) {
  const struct {
    std::string_view text;
    int line;
    std::string_view error;
  } cases[] = {
      {"a\n\"open,\n\n", 2, "a quoted field is not closed"},
      {"a\nb,c\"d\n", 2, "a quote inside an unquoted field"},
      {"\"a\nb\"c\n", 2, "text after the closing quote of a field"},
      {"x\xEF\xBB\xBF\"\n", 1, "a quote inside an unquoted field"},
  };
  for (const auto& c : cases) {
    const CsvParse parse = ParseCsv(c.text);
    EXPECT_EQ(parse.errorLine, c.line) << c.text;
    EXPECT_EQ(parse.error, c.error) << c.text;
  }
}

// An empty field is quoted only when it is alone in its row, because a bare one would be skipped
// as an empty line.
TEST(FormatCsvRecord, QuotesOnlyWhatNeedsIt) {
  const struct {
    std::vector<std::string> fields;
    std::string_view row;
  } cases[] = {
      {{"a", "b c", ""}, "a,b c,\r\n"},
      {{"a,b", "say \"hi\"", "x\ny", "cr\r"}, "\"a,b\",\"say \"\"hi\"\"\",\"x\ny\",\"cr\r\"\r\n"},
      {{" lead", "trail "}, "\" lead\",\"trail \"\r\n"},
      {{""}, "\"\"\r\n"},
      {{"\xEF\xBB\xBFx"}, "\"\xEF\xBB\xBFx\"\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatCsvRecord(c.fields), c.row);
    const CsvParse back = ParseCsv(FormatCsvRecord(c.fields));
    // Has to stop the test on failure, as the next line indexes the first record.
    ASSERT_EQ(back.records.size(), 1u);
    EXPECT_EQ(back.records[0].fields, c.fields);
  }
}

}  // namespace
}  // namespace kest
