/*
 * Pins down LayoutWindow, which places every named control of the main window in twips for a given
 * outer window size, and the twip and pixel helpers beside it. Tests read one edge of a control's
 * TwipRect through Read and compare exact figures at the minimum size. They compare Delta between
 * two layouts to show which controls stretch or move when the window gets wider or taller. Other
 * tests check that sizes below the minimum snap to it, that the control list has no duplicates and
 * lists each container first, and that conversions to pixels round consistently.
 */
#include "window/WindowLayout.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "window/HoverRules.h"

namespace veltrix::window {
namespace {

// Selects which of a TwipRect's four fields a figure checks.
enum class Edge { Left, Top, Width, Height };

double Read(const TwipRect& rect, Edge edge) {
  switch (edge) {
    case Edge::Left:
      return rect.left;
    case Edge::Top:
      return rect.top;
    case Edge::Width:
      return rect.width;
    case Edge::Height:
      return rect.height;
  }
  // Reached only if edge holds a value outside the four enumerators, since every case returns.
  return 0;
}

// One expected value: a control name, the edge read from it and the figure in twips.
struct Figure {
  const char* control;
  Edge edge;
  double expected;
};

TEST(WindowLayout, FiguresAtTheMinimumSize) {
  const WindowLayout layout = LayoutWindow(kMinimumOuterWidth, kMinimumOuterHeight);
  // At exactly the minimum size nothing is raised, so snapped stays false.
  EXPECT_FALSE(layout.snapped);
  // Expected twips at the minimum size. The two folder frames share the width at 6014.5 each, and
  // lblDuplicateGroupLabel sits 1695 twips left of lblTotalFiles.
  const Figure figures[] = {
      {"picStep1", Edge::Width, 12735},         {"picStep2", Edge::Height, 6615},
      {"picStep3", Edge::Width, 12735},         {"picStep1Status", Edge::Width, 12615},
      {"picStep2Status", Edge::Width, 12615},   {"picStep3Status", Edge::Width, 12615},
      {"lblSoftwareVersion", Edge::Left, 10375}, {"lblElapsedTime", Edge::Left, 10375},
      {"lblTimeRemaining", Edge::Left, 10375},  {"fraSearchFolders", Edge::Width, 6014.5},
      {"fraExcludeFolders", Edge::Width, 6014.5}, {"fraExcludeFolders", Edge::Left, 6479.5},
      {"lstFolders", Edge::Width, 5534.5},      {"lstFolders", Edge::Height, 1200},
      {"cmdRemoveFolder", Edge::Left, 4319.5},  {"cmdRemoveFolderEx", Edge::Left, 4319.5},
      {"imgCheckSubFolders", Edge::Top, 3125},  {"lblSubFolder", Edge::Top, 3170},
      {"imgImageFormats", Edge::Top, 3680},     {"picIncludeFormat", Edge::Top, 4160},
      {"imgScan", Edge::Left, 4740},            {"imgScan", Edge::Top, 5100},
      {"ProgressBar", Edge::Top, 5970},         {"ProgressBarList", Edge::Top, 5970},
      {"ProgressBarList", Edge::Width, 8780},   {"imgFix", Edge::Top, 4400},
      {"Step2Line1", Edge::Left, 4310},         {"lblFilesScannedLabel", Edge::Left, 1200},
      {"lblDuplicateGroupLabel", Edge::Left, 6367.5 - 1695},
      {"lblTotalFiles", Edge::Left, 6367.5},    {"rptDuplicate", Edge::Width, 8655},
      {"picIcon", Edge::Left, 9690},            {"imgCreatingList", Edge::Left, 2552.5},
      {"picbottom", Edge::Top, 7710},           {"picbottomStatus", Edge::Top, 7920},
      {"imgMenu", Edge::Left, 12200},           {"picToolbar", Edge::Width, 12975},
  };
  for (const Figure& figure : figures) {
    SCOPED_TRACE(figure.control);
    EXPECT_DOUBLE_EQ(Read(layout.At(figure.control), figure.edge), figure.expected);
  }
  // At the default scale the grid's path column is 300 pixels wide.
  EXPECT_EQ(layout.pathColumnPixels, 300);
}

TEST(WindowLayout, SizesBelowTheMinimumSnapToIt) {
  const WindowLayout minimum = LayoutWindow(kMinimumOuterWidth, kMinimumOuterHeight);
  // Sizes down to 0 x 0; snapped must be true for each of them.
  const struct {
    double width, height;
  } cases[] = {{9000, 6000}, {13080, 9000}, {12000, 12000}, {0, 0}};
  for (const auto& size : cases) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    const WindowLayout layout = LayoutWindow(size.width, size.height);
    EXPECT_TRUE(layout.snapped);
    // outerWidth and outerHeight are each the larger of the requested size and the minimum, taken
    // separately.
    EXPECT_EQ(layout.outerWidth, std::max(size.width, kMinimumOuterWidth));
    EXPECT_EQ(layout.outerHeight, std::max(size.height, kMinimumOuterHeight));
  }
  // A 100 x 100 window is raised to the minimum in both directions, so every control's rectangle
  // must equal the one in the minimum layout.
  const WindowLayout snapped = LayoutWindow(100, 100);
  for (const ControlPlace& place : minimum.controls) {
    SCOPED_TRACE(std::string(place.name));
    EXPECT_EQ(snapped.At(place.name), place.rect);
  }
}

// How far each rectangle moved or grew between two layouts.
TwipRect Delta(const WindowLayout& from, const WindowLayout& to, const char* name) {
  const TwipRect& a = from.At(name);
  const TwipRect& b = to.At(name);
  // Differences field by field, in the order left, top, width, height.
  return {b.left - a.left, b.top - a.top, b.width - a.width, b.height - a.height};
}

TEST(WindowLayout, WideningByAThousandTwips) {
  const WindowLayout minimum = LayoutWindow(kMinimumOuterWidth, kMinimumOuterHeight);
  const WindowLayout wider = LayoutWindow(kMinimumOuterWidth + 1000, kMinimumOuterHeight);
  // The extra 1000 twips are split evenly between the two folder frames, 500 each, so the exclude
  // frame moves right by 500 while the search frame stays put; the grid and the right-hand
  // controls take the full 1000.
  const Figure deltas[] = {
      {"fraSearchFolders", Edge::Width, 500}, {"fraExcludeFolders", Edge::Width, 500},
      {"lstFolders", Edge::Width, 500},       {"lstFoldersEx", Edge::Width, 500},
      {"fraExcludeFolders", Edge::Left, 500}, {"fraSearchFolders", Edge::Left, 0},
      {"imgScan", Edge::Left, 500},           {"rptDuplicate", Edge::Width, 1000},
      {"imgScan", Edge::Top, 0},              {"imgRescan", Edge::Left, 1000},
      {"lblDuplicates", Edge::Left, 500},     {"imgMenu", Edge::Left, 1000},
  };
  for (const Figure& figure : deltas) {
    SCOPED_TRACE(figure.control);
    EXPECT_DOUBLE_EQ(Read(Delta(minimum, wider, figure.control), figure.edge), figure.expected);
  }
  const TwipRect& scan = wider.At("imgScan");
  // imgScan stays centred on picStep1: its midpoint equals half of picStep1's width.
  EXPECT_DOUBLE_EQ(scan.left + scan.width / 2, wider.At("picStep1").width / 2);
  // The path column grows by 67 pixels for the 1000 twips of extra width.
  EXPECT_EQ(wider.pathColumnPixels - minimum.pathColumnPixels, 67);
}

TEST(WindowLayout, HeighteningByAThousandTwips) {
  const WindowLayout minimum = LayoutWindow(kMinimumOuterWidth, kMinimumOuterHeight);
  const WindowLayout taller = LayoutWindow(kMinimumOuterWidth, kMinimumOuterHeight + 1000);
  // Extra height goes to the folder frames, their lists and the grid. It pushes the controls below
  // them down by the same 1000 twips, while the labels above stay where they are and the grid
  // keeps its width.
  const Figure deltas[] = {
      {"fraSearchFolders", Edge::Height, 1000}, {"fraExcludeFolders", Edge::Height, 1000},
      {"lstFolders", Edge::Height, 1000},       {"lstFoldersEx", Edge::Height, 1000},
      {"imgScan", Edge::Top, 1000},             {"picIncludeFormat", Edge::Top, 1000},
      {"imgImageFormats", Edge::Top, 1000},     {"imgCheckSubFolders", Edge::Top, 1000},
      {"lblSubFolder", Edge::Top, 1000},        {"ProgressBar", Edge::Top, 1000},
      {"ProgressBarList", Edge::Top, 1000},     {"imgFix", Edge::Top, 1000},
      {"imgStop", Edge::Top, 1000},             {"imgRescanBig", Edge::Top, 1000},
      {"rptDuplicate", Edge::Height, 1000},     {"lblFilesScanned", Edge::Top, 0},
      {"lblDuplicates", Edge::Top, 0},          {"lblSpaceUsedLabel", Edge::Top, 0},
      {"picbottomStatus", Edge::Top, 1000},     {"rptDuplicate", Edge::Width, 0},
  };
  for (const Figure& figure : deltas) {
    SCOPED_TRACE(figure.control);
    EXPECT_DOUBLE_EQ(Read(Delta(minimum, taller, figure.control), figure.edge), figure.expected);
  }
  // Height alone leaves the path column as it was.
  EXPECT_EQ(taller.pathColumnPixels, minimum.pathColumnPixels);
}

TEST(WindowLayout, PathColumnFollowsTheScreensTwipsPerPixel) {
  // 120 dpi: 12 twips per pixel.
  EXPECT_EQ(LayoutWindow(kMinimumOuterWidth, kMinimumOuterHeight, 12).pathColumnPixels,
            1061 - 549);
}

TEST(WindowLayout, EveryControlSitsInAKnownContainer) {
  const WindowLayout layout = LayoutWindow(kMinimumOuterWidth, kMinimumOuterHeight);
  std::set<std::string_view> names;
  for (const ControlPlace& place : layout.controls) {
    SCOPED_TRACE(std::string(place.name));
    // insert(...).second is false for a name already seen, which flags duplicates.
    EXPECT_TRUE(names.insert(place.name).second) << "listed twice";
    // An empty container marks a top-level control; otherwise the container's name must already be
    // in the set, so containers come before what they hold.
    EXPECT_TRUE(place.container.empty() || names.count(place.container))
        << "container must be listed before its controls";
  }
  for (const PictureButton& button : PictureButtons()) {
    EXPECT_NE(layout.Find(button.control), nullptr) << button.control;
  }
  for (std::string_view surface : BackgroundSurfaces()) {
    // frmMain is skipped: the window itself is not looked up among the layout's controls.
    if (surface == "frmMain") continue;
    EXPECT_NE(layout.Find(surface), nullptr) << surface;
  }
  // Find reports an unknown name with nullptr, and At throws std::out_of_range.
  EXPECT_EQ(layout.Find("nonesuch"), nullptr);
  EXPECT_THROW(layout.At("nonesuch"), std::out_of_range);
}

TEST(WindowLayout, ClientAndOuterSizesConvert) {
  const OuterSize outer = OuterFromClient(kDesignedClientWidth, kDesignedClientHeight);
  // The outer size adds 120 twips of width and 510 of height to the client area, and
  // ClientFromOuter takes them off again.
  EXPECT_EQ(outer.width, 13080);
  EXPECT_EQ(outer.height, 9225);
  const OuterSize client = ClientFromOuter(13080, 9225);
  EXPECT_EQ(client.width, 12960);
  EXPECT_EQ(client.height, 8715);
  // 12960 / 15 = 864 and 581 x 15 = 8715, so both conversions use 15 twips per pixel.
  EXPECT_EQ(TwipsToPixels(12960), 864);
  EXPECT_EQ(PixelsToTwips(581), 8715);
}

TEST(WindowLayout, PixelRectanglesKeepTouchingNeighbours) {
  // Two halves of 6014.5 twips side by side stay adjacent in pixels.
  const PixelRect left = ToPixels({240, 885, 6014.5, 1935});
  const PixelRect right = ToPixels({240 + 6014.5, 885, 6014.5, 1935});
  // One rectangle's left edge plus its width must land exactly on the next one's left edge, even
  // though 6014.5 twips is not a whole number of pixels.
  EXPECT_EQ(left.left + left.width, right.left);
  // Whole-pixel figures: 120 / 15 = 8, 960 / 15 = 64, 12735 / 15 = 849, 6615 / 15 = 441.
  EXPECT_EQ(ToPixels({120, 960, 12735, 6615}), (PixelRect{8, 64, 849, 441}));
}

}  // namespace
}  // namespace veltrix::window
