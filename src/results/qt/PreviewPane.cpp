#include "results/qt/PreviewPane.h"

#include <QColor>
#include <QDateTime>
#include <QFile>
#include <QFileIconProvider>
#include <QFontMetrics>
#include <QIcon>
#include <QImageReader>
#include <QTextLayout>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextOption>

#include <algorithm>
#include <climits>
#include <optional>

#include "formats/FormatCategories.h"
#include "paths/PathHelpers.h"
#include "platform/NamedPaths.h"
#include "platform/ScannedFiles.h"

namespace veltrix::results {
namespace {

constexpr int kIconPixels = 64;
/// The dark grey of the detail lines.
const QColor kDetailText(0x48, 0x48, 0x48);
/// GdViewer1's designed size, for a pane that has not been laid out yet.
constexpr QSize kDesignedViewerSize(217, 177);

QString Shown(const std::string& path) { return QString::fromStdString(paths::DisplayPath(path)); }

QLabel* MakeLine(QWidget* parent, const char* objectName) {
  auto* line = new QLabel(parent);
  line->setObjectName(objectName);
  line->setAlignment(Qt::AlignCenter);
  QPalette palette = line->palette();
  palette.setColor(QPalette::WindowText, kDetailText);
  line->setPalette(palette);
  return line;
}

std::optional<QDateTime> ModificationTime(const std::string& path) {
  const platform::FsResult<platform::NamedEntry> entry = platform::LookAtNamed(path);
  if (!entry) return std::nullopt;
  // Whole milliseconds, rounded down also before 1970.
  const std::int64_t ns = entry->stamp.mtimeNs;
  return QDateTime::fromMSecsSinceEpoch(ns / 1'000'000 - (ns % 1'000'000 < 0 ? 1 : 0));
}

/// Opens the scanned file by its bytes, so names that are not valid UTF-8
/// load too, through its folder's handle without following a link. Only the
/// scanned regular file is read: a name that has become a pipe or a device
/// would otherwise block the window or never end.
bool OpenScanned(QFile& file, const platform::ScannedFile& scanned) {
  platform::FsResult<platform::FileDescriptor> opened = platform::OpenScannedForReading(scanned, false);
  if (!opened) return false;
  platform::FileDescriptor& fd = opened.value();
  if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return false;
  fd.release();  // the QFile closes it now
  return true;
}

QIcon IconOfFile(const std::string& fullPath) {
  const QMimeType type = QMimeDatabase().mimeTypeForFile(Shown(fullPath), QMimeDatabase::MatchExtension);
  QIcon icon = QIcon::fromTheme(type.iconName());
  if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
  if (icon.isNull()) icon = QFileIconProvider().icon(QFileIconProvider::File);
  return icon;
}

/// `text` as it fits into the lines of `box`: whole when it does, else with
/// its middle left out, so both the start of the path and the file name show
/// instead of a line cut in half at the bottom.
/// The lines `text` takes when wrapped as the box wraps it: at word
/// boundaries, or anywhere in a word longer than the line.
int WrappedLines(const QString& text, const QFont& font, int width) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  int lines = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    ++lines;
  }
  layout.endLayout();
  return lines;
}

QString FitIntoLines(const QString& text, const QPlainTextEdit& box) {
  const QFontMetrics metrics(box.font());
  const int margin = static_cast<int>(box.document()->documentMargin());
  // The text is laid out in the viewport, less the document's margins and
  // the room the (hidden) cursor keeps at the end of a line.
  const int width = box.viewport()->width() - 2 * margin - box.cursorWidth();
  const int lines = std::max(1, (box.viewport()->height() - 2 * margin) / metrics.lineSpacing());
  if (width <= 0) return text;
  const auto fits = [&](const QString& shown) { return WrappedLines(shown, box.font(), width) <= lines; };
  if (fits(text)) return text;
  // Words wrapped at their boundaries leave part of each line empty, so the
  // room is narrowed until the shortened text really fits.
  for (int room = width * lines; room > 0; room -= metrics.averageCharWidth()) {
    const QString shown = metrics.elidedText(text, Qt::ElideMiddle, room);
    if (fits(shown)) return shown;
  }
  return metrics.elidedText(text, Qt::ElideMiddle, width);
}

}  // namespace

const DecodablePhotos& DecodableLaterPhotos() {
  static const DecodablePhotos decodable = [] {
    DecodablePhotos found;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
      const std::string upper = format.toUpper().toStdString();
      if (formats::IsLaterPhotoExtension(upper)) found.insert(upper);
    }
    return found;
  }();
  return decodable;
}

QSize FitInto(const QSize& image, const QSize& area) {
  if (image.isEmpty() || area.isEmpty()) return {};
  return image.scaled(area, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

PreviewPane::PreviewPane(QWidget* parent) {
  strip_ = new QWidget(parent);
  strip_->setObjectName("picPreviewFile");
  strip_->setAutoFillBackground(true);
  QPalette stripPalette = strip_->palette();
  stripPalette.setColor(QPalette::Window, QColor(0xD8, 0xE9, 0xFF));
  strip_->setPalette(stripPalette);
  auto* caption = new QLabel("Preview", strip_);
  caption->setObjectName("lblPreview");
  caption->move(6, 1);

  viewer_ = new QLabel(parent);
  viewer_->setObjectName("GdViewer1");
  viewer_->setAlignment(Qt::AlignCenter);
  viewer_->hide();

  icon_ = new QLabel(parent);
  icon_->setObjectName("picIcon");
  // The box sits centred under the viewer's area, so the icon is centred in it.
  icon_->setAlignment(Qt::AlignCenter);
  icon_->setAutoFillBackground(true);
  QPalette iconPalette = icon_->palette();
  iconPalette.setColor(QPalette::Window, Qt::white);
  icon_->setPalette(iconPalette);
  icon_->hide();

  file_ = new QPlainTextEdit(parent);
  file_->setObjectName("lblFile");
  file_->setEnabled(false);
  file_->setFrameShape(QFrame::NoFrame);
  file_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  file_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  file_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Disabled, the box would be drawn as a grey slab with pale text; it reads
  // like the other detail lines instead, on the panel's white.
  QPalette filePalette = file_->palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    filePalette.setColor(group, QPalette::Base, Qt::white);
    filePalette.setColor(group, QPalette::Text, kDetailText);
  }
  file_->setPalette(filePalette);
  file_->document()->setDocumentMargin(2);
  // The box cannot be scrolled by the user; keeping the text cursor in view
  // would otherwise slide a line that fills the width off to the left.
  for (QScrollBar* bar : {file_->horizontalScrollBar(), file_->verticalScrollBar()}) {
    QObject::connect(bar, &QScrollBar::valueChanged, bar, [bar](int value) {
      if (value != 0) bar->setValue(0);
    });
  }
  file_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  QTextOption centred = file_->document()->defaultTextOption();
  centred.setAlignment(Qt::AlignHCenter);
  centred.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  file_->document()->setDefaultTextOption(centred);

  dimension_ = MakeLine(parent, "lblDimension");
  modified_ = MakeLine(parent, "lblModified");
  match_ = MakeLine(parent, "lblMatch");
  match_->setWordWrap(true);
  match_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

void PreviewPane::Show(const PreviewPlan& plan) {
  switch (plan.action) {
    case PreviewAction::Nothing:
      return;
    case PreviewAction::Clear:
      ClearLines();
      Release();
      return;
    case PreviewAction::ShowImage:
      ShowDetailsOf(plan);
      ShowImage(plan);
      return;
    case PreviewAction::ShowIcon:
      ShowDetailsOf(plan);
      ShowIcon(plan);
      return;
  }
}

void PreviewPane::ShowDetailsOf(const PreviewPlan& plan) {
  const std::string& fullPath = plan.fullPath;
  match_->setText(QString::fromStdString(plan.matchLine));
  // A long path is shortened to fit; the tooltip keeps it whole.
  file_->setPlainText(FitIntoLines(Shown(fullPath), *file_));
  file_->setToolTip(Shown(fullPath));
  const std::optional<QDateTime> modified = ModificationTime(fullPath);
  modified_->setText(modified ? "Modified: " + QLocale::system().toString(*modified, QLocale::ShortFormat)
                              : QString());
}

void PreviewPane::ShowImage(const PreviewPlan& plan) {
  viewer_->show();
  icon_->hide();
  Release();
  // A picture that cannot be read shows nothing and says nothing; its line is
  // emptied rather than left with the previous picture's dimensions.
  dimension_->clear();

  QFile file;
  if (!OpenScanned(file, {plan.fullPath, plan.record})) return;
  QImageReader reader(&file);
  reader.setAutoTransform(true);
  const QSize stored = reader.size();
  if (!stored.isValid()) return;
  const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
  const QSize upright = turned ? stored.transposed() : stored;

  const QSize area = viewer_->contentsRect().isEmpty() ? kDesignedViewerSize : viewer_->contentsRect().size();
  const qreal ratio = viewer_->devicePixelRatioF();
  const QSize fitted = FitInto(upright, area * ratio);
  // Decoding at the viewer's size keeps a 20-megapixel photo quick to show;
  // the reader scales before it turns the picture upright.
  if (fitted.isValid() && fitted != upright) reader.setScaledSize(turned ? fitted.transposed() : fitted);
  const QImage image = reader.read();
  if (image.isNull()) return;

  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(ratio);
  viewer_->setPixmap(pixmap);
  dimension_->setText(QStringLiteral("Dimensions: %1 x %2").arg(upright.width()).arg(upright.height()));
}

void PreviewPane::ShowIcon(const PreviewPlan& plan) {
  viewer_->hide();
  icon_->show();
  dimension_->setText(Shown(plan.fileTypeLine));
  icon_->clear();
  const QIcon icon = IconOfFile(plan.fullPath);
  if (!icon.isNull()) {
    icon_->setPixmap(icon.pixmap(QSize(kIconPixels, kIconPixels), icon_->devicePixelRatioF()));
  }
}

void PreviewPane::ClearLines() {
  file_->clear();
  file_->setToolTip(QString());
  dimension_->clear();
  modified_->clear();
  match_->clear();
}

void PreviewPane::ClearDetails() {
  ClearLines();
  icon_->clear();
}

void PreviewPane::Release() { viewer_->clear(); }

}  // namespace veltrix::results
