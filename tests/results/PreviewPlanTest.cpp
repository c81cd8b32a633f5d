/*
 * Tests PlanPreview, which decides what the preview pane does for a row: show the image, show an
 * icon with a file-type line, clear the pane, or do nothing when no row is focused. Whether the
 * file exists and its upper-case extension are passed in as arguments, so most cases need no
 * files. PlanPreviewOfFocusedRow is tested on a real temporary tree, where it checks the disk
 * itself.
 */
#include "results/PreviewPlan.h"

#include <gtest/gtest.h>

#include "results/ResultsTestSupport.h"
#include "support/TempTree.h"

namespace veltrix::results {
namespace {

using testing::MakeRow;

struct PreviewCase {
  std::string name;
  std::string path;
  bool resolved;
  bool exists;
  PreviewAction action;
  std::string fileTypeLine;
};

TEST(PreviewPlan, ChoosesWhatThePaneShowsForTheFocusedRow) {
  const std::vector<PreviewCase> cases{
      {"an image, whatever the case of its extension", "/p/photo.JPG", false, true,
       PreviewAction::ShowImage, ""},
      {"a PDF shows its icon and category", "/p/doc.pdf", false, true, PreviewAction::ShowIcon,
       "File Type: Adobe Acrobat Files"},
      {"no extension, but a dot in the folder", "/p/v1.2/README", false, true,
       PreviewAction::ShowIcon, "File Type: 2/README Files"},
      {"a resolved row clears the pane", "/p/photo.jpg", true, true, PreviewAction::Clear, ""},
      {"a vanished file clears the pane instead of showing the previous file", "/p/gone.png",
       false, false, PreviewAction::Clear, ""},
  };
  for (const PreviewCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResultList list;
    list.Reset({MakeRow(c.path, 0, 1, c.resolved, false)});
    const PreviewPlan plan = PlanPreview(list, 0, c.exists, UpperExtensionOf(c.path));
    EXPECT_EQ(plan.action, c.action);
    EXPECT_EQ(plan.fileTypeLine, c.fileTypeLine);
    const bool shows = c.action == PreviewAction::ShowImage || c.action == PreviewAction::ShowIcon;
    // Only plans that show something carry the row's path; the other plans leave it empty.
    EXPECT_EQ(plan.fullPath, shows ? c.path : "");
  }
}

TEST(PreviewPlan, ALaterPhotoFormatShowsAsAPictureOnlyWhereItDecodes) {
  ResultList list;
  list.Reset({MakeRow("/p/photo.webp", 0, 1, false, false)});
  // WEBP shows as a picture only when it is in the decodable set. Otherwise it falls back to an
  // icon with the Photo Images type line.
  const DecodablePhotos decodesWebp{"WEBP"};
  EXPECT_EQ(PlanPreview(list, 0, true, "WEBP", decodesWebp).action, PreviewAction::ShowImage);
  const PreviewPlan undecodable = PlanPreview(list, 0, true, "WEBP", {});
  EXPECT_EQ(undecodable.action, PreviewAction::ShowIcon);
  EXPECT_EQ(undecodable.fileTypeLine, "File Type: Photo Images");
  // Only the later photo formats are looked up: a decoder for PDF changes nothing.
  list.Reset({MakeRow("/p/doc.pdf", 0, 1, false, false)});
  EXPECT_EQ(PlanPreview(list, 0, true, "PDF", {"PDF"}).action, PreviewAction::ShowIcon);
}

TEST(PreviewPlan, DoesNothingWithoutAFocusedRow) {
  ResultList list;
  // An index into an empty list and a missing focus both give Nothing.
  EXPECT_EQ(PlanPreview(list, 0, true, "JPG").action, PreviewAction::Nothing);
  list.Reset({MakeRow("/p/a.jpg", 0, 1, false, false)});
  EXPECT_EQ(PlanPreview(list, std::nullopt, true, "JPG").action, PreviewAction::Nothing);
}

TEST(PreviewPlan, FocusedRowIsCheckedAgainstTheFileSystem) {
  veltrix::testing::TempTree tree;
  ResultList list;
  list.Reset({MakeRow(tree.write("here.png", "x"), 0, 1, false, false),
              MakeRow(tree.path("gone.png"), 0, 1, false, false)});
  list.SetFocused(0);
  // here.png is written on disk and gone.png never is, so the second row clears the pane.
  EXPECT_EQ(PlanPreviewOfFocusedRow(list).action, PreviewAction::ShowImage);
  list.SetFocused(1);
  EXPECT_EQ(PlanPreviewOfFocusedRow(list).action, PreviewAction::Clear);
}

}  // namespace
}  // namespace veltrix::results
