/*
 * Tests the rules that turn a CommandStates value and a ListState into new enabled states. Rules A
 * to D stand for ForGridMouseButton, ForManageButton, DisableCommands and EnableCommands. It also
 * tests the helpers that read a ResultList's state, decide whether the Step 3 tab builds, and list
 * the manage menu's items. Each rule case names only the commands that must end disabled, and
 * every command is checked against that set.
 */
#include "results/CommandRules.h"

#include <gtest/gtest.h>

#include <set>

namespace veltrix::results {
namespace {

enum class Rule { A, B, C, D };

struct RuleCase {
  std::string name;
  CommandStates before;
  Rule rule;
  ListState list;
  std::set<Command> disabledAfter;
};

// Only rules A and B read the list state. The final return is reached only for a value outside the
// four rules.
CommandStates RunRule(const RuleCase& c) {
  switch (c.rule) {
    case Rule::A: return ForGridMouseButton(c.before, c.list);
    case Rule::B: return ForManageButton(c.before, c.list);
    case Rule::C: return DisableCommands(c.before);
    case Rule::D: return EnableCommands(c.before);
  }
  return c.before;
}

// Casting indexes from zero assumes the manage commands are the first kManageCommandCount values
// of Command.
std::set<Command> ManageCommands() {
  std::set<Command> all;
  for (std::size_t i = 0; i < kManageCommandCount; ++i) all.insert(static_cast<Command>(i));
  return all;
}

std::set<Command> EveryCommand() {
  std::set<Command> all;
  for (std::size_t i = 0; i < kCommandCount; ++i) all.insert(static_cast<Command>(i));
  return all;
}

TEST(CommandRules, RulesAToDSetTheEnabledStates) {
  // A default CommandStates is treated as all enabled, so the cases starting from allOff show
  // which commands a rule switches on.
  const CommandStates allOn;
  const CommandStates allOff = DisableCommands(allOn);
  const std::set<Command> singleFileEdits{Command::mnuRenameFile, Command::mnuDeleteFile};
  const std::set<Command> outsideTheMenu{Command::mnuSettings, Command::mnuExit, Command::imgStep1,
                                         Command::imgStep2};
  // Undo needs no rows: an empty grid greys every other entry of the menu.
  std::set<Command> menuButUndo = ManageCommands();
  menuButUndo.erase(Command::mnuUndoLastRemoval);
  // Each ListState is a row count and the focused row's resolved flag, with nullopt for no focused
  // row; {3, false} means three rows and an unresolved focused row.
  const std::vector<RuleCase> cases{
      {"A on an empty grid greys the menu's entries but Undo", allOn, Rule::A, {0, std::nullopt},
       menuButUndo},
      {"A with an unresolved focused row enables the menu and leaves the rest", allOff, Rule::A,
       {3, false}, outsideTheMenu},
      {"A with a resolved focused row greys rename and delete", allOn, Rule::A, {3, true},
       singleFileEdits},
      {"A without a focused row greys rename and delete", allOn, Rule::A, {3, std::nullopt},
       singleFileEdits},
      {"B enables the whole menu whatever the focused row", allOff, Rule::B, {3, true}, outsideTheMenu},
      {"B on an empty grid greys the menu's entries but Undo", allOn, Rule::B, {0, std::nullopt},
       menuButUndo},
      {"C greys everything", allOn, Rule::C, {3, false}, EveryCommand()},
      {"D enables everything, even on an empty grid", allOff, Rule::D, {0, std::nullopt}, {}},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandStates after = RunRule(c);
    for (std::size_t i = 0; i < kCommandCount; ++i) {
      const auto command = static_cast<Command>(i);
      SCOPED_TRACE(ObjectName(command));
      EXPECT_EQ(after.IsEnabled(command), !c.disabledAfter.contains(command));
    }
    // Each keep-by entry must end in the same state as Select All Duplicates after every case.
    for (const Command keep : {Command::mnuSelectKeeping, Command::mnuKeepNewest,
                               Command::mnuKeepOldest, Command::mnuKeepShortestPath,
                               Command::mnuKeepInFolder}) {
      EXPECT_EQ(after.IsEnabled(keep), after.IsEnabled(Command::mnuSelectAllDuplicates));
    }
  }
}

TEST(CommandRules, ListStateReadsTheFocusedRow) {
  ResultList list;
  ResultRow resolved;
  resolved.managed = true;
  list.Reset({ResultRow{}, resolved});
  // Before SetFocused no row is focused, so the flag is nullopt rather than false.
  EXPECT_EQ(ListStateOf(list).focusedResolved, std::nullopt);
  list.SetFocused(1);
  EXPECT_EQ(ListStateOf(list).rowCount, 2u);
  EXPECT_EQ(ListStateOf(list).focusedResolved, true);
}

TEST(CommandRules, Step3TabBuildsOnlyAfterACompletedScanWithAnEmptyList) {
  EXPECT_TRUE(ShouldBuildOnStep3Tab(true, true));
  EXPECT_FALSE(ShouldBuildOnStep3Tab(true, false));
  EXPECT_FALSE(ShouldBuildOnStep3Tab(false, true));
}

TEST(CommandRules, TheMenuHoldsEachOfItsCommandsOnce) {
  std::multiset<Command> seen;
  std::vector<std::string_view> separators;
  for (const MenuItem& item : ManageMenuItems()) {
    if (item.kind == MenuItemKind::Separator) {
      separators.push_back(item.objectName);
      continue;
    }
    ASSERT_TRUE(item.command.has_value());
    EXPECT_EQ(item.objectName, ObjectName(*item.command));
    EXPECT_TRUE(IsManageCommand(*item.command));
    seen.insert(*item.command);
    // The keep-by range check assumes those commands lie together in Command from mnuKeepNewest to
    // mnuKeepLargestPicture.
    const bool inExportSubmenu =
        *item.command == Command::mnuExportClipboard || *item.command == Command::mnuExportTxt;
    const bool inKeepSubmenu = *item.command >= Command::mnuKeepNewest &&
                               *item.command <= Command::mnuKeepLargestPicture;
    EXPECT_EQ(item.parent, inExportSubmenu ? "mnuExportSelectedFile"
                           : inKeepSubmenu ? "mnuSelectKeeping"
                                           : "");
  }
  // Equal sets together with a matching multiset size prove each manage command appears exactly
  // once.
  EXPECT_EQ(std::set<Command>(seen.begin(), seen.end()), ManageCommands());
  EXPECT_EQ(seen.size(), kManageCommandCount);
  EXPECT_EQ(separators, (std::vector<std::string_view>{"mnuDash4", "mnuDash5", "mnuDash6", "mnuDash7"}));
}

}  // namespace
}  // namespace veltrix::results
