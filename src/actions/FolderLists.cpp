/*
 * Keeps the search and exclude folder lists and runs the commands that add to them. A FolderList
 * holds entries with selection flags and calls its listener after Append, after Clear, and after a
 * RemoveSelected that removed something; SetSelected never calls it. Each add command checks the
 * limit before asking for anything, then normalises the chosen or typed folder and refuses
 * duplicates through an information dialog. ResolveTypedFolder takes home and current folder as
 * arguments, so it can be driven with any values.
 */
#include "actions/FolderLists.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "paths/PathHelpers.h"
#include "platform/Dialogs.h"
#include "platform/NamedPaths.h"

namespace veltrix::actions {
namespace {

constexpr std::string_view kListFull = "Maximum allowed folders reached!";
constexpr std::string_view kAlreadyListed = "Folder already exists in the list!";
constexpr std::string_view kExcludedByParent =
    "This folder is already excluded through its parent folder!";
constexpr std::string_view kNoSuchFolder = "Specified path does not exists or inaccessible!";

// Checked before any dialog opens, so a full list never shows the folder browser: 100 entries is
// full, 99 still takes one more.
bool IsFull(const FolderList& list) { return list.size() >= kMaxFolders; }

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  // An unset HOME gives "", which makes ResolveTypedFolder refuse "~" paths instead of resolving
  // them against the root.
  return home != nullptr ? home : "";
}

/// The first entry that equals `folder` or lies above it, if any.
const FolderList::Entry* FindCoveringEntry(const FolderList& list, const std::string& folder) {
  for (const FolderList::Entry& entry : list.entries()) {
    if (paths::IsSameOrInside(folder, entry.folder)) return &entry;
  }
  return nullptr;
}

}  // namespace

std::vector<std::string> FolderList::Folders() const {
  std::vector<std::string> folders;
  folders.reserve(entries_.size());
  for (const Entry& entry : entries_) folders.push_back(entry.folder);
  return folders;
}

bool FolderList::Contains(std::string_view folder) const {
  // Whole strings are compared, so "/a/" and "/a" count as different folders; callers pass the
  // form ending in "/".
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& entry) { return entry.folder == folder; });
}

void FolderList::Append(std::string folder) {
  entries_.push_back(Entry{std::move(folder), false});
  Changed();
}

void FolderList::SetSelected(std::size_t index, bool selected) {
  // An index past the end is ignored.
  if (index >= entries_.size()) return;
  entries_[index].selected = selected;
}

void FolderList::RemoveSelected() {
  const auto removed = std::remove_if(entries_.begin(), entries_.end(),
                                      [](const Entry& entry) { return entry.selected; });
  // Nothing was selected: the list is unchanged and the listener is not called.
  if (removed == entries_.end()) return;
  entries_.erase(removed, entries_.end());
  Changed();
}

void FolderList::Clear() {
  entries_.clear();
  // Notifies even when the list was already empty.
  Changed();
}

void FolderList::Changed() {
  if (listener_) listener_();
}

void AddSearchFolder(FolderList& searchFolders, platform::Dialogs& dialogs) {
  if (IsFull(searchFolders)) {
    dialogs.ShowInformation(kListFull);
    return;
  }
  const std::string chosen = dialogs.BrowseForFolder("Select Search folder");
  // A cancelled dialog gives "", which must not be read as the root folder "/".
  if (chosen.empty()) return;
  const std::string folder = paths::AddBackslash(chosen);
  if (searchFolders.Contains(folder)) {
    dialogs.ShowInformation(kAlreadyListed);
    return;
  }
  searchFolders.Append(folder);
}

void AddExcludeFolder(FolderList& excludeFolders, platform::Dialogs& dialogs) {
  if (IsFull(excludeFolders)) {
    dialogs.ShowInformation(kListFull);
    return;
  }
  const std::string chosen = dialogs.BrowseForFolder("Select Exclude folder");
  if (chosen.empty()) return;
  const std::string folder = paths::AddBackslash(chosen);
  if (const FolderList::Entry* covering = FindCoveringEntry(excludeFolders, folder)) {
    // The one covering lookup tells the two refusals apart: an exact match is a duplicate, any
    // other match is a parent above the new folder.
    dialogs.ShowInformation(covering->folder == folder ? kAlreadyListed : kExcludedByParent);
    return;
  }
  excludeFolders.Append(folder);
}

void AddTypedSearchFolder(FolderList& searchFolders, std::string_view typed,
                          platform::Dialogs& dialogs) {
  if (IsFull(searchFolders)) {
    dialogs.ShowInformation(kListFull);
    return;
  }
  const std::string folder = ResolveTypedFolder(typed, HomeFolder(), platform::CurrentFolder().value_or(std::string()));
  // The duplicate test comes before the existence test, so a listed folder that has since vanished
  // reports "already exists" rather than "does not exist".
  if (!folder.empty() && searchFolders.Contains(folder)) {
    dialogs.ShowInformation(kAlreadyListed);
    return;
  }
  // An empty result means the text could not be resolved (empty text, or no HOME or current folder
  // to resolve against) and gets the same message as a missing folder.
  if (folder.empty() || !platform::FolderExists(folder)) {
    dialogs.ShowInformation(kNoSuchFolder);
    return;
  }
  searchFolders.Append(folder);
}

std::string ResolveTypedFolder(std::string_view typed, std::string_view home,
                               std::string_view currentFolder) {
  if (typed.empty()) return {};
  std::string path;
  // Only "~" alone or "~/..." expand; "~user" falls through and is taken as a relative name.
  if (typed == "~" || typed.substr(0, 2) == "~/") {
    if (home.empty()) return {};
    path = std::string(home) + "/" + std::string(typed.substr(1));
  } else if (typed.front() == '/') {
    path = std::string(typed);
  } else {
    if (currentFolder.empty()) return {};
    path = std::string(currentFolder) + "/" + std::string(typed);
  }

  // Rebuilds the path one component at a time from "/": with home "/home/u", "~/docs//./a" becomes
  // "/home/u//docs//./a", whose parts "", "home", "u", "", "docs", "", ".", "a" yield
  // "/home/u/docs/a/".
  std::string folder = "/";
  std::size_t start = 0;
  // The <= reads the last component even without a trailing "/"; a trailing "/" only adds one
  // empty part, which is skipped.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view part = std::string_view(path).substr(start, end - start);
    if (!part.empty() && part != ".") {
      folder.append(part);
      folder.push_back('/');
    }
    start = end + 1;
  }
  return folder;
}

}  // namespace veltrix::actions
