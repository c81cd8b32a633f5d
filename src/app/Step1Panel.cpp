/*
 * Builds the first step's panel: a typed-path box with small add and reset icons, framed search
 * and exclude folder lists, the sub-folder toggle, the format choice and the scan button. Each
 * list widget mirrors a shared FolderList through a FolderListView. The view rebuilds the widget
 * whenever the FolderList reports a change, and sends its menu, the Delete key and the frame
 * buttons back into that FolderList, so every edit goes through the model first. The sub-folder
 * flag and the format choice live in the services. ShowSubFolderFlag and ShowFormatCaption redraw
 * them from there after each change. The destructor detaches both views before the lists are
 * destroyed.
 */
#include "app/Step1Panel.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <array>
#include <functional>

#include "actions/FolderLists.h"
#include "formats/qt/FormatsDialog.h"
#include "paths/PathHelpers.h"
#include "settings/SettingsModel.h"
#include "settings/SubFolderFlag.h"
#include "window/WindowTexts.h"
#include "window/qt/ClickableLabel.h"
#include "platform/qt/QtText.h"

namespace veltrix::app {

using window::ClickableLabel;
using window::ShowPicture;

namespace {

QString Text(std::string_view text) { return platform::ToQString(text); }

/// A one-line label that ends in "…" when its text does not fit; text() and
/// the tooltip keep the whole caption.
class ElidedLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  // Paints the text itself instead of using QLabel's painting. It cuts the text to the width of
  // the contents rectangle with a trailing ellipsis, while the stored text stays whole.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect area = contentsRect();
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(area, int(alignment()),
                     fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
  }
};

/// The typed-path box. Its hint is ordinary text, so the whole text is
/// selected whenever the box takes focus (by Tab as QLineEdit does, and by a
/// click too): what the user types then replaces it instead of joining it.
class PathBox : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void focusInEvent(QFocusEvent* event) override {
    QLineEdit::focusInEvent(event);
    // Only focus from a mouse click arms the select-on-release. Selecting here would not last,
    // because the click's own press then places the cursor.
    selectOnRelease_ = event->reason() == Qt::MouseFocusReason;
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    QLineEdit::mouseReleaseEvent(event);
    // A drag that selected part of the text keeps its own selection.
    if (selectOnRelease_ && !hasSelectedText()) selectAll();
    // The flag is cleared after one release, so later clicks in a box that already has focus only
    // move the cursor.
    selectOnRelease_ = false;
  }

 private:
  bool selectOnRelease_ = false;
};

}  // namespace

/// Keeps a list widget showing a FolderList, with its right-click menu, the
/// Delete key and the tooltip of the clicked entry.
class FolderListView : public QObject {
 public:
  // The view is a child of the list, so it is destroyed with the list. The three menu entries are
  // matched by index to actionNames and commands in the order Add, Remove, Clear. The caller
  // supplies the add command because the search and exclude lists add folders in different ways.
  // Refresh becomes the FolderList's change listener, and the first Refresh shows any entries
  // already present.
  FolderListView(QListWidget* list, actions::FolderList& folders, const char* menuName,
                 std::array<const char*, 3> actionNames, std::function<void()> add)
      : QObject(list), list_(list), viewport_(list->viewport()), folders_(folders), menu_(new QMenu(list)) {
    menu_->setObjectName(QString::fromLatin1(menuName));
    const std::array<const char*, 3> captions = {"Add Folder", "Remove Folder", "Clear List"};
    const std::array<std::function<void()>, 3> commands = {
        std::move(add), [this] { RemoveSelected(); }, [this] { folders_.Clear(); }};
    for (std::size_t i = 0; i < captions.size(); ++i) {
      QAction* action = menu_->addAction(QString::fromLatin1(captions[i]));
      action->setObjectName(QString::fromLatin1(actionNames[i]));
      connect(action, &QAction::triggered, this, commands[i]);
    }
    folders_.SetChangeListener([this] { Refresh(); });
    list_->installEventFilter(this);
    viewport_->installEventFilter(this);
    Refresh();
  }

  /// Stops watching the list. Must run before the list's destructor starts:
  /// the viewport is deleted after the list has stopped being a list, and its
  /// last events must not reach a filter that asks the list things.
  void Detach() {
    list_->removeEventFilter(this);
    viewport_->removeEventFilter(this);
    folders_.SetChangeListener({});
  }

  // Copies each row's selection into the FolderList by index, then lets the model remove entries.
  // This depends on rows and entries being in the same order, which Refresh keeps. For example,
  // with three rows and only row 1 selected, entry 1 is marked, RemoveSelected drops it, and the
  // change listener refills the widget with two rows.
  void RemoveSelected() {
    for (int row = 0; row < list_->count(); ++row) {
      folders_.SetSelected(static_cast<std::size_t>(row), list_->item(row)->isSelected());
    }
    folders_.RemoveSelected();
  }

 protected:
  // The Delete key is watched on the list itself, and mouse presses on its viewport, because that
  // is where the list receives them. The Delete key is consumed so the list does no further
  // handling of it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == list_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
      RemoveSelected();
      return true;
    }
    // Events on the list other than Delete, and events on any other watched object, pass on
    // untouched.
    if (watched != viewport_) return false;
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
      // The press leaves the selection alone: the menu acts on what was selected.
      menu_->exec(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
      return true;
    }
    // After a click, the tooltip shows the whole text of the current item, so a path wider than
    // the list can still be read in full.
    if (event->type() == QEvent::MouseButtonRelease && list_->count() > 0 &&
        list_->currentItem() != nullptr) {
      list_->setToolTip(list_->currentItem()->text());
    }
    return false;
  }

 private:
  // Rebuilds the widget from scratch in entry order, and each item takes its selection from the
  // entry's selected flag.
  void Refresh() {
    list_->clear();
    for (const actions::FolderList::Entry& entry : folders_.entries()) {
      auto* item = new QListWidgetItem(Text(paths::DisplayPath(entry.folder)), list_);
      item->setSelected(entry.selected);
    }
  }

  QListWidget* list_;
  QWidget* viewport_;
  actions::FolderList& folders_;
  QMenu* menu_;
};

namespace {

QListWidget* MakeFolderList(const char* name, QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setObjectName(QString::fromLatin1(name));
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setFrameShape(QFrame::NoFrame);  // RemoveListBorders
  // Turning off Qt's own context menu leaves the right-click to FolderListView's filter, which
  // opens the menu on the press.
  list->setContextMenuPolicy(Qt::NoContextMenu);
  return list;
}

QGroupBox* MakeFrame(const char* name, std::string_view caption, QWidget* parent) {
  auto* frame = new QGroupBox(Text(caption), parent);
  frame->setObjectName(QString::fromLatin1(name));
  return frame;
}

}  // namespace

// The views are children of the lists, which are still alive here, so Detach can run before any
// list's destructor starts.
Step1Panel::~Step1Panel() {
  searchView_->Detach();
  excludeView_->Detach();
}

Step1Panel::Step1Panel(Services services, QWidget* parent)
    : QWidget(parent), services_(services) {
  setObjectName(QStringLiteral("picStep1"));
  setAutoFillBackground(true);

  auto* selectFolder = new ClickableLabel("imgSelectFolder", "imgSelectFolder", this);
  typedPath_ = new PathBox(Text(window::kFolderPathPrompt), this);
  typedPath_->setObjectName(QStringLiteral("txtFolderPatch"));
  typedPath_->setAccessibleName(QStringLiteral("Folder path"));
  typedPath_->setTextMargins(0, 0, 40, 0);  // room for the two icons over its right end
  auto* addSmall = new ClickableLabel("picAddFolderSmall", "imgAddSmallNormal", this);
  auto* removeSmall = new ClickableLabel("picRemoveFolderSmall", "imgRemoveSmallNormal", this);
  // A solid background keeps the text box's text from showing through the icons that lie over it.
  for (ClickableLabel* icon : std::array{addSmall, removeSmall}) {
    icon->setAlignment(Qt::AlignCenter);
    icon->setAutoFillBackground(true);
    icon->setStyleSheet(QStringLiteral("background-color: #E4F1F8;"));
  }

  auto* searchFrame = MakeFrame("fraSearchFolders", window::kSearchFoldersCaption, this);
  auto* searchList = MakeFolderList("lstFolders", searchFrame);
  searchList->setAccessibleName(Text(window::kSearchFoldersCaption));
  auto* addFolder = new ClickableLabel("cmdAddFolder", "imgAddFolder", searchFrame);
  auto* removeFolder = new ClickableLabel("cmdRemoveFolder", "imgRemoveFolder", searchFrame);
  auto* clearFolder = new ClickableLabel("cmdClearFolder", "imgClearList", searchFrame);

  auto* excludeFrame = MakeFrame("fraExcludeFolders", window::kExcludeFoldersCaption, this);
  auto* excludeList = MakeFolderList("lstFoldersEx", excludeFrame);
  excludeList->setAccessibleName(Text(window::kExcludeFoldersCaption));
  auto* addFolderEx = new ClickableLabel("cmdAddFolderEx", "imgAddFolder", excludeFrame);
  auto* removeFolderEx = new ClickableLabel("cmdRemoveFolderEx", "imgRemoveFolder", excludeFrame);
  auto* clearFolderEx = new ClickableLabel("cmdClearFolderEx", "imgClearList", excludeFrame);

  subFolderToggle_ = new ClickableLabel("imgCheckSubFolders", "imgOff", this);
  subFolderToggle_->setToolTip(Text(window::kSubFolderTooltip));
  subFolderToggle_->setAccessibleName(Text(window::kSubFolderCaption));
  auto* subFolderCaption =
      ClickableLabel::WithText("lblSubFolder", Text(window::kSubFolderCaption), this);
  // The toggle picture is wider than the gap before its caption.
  subFolderCaption->setContentsMargins(10, 0, 0, 0);

  auto* heading = new QLabel(this);
  heading->setObjectName(QStringLiteral("imgImageFormats"));
  ShowPicture(*heading, "imgImageFormats");
  auto* include = new QLabel(Text(window::kIncludeCaption), this);
  include->setObjectName(QStringLiteral("lblInclude"));
  auto* formatBox = new QFrame(this);
  formatBox->setObjectName(QStringLiteral("picIncludeFormat"));
  formatBox->setFrameShape(QFrame::Box);
  formatBox->setStyleSheet(
      QStringLiteral("#picIncludeFormat { border: 1px solid #A0B4C8; background: white; }"));
  formatCaption_ = new ElidedLabel(formatBox);
  formatCaption_->setObjectName(QStringLiteral("lblIncludeFormats"));
  formatCaption_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  auto* chooseFormat = new ClickableLabel("imgFormatInclude", "imgSelect", this);
  auto* scan = new ClickableLabel("imgScan", "imgScan", this);

  // The icons lie over the right end of the text box.
  addSmall->raise();
  removeSmall->raise();

  // The menu's Add entry calls the same AddSearchFolder as the frame's Add button and the large
  // select-folder picture.
  searchView_ = new FolderListView(
      searchList, services_.searchFolders, "mnuFolders",
      {"mnuAddFolder", "mnuRemoveFolder", "mnuClear"},
      [this] { actions::AddSearchFolder(services_.searchFolders, services_.dialogs); });
  excludeView_ = new FolderListView(
      excludeList, services_.excludeFolders, "mnuExcludeFolders",
      {"mnuAddFolderEx", "mnuRemoveFolderEx", "mnuClearEx"},
      [this] { actions::AddExcludeFolder(services_.excludeFolders, services_.dialogs); });

  const auto addSearch = [this] {
    actions::AddSearchFolder(services_.searchFolders, services_.dialogs);
  };
  connect(selectFolder, &ClickableLabel::clicked, this, addSearch);
  connect(addFolder, &ClickableLabel::clicked, this, addSearch);
  connect(removeFolder, &ClickableLabel::clicked, this, [this] { searchView_->RemoveSelected(); });
  connect(clearFolder, &ClickableLabel::clicked, this, [this] { services_.searchFolders.Clear(); });
  connect(addFolderEx, &ClickableLabel::clicked, this, [this] {
    actions::AddExcludeFolder(services_.excludeFolders, services_.dialogs);
  });
  connect(removeFolderEx, &ClickableLabel::clicked, this,
          [this] { excludeView_->RemoveSelected(); });
  connect(clearFolderEx, &ClickableLabel::clicked, this,
          [this] { services_.excludeFolders.Clear(); });
  connect(addSmall, &ClickableLabel::clicked, this, &Step1Panel::AddTypedFolder);
  connect(typedPath_, &QLineEdit::returnPressed, this, &Step1Panel::AddTypedFolder);
  // The reset icon puts the prompt text back instead of emptying the box, and PathBox then selects
  // that prompt on focus so typing replaces it.
  connect(removeSmall, &ClickableLabel::clicked, this,
          [this] { typedPath_->setText(Text(window::kFolderPathPrompt)); });
  connect(subFolderToggle_, &ClickableLabel::clicked, this, &Step1Panel::ToggleSubFolders);
  connect(subFolderCaption, &ClickableLabel::clicked, this, &Step1Panel::ToggleSubFolders);
  connect(chooseFormat, &ClickableLabel::clicked, this, &Step1Panel::ChooseFormats);
  connect(scan, &ClickableLabel::clicked, this, &Step1Panel::scanClicked);
}

// The caption text comes from the settings, and so does the rule behind the tooltip. When
// comparison is set to similar pictures, the tooltip adds a note that the formats chosen here are
// set aside. Otherwise the tooltip is just the caption.
void Step1Panel::ShowFormatCaption() {
  const QString caption = Text(services_.settings.IncludeFormatsCaption());
  formatCaption_->setText(caption);
  const bool pictures = services_.settings.dialog.compare == settings::CompareOption::SimilarPictures;
  formatCaption_->setToolTip(
      pictures ? caption + QStringLiteral("\n\nSimilar pictures (Settings) look at these formats, whatever is chosen "
                                          "here; choose File contents there to search by this choice again.")
               : caption);
}

void Step1Panel::ShowSubFolderFlag() {
  const bool on = services_.subFolder.isCheckSubFolders();
  // The picture and the accessible checked state both follow the flag, so the two always show the
  // same value.
  ShowPicture(*subFolderToggle_, on ? "imgOn" : "imgOff");
  subFolderToggle_->SetAccessibleCheckState(on);
}

void Step1Panel::AddTypedFolder() {
  // The typed text is handed on as the file system's bytes for that text.
  const QByteArray typed = QFile::encodeName(typedPath_->text());
  // Whether the typed text can be added, and how a failure is reported, is left to
  // AddTypedSearchFolder.
  actions::AddTypedSearchFolder(services_.searchFolders, typed.toStdString(), services_.dialogs);
}

void Step1Panel::ToggleSubFolders() {
  // The flag is toggled through the settings store, and the picture is redrawn from the new value.
  services_.subFolder.Toggle(services_.store);
  ShowSubFolderFlag();
}

void Step1Panel::ChooseFormats() {
  // The dialog opens on the selection the settings give for opening. Only an accepted dialog
  // writes back, but the caption is redrawn either way.
  formats::FormatsDialog dialog(services_.settings.FormatDialogSelectionOnOpen(), window());
  if (dialog.exec() == QDialog::Accepted) services_.settings.AcceptFormatDialog(dialog.SelectedIndex());
  ShowFormatCaption();
}

}  // namespace veltrix::app
