#pragma once

// The main window's sizing rules, free of any toolkit: from the window's outer
// size to the place of every named control.
//
// Units are twips (1440 per inch); Qt's device-independent pixel is always 15
// twips. Places are relative to the control's container (its parent widget);
// controls of the window itself are relative to the client area. Halves of a
// twip occur (the rules divide by 2), so places are doubles.
//
// The rules were drawn up for the window's *outer* size, frame and caption bar
// included, with the designed client area 12960 x 8715 matching the outer size
// 13080 x 9225. A Qt window only knows its client area, so it converts first:
//
//   const OuterSize outer = OuterFromClient(PixelsToTwips(w), PixelsToTwips(h));
//   const WindowLayout layout = LayoutWindow(outer.width, outer.height);
//
// and, if layout.snapped, resizes its client area to
// ClientFromOuter(layout.outerWidth, layout.outerHeight) instead of placing
// anything (the resize brings it back here). A minimised window is not laid out.

#include <string_view>
#include <vector>

namespace veltrix::window {

inline constexpr double kTwipsPerPixel = 15.0;

inline constexpr double kMinimumOuterWidth = 13080.0;
inline constexpr double kMinimumOuterHeight = 9225.0;
/// Outer size minus client size of the window the rules were drawn up for.
inline constexpr double kFrameExtraWidth = 120.0;
inline constexpr double kFrameExtraHeight = 510.0;
inline constexpr double kDesignedClientWidth = kMinimumOuterWidth - kFrameExtraWidth;     // 12960
inline constexpr double kDesignedClientHeight = kMinimumOuterHeight - kFrameExtraHeight;  // 8715

/// The grid's Path column is the step panel's width in pixels less this.
inline constexpr double kPathColumnAllowance = 549.0;

struct TwipRect {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;

  double right() const { return left + width; }
  double bottom() const { return top + height; }
  friend bool operator==(const TwipRect&, const TwipRect&) = default;
};

struct PixelRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct OuterSize {
  double width = 0;
  double height = 0;
};

double TwipsToPixels(double twips);
double PixelsToTwips(double pixels);
/// Rounds the edges rather than the size, so controls that touch in twips
/// still touch in pixels.
PixelRect ToPixels(const TwipRect& rect);

OuterSize OuterFromClient(double clientWidthTwips, double clientHeightTwips);
OuterSize ClientFromOuter(double outerWidthTwips, double outerHeightTwips);

struct ControlPlace {
  std::string_view name;
  /// Object name of the parent; empty for the window's client area.
  std::string_view container;
  TwipRect rect;
};

/// The vertical separator lines of Step 2 (`Step2Line1`, `Step2Line2`) are
/// places of width 0: left is the line's x, top and height its y range.
class WindowLayout {
 public:
  /// The outer size the places were computed for: the asked size raised to the
  /// minimum where it fell short.
  double outerWidth = kMinimumOuterWidth;
  double outerHeight = kMinimumOuterHeight;
  /// The asked size was below the minimum; the window must be resized to
  /// outerWidth x outerHeight.
  bool snapped = false;
  /// Width of the results grid's Path column, in pixels.
  int pathColumnPixels = 300;

  std::vector<ControlPlace> controls;

  /// nullptr for a name that is not in the table.
  const ControlPlace* Find(std::string_view name) const;
  /// The place of a control in the table; throws std::out_of_range otherwise.
  const TwipRect& At(std::string_view name) const;
};

/// Every control with its designed place, in the order of the layout tables.
const std::vector<ControlPlace>& DesignedPlaces();

/// Applies the resize rules to an outer size in twips. `twipsPerPixel` only
/// matters for the Path column (pixels on screen).
WindowLayout LayoutWindow(double outerWidth, double outerHeight,
                          double twipsPerPixel = kTwipsPerPixel);

}  // namespace veltrix::window
