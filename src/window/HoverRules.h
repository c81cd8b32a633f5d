#pragma once

// The picture buttons of the main window: each shows its hover picture while
// the mouse moves over it and gets its normal picture back when the mouse moves
// over one of the window's background surfaces. At most one button is
// highlighted, named by its key in strHoverButton.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace veltrix::window {

struct PictureButton {
  std::string_view key;
  std::string_view control;
  std::string_view normalPicture;
  std::string_view hoverPicture;
  std::string_view tooltip;
};

inline constexpr std::size_t kPictureButtonCount = 17;
inline constexpr std::size_t kBackgroundSurfaceCount = 13;

/// In the order in which ClearHover tests the keys.
const std::array<PictureButton, kPictureButtonCount>& PictureButtons();
const PictureButton* FindButtonByKey(std::string_view key);
const PictureButton* FindButtonByControl(std::string_view control);

/// Controls whose mouse-move runs ClearHover; "frmMain" stands for the
/// window's own client area. The Search Folders frame and the Exclude Folders
/// list are deliberately not among them.
const std::array<std::string_view, kBackgroundSurfaceCount>& BackgroundSurfaces();
bool IsBackgroundSurface(std::string_view control);

/// A picture of the store to show in a control.
struct PictureAssignment {
  std::string_view control;
  std::string_view picture;
  friend bool operator==(const PictureAssignment&, const PictureAssignment&) = default;
};

class HoverState {
 public:
  /// Runs on every mouse-move over a button, not only on entry. The button that
  /// held the hover before is not restored here. nullopt for an unknown key,
  /// which leaves the state alone.
  std::optional<PictureAssignment> MouseOverButton(std::string_view key);

  /// Restores the highlighted button, if the key names one, and empties the
  /// key in every case.
  std::optional<PictureAssignment> ClearHover();

  /// The menu button was pressed: it shows its hover picture while the menu is
  /// open and keeps it until the next ClearHover. The key becomes "menu" so
  /// that ClearHover restores it even when no mouse-move came first.
  PictureAssignment MenuButtonPressed();

  const std::string& strHoverButton() const { return strHoverButton_; }

 private:
  std::string strHoverButton_;
};

}  // namespace veltrix::window
