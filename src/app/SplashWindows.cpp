/*
 * Builds the start-up splash window and the About box. SplashPicture lays the splash picture out
 * at its full size and puts a transparent clickable label over one area of it, which opens the
 * product page through the shell. SplashWindow wraps one such picture in a frameless,
 * always-on-top splash window of exactly the same size, and CentreOnScreen moves it to the centre
 * of the primary screen. AboutDialog is a modal, fixed-size box with a rich-text label whose link
 * also opens the product page, and an OK button in its bottom right corner. Every size starts in
 * twips and becomes pixels through one helper.
 */
#include "app/SplashWindows.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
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

// Turns a twip rectangle into a QRect through window::ToPixels, keeping left, top, width and
// height in that order.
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
  // The hot area has no text and a translucent background, so the picture below stays visible
  // while the label still takes the clicks over that area.
  auto* hotArea = ClickableLabel::WithText("Image1", QString(), this);
  hotArea->setGeometry(Pixels(kHotArea));
  hotArea->setCursor(Qt::PointingHandCursor);
  hotArea->setAttribute(Qt::WA_TranslucentBackground);
  // The lambda holds the shell by reference, so the shell must outlive this widget.
  connect(hotArea, &ClickableLabel::clicked, this,
          [&shell] { shell.OpenUrl(window::ProductPageUrl()); });
  // The widget is fixed at the picture's pixel size, so a window built around it can take that
  // size as its own.
  setFixedSize(Pixels(kSplashSize).size());
}

SplashWindow::SplashWindow(platform::Shell& shell)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QString::fromLatin1(window::kSplashObjectName.data(),
                                    static_cast<qsizetype>(window::kSplashObjectName.size())));
  auto* picture = new SplashPicture(shell, this);
  // The picture sits at 0,0, so giving the window the picture's size makes the two cover each
  // other exactly.
  setFixedSize(picture->size());
}

// Centres the current frame on the primary screen's available area, which leaves out reserved
// areas such as panels. It uses the size the window already has. It does nothing when Qt reports
// no primary screen.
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
  // The splash picture says "Loading...", which an About box must not; the
  // box names the program and its version in words instead.
  auto* text = new QLabel(this);
  text->setObjectName(QStringLiteral("lblAbout"));
  text->setAlignment(Qt::AlignCenter);
  text->setTextFormat(Qt::RichText);
  text->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  text->setText(QStringLiteral("<p style='font-size:16pt'><b>%1</b></p><p>%2</p>"
                               "<p>Finds duplicate files and helps you remove them.</p>"
                               "<p><a href='guide'>User Guide</a></p>")
                    .arg(QString::fromLatin1(window::kMainCaption.data(),
                                             static_cast<qsizetype>(window::kMainCaption.size())),
                         QString::fromStdString(window::SoftwareVersionText())));
  // The lambda ignores the link's target, so any activated link opens the product page.
  connect(text, &QLabel::linkActivated, this, [&shell] { shell.OpenUrl(window::ProductPageUrl()); });
  const QSize client = Pixels(kAboutSize).size();
  // OK closes the box; it is the default button, so Enter closes it too.
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("cmdOK"));
  ok->setDefault(true);
  ok->setAutoDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  // The button is at least 88 pixels wide, or wider if its caption needs more room. Its height
  // comes from its size hint.
  const QSize button = ok->sizeHint().expandedTo(QSize(88, 0));
  constexpr int kMargin = 12;
  // Puts the button in the bottom right corner with a 12-pixel margin. For example, with a client
  // area 400 wide and a button 88 wide, x = 400 - 88 - 12 = 300.
  ok->setGeometry(client.width() - button.width() - kMargin,
                  client.height() - button.height() - kMargin, button.width(), button.height());
  // The text fills the full width down to the top of the button's margin, and its centre alignment
  // centres it within that band.
  text->setGeometry(0, 0, client.width(), client.height() - button.height() - kMargin);
  setFixedSize(client);
  // OK starts with the focus, so the keyboard acts on it at once.
  ok->setFocus();
}

}  // namespace veltrix::app
