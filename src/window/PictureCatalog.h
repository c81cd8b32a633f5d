#pragma once

// The named pictures of the picture store (frmImage), with their sizes in
// device-independent pixels. A hover picture is derived from its normal
// picture, lighter, and may differ from it in size by a row.

#include <string_view>
#include <vector>

namespace veltrix::window {

struct PictureSpec {
  std::string_view name;
  int width;
  int height;
  /// The picture this one is the lighter hover version of; empty otherwise.
  std::string_view hoverOf = {};
};

/// Every picture, normal pictures before the hover pictures derived from them.
const std::vector<PictureSpec>& PictureCatalog();
const PictureSpec* FindPicture(std::string_view name);

}  // namespace veltrix::window
