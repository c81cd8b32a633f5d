/*
 * Builds the two modal dialogs for deleting and renaming: fixed-size white windows laid out with
 * picture buttons. The delete dialog tracks which of its two methods is chosen and swaps the
 * option-mark pictures to match; Yes accepts, and RunDeleteDialog then reads the choice back. The
 * rename dialog swallows refused characters as they are typed and runs the caller's validator on
 * Yes or Enter. It stays open while the validator refuses, so RunRenameDialog returns only a name
 * that passed, or any name when there is no validator.
 */
#include "actions/qt/FileActionDialogs.h"

#include <QDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

#include <algorithm>

#include "actions/RenameFile.h"
#include "platform/Dialogs.h"
#include "paths/PathHelpers.h"
#include "window/qt/HoverPictureLabel.h"
#include "window/qt/PictureStore.h"

namespace veltrix::actions {
namespace {

using window::HoverPictureLabel;
using window::OnBackgroundMouseMove;
using window::Picture;

// Title and close button only, at a size the user cannot drag; MSWindowsFixedSizeDialogHint has an
// effect only on Windows.
constexpr Qt::WindowFlags kFixedDialogFlags = Qt::Dialog | Qt::WindowTitleHint |
                                              Qt::WindowCloseButtonHint |
                                              Qt::MSWindowsFixedSizeDialogHint;

// The fixed size is set here, before any placement, so later code in the constructors can rely on
// width(); the white Window colour shows only because autoFillBackground is on.
void MakeWhiteFixedDialog(QDialog& dialog, const char* objectName, const char* caption, QSize size) {
  dialog.setObjectName(objectName);
  dialog.setWindowTitle(caption);
  dialog.setWindowFlags(kFixedDialogFlags);
  dialog.setFixedSize(size);
  QPalette palette = dialog.palette();
  palette.setColor(QPalette::Window, Qt::white);
  dialog.setPalette(palette);
  dialog.setAutoFillBackground(true);
}

// The label is parented to the dialog, which owns and deletes it. Word wrap is on; a caller that
// needs a single line turns it off.
QLabel* AddLabel(QDialog& dialog, const char* objectName, const char* text, QRect place,
                 Qt::Alignment alignment, bool bold = false) {
  auto* label = new QLabel(text, &dialog);
  label->setObjectName(objectName);
  label->setGeometry(place);
  label->setAlignment(alignment);
  label->setWordWrap(true);
  if (bold) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
  }
  return label;
}

/// The width a one-line label needs for its text in its own font.
int TextWidth(const QLabel& label) {
  // Four pixels of slack over the measured advance keep the last character from touching the edge.
  return QFontMetrics(label.font()).horizontalAdvance(label.text()) + 4;
}

/// frmDelete: the two methods as large pictures with option marks under them.
class DeleteDialog final : public QDialog {
 public:
  explicit DeleteDialog(QWidget* owner) : QDialog(owner) {
    MakeWhiteFixedDialog(*this, "frmDelete", "Delete Duplicate Files", QSize(420, 300));

    auto* recycle = new HoverPictureLabel("imgRecycle", Picture("imgRecycle"), this);
    recycle->setGeometry(60, 20, 96, 96);
    recycle->setToolTip("Move to Trash");
    auto* remove = new HoverPictureLabel("imgDelete", Picture("imgDelete"), this);
    remove->setGeometry(264, 20, 96, 96);
    remove->setToolTip("Delete Files Permanently");

    // The marks start as selected Recycle and empty Delete, matching choice_'s first value; Choose
    // keeps them in step after that.
    recycleMark_ = new HoverPictureLabel("imgRecycleBin", Picture("imgOptionSelected"), this);
    recycleMark_->setToolTip("Move to Trash");
    deleteMark_ = new HoverPictureLabel("imgDeletePermanently", Picture("imgOptionEmpty"), this);
    deleteMark_->setToolTip("Delete Files Permanently");
    // The captions start with an empty rectangle, because PlaceOptionUnder sizes and places them
    // from the font.
    auto* recycleLabel = AddLabel(*this, "lblRecycle", "Move to Trash", QRect(),
                                  Qt::AlignLeft | Qt::AlignVCenter);
    auto* deleteLabel = AddLabel(*this, "lblDelete", "Delete Files Permanently", QRect(),
                                 Qt::AlignLeft | Qt::AlignVCenter);
    PlaceOptionUnder(*recycle, *recycleMark_, *recycleLabel);
    PlaceOptionUnder(*remove, *deleteMark_, *deleteLabel);
    AddLabel(*this, "lblAreyousure", "Are you sure you want to delete the selected files?",
             QRect(20, 165, 380, 44), Qt::AlignCenter, true);

    yes_ = new HoverPictureLabel("imgYes", Picture("imgYesNormal"), this, Picture("imgYesClick"));
    yes_->setGeometry(80, 230, 117, 37);
    yes_->setToolTip("Yes");
    no_ = new HoverPictureLabel("imgNo", Picture("imgNoNormal"), this, Picture("imgNoClick"));
    no_->setGeometry(223, 230, 117, 37);
    no_->setToolTip("No");

    // Clicking either the large picture or its mark chooses that method; only Yes closes the
    // dialog with it.
    connect(recycle, &HoverPictureLabel::clicked, this,
            [this] { Choose(DeleteMethod::Recycle); });
    connect(recycleMark_, &HoverPictureLabel::clicked, this,
            [this] { Choose(DeleteMethod::Recycle); });
    connect(remove, &HoverPictureLabel::clicked, this,
            [this] { Choose(DeleteMethod::Permanent); });
    connect(deleteMark_, &HoverPictureLabel::clicked, this,
            [this] { Choose(DeleteMethod::Permanent); });
    connect(yes_, &HoverPictureLabel::clicked, this, &QDialog::accept);
    connect(no_, &HoverPictureLabel::clicked, this, &QDialog::reject);
    // The dialog opens on Yes, as a question does: Enter moves the files to
    // the Trash (which Undo reverses), Escape keeps them. Choosing to delete
    // permanently takes a click or Tab to that picture first.
    yes_->setFocus();
    // A mouse move over the dialog's own background puts both Yes and No back to their normal
    // pictures.
    OnBackgroundMouseMove(this, [this] {
      yes_->RestoreNormal();
      no_->RestoreNormal();
    });
  }

  DeleteMethod choice() const { return choice_; }

 private:
  /// An option mark with its caption, as one line centred under its picture
  /// and kept inside the dialog whatever the font's width.
  void PlaceOptionUnder(const QWidget& picture, QWidget& mark, QLabel& caption) {
    constexpr QSize kMark(16, 15);
    constexpr int kGap = 6;
    constexpr int kMargin = 8;
    constexpr int kTop = 124;
    constexpr int kHeight = 22;
    caption.setWordWrap(false);
    // The caption may take at most half the dialog less both margins, the mark and the gap: 210 -
    // 16 - 16 - 6 = 172 pixels in the 420-wide dialog.
    const int captionWidth = std::min(TextWidth(caption), width() / 2 - 2 * kMargin - kMark.width() - kGap);
    const int groupWidth = kMark.width() + kGap + captionWidth;
    // Each group stays inside the half of the dialog that holds its picture's centre. Example: the
    // recycle picture spans x 60 to 155, so its centre is 107 and half is 0. A caption 100 wide
    // gives a group 122 wide, and left = clamp(107 - 61, 8, 80) = 46.
    const int half = picture.geometry().center().x() < width() / 2 ? 0 : width() / 2;
    const int left = std::clamp(picture.geometry().center().x() - groupWidth / 2, half + kMargin,
                                half + width() / 2 - kMargin - groupWidth);
    // The 15-pixel mark is centred in the 22-pixel line: top 124 + 3 = 127.
    mark.setGeometry(left, kTop + (kHeight - kMark.height()) / 2, kMark.width(), kMark.height());
    caption.setGeometry(left + kMark.width() + kGap, kTop, captionWidth, kHeight);
  }

  // Only the two marks change; the large pictures look the same whichever method is chosen.
  void Choose(DeleteMethod method) {
    choice_ = method;
    const bool recycle = method == DeleteMethod::Recycle;
    recycleMark_->SetPictures(Picture(recycle ? "imgOptionSelected" : "imgOptionEmpty"));
    deleteMark_->SetPictures(Picture(recycle ? "imgOptionEmpty" : "imgOptionSelected"));
  }

  DeleteMethod choice_ = DeleteMethod::Recycle;
  HoverPictureLabel* recycleMark_;
  HoverPictureLabel* deleteMark_;
  HoverPictureLabel* yes_;
  HoverPictureLabel* no_;
};

/// Swallows the characters a file name may not hold when they are typed.
class RefusedCharacterFilter final : public QObject {
 public:
  using QObject::QObject;
  // Events that are not key presses go to the base filter. A key press whose text is empty, longer
  // than one character or outside ASCII passes on, since returning false lets the edit handle it.
  // A single ASCII character is swallowed when kRefusedNameCharacters holds it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const QString text = static_cast<QKeyEvent*>(event)->text();
    if (text.size() != 1 || text[0].unicode() > 0x7F) return false;
    const char typed = static_cast<char>(text[0].unicode());
    return kRefusedNameCharacters.find(typed) != std::string_view::npos;
  }
};

/// frmRename: the new name without its extension.
class RenameDialog final : public QDialog {
 public:
  // shownName_ keeps the displayed form of the name, so Confirm can tell whether the user changed
  // it.
  RenameDialog(QWidget* owner, std::string_view currentName,
               const NewNameValidator& validate, platform::Dialogs& dialogs)
      : QDialog(owner),
        currentName_(currentName),
        shownName_(QString::fromStdString(paths::DisplayPath(currentName))),
        validate_(validate),
        dialogs_(dialogs) {
    MakeWhiteFixedDialog(*this, "frmRename", "Rename Selected File", QSize(420, 190));
    auto* renameAs = AddLabel(*this, "lblRenameAs", "Rename as:", QRect(),
                              Qt::AlignLeft | Qt::AlignVCenter);
    renameAs->setWordWrap(false);
    // The edit starts 4 pixels after the measured caption and runs to 20 pixels from the right
    // edge, so a wider font moves the edit instead of cutting the caption.
    const int captionWidth = TextWidth(*renameAs);
    renameAs->setGeometry(20, 24, captionWidth, 24);
    edit_ = new QLineEdit(shownName_, this);
    edit_->setObjectName("txtFilename");
    const int editLeft = 20 + captionWidth + 4;
    edit_->setGeometry(editLeft, 24, width() - 20 - editLeft, 24);
    edit_->setMaxLength(kMaxNewNameLength);
    // The filter is parented to the edit and is deleted with it.
    edit_->installEventFilter(new RefusedCharacterFilter(edit_));
    // Enter in the edit goes through the same check as Yes.
    connect(edit_, &QLineEdit::returnPressed, this, [this] { Confirm(); });
    AddLabel(*this, "lblAreyousure", "Are you sure you want to rename the selected file?",
             QRect(20, 64, 380, 44), Qt::AlignCenter, true);

    auto* yes = new HoverPictureLabel("imgYes", Picture("imgYesNormal"), this);
    yes->setGeometry(80, 126, 117, 37);
    yes->setToolTip("Yes");
    auto* no = new HoverPictureLabel("imgNo", Picture("imgNoNormal"), this);
    no->setGeometry(223, 126, 117, 37);
    no->setToolTip("No");
    connect(yes, &HoverPictureLabel::clicked, this, [this] { Confirm(); });
    connect(no, &HoverPictureLabel::clicked, this, &QDialog::reject);
  }

  const std::string& accepted() const { return accepted_; }

 private:
  void Confirm() {
    const QString text = edit_->text();
    // A name that is not valid UTF-8 is shown with replacement characters;
    // left as it was, it still means the file's own bytes.
    std::string typed = text == shownName_ ? currentName_ : text.toStdString();
    // When validate_ tests false, any name is accepted. A refusal is shown as a message, and the
    // dialog stays open with the text as typed.
    if (validate_) {
      if (const std::optional<std::string> refusal = validate_(typed)) {
        dialogs_.ShowInformation(*refusal);
        return;
      }
    }
    accepted_ = std::move(typed);
    accept();
  }

  std::string currentName_;
  QString shownName_;
  // Held by reference, so the validator must outlive the dialog; RunRenameDialog builds and runs
  // the dialog inside its own call.
  const NewNameValidator& validate_;
  platform::Dialogs& dialogs_;
  QLineEdit* edit_;
  std::string accepted_;
};

}  // namespace

// exec blocks until the dialog closes; only accept(), reached from Yes, counts, so No and the
// close box give nothing.
std::optional<DeleteMethod> RunDeleteDialog(QWidget* owner) {
  DeleteDialog dialog(owner);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.choice();
}

std::optional<std::string> RunRenameDialog(QWidget* owner, std::string_view currentName,
                                           const NewNameValidator& validate,
                                           platform::Dialogs& dialogs) {
  RenameDialog dialog(owner, currentName, validate, dialogs);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // The accepted name is copied out before the dialog is destroyed at the end of this call.
  return dialog.accepted();
}

}  // namespace veltrix::actions
