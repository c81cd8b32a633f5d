#pragma once

// The preview pane beside the Step 3 grid: the "Preview" strip, the image
// viewer (`GdViewer1`), the icon box (`picIcon`) and the three detail lines
// (`lblFile`, `lblDimension`, `lblModified`, `lblMatch`). It carries out a PreviewPlan.

#include <string>

#include "results/PreviewPlan.h"

class QLabel;
class QPlainTextEdit;
class QSize;
class QWidget;

namespace veltrix::results {

class PreviewPane {
 public:
  /// Creates the pane's widgets as children of `parent`, each with its object
  /// name; the viewer and the icon box start hidden.
  explicit PreviewPane(QWidget* parent);

  /// Fills the pane for the focused row's plan. A path longer than the lines
  /// of `lblFile` shows with its middle left out.
  void Show(const PreviewPlan& plan);
  /// Empties the detail lines and the icon box; the viewer keeps its image.
  void ClearDetails();
  /// Drops the image the viewer shows; visibility is left alone.
  void Release();

  QWidget* strip() const { return strip_; }
  QLabel* viewer() const { return viewer_; }
  QLabel* icon() const { return icon_; }
  QPlainTextEdit* fileLine() const { return file_; }
  QLabel* dimensionLine() const { return dimension_; }
  QLabel* modifiedLine() const { return modified_; }
  QLabel* matchLine() const { return match_; }

 private:
  void ShowDetailsOf(const PreviewPlan& plan);
  void ShowImage(const PreviewPlan& plan);
  void ShowIcon(const PreviewPlan& plan);
  void ClearLines();

  QWidget* strip_;
  QLabel* viewer_;
  QLabel* icon_;
  QPlainTextEdit* file_;
  QLabel* dimension_;
  QLabel* modified_;
  QLabel* match_;
};

/// The later photo formats (WEBP, HEIC, ...) this system's image library
/// reads, asked once.
const DecodablePhotos& DecodableLaterPhotos();

/// The largest size of `image`'s shape that fits into `area`; an empty size
/// when either is empty.
QSize FitInto(const QSize& image, const QSize& area);

}  // namespace veltrix::results
