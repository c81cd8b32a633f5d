/*
 * Turns the Step 3 rules into data: kObjectNames maps each Command to its object name by
 * enumerator index, and kManageMenu lists mnuManage's entries built from those names. Each rule
 * takes a CommandStates by value, switches commands by index and returns the copy, so callers
 * chain rules by passing one result into the next. The manage entries are the first
 * kManageCommandCount enumerators, so the helpers can switch them all with one index loop.
 */
#include "results/CommandRules.h"

namespace veltrix::results {
namespace {

// Indexed by the Command value, so its order must follow the enumerators one for one; ObjectName
// and Entry both read it this way.
constexpr std::array<std::string_view, kCommandCount> kObjectNames{
    "mnuOpenFolderFile",      "mnuRenameFile",         "mnuDeleteFile",
    "mnuSelectAll",           "mnuSelectNone",         "mnuSelectAllDuplicates",
    "mnuSelectKeeping",       "mnuKeepNewest",         "mnuKeepOldest",
    "mnuKeepShortestPath",    "mnuKeepInFolder",       "mnuKeepLargestPicture",  "mnuClearResolved",       "mnuExportSelectedFile", "mnuExportClipboard",
    "mnuExportTxt",           "mnuCopySelectedFiles",  "mnuMoveSelectedFilesFolder",
    "mnuDeleteSelectedFiles", "mnuUndoLastRemoval",    "mnuSettings",           "mnuExit",
    "imgStep1",               "imgStep2",
};

CommandStates WithManageCommands(CommandStates states, bool enabled) {
  // Indices 0 to 19 are the mnuManage entries, up to mnuUndoLastRemoval; Settings, Exit and the
  // two step images come after and are left alone.
  for (std::size_t i = 0; i < kManageCommandCount; ++i) {
    states.Set(static_cast<Command>(i), enabled);
  }
  return states;
}

/// Undo needs no rows: the list may have been cleared since the removal.
CommandStates WithUndo(CommandStates states) {
  states.Set(Command::mnuUndoLastRemoval, true);
  return states;
}

// Used by rules C and D; unlike WithManageCommands it also reaches Settings, Exit and the two step
// images.
CommandStates WithEveryCommand(CommandStates states, bool enabled) {
  for (std::size_t i = 0; i < kCommandCount; ++i) states.Set(static_cast<Command>(i), enabled);
  return states;
}

// Takes the object name from kObjectNames, so a menu entry and ObjectName(command) cannot
// disagree.
constexpr MenuItem Entry(Command command, std::string_view caption,
                         std::string_view shortcut = "", std::string_view parent = "") {
  return {MenuItemKind::Command, kObjectNames[static_cast<std::size_t>(command)], caption,
          shortcut, parent, command};
}

constexpr MenuItem Separator(std::string_view objectName) {
  return {MenuItemKind::Separator, objectName, "-", "", "", std::nullopt};
}

// Display order; the two Submenu items are written out because their kind differs, and each child
// names its submenu's object name as parent.
constexpr std::array<MenuItem, 24> kManageMenu{{
    Entry(Command::mnuOpenFolderFile, "Open the Folder Containing this file"),
    Entry(Command::mnuRenameFile, "Rename this file"),
    Entry(Command::mnuDeleteFile, "Delete this file", "Del"),
    Separator("mnuDash4"),
    Entry(Command::mnuSelectAll, "Select All", "Ctrl+A"),
    Entry(Command::mnuSelectNone, "Select None", "Ctrl+Shift+A"),
    Entry(Command::mnuSelectAllDuplicates, "Select All Duplicates"),
    {MenuItemKind::Submenu, "mnuSelectKeeping", "Select Duplicates Keeping", "", "",
     Command::mnuSelectKeeping},
    Entry(Command::mnuKeepNewest, "The Newest File", "", "mnuSelectKeeping"),
    Entry(Command::mnuKeepOldest, "The Oldest File", "", "mnuSelectKeeping"),
    Entry(Command::mnuKeepShortestPath, "The Shortest Path", "", "mnuSelectKeeping"),
    Entry(Command::mnuKeepInFolder, "Files in Folder...", "", "mnuSelectKeeping"),
    Entry(Command::mnuKeepLargestPicture, "The Largest Picture", "", "mnuSelectKeeping"),
    Entry(Command::mnuClearResolved, "Clear Resolved Duplicates from the list"),
    Separator("mnuDash5"),
    {MenuItemKind::Submenu, "mnuExportSelectedFile", "Export All Duplicates List to", "", "",
     Command::mnuExportSelectedFile},
    Entry(Command::mnuExportClipboard, "Clipboard", "", "mnuExportSelectedFile"),
    Entry(Command::mnuExportTxt, "*.TXT File", "Ctrl+E", "mnuExportSelectedFile"),
    Separator("mnuDash6"),
    Entry(Command::mnuCopySelectedFiles, "Copy Selected Files to Folder"),
    Entry(Command::mnuMoveSelectedFilesFolder, "Move Selected Files to Folder"),
    Entry(Command::mnuDeleteSelectedFiles, "Delete Selected Files", "Shift+Del"),
    Separator("mnuDash7"),
    Entry(Command::mnuUndoLastRemoval, "Undo Last Removal", "Ctrl+Z"),
}};

}  // namespace

std::string_view ObjectName(Command command) {
  return kObjectNames[static_cast<std::size_t>(command)];
}

bool IsManageCommand(Command command) {
  return static_cast<std::size_t>(command) < kManageCommandCount;
}

ListState ListStateOf(const ResultList& list) {
  // focusedResolved stays empty when no row has focus, which rule A treats like a resolved row.
  ListState state{list.size(), std::nullopt};
  if (const auto focused = list.focused()) state.focusedResolved = list.at(*focused).managed;
  return state;
}

CommandStates ForGridMouseButton(CommandStates states, const ListState& list) {
  // No rows: the manage entries go off, then Undo alone is switched back on.
  if (list.rowCount == 0) return WithUndo(WithManageCommands(states, false));
  states = WithManageCommands(states, true);
  // Example: focus on a row whose managed flag is false gives true; no focus or a managed row
  // gives false, so rename and delete go off while the other entries stay on.
  const bool focusedUnresolved = list.focusedResolved.has_value() && !*list.focusedResolved;
  states.Set(Command::mnuRenameFile, focusedUnresolved);
  states.Set(Command::mnuDeleteFile, focusedUnresolved);
  return states;
}

CommandStates ForManageButton(CommandStates states, const ListState& list) {
  // With rows all twenty manage entries go on; without rows all go off and WithUndo then turns
  // Undo back on.
  return WithUndo(WithManageCommands(states, list.rowCount > 0));
}

CommandStates DisableCommands(CommandStates states) { return WithEveryCommand(states, false); }

CommandStates EnableCommands(CommandStates states) { return WithEveryCommand(states, true); }

bool ShouldBuildOnStep3Tab(bool fixButtonVisible, bool listEmpty) {
  return fixButtonVisible && listEmpty;
}

std::span<const MenuItem> ManageMenuItems() { return kManageMenu; }

}  // namespace veltrix::results
