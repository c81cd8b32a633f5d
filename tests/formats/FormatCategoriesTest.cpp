#include "formats/FormatCategories.h"

#include <gtest/gtest.h>

namespace veltrix::formats {
namespace {

TEST(FormatCategories, PatternsAreTrimmedAndMatchWithoutRegardToCase) {
  const auto music = PatternsOf(5);
  ASSERT_FALSE(music.empty());
  EXPECT_EQ(music.front(), "*.M4A");  // the stored list has a blank before it
  EXPECT_TRUE(MatchesAnyPattern("song.m4a", music));
  EXPECT_TRUE(MatchesAnyPattern("Song.MP3", music));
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

TEST(FormatCategories, LookupByShortNameOrDigit) {
  ASSERT_NE(FindCategory("Music"), nullptr);
  EXPECT_EQ(FindCategory("music")->index, 5);
  EXPECT_EQ(FindCategory("8")->index, 8);
  EXPECT_EQ(FindCategory("10"), nullptr);
  EXPECT_EQ(FindCategory("mp3"), nullptr);
  EXPECT_TRUE(IsPhotoExtension("JPG"));
  EXPECT_FALSE(IsPhotoExtension("PDF"));
}

}  // namespace
}  // namespace veltrix::formats
