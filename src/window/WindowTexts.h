#pragma once

// The fixed texts, colours and addresses of the main window's frame: captions,
// tooltips, status lines, the main menu and the pages the program opens.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace veltrix::window {

// Windows.
inline constexpr std::string_view kMainCaption = "Veltrix";
inline constexpr std::string_view kAboutCaption = "About Veltrix";
inline constexpr std::string_view kMainObjectName = "frmMain";
inline constexpr std::string_view kSplashObjectName = "frmSplash";
inline constexpr std::string_view kAboutObjectName = "frmAbout";
inline constexpr std::string_view kPictureStoreObjectName = "frmImage";

// Timers, in milliseconds.
inline constexpr int kSplashMilliseconds = 2500;
inline constexpr int kExitMilliseconds = 300;

// Status bars.
inline constexpr std::string_view kStep1Message =
    "Step 1. Select the folders to search for duplicates and click on Scan button.";
inline constexpr std::string_view kStep2Message = "Step 2. Scan Summary";
inline constexpr std::string_view kStep3Message = "Step 3. Manage Duplicates";
/// "Veltrix " and the program's version, for lblSoftwareVersion.
std::string SoftwareVersionText();

// Tabs and the menu button.
inline constexpr std::array<std::string_view, 3> kStepTabTooltips = {
    "Step 1: Select Folder (s)", "Step 2: Scan Summary", "Step 3: Manage Duplicates"};
/// The captions the tab pictures show.
inline constexpr std::array<std::string_view, 3> kStepTabCaptions = {
    "Step 1: Select Folder (s)", "Step 2: Scan Summary", "Step 3: Manage Duplicates"};
inline constexpr std::string_view kMenuTooltip = "Menu";

// Designed captions of the Step panels.
inline constexpr std::string_view kSearchFoldersCaption = "Search Folders";
inline constexpr std::string_view kExcludeFoldersCaption = "Exclude Folders";
inline constexpr std::string_view kSubFolderCaption = "Search the sub-directories";
inline constexpr std::string_view kSubFolderTooltip = "Check to search the sub-directories";
inline constexpr std::string_view kIncludeCaption = "Search:";
inline constexpr std::string_view kFolderPathPrompt = " Or Enter Folder Path here";
inline constexpr std::string_view kFilesScannedCaption = "Files Scanned";
inline constexpr std::string_view kDuplicatesCaption = "Duplicates";
inline constexpr std::string_view kSpaceUsedCaption = "Space Used";
inline constexpr std::string_view kDuplicateGroupCaption = "Duplicates Group:    ";
inline constexpr std::string_view kTotalFilesCaption = "Total Files to be Scanned:    ";
inline constexpr std::string_view kPreviewCaption = "Preview";

// Colours as 0xRRGGBB.
inline constexpr std::uint32_t kToolbarBlue = 0x4D7EB2;      // picToolbar, picbottom
inline constexpr std::uint32_t kStatusGrey = 0xF0F0F0;       // picbottomStatus and its bars
inline constexpr std::uint32_t kPanelWhite = 0xFFFFFF;       // frmMain, the step panels
inline constexpr std::uint32_t kSmallIconBack = 0xE4F1F8;    // picAddFolderSmall, picRemoveFolderSmall
inline constexpr std::uint32_t kPreviewHeaderBack = 0xD8E9FF;  // picPreviewFile
inline constexpr std::uint32_t kPreviewTextGrey = 0x484848;  // lblDimension, lblModified

// The main menu mnuMenu, popped up by imgMenu. A caption of "-" is a
// separator. Veltrix has no other products, so there is no submenu of them.
struct MenuEntry {
  std::string_view name;
  std::string_view caption;
};
inline constexpr std::array<MenuEntry, 7> kMainMenu = {{
    {"mnuSettings", "&Settings..."},
    {"mnuDash1", "-"},
    {"mnuAbout", "&About"},
    {"mnuNewVersion", "Check for &New Version"},
    {"mnuTutorials", "Online Tutorials"},
    {"mnuDash2", "-"},
    {"mnuExit", "E&xit"},
}};

// Pages. The user guide is a local HTML page installed beside the program;
// the product page is the same guide for now.
/// Where the guide is installed, relative to the installation prefix (the
/// folder above the executable's bin/ folder).
inline constexpr std::string_view kInstalledGuide = "share/doc/veltrix/guide.html";
/// Where the guide lives in the source tree, for running from a build folder.
inline constexpr std::string_view kSourceGuide = "docs/guide.html";

/// The guide beside `executable` if it is installed there, else the source
/// tree's copy if that exists, else the installed location (opening it then
/// fails quietly, as a page that cannot be opened does).
std::filesystem::path ResolveGuidePath(const std::filesystem::path& executable,
                                       const std::filesystem::path& sourceRoot);
/// "file://" and the percent-encoded absolute path.
std::string FileUrl(const std::filesystem::path& path);

/// The addresses for this running program (found through /proc/self/exe).
std::string TutorialsUrl();
std::string ProductPageUrl();

}  // namespace veltrix::window
