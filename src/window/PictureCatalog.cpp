/*
 * Lists every picture of the picture store with its width and height and, for a hover picture, the
 * name of the normal picture it belongs to. The list is built once on the first call and never
 * changed, so FindPicture can hand out pointers into it that stay valid. Every normal and hover
 * picture named by PictureButtons has an entry here, and each hover entry points back at its
 * normal one.
 */
#include "window/PictureCatalog.h"

#include <algorithm>

namespace veltrix::window {

const std::vector<PictureSpec>& PictureCatalog() {
  // Each hover entry directly follows its normal entry, and its size may differ by a row, as with
  // imgScan at 217 by 76 and imgScanClick at 217 by 75. Pictures without a hover version, such as
  // the step tab pictures, leave hoverOf empty.
  static const std::vector<PictureSpec> catalog = {
      // Large buttons of the steps.
      {"imgScan", 217, 76},
      {"imgScanClick", 217, 75, "imgScan"},
      {"imgStop", 215, 73},
      {"imgStopClick", 215, 73, "imgStop"},
      {"imgFix", 217, 75},
      {"imgFixClick", 217, 75, "imgFix"},
      {"imgManage", 215, 73},
      {"imgManageClick", 215, 73, "imgManage"},
      {"imgRescanBig", 215, 73},
      {"imgRescanBigClick", 215, 73, "imgRescanBig"},
      {"imgRescan", 151, 37},
      {"imgRescanClick", 151, 37, "imgRescan"},
      // Step 1 commands.
      {"imgSelect", 65, 25},
      {"imgSelectClick", 65, 25, "imgSelect"},
      {"imgSelectFolder", 129, 21},
      {"imgSelectFolderClick", 129, 21, "imgSelectFolder"},
      {"imgAddFolder", 76, 12},
      {"imgAddFolderClick", 76, 12, "imgAddFolder"},
      {"imgRemoveFolder", 53, 12},
      {"imgRemoveFolderClick", 53, 12, "imgRemoveFolder"},
      {"imgClearList", 32, 12},
      {"imgClearListClick", 32, 12, "imgClearList"},
      {"imgAddSmallNormal", 16, 16},
      {"imgAddSmallClick", 16, 16, "imgAddSmallNormal"},
      {"imgRemoveSmallNormal", 16, 16},
      {"imgRemoveSmallClick", 16, 16, "imgRemoveSmallNormal"},
      {"imgOn", 40, 19},
      {"imgOff", 40, 19},
      {"imgImageFormats", 169, 14},
      // Toolbar.
      {"imgMenuNormal", 46, 36},
      {"imgMenuOver", 46, 36, "imgMenuNormal"},
      {"imgMainWhite1", 217, 42},
      {"imgMainWhite2", 217, 42},
      {"imgMainWhite3", 217, 42},
      {"imgMainBlue1", 217, 42},
      {"imgMainBlue2", 217, 42},
      {"imgMainBlue3", 217, 42},
      // Step 2 and Step 3 pictures.
      {"imgReturnStep1", 663, 100},
      {"imgCreatingList", 245, 38},
      {"imgDeletingFiles", 260, 36},
      {"imgCopying", 267, 38},
      {"imgMovingFiles", 244, 36},
      // The delete dialog.
      {"imgRecycle", 96, 96},
      {"imgDelete", 96, 96},
      {"imgYesNormal", 117, 37},
      {"imgYesClick", 117, 37, "imgYesNormal"},
      {"imgNoNormal", 117, 37},
      {"imgNoClick", 117, 37, "imgNoNormal"},
      {"imgOptionSelected", 16, 15},
      {"imgOptionEmpty", 16, 15},
      // The splash window and the About box.
      {"imgSplash", 393, 257},
  };
  return catalog;
}

// A linear scan for the first entry with exactly this name; nullptr when there is none.
const PictureSpec* FindPicture(std::string_view name) {
  const auto& catalog = PictureCatalog();
  const auto found = std::find_if(catalog.begin(), catalog.end(),
                                  [&](const PictureSpec& spec) { return spec.name == name; });
  return found == catalog.end() ? nullptr : &*found;
}

}  // namespace veltrix::window
