#include "app/Step3Panel.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QShortcut>
#include <QStyle>
#include <QFontMetrics>
#include <QTableView>

#include <algorithm>
#include <memory>
#include <climits>
#include <functional>
#include <map>
#include <optional>
#include <array>
#include <string>

#include "actions/ActionContext.h"
#include "actions/Journal.h"
#include "actions/CopyMoveFiles.h"
#include "actions/DeleteFiles.h"
#include "actions/ExportList.h"
#include "actions/OpenFolder.h"
#include "actions/RenameFile.h"
#include "platform/Dialogs.h"
#include "platform/posix/ScannedFileAccess.h"
#include "platform/qt/QtClipboard.h"
#include "results/BusyGuard.h"
#include "results/CommandRules.h"
#include "results/KeepSelection.h"
#include "results/ListBuilder.h"
#include "results/GroupOrder.h"
#include "results/ResultColumns.h"
#include "results/RowRecheck.h"
#include "results/Selection.h"
#include "results/Step3Context.h"
#include "results/Summary.h"
#include "results/qt/ElidingDelegate.h"
#include "results/qt/ResultGrid.h"
#include "results/qt/PreviewPane.h"
#include "results/qt/ResultTableModel.h"
#include "scan/ScanTables.h"
#include "settings/ListOrderSetting.h"
#include "settings/SettingsModel.h"
#include "window/WindowLayout.h"
#include "window/qt/HoverPictureLabel.h"
#include "window/qt/PictureStore.h"

namespace veltrix::app {
namespace {

using results::Banner;
using results::BusyKind;
using results::Command;
using results::ResultGrid;

char LocaleDecimalPoint() {
  const QString point = QLocale().decimalPoint();
  if (point.size() == 1 && point[0].unicode() < 0x80) return static_cast<char>(point[0].unicode());
  return '.';
}

std::optional<BusyKind> BusyKindOf(Command command) {
  switch (command) {
    case Command::mnuOpenFolderFile:
    case Command::mnuRenameFile:
    case Command::mnuDeleteFile: return BusyKind::SingleFile;
    case Command::mnuSelectAll:
    case Command::mnuSelectNone:
    case Command::mnuSelectAllDuplicates:
    case Command::mnuKeepNewest:
    case Command::mnuKeepOldest:
    case Command::mnuKeepShortestPath:
    case Command::mnuKeepInFolder:
    case Command::mnuKeepLargestPicture: return BusyKind::Selection;
    case Command::mnuClearResolved: return BusyKind::ClearResolved;
    case Command::mnuExportClipboard:
    case Command::mnuExportTxt: return BusyKind::Export;
    case Command::mnuCopySelectedFiles: return BusyKind::CopyBatch;
    case Command::mnuMoveSelectedFilesFolder: return BusyKind::MoveBatch;
    case Command::mnuDeleteSelectedFiles: return BusyKind::DeleteBatch;
    case Command::mnuUndoLastRemoval: return BusyKind::DeleteBatch;
    default: return std::nullopt;
  }
}

bool RefreshesSummaryAfter(Command command) {
  switch (command) {
    case Command::mnuOpenFolderFile:
    case Command::mnuExportClipboard:
    case Command::mnuExportTxt: return false;
    default: return true;
  }
}

/// The narrowest a column can be dragged, and the room beside the widest size.
constexpr int kMinimumColumnPixels = 24;
constexpr int kSizeColumnPadding = 8;
constexpr int kMinimumPathCharacters = 20;
/// The room kept free right of the Step 3 status line.
constexpr int kStatusRightMargin = 8;

constexpr std::string_view kKeepFolderTitle = "Keep the Files in this Folder";

QLabel* MakeBanner(QWidget* parent, const char* name) {
  auto* banner = new QLabel(parent);
  banner->setObjectName(name);
  banner->setPixmap(window::Picture(name));
  banner->hide();
  return banner;
}

}  // namespace

struct Step3Panel::Impl final : results::Step3Surface {
  Impl(Step3Panel& owner, Services services)
      : panel(owner), services(services), preview(&owner) {
    if (this->services.modificationTimes == nullptr) this->services.modificationTimes = &recordedTimes;
  }
  /// The grid's model listens to `list`, so it goes first.
  ~Impl() override { delete grid; }

  // --- Step3Surface -------------------------------------------------------
  void SetStatusText(std::string_view text) override {
    status = text;
    ShowStatusText();
  }
  /// The line as written, or with its pieces closer together when the status
  /// bar is too narrow for it. The window writes the same label too, so it
  /// is always set (QLabel ignores an unchanged text).
  void ShowStatusText() {
    QLabel* label = services.statusLabel;
    if (label == nullptr) return;
    QString shown = QString::fromStdString(status);
    if (const QWidget* bar = label->parentWidget()) {
      const int room = bar->width() - label->x() - kStatusRightMargin;
      // The line may use the whole bar, whatever width its first text had.
      if (room > 0 && label->width() != room) label->resize(room, label->height());
      if (label->fontMetrics().horizontalAdvance(shown) > room) {
        shown = QString::fromStdString(results::CompactSummaryText(status));
      }
    }
    label->setText(shown);
  }
  std::string StatusText() const override { return status; }
  void SetProgressMaximum(long maximum) override {
    progressMaximum = std::max(0L, maximum);
    progress->setMaximum(static_cast<int>(std::min<long>(progressMaximum, INT_MAX)));
    ShowProgressPosition();
  }
  void SetProgressPosition(double position) override {
    progressPosition = static_cast<long>(position);
    ShowProgressPosition();
  }
  long ProgressPosition() const override { return progressPosition; }
  void SetProgressVisible(bool visible) override { progress->setVisible(visible); }
  void ShowBanner(Banner shown) override {
    for (std::size_t i = 0; i < banners.size(); ++i) {
      banners[i]->setVisible(static_cast<std::size_t>(shown) == i + 1);
    }
  }
  void SetGridVisible(bool visible) override { grid->setVisible(visible); }
  void ClearPreviewDetails() override { preview.ClearDetails(); }

  /// A position past the maximum shows as a full bar.
  void ShowProgressPosition() {
    progress->setValue(static_cast<int>(std::clamp(progressPosition, 0L, progressMaximum)));
  }

  // --- contexts -----------------------------------------------------------
  results::Step3Context Context() {
    return {list, *this, services.yielder, results::SummaryInputs{totalFilesText, LocaleDecimalPoint()}};
  }
  actions::ActionContext ActionContext() {
    actions::CommandHooks hooks;
    hooks.disableCommands = [this] { DisableCommands(); };
    hooks.enableCommands = [this] { EnableCommands(); };
    hooks.updateStep3Summary = [this] { results::UpdateStep3Summary(Context()); };
    hooks.clearResolved = [this] { results::ClearResolved(Context()); };
    return {list,      *this,     services.dialogs,   services.actionDialogs, services.files,
            services.trash, clipboard, services.shell, services.yielder, std::move(hooks),
            &services.journal};
  }
  bool CrashProtection() const { return services.settings.record.isCrashProtection; }

  // --- command states -----------------------------------------------------
  void ApplyStates(const results::CommandStates& next) {
    states = next;
    for (std::size_t i = 0; i < results::kManageCommandCount; ++i) {
      const auto command = static_cast<Command>(i);
      if (QAction* action = actions[i]) action->setEnabled(states.IsEnabled(command));
    }
  }
  void DisableCommands() {
    ApplyStates(results::DisableCommands(states));
    emit panel.windowCommandsEnabled(false);
  }
  void EnableCommands() {
    ApplyStates(results::EnableCommands(states));
    emit panel.windowCommandsEnabled(true);
  }

  // --- user input ---------------------------------------------------------
  void OnGridMousePress(Qt::MouseButton button, QPoint globalPosition) {
    if (busy.busy()) return;
    ApplyStates(results::ForGridMouseButton(states, results::ListStateOf(list)));
    if (button == Qt::RightButton) menu->popup(globalPosition);
  }
  /// The Menu key or Shift+F10 in the grid: the right button's rule, and the
  /// menu at the current row.
  void OnMenuKey() {
    if (busy.busy()) return;
    ApplyStates(results::ForGridMouseButton(states, results::ListStateOf(list)));
    menu->popup(grid->MenuKeyPoint());
  }
  /// A menu entry's shortcut pressed in the grid: the entry as it stands.
  void OnShortcut(Command command) {
    if (command == Command::mnuDeleteFile) {
      OnDeleteKey();
      return;
    }
    // Undo needs no rows: the list may have been cleared since the removal.
    if (list.empty() && command != Command::mnuUndoLastRemoval) return;
    QAction* action = actions[static_cast<std::size_t>(command)];
    if (action == nullptr || !action->isEnabled()) return;
    RunCommand(command);
  }
  void OnManageClicked() {
    if (busy.busy()) return;
    ApplyStates(results::ForManageButton(states, results::ListStateOf(list)));
    menu->popup(window::PopupPoint(*manage));
  }
  void OnDeleteKey() {
    const auto focused = list.focused();
    if (!focused || list.at(*focused).managed) return;
    if (!actions[static_cast<std::size_t>(Command::mnuDeleteFile)]->isEnabled()) return;
    RunCommand(Command::mnuDeleteFile);
  }
  void OnCurrentRowChanged(const QModelIndex& current) {
    list.SetFocused(current.isValid() ? std::optional<std::size_t>(current.row()) : std::nullopt);
    preview.Show(results::PlanPreviewOfFocusedRow(list, results::DecodableLaterPhotos()));
  }
  /// Rows above the current one went away: the view kept its row, the list's
  /// focus follows it.
  void SyncFocusFromGrid() {
    const QModelIndex current = grid->currentIndex();
    list.SetFocused(current.isValid() ? std::optional<std::size_t>(current.row()) : std::nullopt);
    // The focused row went away with the others: its details go too.
    if (!current.isValid()) {
      preview.Release();
      preview.ClearDetails();
    }
  }

  void RunCommand(Command command) {
    const std::optional<BusyKind> kind = BusyKindOf(command);
    if (!kind) return;
    results::BusyToken token = busy.TryBegin(*kind);
    if (!token) return;
    actions::ActionContext context = ActionContext();
    switch (command) {
      case Command::mnuOpenFolderFile: actions::OpenContainingFolder(context); break;
      case Command::mnuRenameFile: actions::RenameThisFile(context); break;
      case Command::mnuDeleteFile: actions::DeleteThisFile(context); break;
      case Command::mnuSelectAll: results::SelectAll(Context()); break;
      case Command::mnuSelectNone: results::SelectNone(Context()); break;
      case Command::mnuSelectAllDuplicates: results::SelectAllDuplicates(Context()); break;
      case Command::mnuKeepNewest: SelectKeeping({results::KeepRule::Newest, {}}); break;
      case Command::mnuKeepOldest: SelectKeeping({results::KeepRule::Oldest, {}}); break;
      case Command::mnuKeepShortestPath: SelectKeeping({results::KeepRule::ShortestPath, {}}); break;
      case Command::mnuKeepInFolder: SelectKeepingInFolder(); break;
      case Command::mnuKeepLargestPicture: SelectKeeping({results::KeepRule::LargestPicture, {}}); break;
      case Command::mnuClearResolved: results::ClearResolved(Context()); break;
      case Command::mnuExportClipboard:
        actions::ExportCommand(context, actions::ExportMode::Clipboard, CrashProtection());
        break;
      case Command::mnuExportTxt:
        actions::ExportCommand(context, actions::ExportMode::TextFile, CrashProtection());
        break;
      case Command::mnuCopySelectedFiles: actions::CopySelectedFiles(context); break;
      case Command::mnuMoveSelectedFilesFolder: actions::MoveSelectedFiles(context); break;
      case Command::mnuDeleteSelectedFiles: actions::DeleteSelectedFiles(context); break;
      case Command::mnuUndoLastRemoval: actions::UndoLastRemovalCommand(context); break;
      default: break;
    }
    // The line sums up the rows as the command left them. An export's own
    // message and opening a folder leave the line as they set it.
    if (RefreshesSummaryAfter(command)) results::UpdateStep3Summary(Context());
  }

  void SelectKeeping(const results::KeepRequest& request) {
    results::SelectDuplicatesKeeping(Context(), request, *services.modificationTimes);
  }
  void SelectKeepingInFolder() {
    const std::string folder = services.dialogs.BrowseForFolder(kKeepFolderTitle);
    if (folder.empty()) return;
    SelectKeeping({results::KeepRule::InFolders, {folder}});
  }

  void FixDuplicates() {
    results::BusyToken token = busy.TryBegin(BusyKind::ListBuild);
    if (!token) return;
    const results::Step3Context context = Context();
    results::UpdateStep3Summary(context);
    DisableCommands();
    static const scan::DuplicateTable kNoDuplicates(0);
    results::BuildOptions options;
    options.crashProtection = CrashProtection();
    // The scan may be long past: a row whose file is gone or changed shows resolved.
    auto checker = std::make_shared<platform::ScannedFileChecker>();
    options.checkFile = [checker](const platform::ScannedFile& file) { return checker->Check(file); };
    results::CreateResultList(duplicates != nullptr ? *duplicates : kNoDuplicates, context, options);
    order = {};
    if (largestFirst->isChecked()) ApplyOrder(results::kLargestGroupsFirst);
    ShowOrder();
    ShowModeEntries();
    EnableCommands();
  }

  /// "The Largest Picture" is a rule for similar pictures only.
  void ShowModeEntries() {
    actions[static_cast<std::size_t>(Command::mnuKeepLargestPicture)]->setVisible(list.HoldsSimilarPictures());
  }

  // --- group order --------------------------------------------------------
  /// Puts the groups in `next`; the focused row stays focused.
  void ApplyOrder(const results::GroupOrder& next) {
    order = next;
    if (!results::OrderGroups(list, next)) return;
    const std::optional<std::size_t> focused = list.focused();
    if (focused) {
      grid->setCurrentIndex(model->index(static_cast<int>(*focused),
                                         static_cast<int>(results::ResultColumn::FileName)));
    }
  }
  /// The header's arrow on the column the groups are sorted by, if any.
  void ShowOrder() {
    QHeaderView* header = grid->horizontalHeader();
    const bool shown = order.key != results::GroupOrderKey::SpaceToFree &&
                       !(order == results::GroupOrder{});
    header->setSortIndicatorShown(shown);
    if (!shown) return;
    const auto column = order.key == results::GroupOrderKey::FileSize ? results::ResultColumn::Size
                                                                       : results::ResultColumn::Group;
    header->setSortIndicator(static_cast<int>(column),
                             order.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
  }
  void OnHeaderClicked(int section) {
    const auto next = results::OrderForHeaderClick(static_cast<results::ResultColumn>(section), order);
    if (!next || list.empty()) {
      ShowOrder();
      return;
    }
    results::BusyToken token = busy.TryBegin(BusyKind::Selection);
    if (!token) return;
    ApplyOrder(*next);
    ShowOrder();
  }
  void OnLargestFirstToggled(bool on) {
    if (services.store != nullptr) settings::SaveLargestGroupsFirst(*services.store, on);
    results::BusyToken token = busy.TryBegin(BusyKind::Selection);
    if (!token) return;  // a build running now orders its rows when it ends
    ApplyOrder(on ? results::kLargestGroupsFirst : results::GroupOrder{});
    ShowOrder();
  }

  /// The list as the disk has it now: what a build would resolve is resolved.
  void RecheckRows() {
    if (list.empty()) return;
    results::BusyToken token = busy.TryBegin(BusyKind::ListBuild);
    if (!token) return;
    auto checker = std::make_shared<platform::ScannedFileChecker>();
    results::RecheckRows(
        list, [checker](const platform::ScannedFile& file) { return checker->Check(file); }, services.yielder);
    results::UpdateStep3Summary(Context());
  }

  // --- column widths ------------------------------------------------------
  /// Wide enough for every text FormatSize gives up to 999 GB, at the grid's
  /// font, with the cell's margins.
  int SizeColumnPixels() const {
    const QFontMetrics metrics(grid->font());
    int widest = 0;
    for (const std::string& text : results::WidestSizeTexts(LocaleDecimalPoint())) {
      widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(text)));
    }
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    return widest + 2 * margin + kSizeColumnPadding;
  }
  /// The narrowest the Path column is squeezed by the other columns: about
  /// twenty characters, so a path always keeps a readable end. Past that the
  /// grid scrolls sideways instead.
  int MinimumPathPixels() const {
    return std::max(kMinimumColumnPixels, kMinimumPathCharacters * grid->fontMetrics().averageCharWidth());
  }
  /// The Path column follows the window's layout rule and gives up what the
  /// other columns took beyond their designed widths, down to
  /// MinimumPathPixels. Once the user has dragged its edge, their width holds.
  void FitPathColumn() {
    if (pathWidthByUser) return;
    int others = 0;
    int designedOthers = 0;
    for (const results::ColumnSpec& spec : results::SetupResultColumns()) {
      const int column = static_cast<int>(spec.column);
      if (spec.column == results::ResultColumn::Path || spec.widthPixels == 0) continue;
      others += grid->columnWidth(column);
      designedOthers += spec.widthPixels;
    }
    const int byRule = layoutPathPixels - (others - designedOthers);
    const int room = grid->viewport()->width() - others;
    const int width = std::max(MinimumPathPixels(), std::min(byRule, room));
    const int path = static_cast<int>(results::ResultColumn::Path);
    if (grid->columnWidth(path) == width) return;
    fittingPath = true;
    grid->setColumnWidth(path, width);
    fittingPath = false;
  }

  // --- building the widgets -----------------------------------------------
  void BuildGrid() {
    grid = new ResultGrid(&panel);
    grid->setObjectName("rptDuplicate");
    model = new results::ResultTableModel(list, grid);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    grid->setSortingEnabled(false);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
    // Long names keep both their start and their end in view; a folder keeps
    // its end, where the folders of one group differ.
    grid->setTextElideMode(Qt::ElideMiddle);
    grid->setItemDelegateForColumn(static_cast<int>(results::ResultColumn::Path),
                                   new results::ElidingDelegate(Qt::ElideLeft, grid));
    QHeaderView* header = grid->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setMinimumSectionSize(kMinimumColumnPixels);
    // Group and Size sort whole groups; the view itself never sorts rows.
    header->setSectionsClickable(true);
    QObject::connect(header, &QHeaderView::sectionClicked, &panel,
                     [this](int section) { OnHeaderClicked(section); });
    for (const results::ColumnSpec& spec : results::SetupResultColumns()) {
      const int column = static_cast<int>(spec.column);
      if (spec.widthPixels == 0) continue;  // the model does not show it
      grid->setColumnWidth(column, spec.widthPixels);
      if (spec.resizable) header->setSectionResizeMode(column, QHeaderView::Interactive);
    }
    grid->setColumnWidth(static_cast<int>(results::ResultColumn::Size), SizeColumnPixels());
    QObject::connect(header, &QHeaderView::sectionResized, &panel, [this](int column) {
      if (column != static_cast<int>(results::ResultColumn::Path)) {
        FitPathColumn();
      } else if (!fittingPath) {
        pathWidthByUser = true;
      }
    });
    grid->viewport()->installEventFilter(&panel);

    grid->onMousePress = [this](Qt::MouseButton button, QPoint at) { OnGridMousePress(button, at); };
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, &panel,
                     [this](const QModelIndex& current) { OnCurrentRowChanged(current); });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, &panel, [this] { SyncFocusFromGrid(); });
    QObject::connect(model, &QAbstractItemModel::modelReset, &panel, [this] { SyncFocusFromGrid(); });
    QObject::connect(model, &results::ResultTableModel::checkBoxEdited, &panel,
                     [this] { results::UpdateStep3Summary(Context()); });
    grid->onMenuKey = [this] { OnMenuKey(); };
    // Tab leaves the grid; the arrow keys move within it.
    grid->setTabKeyNavigation(false);
    grid->setAccessibleName(QStringLiteral("Duplicate files"));
    // The menu's shortcuts work while the grid has the focus.
    for (const results::MenuItem& item : results::ManageMenuItems()) {
      if (item.shortcut.empty() || !item.command) continue;
      const QKeySequence keys(QString::fromUtf8(item.shortcut.data(), item.shortcut.size()));
      auto* key = new QShortcut(keys, grid, nullptr, nullptr, Qt::WidgetShortcut);
      const Command command = *item.command;
      QObject::connect(key, &QShortcut::activated, &panel, [this, command] { OnShortcut(command); });
    }
  }

  void BuildMenu() {
    menu = new QMenu(&panel);
    menu->setObjectName("mnuManage");
    std::map<std::string_view, QMenu*> submenus;
    for (const results::MenuItem& item : results::ManageMenuItems()) {
      const QString name = QString::fromUtf8(item.objectName.data(), item.objectName.size());
      const QString caption = QString::fromUtf8(item.caption.data(), item.caption.size());
      QMenu* holder = item.parent.empty() ? menu : submenus.at(item.parent);
      if (item.kind == results::MenuItemKind::Separator) {
        holder->addSeparator()->setObjectName(name);
        continue;
      }
      if (item.kind == results::MenuItemKind::Submenu) {
        QMenu* submenu = holder->addMenu(caption);
        submenu->setObjectName(name);
        submenu->menuAction()->setObjectName(name);
        submenus[item.objectName] = submenu;
        actions[static_cast<std::size_t>(*item.command)] = submenu->menuAction();
        continue;
      }
      QAction* action = holder->addAction(caption);
      action->setObjectName(name);
      if (!item.shortcut.empty()) {
        action->setShortcut(QKeySequence(QString::fromUtf8(item.shortcut.data(), item.shortcut.size())));
        action->setShortcutContext(Qt::WidgetShortcut);
      }
      const Command command = *item.command;
      actions[static_cast<std::size_t>(command)] = action;
      QObject::connect(action, &QAction::triggered, &panel, [this, command] { RunCommand(command); });
      if (command == Command::mnuClearResolved) AddLargestFirstEntry();
    }
  }
  /// "Largest Groups First", after the list commands: a setting of the list,
  /// not a command, so the command rules leave it enabled.
  void AddLargestFirstEntry() {
    largestFirst = menu->addAction(QStringLiteral("Largest Groups First"));
    largestFirst->setObjectName(QStringLiteral("mnuLargestGroupsFirst"));
    largestFirst->setCheckable(true);
    largestFirst->setChecked(services.store != nullptr && settings::LoadLargestGroupsFirst(*services.store));
    QObject::connect(largestFirst, &QAction::toggled, &panel,
                     [this](bool on) { OnLargestFirstToggled(on); });
  }

  void Build() {
    BuildGrid();
    manage = new window::HoverPictureLabel("imgManage", window::Picture("imgManage"), &panel,
                                           window::Picture("imgManageClick"));
    manage->setToolTip("Manage Duplicates");
    // After the grid in the focus chain.
    QWidget::setTabOrder(grid, manage);
    QObject::connect(manage, &window::HoverPictureLabel::clicked, &panel,
                     [this] { OnManageClicked(); });
    window::OnBackgroundMouseMove(&panel, [this] { manage->RestoreNormal(); });

    progress = new QProgressBar(&panel);
    progress->setObjectName("ProgressBarList");
    progress->setTextVisible(false);
    progress->setRange(0, 100);
    progress->hide();
    banners = {MakeBanner(&panel, "imgCreatingList"), MakeBanner(&panel, "imgDeletingFiles"),
               MakeBanner(&panel, "imgCopying"), MakeBanner(&panel, "imgMovingFiles")};
    BuildMenu();
    ShowModeEntries();
    PlaceAsDesigned();
  }

  /// The designed places, until the window's layout moves the children.
  void PlaceAsDesigned() {
    for (const window::ControlPlace& place : window::DesignedPlaces()) {
      const QString name = QString::fromUtf8(place.name.data(), place.name.size());
      const window::PixelRect pixels = window::ToPixels(place.rect);
      const QRect rect(pixels.left, pixels.top, pixels.width, pixels.height);
      if (place.name == "picStep3") {
        panel.resize(rect.size());
      } else if (place.container == "picStep3") {
        if (auto* child = panel.findChild<QWidget*>(name, Qt::FindDirectChildrenOnly)) {
          child->setGeometry(rect);
        }
      }
    }
    if (auto* caption = preview.strip()->findChild<QLabel*>("lblPreview")) {
      caption->setGeometry(6, 0, preview.strip()->width() - 12, preview.strip()->height());
    }
  }

  Step3Panel& panel;
  Services services;
  results::ResultList list;
  results::PreviewPane preview;
  ResultGrid* grid = nullptr;
  results::ResultTableModel* model = nullptr;
  window::HoverPictureLabel* manage = nullptr;
  QProgressBar* progress = nullptr;
  /// In the order of results::Banner after None.
  std::array<QLabel*, 4> banners{};
  QMenu* menu = nullptr;
  QAction* largestFirst = nullptr;
  /// How the groups are ordered now.
  results::GroupOrder order;
  std::array<QAction*, results::kManageCommandCount> actions{};
  results::CommandStates states;
  results::BusyGuard busy;

  platform::QtClipboard clipboard;
  results::RecordedModificationTimes recordedTimes;

  const scan::DuplicateTable* duplicates = nullptr;
  std::string totalFilesText = "0";
  std::string status;
  /// The Path column's width by the window's layout rule.
  int layoutPathPixels = 300;
  /// The user dragged the Path column's edge: the rule no longer applies.
  bool pathWidthByUser = false;
  /// True while FitPathColumn sets the width itself.
  bool fittingPath = false;
  long progressMaximum = 100;
  long progressPosition = 0;
};

Step3Panel::Step3Panel(Services services, QWidget* parent) : QWidget(parent) {
  setObjectName("picStep3");
  impl_ = new Impl(*this, services);
  impl_->Build();
  if (services.statusLabel != nullptr && services.statusLabel->parentWidget() != nullptr) {
    services.statusLabel->parentWidget()->installEventFilter(this);
  }
}

Step3Panel::~Step3Panel() {
  delete impl_;
  impl_ = nullptr;
}

void Step3Panel::SetScanResults(const scan::DuplicateTable* duplicates, std::int64_t totalFiles) {
  impl_->duplicates = duplicates;
  impl_->totalFilesText = std::to_string(totalFiles);
}

void Step3Panel::ClearForNewScan() {
  impl_->list.Clear();
  impl_->ShowModeEntries();
  impl_->preview.Release();
  impl_->preview.ClearDetails();
}

void Step3Panel::FixDuplicates() { impl_->FixDuplicates(); }

void Step3Panel::OnStep3Tab(bool fixButtonVisible) {
  if (results::ShouldBuildOnStep3Tab(fixButtonVisible, impl_->list.empty())) {
    impl_->FixDuplicates();
  } else {
    impl_->RecheckRows();
  }
}

void Step3Panel::SetPathColumnWidth(int pixels) {
  impl_->layoutPathPixels = std::max(0, pixels);
  impl_->FitPathColumn();
}

bool Step3Panel::eventFilter(QObject* watched, QEvent* event) {
  // The viewport narrows when the vertical scroll bar comes and goes.
  if (event->type() == QEvent::Resize && impl_ != nullptr && watched == impl_->grid->viewport()) {
    impl_->FitPathColumn();
  }
  // The status bar was laid out again: the line may fit now, or no longer.
  if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) && impl_ != nullptr &&
      impl_->services.statusLabel != nullptr && watched == impl_->services.statusLabel->parentWidget()) {
    impl_->ShowStatusText();
  }
  return QWidget::eventFilter(watched, event);
}

bool Step3Panel::IsBusy() const { return impl_->busy.busy(); }

void Step3Panel::ReleasePreview() { impl_->preview.Release(); }

const results::ResultList& Step3Panel::Rows() const { return impl_->list; }

}  // namespace veltrix::app
