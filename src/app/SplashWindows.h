#pragma once

// The start-up splash (`frmSplash`) and the About box (`frmAbout`). Both show
// the splash picture, whose top right corner (the product's address) opens
// the product page when clicked.

#include <QDialog>
#include <QWidget>

namespace veltrix::platform {
class Shell;
}

namespace veltrix::app {

/// The splash picture with its hot area.
class SplashPicture : public QWidget {
  Q_OBJECT

 public:
  SplashPicture(platform::Shell& shell, QWidget* parent);
};

/// Borderless, without a taskbar entry, centred on the screen.
class SplashWindow : public QWidget {
  Q_OBJECT

 public:
  explicit SplashWindow(platform::Shell& shell);
  void CentreOnScreen();
};

/// Modal, fixed, centred on its owner.
class AboutDialog : public QDialog {
  Q_OBJECT

 public:
  AboutDialog(platform::Shell& shell, QWidget* owner);
};

}  // namespace veltrix::app
