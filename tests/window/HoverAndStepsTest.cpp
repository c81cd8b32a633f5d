/*
 * Checks the window's hover rules and step switching as plain data, with no widgets. Each hover
 * case feeds a fresh HoverState a series of mouse events through Apply. After each event the test
 * compares the picture assignment it returns and the hover key it then holds. Separate tests pin
 * the button table's order, the background surfaces and the tab pictures and panel visibility for
 * each step.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "window/HoverRules.h"
#include "window/StepSwitching.h"

namespace veltrix::window {
namespace {

// One mouse event and what the window must then assign.
struct Event {
  enum Kind { OverButton, OverBackground, MenuPressed } kind;
  // Read only for OverButton; other kinds leave it empty.
  std::string_view key;  // for OverButton
  // std::nullopt when the event must assign no picture at all.
  std::optional<PictureAssignment> assigned;
  // What strHoverButton() must report after the event; "" means nothing is highlighted.
  std::string_view keyAfter;
};

struct HoverCase {
  const char* name;
  std::vector<Event> events;
};

// Maps each event kind to exactly one HoverState call and passes its result on unchanged.
std::optional<PictureAssignment> Apply(HoverState& state, const Event& event) {
  switch (event.kind) {
    case Event::OverButton:
      return state.MouseOverButton(event.key);
    case Event::OverBackground:
      return state.ClearHover();
    case Event::MenuPressed:
      return state.MenuButtonPressed();
  }
  // Reached only by a kind outside the three enumerators.
  return std::nullopt;
}

// Hovering a button gives its control the Click picture; a background event restores the normal
// picture of the last hovered button only. Pressing the menu switches the key to "menu" whatever
// was hovered before. A background event with nothing highlighted assigns nothing. An unknown key
// also assigns nothing and keeps the previous key.
TEST(HoverState, FollowsTheMouse) {
  const HoverCase cases[] = {
      {"scan, then the panel",
       {{Event::OverButton, "scan", PictureAssignment{"imgScan", "imgScanClick"}, "scan"},
        {Event::OverBackground, {}, PictureAssignment{"imgScan", "imgScan"}, ""}}},
      {"nothing highlighted: background changes nothing",
       {{Event::OverBackground, {}, std::nullopt, ""}}},
      {"moving on every event re-assigns the hover picture",
       {{Event::OverButton, "stop", PictureAssignment{"imgStop", "imgStopClick"}, "stop"},
        {Event::OverButton, "stop", PictureAssignment{"imgStop", "imgStopClick"}, "stop"}}},
      {"a second button replaces the key; only it is restored",
       {{Event::OverButton, "add folder", PictureAssignment{"cmdAddFolder", "imgAddFolderClick"},
         "add folder"},
        {Event::OverButton, "clear folderex",
         PictureAssignment{"cmdClearFolderEx", "imgClearListClick"}, "clear folderex"},
        {Event::OverBackground, {}, PictureAssignment{"cmdClearFolderEx", "imgClearList"}, ""}}},
      {"shared pictures go to the right control",
       {{Event::OverButton, "remove folderex",
         PictureAssignment{"cmdRemoveFolderEx", "imgRemoveFolderClick"}, "remove folderex"},
        {Event::OverBackground, {}, PictureAssignment{"cmdRemoveFolderEx", "imgRemoveFolder"},
         ""}}},
      {"the format button shows the Select pictures",
       {{Event::OverButton, "select format label",
         PictureAssignment{"imgFormatInclude", "imgSelectClick"}, "select format label"},
        {Event::OverBackground, {}, PictureAssignment{"imgFormatInclude", "imgSelect"}, ""}}},
      {"menu keeps its hover picture after the menu closes until a background",
       {{Event::OverButton, "menu", PictureAssignment{"imgMenu", "imgMenuOver"}, "menu"},
        {Event::MenuPressed, {}, PictureAssignment{"imgMenu", "imgMenuOver"}, "menu"},
        {Event::OverBackground, {}, PictureAssignment{"imgMenu", "imgMenuNormal"}, ""}}},
      {"menu pressed without a move before is still restored",
       {{Event::OverButton, "fix", PictureAssignment{"imgFix", "imgFixClick"}, "fix"},
        {Event::MenuPressed, {}, PictureAssignment{"imgMenu", "imgMenuOver"}, "menu"},
        {Event::OverBackground, {}, PictureAssignment{"imgMenu", "imgMenuNormal"}, ""}}},
      {"an unknown key leaves the state alone",
       {{Event::OverButton, "rescanbig", PictureAssignment{"imgRescanBig", "imgRescanBigClick"},
         "rescanbig"},
        {Event::OverButton, "nonesuch", std::nullopt, "rescanbig"}}},
      {"small icons",
       {{Event::OverButton, "remove icon",
         PictureAssignment{"picRemoveFolderSmall", "imgRemoveSmallClick"}, "remove icon"},
        {Event::OverBackground, {}, PictureAssignment{"picRemoveFolderSmall", "imgRemoveSmallNormal"},
         ""},
        {Event::OverBackground, {}, std::nullopt, ""}}},
  };
  for (const HoverCase& hoverCase : cases) {
    SCOPED_TRACE(hoverCase.name);
    // A new state per case keeps one case's hover key from leaking into the next.
    HoverState state;
    EXPECT_EQ(state.strHoverButton(), "");
    for (const Event& event : hoverCase.events) {
      EXPECT_EQ(Apply(state, event), event.assigned);
      EXPECT_EQ(state.strHoverButton(), event.keyAfter);
    }
  }
}

// Pins the first, fourth and last entries of PictureButtons, which the test name ties to the order
// ClearHover works in.
TEST(HoverRules, ButtonsAreInClearHoverOrderAndSurfacesAreExactlyTheListedOnes) {
  const auto& buttons = PictureButtons();
  EXPECT_EQ(buttons.front().key, "menu");
  EXPECT_EQ(buttons[3].key, "scan");
  EXPECT_EQ(buttons.back().key, "rescanbig");
  EXPECT_EQ(FindButtonByControl("imgFormatInclude")->tooltip,
            "Select formats to be included for search");
  // Only the listed names count as background; a similar frame, the other folder list and a button
  // picture must not.
  EXPECT_TRUE(IsBackgroundSurface("lstFolders"));
  EXPECT_TRUE(IsBackgroundSurface("fraExcludeFolders"));
  EXPECT_TRUE(IsBackgroundSurface("frmMain"));
  EXPECT_FALSE(IsBackgroundSurface("fraSearchFolders"));
  EXPECT_FALSE(IsBackgroundSurface("lstFoldersEx"));
  EXPECT_FALSE(IsBackgroundSurface("imgScan"));
}

// For each step, that step's tab shows its White picture and the other two show Blue. Only that
// step's panel is visible.
TEST(StepSwitching, EachStepShowsItsPanelAndWhiteTab) {
  const struct {
    Step step;
    std::array<std::string_view, 3> tabs;
    std::array<bool, 3> visible;
  } cases[] = {
      {Step::One, {"imgMainWhite1", "imgMainBlue2", "imgMainBlue3"}, {true, false, false}},
      {Step::Two, {"imgMainBlue1", "imgMainWhite2", "imgMainBlue3"}, {false, true, false}},
      {Step::Three, {"imgMainBlue1", "imgMainBlue2", "imgMainWhite3"}, {false, false, true}},
  };
  for (const auto& expected : cases) {
    // The step's numeric value labels any failure, since Step has no printer here.
    SCOPED_TRACE(static_cast<int>(expected.step));
    const StepView& view = ShowStep(expected.step);
    EXPECT_EQ(view.step, expected.step);
    EXPECT_EQ(view.tabPictures, expected.tabs);
    EXPECT_EQ(view.visible, expected.visible);
  }
}

}  // namespace
}  // namespace veltrix::window
