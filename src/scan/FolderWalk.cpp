#include "scan/FolderWalk.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "formats/FormatCategories.h"
#include "paths/PathHelpers.h"
#include "platform/posix/FolderHandle.h"
#include "scan/DirectoryListing.h"
#include "scan/FolderHandles.h"
#include "scan/FolderTables.h"

namespace veltrix::scan {
namespace {

/// Folders the walk keeps open at once, besides the search folders.
constexpr std::size_t kWalkOpenFolders = 64;

bool IsHiddenName(std::string_view name) { return !name.empty() && name.front() == '.'; }

using IdentitySet = std::unordered_set<FileIdentity, FileIdentityHash>;

/// The exclude folders as they are now, by identity, so one reached under
/// another name (a link the user named as a search folder) is still left out.
IdentitySet ExcludedIdentities(const FolderTable& excluded) {
  IdentitySet identities;
  for (const std::string& folder : excluded.folders()) {
    const platform::FolderHandle handle = platform::FolderHandle::OpenNamed(folder);
    if (handle.valid()) identities.insert(handle.identity());
  }
  return identities;
}

/// Why a folder could not be opened, in words.
std::string OpenErrorText(std::string_view folder, int error) {
  if (error == ESTALE) return "replaced while it was searched";
  if (error == ELOOP || error == ENOTDIR) {
    std::string path(folder);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return "now a symbolic link, which is not followed";
  }
  return std::strerror(error);
}

std::string UnexaminedText(const FolderListing& listing) {
  return std::to_string(listing.unexamined) + (listing.unexamined == 1 ? " entry" : " entries") +
         " could not be examined: " + std::strerror(listing.unexaminedError);
}

}  // namespace

WalkEnd WalkFolders(const WalkSetup& setup, FileTable& files, ScanPacer& pacer) {
  pacer.progress().percent = 0;
  for (const std::string& folder : setup.searchFolders->folders()) files.AddRoot(folder);
  const std::size_t rootCount = files.FolderCount();
  const IdentitySet excludedIdentities = ExcludedIdentities(*setup.excludeFolders);
  IdentitySet visitedFolders;
  IdentitySet collectedLinks;
  FolderHandles handles(files);
  handles.LimitCapacity(kWalkOpenFolders);

  const NameFilter wantFile = [&](std::string_view name) {
    if (IsHiddenName(name) && !setup.searchHidden) return false;
    return formats::MatchesAnyPattern(name, setup.patterns);
  };

  FolderListing listing;
  std::string error;
  for (std::uint32_t i = 0; i < files.FolderCount(); ++i) {
    if (!pacer.CheckStop()) return WalkEnd::Stopped;
    const std::string_view folder = files.Folder(i).path;  // in the pool: stays valid
    pacer.Message(ReadingFolderMessage(folder));
    if (setup.beforeOpen) setup.beforeOpen(folder);

    const bool root = i < rootCount;
    if (root) {
      platform::FolderHandle handle = platform::FolderHandle::OpenNamed(std::string(folder));
      if (!handle.valid()) {
        // A search folder that vanished since it was chosen adds nothing.
        if (errno != ENOENT) pacer.observer().OnFolderError(folder, std::strerror(errno));
        pacer.Yield();
        continue;
      }
      files.SetFolderIdentity(i, handle.identity());
      handles.AdoptRoot(i, std::move(handle));
    }
    const int fd = handles.FolderFd(i);
    if (fd < 0) {
      pacer.observer().OnFolderError(folder, OpenErrorText(folder, errno));
      pacer.Yield();
      continue;
    }
    if (!visitedFolders.insert(files.Folder(i).identity).second) {
      pacer.Yield();
      continue;
    }
    if (!ListFolder(fd, setup.includeSubFolders, wantFile, listing, error)) {
      pacer.observer().OnFolderError(folder, error);
      pacer.Yield();
      continue;
    }
    if (listing.unexamined > 0) pacer.observer().OnFolderError(folder, UnexaminedText(listing));

    for (const ListedFile& file : listing.files) {
      if (file.readOnly && !setup.searchReadOnly) continue;
      if (file.hardLinked && !collectedLinks.insert(file.stamp.id).second) continue;
      if (!files.Add(i, file.name, file.stamp)) return WalkEnd::TableFull;
      pacer.progress().totalFiles = static_cast<std::int64_t>(files.size());
      pacer.Publish();
      if (setup.maxResults > 0 && files.size() >= static_cast<std::size_t>(setup.maxResults)) {
        return WalkEnd::MaxResults;
      }
    }

    for (const ListedFolder& sub : listing.subFolders) {
      if (IsHiddenName(sub.name) && !setup.searchHidden) continue;
      if (excludedIdentities.count(sub.identity) != 0) continue;
      std::string subFolder;
      subFolder.reserve(folder.size() + sub.name.size() + 1);
      subFolder.append(folder).append(sub.name).append("/");
      if (!IsExcluded(subFolder, *setup.excludeFolders)) files.AddFolder(i, sub.name, sub.identity);
    }
    pacer.Yield();
  }
  return WalkEnd::Complete;
}

}  // namespace veltrix::scan
