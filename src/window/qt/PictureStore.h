#pragma once

// The picture store (frmImage): every named picture of the window, drawn once
// with QPainter and afterwards only handed out. Hover pictures are derived from
// their normal pictures, lighter.

#include <QImage>
#include <QPixmap>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace veltrix::window {

class PictureStore {
 public:
  /// Draws every picture at `devicePixelRatio` times its size; the pictures
  /// report their listed size in device-independent pixels. Needs a
  /// QGuiApplication.
  explicit PictureStore(qreal devicePixelRatio = 1.0);

  /// A null pixmap for a name the store does not hold.
  QPixmap Picture(std::string_view name) const;
  bool Contains(std::string_view name) const;
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, QPixmap, std::less<>> pictures_;
};

/// The store of the running application, drawn on first use at the primary
/// screen's device pixel ratio.
const PictureStore& Pictures();
QPixmap Picture(std::string_view name);

/// The same picture with every colour moved towards white by `amount` (0 to 1)
/// and, for warm colours, its hue moved by `hueShift` degrees; alpha is kept.
QImage Lighter(const QImage& image, double amount, int hueShift = 0);

}  // namespace veltrix::window
