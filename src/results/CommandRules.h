#pragma once

// The Step 3 commands: the entries of the pop-up menu mnuManage as data, and
// the rules that decide which commands are enabled. Each rule takes the states
// it found and returns new ones; whichever rule ran last decides.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "results/ResultRow.h"

namespace veltrix::results {

/// The command entries of mnuManage, then the four controls that rule C also
/// switches off. Enumerators carry the object names.
enum class Command {
  mnuOpenFolderFile,
  mnuRenameFile,
  mnuDeleteFile,
  mnuSelectAll,
  mnuSelectNone,
  mnuSelectAllDuplicates,
  /// "Select Duplicates Keeping" and its entries: the keep-rules. They are
  /// enabled exactly when "Select All Duplicates" is.
  mnuSelectKeeping,
  mnuKeepNewest,
  mnuKeepOldest,
  mnuKeepShortestPath,
  mnuKeepInFolder,
  /// "The Largest Picture": shown only for a list of similar pictures.
  mnuKeepLargestPicture,
  mnuClearResolved,
  mnuExportSelectedFile,
  mnuExportClipboard,
  mnuExportTxt,
  mnuCopySelectedFiles,
  mnuMoveSelectedFilesFolder,
  mnuDeleteSelectedFiles,
  /// "Undo Last Removal": takes back the latest journaled run; it needs no
  /// rows, so only a long run switches it off.
  mnuUndoLastRemoval,
  mnuSettings,
  mnuExit,
  imgStep1,
  imgStep2,
};
inline constexpr std::size_t kCommandCount = 24;
inline constexpr std::size_t kManageCommandCount = 20;

std::string_view ObjectName(Command command);
/// One of the entries of mnuManage.
bool IsManageCommand(Command command);

class CommandStates {
 public:
  /// At start-up every entry is enabled.
  CommandStates() { enabled_.fill(true); }
  bool IsEnabled(Command command) const { return enabled_[Index(command)]; }
  void Set(Command command, bool enabled) { enabled_[Index(command)] = enabled; }
  bool operator==(const CommandStates&) const = default;

 private:
  static std::size_t Index(Command command) { return static_cast<std::size_t>(command); }
  std::array<bool, kCommandCount> enabled_{};
};

/// What the rules look at: the number of rows and, when a row is focused,
/// whether it is resolved.
struct ListState {
  std::size_t rowCount = 0;
  std::optional<bool> focusedResolved;
};
ListState ListStateOf(const ResultList& list);

/// Rule A, a mouse button on the grid: with rows, every entry, and the two
/// single-file edits (rename, delete) only for a focused unresolved row;
/// without rows, none of the menu's entries.
CommandStates ForGridMouseButton(CommandStates states, const ListState& list);
/// Rule B, the Manage button: every entry with rows, whatever the focused
/// row; none without.
CommandStates ForManageButton(CommandStates states, const ListState& list);
/// Rule C, before a long run: the menu's entries, Settings, Exit and the Step 1
/// and Step 2 tabs off. The Step 3 tab and the Manage button stay clickable,
/// so the BusyGuard is what keeps them from starting anything meanwhile.
CommandStates DisableCommands(CommandStates states);
/// Rule D, after the run whatever its outcome: everything on.
CommandStates EnableCommands(CommandStates states);

/// The Step 3 tab builds the list when a completed scan (the Fix button
/// visible) has not been turned into rows yet, or all rows were cleared.
bool ShouldBuildOnStep3Tab(bool fixButtonVisible, bool listEmpty);

enum class MenuItemKind { Command, Separator, Submenu };

struct MenuItem {
  MenuItemKind kind;
  std::string_view objectName;
  std::string_view caption;
  std::string_view shortcut;  // "" for none
  /// The submenu holding the entry, "" for the top level.
  std::string_view parent;
  /// The command it runs or opens; none for separators.
  std::optional<Command> command;
};

/// mnuManage in display order; a submenu's entries follow it.
std::span<const MenuItem> ManageMenuItems();

}  // namespace veltrix::results
