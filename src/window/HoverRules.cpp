/*
 * Keeps the main window's picture buttons and background surfaces as static tables, and tracks the
 * one highlighted button by its key. MouseOverButton records a key and returns that button's
 * control with its hover picture. ClearHover looks the recorded key up again, returns the normal
 * picture and empties the key. MenuButtonPressed records the first table entry. HoverState only
 * returns PictureAssignment values and never changes a control itself, so the caller must apply
 * each one. Lookups are linear scans of function-local static arrays, so the pointers and views
 * they return stay valid for the whole run.
 */
#include "window/HoverRules.h"

#include <algorithm>

namespace veltrix::window {

const std::array<PictureButton, kPictureButtonCount>& PictureButtons() {
  // The number of entries must equal kPictureButtonCount. The menu entry must stay first, because
  // MenuButtonPressed takes front(). Every key and every control in this table is unique, so the
  // first-match lookups below find the only one.
  static constexpr std::array<PictureButton, kPictureButtonCount> buttons = {{
      {"menu", "imgMenu", "imgMenuNormal", "imgMenuOver", "Menu"},
      {"add icon", "picAddFolderSmall", "imgAddSmallNormal", "imgAddSmallClick", "Add Folder"},
      {"remove icon", "picRemoveFolderSmall", "imgRemoveSmallNormal", "imgRemoveSmallClick",
       "Remove Folder"},
      {"scan", "imgScan", "imgScan", "imgScanClick", "Start Scanning folders for duplicate"},
      {"add folder", "cmdAddFolder", "imgAddFolder", "imgAddFolderClick",
       "Choose the folders you want to search"},
      {"add folderex", "cmdAddFolderEx", "imgAddFolder", "imgAddFolderClick",
       "Choose the folders you want to exclude from search"},
      {"remove folder", "cmdRemoveFolder", "imgRemoveFolder", "imgRemoveFolderClick",
       "Remove Selected Folder"},
      {"clear folder", "cmdClearFolder", "imgClearList", "imgClearListClick", "Clear the list"},
      {"remove folderex", "cmdRemoveFolderEx", "imgRemoveFolder", "imgRemoveFolderClick",
       "Remove Selected Folder"},
      {"clear folderex", "cmdClearFolderEx", "imgClearList", "imgClearListClick",
       "Clear the list"},
      {"select folder label", "imgSelectFolder", "imgSelectFolder", "imgSelectFolderClick",
       "Choose the folders you want to search"},
      {"select format label", "imgFormatInclude", "imgSelect", "imgSelectClick",
       "Select formats to be included for search"},
      {"stop", "imgStop", "imgStop", "imgStopClick", "Stop Scanning"},
      {"fix", "imgFix", "imgFix", "imgFixClick", "Step 3. Fix Duplicates"},
      {"rescan", "imgRescan", "imgRescan", "imgRescanClick", "Rescan"},
      {"manage", "imgManage", "imgManage", "imgManageClick", "Manage Duplicates"},
      {"rescanbig", "imgRescanBig", "imgRescanBig", "imgRescanBigClick", "Rescan"},
  }};
  return buttons;
}

const PictureButton* FindButtonByKey(std::string_view key) {
  const auto& buttons = PictureButtons();
  const auto found = std::find_if(buttons.begin(), buttons.end(),
                                  [&](const PictureButton& button) { return button.key == key; });
  // Returns nullptr when no key matches. No entry has an empty key, so an empty key always gives
  // nullptr.
  return found == buttons.end() ? nullptr : &*found;
}

const PictureButton* FindButtonByControl(std::string_view control) {
  const auto& buttons = PictureButtons();
  const auto found = std::find_if(buttons.begin(), buttons.end(), [&](const PictureButton& button) {
    return button.control == control;
  });
  return found == buttons.end() ? nullptr : &*found;
}

const std::array<std::string_view, kBackgroundSurfaceCount>& BackgroundSurfaces() {
  static constexpr std::array<std::string_view, kBackgroundSurfaceCount> surfaces = {
      "frmMain",  "picToolbar", "picbottom", "picbottomStatus",   "picStep1",
      "picStep2", "picStep3",   "imgStep1",  "imgStep2",          "imgStep3",
      "lstFolders", "fraExcludeFolders", "txtFolderPatch",
  };
  return surfaces;
}

bool IsBackgroundSurface(std::string_view control) {
  const auto& surfaces = BackgroundSurfaces();
  return std::find(surfaces.begin(), surfaces.end(), control) != surfaces.end();
}

std::optional<PictureAssignment> HoverState::MouseOverButton(std::string_view key) {
  const PictureButton* button = FindButtonByKey(key);
  if (button == nullptr) return std::nullopt;
  // Copies the table's key, not the argument; calling again with the same key only rewrites the
  // same text.
  strHoverButton_ = button->key;
  return PictureAssignment{button->control, button->hoverPicture};
}

std::optional<PictureAssignment> HoverState::ClearHover() {
  // The lookup reads strHoverButton_, so it must run before the clear; clearing first would never
  // find the button. An empty key gives nullopt.
  const PictureButton* button = FindButtonByKey(strHoverButton_);
  strHoverButton_.clear();
  if (button == nullptr) return std::nullopt;
  return PictureAssignment{button->control, button->normalPicture};
}

PictureAssignment HoverState::MenuButtonPressed() {
  const PictureButton& menu = PictureButtons().front();
  strHoverButton_ = menu.key;
  return {menu.control, menu.hoverPicture};
}

}  // namespace veltrix::window
