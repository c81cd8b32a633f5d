/*
 * Converts between twips and pixels and works out where each control of the main window goes for a
 * given outer size. LayoutWindow copies the designed places and clamps the size to the minimum. It
 * then runs the placement rules in a fixed order: the toolbar and status bars, the panel widths
 * and Step 1 across, the panel heights and Step 1 down, and then Steps 2 and 3. Last it works out
 * the pixel width of the path column. The rules write through Places, which finds a control by
 * name and throws out_of_range for an unknown one. Several rules read values that an earlier rule
 * set, so their order matters.
 */
#include "window/WindowLayout.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace veltrix::window {

double TwipsToPixels(double twips) { return twips / kTwipsPerPixel; }

double PixelsToTwips(double pixels) { return pixels * kTwipsPerPixel; }

PixelRect ToPixels(const TwipRect& rect) {
  const auto px = [](double twips) { return static_cast<int>(std::lround(TwipsToPixels(twips))); };
  const int left = px(rect.left);
  const int top = px(rect.top);
  // The edges are rounded, not the sizes, so controls that share an edge in twips also share it in
  // pixels. Edges at 10.4 and 20.6 pixels give left 10 and width 11.
  return {left, top, px(rect.right()) - left, px(rect.bottom()) - top};
}

OuterSize OuterFromClient(double clientWidthTwips, double clientHeightTwips) {
  return {clientWidthTwips + kFrameExtraWidth, clientHeightTwips + kFrameExtraHeight};
}

// The exact inverse of OuterFromClient; it reuses OuterSize to carry the client size.
OuterSize ClientFromOuter(double outerWidthTwips, double outerHeightTwips) {
  return {outerWidthTwips - kFrameExtraWidth, outerHeightTwips - kFrameExtraHeight};
}

const std::vector<ControlPlace>& DesignedPlaces() {
  // Positions are in twips relative to the control named second, or to the window itself when that
  // name is empty. Every name must be unique, because Find and Places both take the first match.
  // Every name the rules below use must stay in this list, or LayoutWindow throws out_of_range.
  static const std::vector<ControlPlace> places = {
      // Toolbar.
      {"picToolbar", "", {0, 0, 12975, 810}},
      {"imgStep1", "picToolbar", {120, 180, 3255, 630}},
      {"imgStep2", "picToolbar", {3480, 180, 3255, 630}},
      {"imgStep3", "picToolbar", {6840, 180, 3255, 630}},
      {"imgMenu", "picToolbar", {12195, 180, 690, 540}},
      // Step panels, blue strip, status bars.
      {"picStep1", "", {120, 960, 12735, 6615}},
      {"picStep2", "", {120, 960, 12735, 6615}},
      {"picStep3", "", {120, 960, 12735, 6615}},
      {"picbottom", "", {0, 7710, 12975, 210}},
      {"picbottomStatus", "", {0, 7920, 12975, 780}},
      {"picStep1Status", "picbottomStatus", {80, 80, 12800, 660}},
      {"picStep2Status", "picbottomStatus", {80, 80, 12800, 660}},
      {"picStep3Status", "picbottomStatus", {80, 80, 12800, 660}},
      {"lblStep1Message", "picStep1Status", {160, 240, 9015, 255}},
      {"lblSoftwareVersion", "picStep1Status", {10560, 360, 2175, 255}},
      {"lblStep2Message", "picStep2Status", {165, 240, 10260, 255}},
      {"lblElapsedTime", "picStep2Status", {10560, 120, 2175, 255}},
      {"lblTimeRemaining", "picStep2Status", {10560, 360, 2175, 255}},
      {"lblStep3Message", "picStep3Status", {160, 240, 12015, 255}},
      // Step 1.
      {"imgSelectFolder", "picStep1", {1260, 240, 1935, 315}},
      {"txtFolderPatch", "picStep1", {3210, 260, 8255, 315}},
      {"picAddFolderSmall", "picStep1", {10800, 290, 255, 255}},
      {"picRemoveFolderSmall", "picStep1", {11085, 290, 255, 255}},
      {"fraSearchFolders", "picStep1", {240, 885, 6015, 1935}},
      {"lstFolders", "fraSearchFolders", {240, 600, 5535, 1200}},
      {"cmdAddFolder", "fraSearchFolders", {240, 315, 1140, 180}},
      {"cmdRemoveFolder", "fraSearchFolders", {4320, 315, 795, 180}},
      {"cmdClearFolder", "fraSearchFolders", {5280, 315, 480, 180}},
      {"fraExcludeFolders", "picStep1", {6480, 885, 6015, 1935}},
      {"lstFoldersEx", "fraExcludeFolders", {240, 600, 5535, 1200}},
      {"cmdAddFolderEx", "fraExcludeFolders", {240, 315, 1140, 180}},
      {"cmdRemoveFolderEx", "fraExcludeFolders", {4320, 315, 795, 180}},
      {"cmdClearFolderEx", "fraExcludeFolders", {5280, 315, 480, 180}},
      {"imgCheckSubFolders", "picStep1", {3480, 2925, 600, 285}},
      {"lblSubFolder", "picStep1", {3960, 2970, 2055, 255}},
      {"imgImageFormats", "picStep1", {5160, 3680, 2535, 210}},
      {"lblInclude", "picStep1", {2460, 4250, 615, 255}},
      {"picIncludeFormat", "picStep1", {3440, 4160, 5790, 375}},
      {"lblIncludeFormats", "picIncludeFormat", {120, 90, 5580, 225}},
      {"imgFormatInclude", "picStep1", {9270, 4160, 975, 375}},
      {"imgScan", "picStep1", {4740, 5100, 3255, 1140}},
      // Step 2.
      {"imgReturnStep1", "picStep2", {1390, 2630, 9945, 1500}},
      {"ProgressBar", "picStep2", {120, 5970, 12495, 615}},
      {"imgFix", "picStep2", {4750, 4400, 3255, 1125}},
      {"imgStop", "picStep2", {4750, 4400, 3225, 1095}},
      {"imgRescanBig", "picStep2", {4750, 4440, 3225, 1095}},
      {"imgRescan", "picStep2", {10320, 120, 2265, 555}},
      {"lblDuplicatesLabel", "picStep2", {5710, 1300, 1335, 375}},
      {"lblDuplicates", "picStep2", {4800, 1850, 3135, 375}},
      {"Step2Line2", "picStep2", {8385, 1000, 0, 1500}},
      {"Step2Line1", "picStep2", {4320, 1000, 0, 1500}},
      {"lblFilesScannedLabel", "picStep2", {1210, 1300, 1815, 375}},
      {"lblFilesScanned", "picStep2", {510, 1850, 3135, 375}},
      {"lblSpaceUsedLabel", "picStep2", {9760, 1300, 1575, 375}},
      {"lblSpaceUsed", "picStep2", {8940, 1850, 3135, 375}},
      {"lblDuplicateGroupLabel", "picStep2", {5160, 3240, 1695, 375}},
      {"lblDuplicateGroup", "picStep2", {6960, 3240, 1245, 375}},
      {"lblTotalFilesLabel", "picStep2", {4440, 3600, 2415, 375}},
      {"lblTotalFiles", "picStep2", {6960, 3600, 1245, 375}},
      // Step 3.
      {"rptDuplicate", "picStep3", {120, 120, 8655, 6405}},
      {"picPreviewFile", "picStep3", {9000, 120, 3615, 275}},
      {"GdViewer1", "picStep3", {9200, 530, 3255, 2655}},
      {"picIcon", "picStep3", {9690, 930, 2250, 2250}},
      {"lblFile", "picStep3", {9200, 3360, 3255, 615}},
      {"lblDimension", "picStep3", {9200, 4100, 3255, 255}},
      {"lblModified", "picStep3", {9200, 4460, 3255, 255}},
      {"lblMatch", "picStep3", {9000, 4700, 3615, 400}},  // two lines when the text needs them
      {"imgManage", "picStep3", {9180, 5100, 3225, 1095}},
      {"ProgressBarList", "picStep3", {120, 5970, 8780, 615}},
      {"imgCreatingList", "picStep3", {2760, 2640, 3675, 570}},
      {"imgDeletingFiles", "picStep3", {2760, 2640, 3900, 540}},
      {"imgMovingFiles", "picStep3", {2880, 2640, 3660, 540}},
      {"imgCopying", "picStep3", {2760, 2520, 4005, 570}},
  };
  return places;
}

// Returns nullptr for an unknown name; At throws instead.
const ControlPlace* WindowLayout::Find(std::string_view name) const {
  const auto found = std::find_if(controls.begin(), controls.end(),
                                  [&](const ControlPlace& place) { return place.name == name; });
  return found == controls.end() ? nullptr : &*found;
}

const TwipRect& WindowLayout::At(std::string_view name) const {
  const ControlPlace* place = Find(name);
  if (place == nullptr) throw std::out_of_range("no control named " + std::string(name));
  return place->rect;
}

namespace {

// Mutable access by name while the rules run.
class Places {
 public:
  explicit Places(std::vector<ControlPlace>& controls) : controls_(controls) {}
  // Returns a reference into the vector. The rules never add or remove entries, so references
  // taken earlier stay valid while later lookups run.
  TwipRect& operator[](std::string_view name) {
    for (ControlPlace& place : controls_) {
      if (place.name == name) return place.rect;
    }
    throw std::out_of_range("no control named " + std::string(name));
  }

 private:
  std::vector<ControlPlace>& controls_;
};

// Centres a control across `span` (its container's width or height).
double Centred(double span, double size) { return (span - size) / 2; }

// W is the clamped outer width. For W 13200, imgMenu goes to 12320, the three bars get width
// 13095, the status bars get S 12735 and the right-hand labels get left 10495.
void PlaceToolbarAndStatusBars(Places& c, double W) {
  c["imgMenu"].left = W - 880;
  c["picToolbar"].width = W - 105;
  c["picbottom"].width = W - 105;
  c["picbottomStatus"].width = W - 105;
  // Reads the width set just above, so it must come after it.
  const double S = c["picbottomStatus"].width - 360;
  for (const char* bar : {"picStep1Status", "picStep2Status", "picStep3Status"}) c[bar].width = S;
  for (const char* label : {"lblSoftwareVersion", "lblElapsedTime", "lblTimeRemaining"}) {
    c[label].left = S - 2240;
  }
}

void SizeFolderFrameContents(Places& c, const char* list, double frameWidth) {
  // The designed lists sit 240 in from the frame's left edge, so this leaves the same 240 on the
  // right.
  c[list].width = frameWidth - 480;
}

void PlaceStep1Horizontally(Places& c, double P) {
  c["txtFolderPatch"].width = P - 4480;
  c["picAddFolderSmall"].left = P - 1935;
  c["picRemoveFolderSmall"].left = P - 1650;

  TwipRect& exclude = c["fraExcludeFolders"];
  // For P 12630 the exclude frame starts at 6427 with width 5962 and its list becomes 5482 wide.
  // Its remove and clear commands go to 4267 and 5227.
  exclude.left = P / 2 + 112;
  exclude.width = P / 2 - 353;
  SizeFolderFrameContents(c, "lstFoldersEx", exclude.width);
  c["cmdRemoveFolderEx"].left = exclude.width - 1695;
  c["cmdClearFolderEx"].left = exclude.width - 735;

  TwipRect& search = c["fraSearchFolders"];
  search.width = P / 2 - 353;
  SizeFolderFrameContents(c, "lstFolders", search.width);
  // Uses the list width just set, which makes this search.width - 1695, the same offset as the
  // exclude frame's remove command.
  c["cmdRemoveFolder"].left = c["lstFolders"].width - 1215;
  c["cmdClearFolder"].left = search.width - 735;

  // These controls sit in picStep1 but follow the search frame's right edge.
  c["imgCheckSubFolders"].left = search.width - 2535;
  c["lblSubFolder"].left = search.width - 2055;
  TwipRect& heading = c["imgImageFormats"];
  // The heading and the scan button keep their designed widths and are centred across the panel.
  heading.left = Centred(P, heading.width);
  TwipRect& scan = c["imgScan"];
  scan.left = Centred(P, scan.width);
  c["imgFormatInclude"].left = P - 3465;
  c["picIncludeFormat"].width = P - 6945;
  // Reads the width set on the line before.
  c["lblIncludeFormats"].width = c["picIncludeFormat"].width - 210;
}

void PlaceStep1Vertically(Places& c, double Q) {
  // Each top below is chained up from imgScan's, so all of them follow the panel's bottom edge.
  // With Q 6615, imgScan, lblInclude, picIncludeFormat and imgImageFormats get 5100, 4250, 4160
  // and 3680, and the frames and lists get 1935 and 1200, their designed values.
  c["imgScan"].top = Q - 1515;
  c["lblInclude"].top = c["imgScan"].top - 850;
  c["picIncludeFormat"].top = c["imgScan"].top - 940;
  c["imgFormatInclude"].top = c["picIncludeFormat"].top;
  c["imgImageFormats"].top = c["picIncludeFormat"].top - 480;
  c["imgCheckSubFolders"].top = c["imgImageFormats"].top - 555;
  c["lblSubFolder"].top = c["imgImageFormats"].top - 510;
  for (const char* frame : {"fraSearchFolders", "fraExcludeFolders"}) c[frame].height = Q - 4680;
  c["lstFolders"].height = c["fraSearchFolders"].height - 735;
  c["lstFoldersEx"].height = c["fraExcludeFolders"].height - 735;
}

void PlaceStep2(Places& c, double P, double Q, double B) {
  TwipRect& returnPicture = c["imgReturnStep1"];
  returnPicture.left = Centred(P, returnPicture.width);
  returnPicture.top = Centred(Q, returnPicture.height);

  TwipRect& progress = c["ProgressBar"];
  progress.width = P - 240;
  // B is picbottom's top. The bar sits 1740 above it, and the three big buttons sit 1570 above the
  // bar at the same height, each centred across the panel.
  progress.top = B - 1740;
  for (const char* bigButton : {"imgFix", "imgStop", "imgRescanBig"}) {
    TwipRect& button = c[bigButton];
    button.left = Centred(P, button.width);
    button.top = progress.top - 1570;
  }
  c["imgRescan"].left = P - 2415;

  TwipRect& duplicatesLabel = c["lblDuplicatesLabel"];
  duplicatesLabel.left = Centred(P, duplicatesLabel.width);
  TwipRect& duplicates = c["lblDuplicates"];
  duplicates.left = Centred(P, duplicates.width);
  // The chained assignment both moves the line and keeps its position. For P 12630 the label is at
  // 5647.5, so the lines go to 8322.5 and 4257.5, and the side columns are placed from them.
  const double line2 = c["Step2Line2"].left = duplicatesLabel.left + 2675;
  const double line1 = c["Step2Line1"].left = duplicatesLabel.left - 1390;
  c["lblFilesScannedLabel"].left = line1 - 3110;
  c["lblFilesScanned"].left = line1 - 3810;
  c["lblSpaceUsedLabel"].left = line2 + 1375;
  c["lblSpaceUsed"].left = line2 + 555;

  // The lower two lines meet at the centre: caption to the left, number to the right.
  for (const char* caption : {"lblDuplicateGroupLabel", "lblTotalFilesLabel"}) {
    c[caption].left = P / 2 - c[caption].width;
  }
  for (const char* number : {"lblDuplicateGroup", "lblTotalFiles"}) c[number].left = P / 2;
}

void PlaceStep3(Places& c, double P, double Q, double B) {
  // The list leaves 4080 of the panel width free for the preview column, which follows the panel's
  // right edge.
  c["rptDuplicate"].width = P - 4080;
  c["rptDuplicate"].height = Q - 210;
  c["picPreviewFile"].left = P - 3735;
  c["GdViewer1"].left = P - 3535;
  c["picIcon"].left = c["GdViewer1"].left + 490;
  for (const char* line : {"lblFile", "lblDimension", "lblModified"}) c[line].left = P - 3535;
  c["lblMatch"].left = P - 3735;
  c["imgManage"].left = P - 3555;

  TwipRect& progress = c["ProgressBarList"];
  progress.width = P - 3955;
  progress.top = B - 1740;
  for (const char* name : {"imgCreatingList", "imgDeletingFiles", "imgMovingFiles", "imgCopying"}) {
    TwipRect& banner = c[name];
    // The banners are centred across the progress bar's width, not the panel's, and vertically
    // across the panel.
    banner.left = Centred(progress.width, banner.width);
    banner.top = Centred(Q, banner.height);
  }
}

}  // namespace

WindowLayout LayoutWindow(double outerWidth, double outerHeight, double twipsPerPixel) {
  WindowLayout layout;
  // A fresh copy of the designed places, so each call starts from the design and never changes the
  // static list.
  layout.controls = DesignedPlaces();
  // Written so that a size that is not a number also snaps to the minimum.
  const bool widthTooSmall = !(outerWidth >= kMinimumOuterWidth);
  const bool heightTooSmall = !(outerHeight >= kMinimumOuterHeight);
  // W and H, not the arguments, are what every rule uses and what outerWidth and outerHeight
  // report.
  const double W = widthTooSmall ? kMinimumOuterWidth : outerWidth;
  const double H = heightTooSmall ? kMinimumOuterHeight : outerHeight;
  layout.outerWidth = W;
  layout.outerHeight = H;
  // True when either dimension was raised to its minimum.
  layout.snapped = widthTooSmall || heightTooSmall;

  Places c(layout.controls);
  PlaceToolbarAndStatusBars(c, W);

  // P is the panel width and Q, below, is the panel height; the Step rules take their offsets from
  // these.
  const double P = W - 345;
  for (const char* panel : {"picStep1", "picStep2", "picStep3"}) c[panel].width = P;
  PlaceStep1Horizontally(c, P);

  const double Q = H - 2610;
  for (const char* panel : {"picStep1", "picStep2", "picStep3"}) c[panel].height = Q;
  c["picbottomStatus"].top = H - 1305;
  // Steps 2 and 3 hang their progress bars from B. For H 9225, Q is 6615, picbottomStatus.top is
  // 7920 and B is 7710, all of them designed values.
  const double B = c["picbottom"].top = H - 1515;
  PlaceStep1Vertically(c, Q);

  PlaceStep2(c, P, Q, B);
  PlaceStep3(c, P, Q, B);

  // A non-positive or NaN twipsPerPixel falls back to kTwipsPerPixel.
  const double panelPixels = P / (twipsPerPixel > 0 ? twipsPerPixel : kTwipsPerPixel);
  // The panel width in pixels less kPathColumnAllowance, rounded, and never below zero.
  layout.pathColumnPixels =
      static_cast<int>(std::max(0L, std::lround(panelPixels - kPathColumnAllowance)));
  return layout;
}

}  // namespace veltrix::window
