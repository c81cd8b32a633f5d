#include "app/SplashWindows.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

#include "platform/Shell.h"
#include "window/WindowLayout.h"
#include "window/WindowTexts.h"
#include "window/qt/ClickableLabel.h"

namespace veltrix::app {

using window::ClickableLabel;
using window::ShowPicture;

namespace {

// The hot area over the product's address in the picture's top right corner.
constexpr window::TwipRect kHotArea = {3720, 120, 2175, 255};
// The splash window and the picture it shows.
constexpr window::TwipRect kSplashSize = {0, 0, 5895, 3855};
// The About box's client area.
constexpr window::TwipRect kAboutSize = {0, 0, 6000, 3825};

QRect Pixels(const window::TwipRect& rect) {
  const window::PixelRect r = window::ToPixels(rect);
  return {r.left, r.top, r.width, r.height};
}

}  // namespace

SplashPicture::SplashPicture(platform::Shell& shell, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("imgSplash"));
  auto* picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("Image"));
  ShowPicture(*picture, "imgSplash");
  picture->setGeometry(Pixels(kSplashSize));
  auto* hotArea = ClickableLabel::WithText("Image1", QString(), this);
  hotArea->setGeometry(Pixels(kHotArea));
  hotArea->setCursor(Qt::PointingHandCursor);
  hotArea->setAttribute(Qt::WA_TranslucentBackground);
  connect(hotArea, &ClickableLabel::clicked, this,
          [&shell] { shell.OpenUrl(window::ProductPageUrl()); });
  setFixedSize(Pixels(kSplashSize).size());
}

SplashWindow::SplashWindow(platform::Shell& shell)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QString::fromLatin1(window::kSplashObjectName.data(),
                                    static_cast<qsizetype>(window::kSplashObjectName.size())));
  auto* picture = new SplashPicture(shell, this);
  setFixedSize(picture->size());
}

void SplashWindow::CentreOnScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  QRect frame = geometry();
  frame.moveCenter(screen->availableGeometry().center());
  move(frame.topLeft());
}

AboutDialog::AboutDialog(platform::Shell& shell, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint) {
  setObjectName(QString::fromLatin1(window::kAboutObjectName.data(),
                                    static_cast<qsizetype>(window::kAboutObjectName.size())));
  setWindowTitle(QString::fromLatin1(window::kAboutCaption.data(),
                                     static_cast<qsizetype>(window::kAboutCaption.size())));
  setModal(true);
  auto* picture = new SplashPicture(shell, this);
  auto* version = new QLabel(QString::fromStdString(window::SoftwareVersionText()), this);
  version->setObjectName(QStringLiteral("lblVersion"));
  version->setAlignment(Qt::AlignCenter);
  QSize client = Pixels(kAboutSize).size().expandedTo(picture->size());
  picture->move((client.width() - picture->width()) / 2, 0);
  // The version sits on a line of its own below the picture.
  const int line = version->sizeHint().height() + 8;
  version->setGeometry(0, client.height(), client.width(), line);
  client.rheight() += line;
  setFixedSize(client);
}

}  // namespace veltrix::app
