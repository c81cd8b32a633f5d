/*
 * Tests the duplicate list writers and their parser. The text form shell-quotes risky paths, the
 * JSON form adds base64 bytes for paths that are not UTF-8, and the NUL-separated form ends each
 * path and group with NULs. Names that could forge lines, hide text or carry invalid bytes must
 * come back from each format as the same byte strings. Malformed input must report its error and
 * the line it is on.
 */
#include "results/DuplicateListFormats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results/ResultRow.h"

namespace veltrix::results {
namespace {

using Groups = std::vector<std::vector<std::string>>;

/// Names a hostile or merely unusual file system can hold.
const Groups kHostileGroups = {
    {"/tmp/plain name.txt", "/tmp/z\n    /tmp/victim", "/tmp/cr\rhidden", "/tmp/esc\x1b[2Jx"},
    {"/tmp/x\xff", "/tmp/x\xEF\xBF\xBD", "/tmp/quote'and\\back\\slash", "/tmp/100% sure"},
    {"/tmp/tab\there", "/tmp/del\x7f", "/tmp/$'not quoted'", " /tmp/lead and trail ",
     "/tmp/\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "/tmp/\xC3\x28\x01\xff"},
};

// Every row gets the same size, so headers differ only by group number, which is the group's
// index.
std::vector<ResultRow> RowsOf(const Groups& groups) {
  std::vector<ResultRow> rows;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (const std::string& path : groups[g]) {
      ResultRow row;
      row.group = static_cast<int>(g);
      row.fullPath = path;
      row.sizeBytes = 12;
      row.sizeText = "12 bytes";
      rows.push_back(row);
    }
  }
  return rows;
}

TEST(ShellQuoting, QuotesOnlyPathsWithControlCharactersAndEscapesTheRest) {
  struct Case {
    std::string path;
    std::string written;
  };
  // Paths without control characters are written as they are, even with invalid bytes. A path
  // starting with $' is quoted too, so it cannot be read back as a quoted path. Inside $'...',
  // quote and backslash are escaped and \xff becomes an escape.
  const Case cases[] = {
      {"/a/plain name 100%.txt", "/a/plain name 100%.txt"},
      {"/a/x\xff", "/a/x\xff"},  // no control character: bytes as they are
      {"/a/z\n    /tmp/victim", "$'/a/z\\n    /tmp/victim'"},
      {"/a/\r\t\x1b", "$'/a/\\r\\t\\e'"},
      {"/a/q'b\\\n", "$'/a/q\\'b\\\\\\n'"},
      {"/a/\x01\x7f\n\xff\xC3\xA9", "$'/a/\\x01\\x7f\\n\\xff\xC3\xA9'"},
      {"$'x'", "$'$\\'x\\''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(ListTextPath(c.path), c.written);
  }
}

TEST(DuplicateListText, ForgedLinesBecomeOneQuotedLine) {
  DuplicateListTextWriter writer("\n");
  for (const ResultRow& row : RowsOf({{"/t/a", "/t/z\n    /tmp/victim"}})) writer.Append(row);
  // The forged newline cannot start a second file line: the path stays on one quoted line, and
  // quotedAny records that a $'...' path was written.
  EXPECT_EQ(writer.text(),
            "\nDuplicate Group: 0;     File size: 12 bytes\n    /t/a\n    $'/t/z\\n    /tmp/victim'");
  EXPECT_TRUE(writer.quotedAny());
}

TEST(DuplicateListJson, PathBytesOnlyForPathsThatAreNotUtf8) {
  EXPECT_EQ(PathJsonFields("/t/\xC3\xA9"), (nlohmann::json{{"path", "/t/\xC3\xA9"}}));
  // Both paths have the same readable text, so only the path_bytes field of the one that is not
  // UTF-8 keeps them apart.
  EXPECT_EQ(PathJsonFields("/t/x\xff"),
            (nlohmann::json{{"path", "/t/x\xEF\xBF\xBD"}, {"path_bytes", "L3QveP8="}}));
  const nlohmann::json groups = DuplicateListJsonGroups(RowsOf({{"/t/x\xff", "/t/x\xEF\xBF\xBD"}}));
  EXPECT_EQ(groups.dump(), R"([{"files":[{"path":"/t/x�","path_bytes":"L3QveP8="},{"path":"/t/x�"}],)"
                           R"("group":0,"match":"sampled","size":12}])");
}

TEST(DuplicateListNull, EachPathEndsInNulAndEachGroupInOneMore) {
  // Without the explicit length of 12, the literal would stop at its first NUL. The /b\n path
  // shows a newline passes through unquoted.
  EXPECT_EQ(DuplicateListNullSeparated(RowsOf({{"/a", "/b\n"}, {"/c"}})),
            std::string("/a\0/b\n\0\0/c\0\0", 12));
}

TEST(Base64, EncodesAndDecodesEveryLengthAndRefusesGarbage) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {std::string("\xff\x00\xfe", 3), "/wD+"}};
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(EncodeBase64(bytes), text);
    std::string back;
    ASSERT_TRUE(DecodeBase64(text, back)) << text;
    EXPECT_EQ(back, bytes);
  }
  std::string ignored;
  // Rejected: a length that is not a multiple of four, too much padding, data after padding, a
  // character outside the alphabet, and padding at the start.
  for (const char* bad : {"Zg=", "Z===", "Zg=a", "Zm9v!A==", "=Zm9"}) EXPECT_FALSE(DecodeBase64(bad, ignored)) << bad;
}

enum class Written { TextLf, TextCrLf, Json, Null };

class ListRoundTrip : public ::testing::TestWithParam<Written> {};

TEST_P(ListRoundTrip, ReadsBackExactlyTheBytesItWrote) {
  const std::vector<ResultRow> rows = RowsOf(kHostileGroups);
  std::string list;
  switch (GetParam()) {
    // The text writer ends without a final line break, so one is added to parse a whole file.
    case Written::TextLf: list = DuplicateListText(rows, "\n") + "\n"; break;
    case Written::TextCrLf: list = DuplicateListText(rows, "\r\n") + "\r\n"; break;
    case Written::Json: list = nlohmann::json{{"groups", DuplicateListJsonGroups(rows)}}.dump(2); break;
    case Written::Null: list = DuplicateListNullSeparated(rows); break;
  }
  // The parser finds the format by itself, so one call reads all four.
  const ParsedDuplicateList parsed = ParseDuplicateList(list);
  ASSERT_TRUE(parsed.ok()) << parsed.error << " at line " << parsed.errorLine;
  EXPECT_EQ(parsed.groups, kHostileGroups);
}

INSTANTIATE_TEST_SUITE_P(Formats, ListRoundTrip,
                         ::testing::Values(Written::TextLf, Written::TextCrLf, Written::Json, Written::Null));

TEST(ParseDuplicateList, MalformedListsNameTheLine) {
  struct Case {
    std::string list;
    std::size_t line;
    std::string error;
  };
  const Case cases[] = {
      {"\nDuplicate Group: 0;     File size: 1 bytes\n    /a\nstray text\n", 4, "neither a group header nor a file line"},
      {"\r\n    /a\r\n", 2, "a file line before the first group header"},
      {"Duplicate Group: 0;\n    $'/a\\n\n", 2, "a $'...' path without its closing quote"},
      {"Duplicate Group: 0;\n    /a\n    $'/a\\q'\n", 3, "unknown escape \\q in a $'...' path"},
      {"Duplicate Group: 0;\n    $'/a'b\n", 2, "text after the closing quote of a $'...' path"},
      {"{\n  \"groups\": [\n    {\"files\": [\n      {\"path\": 5}\n", 4, "\"path\" is not text"},
      {"{\n  \"groups\": [\n    {\"files\": [\n      {\"name\": \"/a\"}\n    ]}]}", 4, "a file without \"path\""},
      {"{\"groups\": [\n {\"size\": 1}\n]}", 2, "a group without \"files\""},
      {"{\"groups\": [{\"files\": [\n{\"path\": \"/a\", \"path_bytes\": \"!!\"}]}]}", 2,
       "\"path_bytes\" is not base64"},
      {"{\n\"counters\": {}\n}", 1, "the list has no \"groups\""},
      {"{\n\"groups\": [\n{\"files\": [\"/a\"]}]}", 3, "a file is not an object"},
      {"{\n\"groups\": [\n,]}", 3, "not valid JSON"},
      {std::string("/a\0/b\0", 6), 1, "the last group is not ended by a second NUL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    const ParsedDuplicateList parsed = ParseDuplicateList(c.list);
    EXPECT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.errorLine, c.line);
    EXPECT_EQ(parsed.error.substr(0, c.error.size()), c.error);
  }
}

}  // namespace
}  // namespace veltrix::results
