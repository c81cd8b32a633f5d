/*
 * Builds the format-category dialog: one radio button per category table entry, each paired with a
 * wrapping caption, all in a grid inside a frame with OK and Cancel below. The buttons sit in an
 * exclusive QButtonGroup with the category index as their id. They are also kept in options_ by
 * that index, so SelectedIndex can read the choice back after exec returns. OptionCaption makes a
 * click on a caption select its option, and it draws the option's focus.
 */
#include "formats/qt/FormatsDialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>


namespace veltrix::formats {
namespace {

// The category strings are plain ASCII constants, so Latin-1 conversion keeps them unchanged.
// Passing the explicit length means the view does not need to be NUL-terminated.
QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

/// The caption beside an option: long pattern lists wrap instead of making
/// the dialog as wide as the screen. A click selects its option. The option
/// itself has no text, so the caption shows the option's keyboard focus.
class OptionCaption : public QLabel {
 public:
  OptionCaption(const QString& text, QRadioButton* option, QWidget* parent)
      : QLabel(text, parent), option_(option) {
    setWordWrap(true);
    setBuddy(option);
    setContentsMargins(3, 2, 3, 2);
    // Watching the option's events lets the caption repaint when the option gains or loses focus.
    option_->installEventFilter(this);
  }

  bool ShowsFocus() const { return option_->hasFocus(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only focus changes of its own option trigger a repaint; the event is still handed to the
    // base class, which decides whether it goes on.
    if (watched == option_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
      update();
    }
    return QLabel::eventFilter(watched, event);
  }
  void paintEvent(QPaintEvent* event) override {
    // Draws the plain label first. While the option has focus, it then draws a 2-pixel highlight
    // frame inset by one pixel so the pen stays inside the widget.
    QLabel::paintEvent(event);
    if (!ShowsFocus()) return;
    QPainter painter(this);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    // A left release checks the option, and the exclusive button group unchecks the previous one;
    // other buttons do nothing.
    if (event->button() == Qt::LeftButton) option_->setChecked(true);
  }

 private:
  QRadioButton* option_;
};

}  // namespace

FormatsDialog::FormatsDialog(int initialIndex, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("frmFormats"));
  setWindowTitle(QStringLiteral("Select File Formats"));
  // The dialog stays alive after closing, so the caller can still call SelectedIndex once exec has
  // returned.
  setAttribute(Qt::WA_DeleteOnClose, false);

  auto* frame = new QGroupBox(this);
  auto* grid = new QGridLayout(frame);
  // Only the caption column stretches; the option column keeps the radio button's width.
  grid->setColumnStretch(1, 1);
  grid->setVerticalSpacing(6);
  auto* group = new QButtonGroup(this);
  for (const FormatCategory& category : Categories()) {
    auto* option = new QRadioButton(frame);
    option->setObjectName(Latin1(category.optionName));
    option->setAccessibleName(Latin1(category.caption));
    option->setToolTip(Latin1(category.caption));
    group->addButton(option, category.index);
    // Both options_ and the grid rows are addressed by category.index, which is 0 to 9 across the
    // table, so each slot is filled exactly once.
    options_[static_cast<std::size_t>(category.index)] = option;
    auto* caption = new OptionCaption(Latin1(category.caption), option, frame);
    caption->setObjectName(Latin1(category.optionName) + QStringLiteral("Caption"));
    // A fixed minimum width gives long captions, such as the photo list, a reasonable wrap width
    // instead of a tall, narrow column.
    caption->setMinimumWidth(440);
    grid->addWidget(option, category.index, 0, Qt::AlignTop);
    grid->addWidget(caption, category.index, 1);
  }

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("cmdOK"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("cmdCancel"));
  connect(ok, &QPushButton::clicked, this, &FormatsDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &FormatsDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  layout->addLayout(buttons);
  // The dialog takes exactly the layout's size hint and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // An unknown stored value, such as 12 or -1, opens with All Files selected, so one option is
  // always checked.
  const int index = CategoryAt(initialIndex) != nullptr ? initialIndex : kAllFiles;
  options_[static_cast<std::size_t>(index)]->setChecked(true);
}

// Returns the position of the first checked option, which is its category index; the All Files
// fallback applies only when no option is checked.
int FormatsDialog::SelectedIndex() const {
  for (std::size_t i = 0; i < options_.size(); ++i) {
    if (options_[i]->isChecked()) return static_cast<int>(i);
  }
  return kAllFiles;
}

}  // namespace veltrix::formats
