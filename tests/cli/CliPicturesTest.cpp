// veltrix-cli --similar-pictures on pictures written here as plain BMP files:
// the groups in each output form, the refusals, and removal that keeps the
// largest picture.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "CliRun.h"
#include "support/GreyBmp.h"
#include "support/TempTree.h"

namespace {

using ::testing::HasSubstr;
using veltrix::testing::CliRun;
using veltrix::testing::RunCli;
using veltrix::testing::TempTree;
using veltrix::testing::Bmp;
using veltrix::testing::Grey;
using veltrix::testing::Half;
using veltrix::testing::Pattern;

class CliPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    const Grey picture = Pattern(256, 192, 1);
    large = tree.write("a/large.bmp", Bmp(picture));
    small = tree.write("b/small.bmp", Bmp(Half(picture)));
    other = tree.write("b/other.bmp", Bmp(Pattern(256, 192, 4)));
    tree.write("b/broken.bmp", "BM but nothing else that a picture needs");
    tree.write("b/notes.txt", "not looked at");
  }
  TempTree tree;
  TempTree scratch;
  std::string large, small, other;
};

TEST_F(CliPictures, JsonNamesEachFilesSizeInPixelsAndItsDistance) {
  const CliRun run = RunCli(scratch, {"-r", "--no-progress", "--similar-pictures", "--json", tree.folder()});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json list = nlohmann::json::parse(run.out);
  EXPECT_EQ(list["mode"], "similar-pictures");
  EXPECT_EQ(list["similarity"], "similar");
  ASSERT_EQ(list["groups"].size(), 1u);
  const nlohmann::json& files = list["groups"][0]["files"];
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0]["path"], large);
  EXPECT_EQ(files[0]["width"], 256);
  EXPECT_EQ(files[0]["height"], 192);
  EXPECT_EQ(files[0]["distance"], 0);
  EXPECT_EQ(files[1]["path"], small);
  EXPECT_EQ(files[1]["width"], 128);
  EXPECT_LE(files[1]["distance"].get<int>(), list["max_distance"].get<int>());
  EXPECT_EQ(list["counters"]["pictures"]["undecodable"], 1);
  // The picture that can't be decoded is named on stderr.
  EXPECT_THAT(run.err, HasSubstr("broken.bmp: not a picture that can be decoded"));
}

TEST_F(CliPictures, TextAndNulFormsListTheReferenceFirst) {
  const CliRun text = RunCli(scratch, {"-r", "--no-progress", "--similar-pictures", tree.folder()});
  EXPECT_EQ(text.status, 0);
  EXPECT_LT(text.out.find(large), text.out.find(small));
  EXPECT_EQ(text.out.find(other), std::string::npos);
  const CliRun nul = RunCli(scratch, {"-r", "--no-progress", "--similar-pictures", "-0", tree.folder()});
  EXPECT_EQ(nul.out, large + std::string(1, '\0') + small + std::string(2, '\0'));
}

TEST_F(CliPictures, OnlyTrashAndMoveAreOfferedAndTheLevelMustBeKnown) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--similar-pictures", "--delete"}, "--delete can't be used with --similar-pictures"},
      {{"--similar-pictures", "--hardlink"}, "--hardlink can't be used with --similar-pictures"},
      {{"--similar-pictures", "--reflink"}, "--reflink can't be used with --similar-pictures"},
      {{"--similar-pictures", "--trash", "--keep", "newest"}, "each group keeps its largest picture"},
      {{"--similar-pictures", "--trash", "--allow-last-copy"}, "each group keeps its largest picture"},
      {{"--similarity", "similar"}, "--similarity goes with --similar-pictures"},
      {{"--similar-pictures", "--similarity", "alike"}, "unknown similarity 'alike'"},
      {{"--similar-pictures", "-f", "music"}, "photos only"},
      {{"--similar-pictures", "-a", "low"}, "--accuracy compares bytes"},
  };
  for (const auto& [options, message] : cases) {
    SCOPED_TRACE(message);
    std::vector<std::string> args = options;
    args.push_back(tree.folder());
    const CliRun run = RunCli(scratch, args);
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr(message));
    EXPECT_TRUE(std::filesystem::exists(small));
  }
}

TEST_F(CliPictures, TrashTakesTheSmallerCopyAndKeepsTheLargest) {
  const CliRun run = RunCli(scratch, {"-r", "--no-progress", "--similar-pictures", "--trash", tree.folder()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("(keeps " + large + ")"));
  EXPECT_FALSE(std::filesystem::exists(small));
  EXPECT_TRUE(std::filesystem::exists(large));
  EXPECT_TRUE(std::filesystem::exists(other));
  const CliRun undo = RunCli(scratch, {"--no-progress", "--undo"});
  EXPECT_EQ(undo.status, 0) << undo.err;
  EXPECT_TRUE(std::filesystem::exists(small));
}

}  // namespace
