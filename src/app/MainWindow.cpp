/*
 * Builds the main window in code: a blue toolbar with one tab picture per step and a menu button,
 * a grey status bar per step, and the three step panels. It then loads the settings and places
 * every control from the designed layout. A scan runs inside RunScan on this thread: Step 1's
 * button starts it, a WindowScanObserver batches its progress into Step 2's labels, and its
 * results go to Step 3. An event filter and mouse tracking drive the picture buttons' hover
 * pictures, which moves over background surfaces reset.
 */
#include "app/MainWindow.h"

#include "cache/ContentStore.h"
#include "cache/PictureCache.h"

#include <cstdio>

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QShortcut>

#include <chrono>
#include <cmath>
#include <fmt/format.h>
#include <vector>

#include "app/SplashWindows.h"
#include "app/Step1Panel.h"
#include "app/Step2Panel.h"
#include "app/Step3Panel.h"
#include "paths/PathHelpers.h"
#include "pictures/PictureHashStore.h"
#include "pictures/SimilarPictureStage.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "platform/Yielder.h"
#include "settings/SettingsModel.h"
#include "settings/SettingsStore.h"
#include "settings/qt/SettingsDialog.h"
#include "window/ScanReport.h"
#include "window/WindowLayout.h"
#include "window/WindowTexts.h"
#include "window/qt/ClickableLabel.h"
#include "platform/qt/QtText.h"

namespace veltrix::app {

using window::ClickableLabel;
using window::ShowPicture;

namespace {

QString Text(std::string_view text) { return platform::ToQString(text); }

// The colour constant is read as 0xRRGGBB; QColor::fromRgb ignores the top byte of a QRgb.
QColor Colour(std::uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb)); }

// A plain QWidget paints its palette's Window colour only with autoFillBackground on.
void Paint(QWidget* widget, std::uint32_t rgb) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, Colour(rgb));
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

// Panels are found later by object name, by ApplyLayout and by the hover rules, so the name must
// match the layout's.
QWidget* MakePanel(const char* name, std::uint32_t rgb, QWidget* parent) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(QString::fromLatin1(name));
  Paint(panel, rgb);
  return panel;
}

QLabel* MakeStatusLabel(const char* name, std::string_view text, Qt::Alignment alignment,
                        QWidget* parent) {
  auto* label = new QLabel(Text(text), parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setAlignment(alignment | Qt::AlignVCenter);
  return label;
}

constexpr std::string_view kNoSearchFolder =
    "Please Add Folder under the Search Folders before you proceed!";
constexpr std::string_view kNoFormat = "Please select the format to be included for search!";
/// Shows a running scan on Step 2. Label writes are held back to one batch
/// per kInterval: the screen only changes when the scan yields anyway, and
/// the last values are always written (Flush) before anything else shows.
class WindowScanObserver final : public scan::ScanObserver {
 public:
  // Example: reports arriving 3, 9 and 16 ms after the last flush: the first two are only stored,
  // and the third writes the values it carries; a value overwritten in between never shows.
  static constexpr std::chrono::milliseconds kInterval{15};

  WindowScanObserver(Step2Panel& view, platform::Dialogs& dialogs)
      : view_(view), dialogs_(dialogs) {}

  void OnProgress(const scan::ScanProgress& progress) override {
    progress_ = progress;
    progressPending_ = true;
    FlushWhenDue();
  }
  void OnMessage(std::string_view message) override {
    message_ = message;
    messagePending_ = true;
    FlushWhenDue();
  }
  // Folder and file errors are only collected here; RunScan shows them in one message once the
  // scan ends.
  void OnFolderError(std::string_view folder, std::string_view reason) override {
    report.AddFolderError(folder, reason);
  }
  void OnFileError(std::string_view path, std::string_view reason) override {
    report.AddFileError(path, reason);
  }
  void OnWarning(std::string_view text) override { warnings.emplace_back(text); }
  // Flushes first, so the labels are current while the question is open.
  bool ConfirmStop() override {
    Flush();
    return dialogs_.AskYesNo(scan::kStopQuestion);
  }

  void Flush() {
    if (progressPending_) view_.ShowProgress(progress_);
    if (messagePending_) view_.ShowMessage(message_);
    progressPending_ = messagePending_ = false;
    // The interval restarts on every Flush, even when nothing was pending.
    lastFlush_ = std::chrono::steady_clock::now();
  }

  window::ScanReport report;
  std::vector<std::string> warnings;  // the content cache's, shown after the scan

 private:
  void FlushWhenDue() {
    if (std::chrono::steady_clock::now() - lastFlush_ >= kInterval) Flush();
  }

  Step2Panel& view_;
  platform::Dialogs& dialogs_;
  scan::ScanProgress progress_;
  std::string message_;
  bool progressPending_ = false;
  bool messagePending_ = false;
  std::chrono::steady_clock::time_point lastFlush_{};
};

/// The designed label widths were measured for a narrower font than the
/// desktop's: a caption that would be cut grows into the empty side it is
/// aligned away from. Right-aligned lines (the times, the Step 2 captions)
/// change their text during a scan, so they always get room to their left.
void FitCaption(QLabel& label) {
  // Labels that wrap or show a picture keep their designed size.
  if (label.wordWrap() || !label.pixmap().isNull()) return;
  if (label.objectName() == QLatin1String("lblIncludeFormats")) return;  // elides instead
  const QRect placed = label.geometry();
  const int needed = label.text().isEmpty() ? 0 : label.sizeHint().width();
  if (label.alignment() & Qt::AlignRight) {
    // A right-aligned label becomes at least twice its designed width, growing leftwards with its
    // right edge fixed. Example: placed at 300..379 (width 80), text needing 60 gives width 160
    // and left 220.
    const int width = std::max(needed, placed.width() * 2);
    label.setGeometry(placed.right() + 1 - width, placed.top(), width, placed.height());
  } else if (needed > placed.width()) {
    const int grow = needed - placed.width();
    // A left-aligned label grows rightwards and a centred one both ways. Example: width 100,
    // needed 120: grow is 20, so a centred label moves 10 to the left and becomes 120 wide.
    const int left = (label.alignment() & Qt::AlignHCenter) ? placed.left() - grow / 2 : placed.left();
    label.setGeometry(left, placed.top(), needed, placed.height());
  }
}

}  // namespace

MainWindow::MainWindow(Services services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  setObjectName(Text(window::kMainObjectName));
  setWindowTitle(Text(window::kMainCaption));
  Paint(this, window::kPanelWhite);

  // InitDataFolder, then the settings that the panels show.
  if (services_.settingsFolder.empty()) {
    dataFolder_.InitDataFolder();
  } else {
    // A given settings folder serves as both the settings and the log folder, so the content cache
    // is kept there too.
    dataFolder_.strLogFolder = dataFolder_.strSettingsPath = services_.settingsFolder;
  }
  store_ = std::make_unique<settings::SettingsStore>(dataFolder_.strSettingsPath);
  // A problem with the settings store is printed to standard error, and the window goes on.
  if (!store_->problem().empty()) std::fprintf(stderr, "veltrix: %s\n", store_->problem().c_str());
  settings_ = std::make_unique<settings::SettingsModel>(*store_);

  BuildToolbar();
  // Order matters here. The panels take references to settings_ and store_, so both exist first,
  // and Step2Panel and Step3Panel take status labels that BuildStatusBars creates before them.
  step1_ = new Step1Panel({services_.dialogs, *settings_, *store_, subFolder_, searchFolders_,
                           excludeFolders_},
                          this);
  Paint(step1_, window::kPanelWhite);
  BuildStatusBars();
  step2_ = new Step2Panel({lblStep2Message_, lblElapsedTime_, lblTimeRemaining_}, this);
  Paint(step2_, window::kPanelWhite);
  step3_ = new Step3Panel({services_.dialogs, services_.actionDialogs, *settings_, lblStep3Message_, nullptr, services_.files, services_.trash,
                           services_.shell, services_.yielder, services_.journal, store_.get()},
                          this);
  Paint(step3_, window::kPanelWhite);
  // panels_ follows step order, like statusBars_ and the visibility flags that ShowStep reads.
  panels_ = {step1_, step2_, step3_};
  BuildMenu();
  settingsDialog_ = new settings::SettingsDialog(*settings_, this);
  // The settings dialog's forget command calls ForgetContents, which knows the cache path.
  settingsDialog_->SetForgetContents([this] { ForgetContents(); });

  // The start-up sequence.
  settings_->LoadSettings();
  // The format caption and the dialog show the model's state, so both follow LoadSettings.
  step1_->ShowFormatCaption();
  settingsDialog_->ShowModelState();
  ClearHover();
  // The subfolder flag is read from the store apart from the other settings.
  subFolder_.LoadSubFolderFlag(*store_);
  step1_->ShowSubFolderFlag();

  connect(step1_, &Step1Panel::scanClicked, this, &MainWindow::OnScanClicked);
  connect(step2_, &Step2Panel::stopClicked, this, &MainWindow::OnStopClicked);
  connect(step2_, &Step2Panel::rescanClicked, this, &MainWindow::ShowStep1);
  connect(step2_, &Step2Panel::returnClicked, this,
          [this] { services_.shell.OpenUrl(window::TutorialsUrl()); });
  // Fix clears the hover before Step 2 is replaced under the pointer, as OnScanClicked does.
  connect(step2_, &Step2Panel::fixClicked, this, [this] {
    ClearHover();
    ShowStep3();
    step3_->FixDuplicates();
  });
  connect(step3_, &Step3Panel::windowCommandsEnabled, this,
          &MainWindow::SetWindowCommandsEnabled);

  // WatchMouse walks the children once, so it runs after every panel, the menu and the settings
  // dialog exist; widgets created later are not watched.
  WatchMouse();
  const window::PixelRect client = window::ToPixels(
      {0, 0, window::kDesignedClientWidth, window::kDesignedClientHeight});
  // The designed client size, converted to pixels, is also the minimum size.
  setMinimumSize(client.width, client.height);
  resize(client.width, client.height);
  ShowStep1();
  // ApplyLayout runs once here; after that, each resizeEvent runs it.
  ApplyLayout();
}

MainWindow::~MainWindow() = default;

void MainWindow::AddSearchFolders(const std::vector<std::string>& folders) {
  // One call per folder, in order; each call's messages go through the dialogs service.
  for (const std::string& folder : folders) {
    actions::AddTypedSearchFolder(searchFolders_, folder, services_.dialogs);
  }
}

void MainWindow::BuildToolbar() {
  toolbar_ = MakePanel("picToolbar", window::kToolbarBlue, this);
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    const std::string name(window::kStepTabs[i]);
    // Each tab takes its name from kStepTabs and starts with Step One's pictures.
    auto* tab = new ClickableLabel(name.c_str(), window::ShowStep(window::Step::One).tabPictures[i],
                                   toolbar_);
    tab->setToolTip(Text(window::kStepTabTooltips[i]));
    tabs_[i] = tab;
  }
  auto* menuButton = new ClickableLabel("imgMenu", "imgMenuNormal", toolbar_);
  menuButton->setCursor(Qt::PointingHandCursor);
  menuButton_ = menuButton;
  connect(menuButton, &ClickableLabel::pressed, this, &MainWindow::OpenMenu);
  // Ctrl+1, Ctrl+2 and Ctrl+3 act as clicks on the tabs, so a disabled tab
  // ignores its key as it ignores the mouse.
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    // Key_1 + i gives Ctrl+1 for the first tab, Ctrl+2 for the second, and so on.
    auto* key = new QShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + i)), this);
    connect(key, &QShortcut::activated, this,
            [this, i] { static_cast<ClickableLabel*>(tabs_[i])->Activate(); });
  }
  connect(static_cast<ClickableLabel*>(tabs_[0]), &ClickableLabel::clicked, this,
          &MainWindow::ShowStep1);
  connect(static_cast<ClickableLabel*>(tabs_[1]), &ClickableLabel::clicked, this,
          &MainWindow::ShowStep2);
  connect(static_cast<ClickableLabel*>(tabs_[2]), &ClickableLabel::clicked, this, [this] {
    ShowStep3();
    // The Step 3 tab also tells the panel whether Step 2's Fix button is visible.
    step3_->OnStep3Tab(step2_->IsFixVisible());
  });
}

void MainWindow::BuildStatusBars() {
  MakePanel("picbottom", window::kToolbarBlue, this);
  QWidget* bottom = MakePanel("picbottomStatus", window::kStatusGrey, this);
  const char* names[] = {"picStep1Status", "picStep2Status", "picStep3Status"};
  for (std::size_t i = 0; i < statusBars_.size(); ++i) {
    // The three step bars share one grey strip; ShowStep shows only the current step's bar.
    statusBars_[i] = MakePanel(names[i], window::kStatusGrey, bottom);
  }
  MakeStatusLabel("lblStep1Message", window::kStep1Message, Qt::AlignLeft, statusBars_[0]);
  MakeStatusLabel("lblSoftwareVersion", window::SoftwareVersionText(), Qt::AlignRight,
                  statusBars_[0]);
  lblStep2Message_ =
      MakeStatusLabel("lblStep2Message", window::kStep2Message, Qt::AlignLeft, statusBars_[1]);
  lblElapsedTime_ = MakeStatusLabel("lblElapsedTime", "", Qt::AlignRight, statusBars_[1]);
  lblTimeRemaining_ = MakeStatusLabel("lblTimeRemaining", "", Qt::AlignRight, statusBars_[1]);
  lblStep3Message_ =
      MakeStatusLabel("lblStep3Message", window::kStep3Message, Qt::AlignLeft, statusBars_[2]);
}

void MainWindow::BuildMenu() {
  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("mnuMenu"));
  for (const window::MenuEntry& entry : window::kMainMenu) {
    QAction* action =
        entry.caption == "-" ? menu_->addSeparator() : menu_->addAction(Text(entry.caption));
    action->setObjectName(Text(entry.name));
    menuActions_.emplace(std::string(entry.name), action);
  }
  // at() throws std::out_of_range when kMainMenu has no entry with that name.
  connect(menuActions_.at("mnuSettings"), &QAction::triggered, this, &MainWindow::OnSettings);
  connect(menuActions_.at("mnuAbout"), &QAction::triggered, this, &MainWindow::OnAbout);
  connect(menuActions_.at("mnuNewVersion"), &QAction::triggered, this,
          [this] { services_.shell.OpenUrl(window::ProductPageUrl()); });
  connect(menuActions_.at("mnuTutorials"), &QAction::triggered, this,
          [this] { services_.shell.OpenUrl(window::TutorialsUrl()); });
  connect(menuActions_.at("mnuExit"), &QAction::triggered, this, &MainWindow::OnExit);
}

// Picture buttons highlight on every mouse-move over them; the background
// surfaces restore them. Mouse-moves over any other control stop there, so
// only the surfaces named by the hover rules reset the highlight.
void MainWindow::WatchMouse() {
  setMouseTracking(true);
  const auto watch = [this](QWidget* widget) {
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
  };
  for (QWidget* widget : findChildren<QWidget*>()) {
    const std::string name = widget->objectName().toStdString();
    if (const window::PictureButton* button = window::FindButtonByControl(name)) {
      auto* label = qobject_cast<QLabel*>(widget);
      // A control named as a picture button but not a QLabel is skipped.
      if (label == nullptr) continue;
      buttons_.emplace(name, label);
      label->setToolTip(Text(button->tooltip));
      watch(label);
    } else if (window::IsBackgroundSurface(name)) {
      watch(widget);
    } else if (!step3_->isAncestorOf(widget)) {
      // Any other control outside Step 3 stops mouse moves from reaching the window, whose
      // mouseMoveEvent would clear the hover.
      widget->setAttribute(Qt::WA_NoMousePropagation);
    }
  }
  if (auto* searchList = findChild<QListWidget*>(QStringLiteral("lstFolders"))) {
    searchListViewport_ = searchList->viewport();
    // The search list's viewport is watched like a background, so moving from a button into the
    // list clears its highlight.
    searchListViewport_->setAttribute(Qt::WA_NoMousePropagation, false);
    watch(searchListViewport_);
  }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Never consumes an event; the base class's result is passed on.
  if (event->type() != QEvent::MouseMove) return QWidget::eventFilter(watched, event);
  const std::string name = watched->objectName().toStdString();
  if (const window::PictureButton* button = window::FindButtonByControl(name)) {
    // hover_ decides which picture goes where; an empty answer changes nothing.
    ShowHover(hover_.MouseOverButton(button->key));
  } else if (watched == searchListViewport_ || window::IsBackgroundSurface(name)) {
    ClearHover();
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
  ClearHover();
  QWidget::mouseMoveEvent(event);
}

void MainWindow::ClearHover() { ShowHover(hover_.ClearHover()); }

void MainWindow::ShowHover(const std::optional<window::PictureAssignment>& assignment) {
  if (!assignment) return;
  // An assignment for a control that WatchMouse did not record is ignored.
  const auto found = buttons_.find(assignment->control);
  if (found != buttons_.end()) ShowPicture(*found->second, assignment->picture);
}

void MainWindow::OpenMenu() {
  ShowHover(hover_.MenuButtonPressed());
  // exec blocks until the menu closes.
  menu_->exec(window::PopupPoint(*menuButton_));
}

void MainWindow::ShowStep(window::Step step) {
  // One StepView sets the tab pictures and the visibility of the panels and status bars, indexed
  // by step.
  const window::StepView& view = window::ShowStep(step);
  for (std::size_t i = 0; i < tabs_.size(); ++i) ShowPicture(*tabs_[i], view.tabPictures[i]);
  for (std::size_t i = 0; i < panels_.size(); ++i) panels_[i]->setVisible(view.visible[i]);
  for (std::size_t i = 0; i < statusBars_.size(); ++i) {
    statusBars_[i]->setVisible(view.visible[i]);
  }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ApplyLayout();
}

void MainWindow::ApplyLayout() {
  // A minimized window keeps its last layout.
  if (isMinimized()) return;
  const window::OuterSize outer = window::OuterFromClient(window::PixelsToTwips(width()),
                                                          window::PixelsToTwips(height()));
  const window::WindowLayout layout = window::LayoutWindow(outer.width, outer.height);
  // When the layout snaps to its own size, the window grows to that size if needed; it is never
  // shrunk.
  if (layout.snapped) {
    const window::OuterSize client = window::ClientFromOuter(layout.outerWidth, layout.outerHeight);
    const window::PixelRect snapped = window::ToPixels({0, 0, client.width, client.height});
    resize(std::max(width(), snapped.width), std::max(height(), snapped.height));
  }
  for (const window::ControlPlace& place : layout.controls) {
    // An empty container name means the window itself; a container or control that is not found is
    // skipped.
    QWidget* container = place.container.empty() ? this : findChild<QWidget*>(Text(place.container));
    if (container == nullptr) continue;
    auto* control = container->findChild<QWidget*>(Text(place.name));
    if (control == nullptr) continue;
    const window::PixelRect r = window::ToPixels(place.rect);
    // The separator lines are places without width.
    control->setGeometry(r.left, r.top, std::max(r.width, 1), r.height);
    // Step 3's labels keep their layout widths; all others go through FitCaption.
    if (auto* label = qobject_cast<QLabel*>(control); label && !step3_->isAncestorOf(label)) {
      FitCaption(*label);
    }
  }
  // The path column's width follows the layout on each pass.
  step3_->SetPathColumnWidth(layout.pathColumnPixels);
}

void MainWindow::OnScanClicked() {
  // A click while a scan runs returns at once.
  if (scanner_.IsRunning()) return;
  // The button's panel goes away under the pointer: no mouse move over a
  // background would restore its picture when the panel shows again.
  ClearHover();
  if (searchFolders_.empty()) {
    services_.dialogs.ShowInformation(kNoSearchFolder);
    return;
  }
  const auto* caption = findChild<QLabel*>(QStringLiteral("lblIncludeFormats"));
  // An empty format caption means no format is selected.
  if (caption == nullptr || caption->text().isEmpty()) {
    services_.dialogs.ShowInformation(kNoFormat);
    return;
  }
  BeginScan();
}

void MainWindow::BeginScan() {
  step2_->ShowScanStarting();
  step3_->ClearForNewScan();
  // Settings stay disabled until WindDown or a Stop request enables them again.
  menuActions_.at("mnuSettings")->setEnabled(false);
  step2_->ResetCounters();
  ShowStep2();
  RunScan();
}

void MainWindow::RunScan() {
  // The walk keeps the tabs disabled while the scan runs.
  SetStepTabsEnabled(false);
  // The dialog's current choices become the settings record before the request is built from it.
  settings_->CopySettingsFromDialog();
  scan::ScanRequest request =
      settings::ToScanRequest(settings_->record, subFolder_.isCheckSubFolders());
  request.searchFolders = searchFolders_.Folders();
  request.excludeFolders = excludeFolders_.Folders();
  std::optional<cache::ContentStore> contentCache;
  // Similar pictures: the photos are hashed and grouped in place of the
  // content comparison, their hashes kept in the same cache when the
  // settings remember contents.
  pictures::NoPictureHashStore noPictureStore;
  std::optional<cache::PictureCache> pictureCache;
  // Declared after the stores it refers to, so it is destroyed before them.
  std::optional<pictures::SimilarPictureStage> pictureStage;
  // With similar pictures, the request gets a picture stage instead of a content cache. With
  // remembered contents its hashes go into a PictureCache at the content-cache path; otherwise
  // they go into noPictureStore.
  if (settings_->record.isSimilarPictures) {
    pictures::PictureHashStore& store =
        settings_->record.isRememberContents
            ? static_cast<pictures::PictureHashStore&>(pictureCache.emplace(ContentCachePath()))
            : noPictureStore;
    request.contentStage = &pictureStage.emplace(settings_->record.similarity, store);
  } else if (settings_->record.isRememberContents) {
    request.cache = &contentCache.emplace(ContentCachePath());
  }

  WindowScanObserver observer(*step2_, services_.dialogs);
  // Returns only when the scan ends; request.cache and contentStage point to locals of this
  // method.
  const scan::ScanOutcome outcome =
      scanner_.RunScan(request, observer, services_.yielder, services_.clock);
  // The last batched values are written before the wind-down changes Step 2.
  observer.Flush();
  // The picture cache is saved here, and its warnings join the scan's.
  if (pictureCache) {
    pictureCache->Save();
    for (std::string& warning : pictureCache->TakeWarnings()) observer.warnings.push_back(std::move(warning));
  }
  WindDown(outcome.end == scan::ScanEnd::Aborted);
  // Step 3 gets the results after the wind-down, together with the total file count.
  step3_->SetScanResults(&scanner_.duplicates(), outcome.progress.totalFiles);

  // One message after the scan, for a walk cut short and for everything it
  // had to leave out, instead of a message box per folder in the middle of it.
  skippedFolders_ = observer.report.skippedFolders();
  const bool completed = outcome.end == scan::ScanEnd::Completed;
  // The walk's own end counts only for a completed scan; any other outcome is reported as stopped.
  if (const auto message = observer.report.Message(
          completed ? outcome.walkEnd : scan::WalkEnd::Stopped, outcome.progress.totalFiles)) {
    services_.dialogs.ShowInformation(*message);
  }
  for (const std::string& warning : observer.warnings) services_.dialogs.ShowInformation(warning);
}

std::string MainWindow::ContentCachePath() const {
  // Empty when there is no log folder; otherwise the cache file name is appended as it is.
  return dataFolder_.strLogFolder.empty() ? std::string() : dataFolder_.strLogFolder + cache::kCacheFileName;
}

void MainWindow::ForgetContents() {
  std::string error;
  // On failure, Forget puts its reason in error.
  if (cache::ContentStore::Forget(ContentCachePath(), error)) {
    services_.dialogs.ShowInformation("The remembered file contents were forgotten.");
  } else {
    services_.dialogs.ShowInformation("The remembered file contents could not be forgotten: " + error);
  }
}

void MainWindow::WindDown(bool aborted) {
  SetStepTabsEnabled(true);
  menuActions_.at("mnuSettings")->setEnabled(true);
  step2_->ShowWindDown(aborted);
}

void MainWindow::OnStopClicked() {
  // Only asks the scanner to stop; the scan ends inside RunScan, which then winds down.
  scanner_.RequestStop();
  menuActions_.at("mnuSettings")->setEnabled(true);
}

void MainWindow::OnExit() {
  // While a scan runs, Exit acts as Stop, and the window stays open.
  if (step2_->IsStopVisible()) {
    OnStopClicked();
    return;
  }
  close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Step 3's preview is released before the window closes; unloaded tells listeners that it has
  // closed.
  step3_->ReleasePreview();
  event->accept();
  emit unloaded();
}

void MainWindow::OnSettings() {
  // Reloaded from the store, so the dialog opens on the saved settings.
  settings_->LoadSettings();
  step1_->ShowFormatCaption();
  settingsDialog_->ShowModelState();
  settingsDialog_->exec();
  // OK and Cancel alike: the dialog's choices are what the next scan takes.
  step1_->ShowFormatCaption();
}

void MainWindow::OnAbout() {
  AboutDialog about(services_.shell, this);
  about.exec();
}

void MainWindow::SetStepTabsEnabled(bool enabled) {
  for (QLabel* tab : tabs_) tab->setEnabled(enabled);
}

void MainWindow::SetWindowCommandsEnabled(bool enabled) {
  menuActions_.at("mnuSettings")->setEnabled(enabled);
  menuActions_.at("mnuExit")->setEnabled(enabled);
  // Only the first two tabs change; the Step 3 tab keeps its state.
  tabs_[0]->setEnabled(enabled);
  tabs_[1]->setEnabled(enabled);
}

}  // namespace veltrix::app
