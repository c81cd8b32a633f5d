#pragma once

// The Step 1 folder lists: "Search Folders" and "Exclude Folders". Each holds
// at most 100 folders, every one ending in "/", in the order they were added.
// Folder names compare exactly: Linux names are case-sensitive.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrix::platform {
class Dialogs;
}

namespace veltrix::actions {

inline constexpr std::size_t kMaxFolders = 100;
/// The typed-path box's starting text (plain text, not a placeholder).
inline constexpr std::string_view kTypedPathPrompt = " Or Enter Folder Path here";

/// One folder list with its selection, as the window shows it.
class FolderList {
 public:
  struct Entry {
    std::string folder;
    bool selected = false;
  };

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const std::vector<Entry>& entries() const { return entries_; }
  /// The folders alone, in order (what the scan reads).
  std::vector<std::string> Folders() const;
  bool Contains(std::string_view folder) const;

  /// Appends a folder as given (callers make sure it ends in "/").
  void Append(std::string folder);
  void SetSelected(std::size_t index, bool selected);
  /// Removes every selected entry; the others keep their order.
  void RemoveSelected();
  void Clear();

  /// Called after every change, so a view can show the new entries.
  void SetChangeListener(std::function<void()> listener) { listener_ = std::move(listener); }

 private:
  void Changed();

  std::vector<Entry> entries_;
  std::function<void()> listener_;
};

/// The "Add Folder" command of the search list: asks for a folder titled
/// "Select Search folder" and appends it unless it is listed already.
void AddSearchFolder(FolderList& searchFolders, platform::Dialogs& dialogs);

/// The "Add Folder" command of the exclude list: asks for a folder titled
/// "Select Exclude folder" and appends it unless it or a folder above it is
/// listed already. Excluding a parent of a listed folder is accepted.
void AddExcludeFolder(FolderList& excludeFolders, platform::Dialogs& dialogs);

/// The small add button beside the typed-path box: adds the typed folder to
/// the search list after ResolveTypedFolder.
void AddTypedSearchFolder(FolderList& searchFolders, std::string_view typed,
                          platform::Dialogs& dialogs);

/// The typed text as an absolute folder path ending in "/": "~" or a leading
/// "~/" stands for `home`, a relative path is taken from `currentFolder`, and
/// "." components and doubled slashes are dropped (".." is kept: through a
/// symbolic link it does not mean the lexical parent). Otherwise the text is
/// kept exactly, spaces included. Empty text gives "".
std::string ResolveTypedFolder(std::string_view typed, std::string_view home,
                               std::string_view currentFolder);

}  // namespace veltrix::actions
