/*
 * Checks the format category table through its public calls. PatternsOf gives a category's
 * wildcard list, MatchesPattern and MatchesAnyPattern test a name against such patterns,
 * GetFileTypeName names a path's type, and FindCategory looks a category up by name or digit. The
 * parameterized suite runs one set of checks for each AddedFormat, so that extension's pattern
 * list, caption and type name are all tied together.
 */
#include "formats/FormatCategories.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace veltrix::formats {
namespace {

TEST(FormatCategories, PatternsAreTrimmedAndMatchWithoutRegardToCase) {
  // Category 5 is the music category, as FindCategory("music") shows below. Indices 10 and -1 lie
  // outside the table and give an empty list rather than an error.
  const auto music = PatternsOf(5);
  ASSERT_FALSE(music.empty());
  EXPECT_EQ(music.front(), "*.M4A");  // the stored list has a blank before it
  EXPECT_TRUE(MatchesAnyPattern("song.m4a", music));
  EXPECT_TRUE(MatchesAnyPattern("Song.MP3", music));
  // A pattern must cover the whole name: "song.mp3.txt" ends in ".txt", so "*.MP3" does not match
  // it.
  EXPECT_FALSE(MatchesAnyPattern("song.mp3.txt", music));
  EXPECT_TRUE(PatternsOf(10).empty());
  EXPECT_TRUE(PatternsOf(-1).empty());
}

TEST(FormatCategories, AllFilesMatchesNamesWithAndWithoutADot) {
  const auto all = PatternsOf(kAllFiles);
  for (const char* name : {"readme", "a.txt", ".hidden", "archive.tar.gz"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(MatchesAnyPattern(name, all));
  }
}

TEST(FormatCategories, WildcardsMatchWholeNames) {
  EXPECT_TRUE(MatchesPattern("photo.jpeg", "*.JPEG"));
  EXPECT_FALSE(MatchesPattern("photo.jpeg.bak", "*.JPEG"));
  // Each star takes any run of characters, here "a" and then "b", and "c" matches "C" without
  // regard to case. "abc" has no dot for "*.C" to match.
  EXPECT_TRUE(MatchesPattern("a.b.c", "*.*.C"));
  EXPECT_FALSE(MatchesPattern("abc", "*.C"));
}

TEST(FormatCategories, FileTypeNamesFollowTheTableInOrder) {
  const std::pair<const char*, const char*> cases[] = {
      {"/x/doc.pdf", "Adobe Acrobat Files"},
      {"/x/song.mp2", "Music Files"},
      {"/x/clip.MKV", "Video Files"},
      {"/x/setup.exe", "EXE Files"},
      {"/x/README", " Files"},
      {"/x.y/README", "Y/README Files"},
  };
  for (const auto& [path, name] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(GetFileTypeName(path), name);
  }
}

// One added format: its category index, its extension in the upper case the table stores, and the
// type name GetFileTypeName should give for it.
struct AddedFormat {
  int category;
  const char* extension;
  const char* typeName;
};

class AddedFormats : public testing::TestWithParam<AddedFormat> {};

TEST_P(AddedFormats, AreMatchedCaptionedAndNamed) {
  const AddedFormat added = GetParam();
  const std::string pattern = std::string("*.") + added.extension;
  const auto patterns = PatternsOf(added.category);
  // This finds the pattern only if it is stored exactly as "*." plus the upper-case extension.
  EXPECT_TRUE(std::find(patterns.begin(), patterns.end(), pattern) != patterns.end());
  EXPECT_NE(std::string(CategoryAt(added.category)->caption).find(pattern), std::string::npos);
  std::string lower = std::string("/x/file.") + added.extension;
  // Casting to unsigned char keeps std::tolower defined for bytes above 127.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_TRUE(MatchesAnyPattern(lower, patterns));
  EXPECT_EQ(GetFileTypeName(lower), added.typeName);
}

INSTANTIATE_TEST_SUITE_P(
    FormatCategories, AddedFormats,
    testing::Values(AddedFormat{4, "DOCX", "MS Office Files"}, AddedFormat{4, "PPSX", "MS Office Files"},
                    AddedFormat{4, "XLSB", "MS Office Files"}, AddedFormat{2, "WEBP", "Photo Images"},
                    AddedFormat{2, "HEIC", "Photo Images"}, AddedFormat{2, "RW2", "Photo Images"},
                    AddedFormat{5, "OPUS", "Music Files"}, AddedFormat{5, "WV", "Music Files"},
                    AddedFormat{8, "WEBM", "Video Files"}, AddedFormat{8, "M4V", "Video Files"},
                    AddedFormat{3, "ZST", "Archive Files"}, AddedFormat{3, "TXZ", "Archive Files"},
                    AddedFormat{7, "MD", "Text Files"}, AddedFormat{7, "LOG", "Text Files"}));

// Added patterns are appended after the existing ones: category 4's earlier list ends with "*.CSV"
// at index 16, and "*.DOCX" follows at 17. IsPhotoExtension covers only the earlier photo
// extensions and IsLaterPhotoExtension only the added ones, so WEBP answers to the second and JPG
// to the first.
TEST(FormatCategories, AddedPatternsFollowTheExistingOnes) {
  EXPECT_EQ(PatternsOf(4).front(), "*.MDB");
  EXPECT_EQ(PatternsOf(4)[16], "*.CSV");
  EXPECT_EQ(PatternsOf(4)[17], "*.DOCX");
  EXPECT_EQ(PatternsOf(2)[24], "*.WMF");
  EXPECT_EQ(PatternsOf(2).size(), 34u);
  EXPECT_FALSE(IsPhotoExtension("WEBP"));
  EXPECT_TRUE(IsLaterPhotoExtension("WEBP"));
  EXPECT_FALSE(IsLaterPhotoExtension("JPG"));
}

TEST(FormatCategories, LookupByShortNameOrDigit) {
  ASSERT_NE(FindCategory("Music"), nullptr);
  // The short name is compared without regard to case, and a single digit is taken as the index.
  // "10" and an extension such as "mp3" find nothing.
  EXPECT_EQ(FindCategory("music")->index, 5);
  EXPECT_EQ(FindCategory("8")->index, 8);
  EXPECT_EQ(FindCategory("10"), nullptr);
  EXPECT_EQ(FindCategory("mp3"), nullptr);
  EXPECT_TRUE(IsPhotoExtension("JPG"));
  EXPECT_FALSE(IsPhotoExtension("PDF"));
}

}  // namespace
}  // namespace veltrix::formats
