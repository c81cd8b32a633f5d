/*
 * Checks the PictureStore, which hands out each picture of PictureCatalog as a QPixmap at a chosen
 * device pixel ratio, against the catalogue and the window's rules. Helper functions measure a
 * pixmap: its logical size, its mean lightness weighted by alpha, and its count of pixels that are
 * not fully transparent. Tests compare sizes at ratios 1 and 2, hover pictures against the
 * pictures they stand for, and the tab pictures, and they check the Lighter filter. A last test
 * runs only when asked and writes the pictures and a contact sheet to disk.
 */
#include "window/qt/PictureStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <string>

#include "support/QtApplication.h"
#include "window/HoverRules.h"
#include "window/PictureCatalog.h"
#include "window/StepSwitching.h"

namespace veltrix::window {
namespace {

class PictureStoreTest : public ::testing::Test {
 protected:
  // One QApplication for the whole suite is created before any pixmap, because QPixmap needs a GUI
  // application.
  static void SetUpTestSuite() { testing::EnsureQApplication(); }
};

QSize LogicalSize(const QPixmap& pixmap) {
  // Device pixels are divided by the ratio and rounded: a 200-pixel-wide pixmap at ratio 2 is 100
  // logical pixels.
  const qreal ratio = pixmap.devicePixelRatio();
  return QSize(static_cast<int>(std::lround(pixmap.width() / ratio)),
               static_cast<int>(std::lround(pixmap.height() / ratio)));
}

// Mean brightness, each pixel weighted by how opaque it is.
double MeanLightness(const QPixmap& pixmap) {
  // Converted to ARGB32 so each scan line can be read as QRgb values, whatever the pixmap's own
  // format.
  const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  double sum = 0;
  double weight = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const double alpha = qAlpha(line[x]) / 255.0;
      sum += alpha * qGray(line[x]);
      weight += alpha;
    }
  }
  // A fully transparent pixmap has no weight and reports 0 instead of dividing by zero.
  return weight > 0 ? sum / weight : 0;
}

int OpaquePixels(const QPixmap& pixmap) {
  const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    // Any alpha above 0 counts, even a faint edge pixel.
    for (int x = 0; x < image.width(); ++x) count += qAlpha(line[x]) > 0;
  }
  return count;
}

TEST_F(PictureStoreTest, EveryPictureExistsAtItsListedSizeAtEachPixelRatio) {
  for (const qreal ratio : {1.0, 2.0}) {
    const PictureStore store(ratio);
    for (const PictureSpec& spec : PictureCatalog()) {
      SCOPED_TRACE(std::string(spec.name) + " at " + std::to_string(ratio));
      const QPixmap picture = store.Picture(spec.name);
      ASSERT_FALSE(picture.isNull());
      EXPECT_EQ(LogicalSize(picture), QSize(spec.width, spec.height));
      EXPECT_DOUBLE_EQ(picture.devicePixelRatio(), ratio);
      // At least a twentieth of the logical area must be non-transparent, so a blank or nearly
      // blank picture fails.
      EXPECT_GT(OpaquePixels(picture), spec.width * spec.height / 20) << "nearly empty";
    }
    EXPECT_EQ(store.Names().size(), PictureCatalog().size());
  }
}

TEST_F(PictureStoreTest, HoverPicturesAreLighterThanTheirNormalPictures) {
  const PictureStore& store = Pictures();
  for (const PictureSpec& spec : PictureCatalog()) {
    // Only specs with hoverOf set are hover pictures, and hoverOf names the normal picture they
    // replace.
    if (spec.hoverOf.empty()) continue;
    SCOPED_TRACE(std::string(spec.name));
    // The hover picture must be more than 10 grey levels lighter on average.
    EXPECT_GT(MeanLightness(store.Picture(spec.name)),
              MeanLightness(store.Picture(spec.hoverOf)) + 10);
  }
}

TEST_F(PictureStoreTest, EveryPictureTheWindowAssignsIsInTheStore) {
  const PictureStore& store = Pictures();
  for (const PictureButton& button : PictureButtons()) {
    EXPECT_TRUE(store.Contains(button.normalPicture)) << button.normalPicture;
    EXPECT_TRUE(store.Contains(button.hoverPicture)) << button.hoverPicture;
  }
  for (const Step step : {Step::One, Step::Two, Step::Three}) {
    // Every tab picture that ShowStep assigns, for any of the three steps, must be in the store.
    for (std::string_view tab : ShowStep(step).tabPictures) EXPECT_TRUE(store.Contains(tab)) << tab;
  }
  // An unknown name gives a null pixmap from the shared Picture lookup.
  EXPECT_TRUE(Picture("nonesuch").isNull());
}

TEST_F(PictureStoreTest, TheCurrentTabIsBrighterThanTheOthers) {
  for (const char* white : {"imgMainWhite1", "imgMainWhite2", "imgMainWhite3"}) {
    std::string blue = white;
    // Swaps the five letters of "White" for "Blue", so imgMainWhite1 is compared with
    // imgMainBlue1.
    blue.replace(blue.find("White"), 5, "Blue");
    EXPECT_GT(MeanLightness(Picture(white)), MeanLightness(Picture(blue))) << white;
  }
}

TEST(LighterImage, KeepsAlphaAndMovesColoursTowardsWhite) {
  QImage image(2, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(0, 100, 200, 255));
  image.setPixel(1, 0, qRgba(0, 0, 0, 0));
  const QImage lighter = Lighter(image, 0.5).convertToFormat(QImage::Format_ARGB32);
  // Each channel moves halfway to white: 0 becomes 127.5, shown as 128; 100 becomes 177.5, so 178;
  // 200 becomes 227.5, so 228. Alpha stays 255.
  EXPECT_EQ(lighter.pixel(0, 0), qRgba(128, 178, 228, 255));
  // A fully transparent pixel stays transparent.
  EXPECT_EQ(qAlpha(lighter.pixel(1, 0)), 0);
}

// Writes every picture, and one sheet with all of them, into the folder named
// by VELTRIX_SAVE_PICTURES, to look at the art.
TEST_F(PictureStoreTest, SavesPicturesWhenAsked) {
  const char* folder = std::getenv("VELTRIX_SAVE_PICTURES");
  // Skipped unless the variable names a folder, so ordinary test runs write nothing.
  if (folder == nullptr || *folder == '\0') GTEST_SKIP() << "set VELTRIX_SAVE_PICTURES to a folder";
  const QDir dir(QString::fromLocal8Bit(folder));
  ASSERT_TRUE(dir.mkpath("."));
  // VELTRIX_PICTURE_RATIO, when set, picks the device pixel ratio; otherwise the ratio is 1.
  const qreal ratio = std::getenv("VELTRIX_PICTURE_RATIO") ? std::atof(std::getenv("VELTRIX_PICTURE_RATIO")) : 1.0;
  const PictureStore store(ratio);

  constexpr int kSheetWidth = 1120;
  constexpr int kMargin = 16;
  constexpr int kLabel = 16;
  // Lay the pictures out in rows first, then paint.
  struct Cell {
    std::string_view name;
    QPoint at;
  };
  std::vector<Cell> cells;
  int x = kMargin;
  int y = kMargin;
  int rowHeight = 0;
  for (const PictureSpec& spec : PictureCatalog()) {
    // Each cell is at least 110 logical pixels wide, even for a narrower picture.
    const int cellWidth = std::max(spec.width, 110);
    // A new row starts when this cell would pass the right margin; it begins below the tallest
    // picture of the row, its label band and a margin.
    if (x + cellWidth > kSheetWidth - kMargin) {
      x = kMargin;
      y += rowHeight + kLabel + kMargin;
      rowHeight = 0;
    }
    cells.push_back({spec.name, QPoint(x, y)});
    x += cellWidth + kMargin;
    rowHeight = std::max(rowHeight, spec.height);
  }
  // The height closes the last row the same way a row break would.
  const int sheetHeight = y + rowHeight + kLabel + kMargin;
  // The image is allocated in device pixels and given the ratio, so the painting below can use
  // logical coordinates.
  QImage sheet(QSize(kSheetWidth, sheetHeight) * ratio, QImage::Format_ARGB32_Premultiplied);
  sheet.setDevicePixelRatio(ratio);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  QFont labelFont = QGuiApplication::font();
  labelFont.setPixelSize(10);
  painter.setFont(labelFont);
  for (const Cell& cell : cells) {
    const QPixmap picture = store.Picture(cell.name);
    const QString name = QString::fromUtf8(cell.name.data(), static_cast<int>(cell.name.size()));
    ASSERT_TRUE(picture.save(dir.filePath(name + ".png")));
    // Toolbar pictures are shown on the toolbar's blue.
    if (name.startsWith("imgMain") || name.startsWith("imgMenu")) {
      const QSize size = LogicalSize(picture);
      // The blue backdrop starts 4 pixels above and left of the picture, reaches 4 pixels past its
      // right edge and ends level with its bottom.
      painter.fillRect(QRect(cell.at - QPoint(4, 4), size + QSize(8, 4)), QColor(0x4D, 0x7E, 0xB2));
    }
    painter.drawPixmap(cell.at, picture);
    painter.setPen(QColor(0x88, 0x88, 0x88));
    // The name sits 12 pixels below the picture's logical bottom, inside the 16-pixel label band.
    painter.drawText(QPoint(cell.at.x(), cell.at.y() + LogicalSize(picture).height() + 12), name);
  }
  painter.end();
  ASSERT_TRUE(sheet.save(dir.filePath(ratio == 1.0 ? "sheet.png" : "sheet@2x.png")));
}

}  // namespace
}  // namespace veltrix::window
