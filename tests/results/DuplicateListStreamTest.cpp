// The list written group by group must be, byte for byte, the list built
// whole from the window's rows (the JSON one equal as a document, its keys
// in writing order).

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "results/DuplicateListFormats.h"
#include "results/ListBuilder.h"
#include "results/ResultsTestSupport.h"

namespace veltrix::results {
namespace {

using testing::MakeTable;
using testing::Step3Fixture;

/// Groups whose members come in table order unlike the window's (folders
/// interleaved, names out of order), hostile names, sizes of every unit.
scan::DuplicateTable StreamTable() {
  return MakeTable({
      {"/b/two", 10, 0}, {"/a/zeta", 10, 0}, {"/a/alpha", 10, 0}, {"/b/one", 10, 0},
      {"/q/x\n    /tmp/victim", 2048, 1}, {"/q/\xff\xfe", 2048, 1}, {"/p/$'odd'", 2048, 1},
      {"/m/c", 5'000'000'000, 2}, {"/m/b", 5'000'000'000, 2}, {"/l/a", 5'000'000'000, 2},
  });
}

std::vector<ResultRow> WindowRows(const scan::DuplicateTable& table) {
  Step3Fixture f;
  CreateResultList(table, f.context, {});
  return f.list.rows();
}

std::vector<std::vector<ResultRow>> StreamedGroups(const scan::DuplicateTable& table) {
  std::vector<std::vector<ResultRow>> groups;
  ForEachGroupRows(table, [&](const std::vector<ResultRow>& rows) { groups.push_back(rows); });
  return groups;
}

TEST(DuplicateListStream, GroupRowsComeInTheWindowsOrder) {
  const auto table = StreamTable();
  std::vector<ResultRow> joined;
  for (const auto& group : StreamedGroups(table)) joined.insert(joined.end(), group.begin(), group.end());
  const std::vector<ResultRow> window = WindowRows(table);
  ASSERT_EQ(joined.size(), window.size());
  for (std::size_t i = 0; i < window.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(joined[i].fullPath, window[i].fullPath);
    EXPECT_EQ(joined[i].group, window[i].group);
    EXPECT_EQ(joined[i].sizeText, window[i].sizeText);
    EXPECT_EQ(joined[i].sizeBytes, window[i].sizeBytes);
  }
}

TEST(DuplicateListStream, TextAndNulPiecesMakeTheWholeList) {
  for (const auto& table : {StreamTable(), MakeTable({})}) {
    const std::vector<ResultRow> window = WindowRows(table);
    DuplicateListTextWriter writer("\n");
    std::string text;
    std::string nul;
    for (const auto& group : StreamedGroups(table)) {
      for (const ResultRow& row : group) writer.Append(row);
      text += writer.TakeText();
      nul += DuplicateListNullSeparated(group);
    }
    EXPECT_EQ(text, DuplicateListText(window, "\n"));
    EXPECT_EQ(nul, DuplicateListNullSeparated(window));
    EXPECT_EQ(writer.quotedAny(), !window.empty());
  }
}

TEST(DuplicateListStream, JsonPiecesLayOutTheDocumentInWritingOrder) {
  for (const auto& table : {StreamTable(), MakeTable({})}) {
    const std::vector<ResultRow> window = WindowRows(table);
    const nlohmann::json counters = {{"groups", 3}, {"duplicates", 10}};
    std::string text = JsonListHead({{"schema", 1}, {"accuracy", "exact"}});
    bool first = true;
    for (const auto& group : StreamedGroups(table)) {
      text += JsonListGroup(group, first);
      first = false;
    }
    text += JsonListTail(!first, {{"counters", counters}, {"aborted", false}, {"truncated", true}});

    // The same document the whole-list writer made, laid out as dump(2)
    // lays it out, with the keys in writing order.
    nlohmann::ordered_json whole;
    whole["schema"] = 1;
    whole["accuracy"] = "exact";
    whole["groups"] = DuplicateListJsonGroups(window);
    whole["counters"] = counters;
    whole["aborted"] = false;
    whole["truncated"] = true;
    EXPECT_EQ(text, whole.dump(2) + "\n");
    EXPECT_EQ(ParseDuplicateList(text).groups.size(), static_cast<std::size_t>(table.GroupCount()));
  }
}

}  // namespace
}  // namespace veltrix::results
