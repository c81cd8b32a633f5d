#include "scan/FolderWalk.h"

#include <unordered_set>

#include "formats/FormatCategories.h"
#include "paths/PathHelpers.h"
#include "scan/DirectoryListing.h"
#include "scan/FolderTables.h"

namespace veltrix::scan {
namespace {

bool IsHiddenName(std::string_view name) { return !name.empty() && name.front() == '.'; }

}  // namespace

WalkEnd WalkFolders(const WalkSetup& setup, FileTable& files, ScanPacer& pacer) {
  pacer.progress().percent = 0;
  std::vector<std::string> queue(setup.searchFolders->folders());
  const std::size_t topLevelCount = queue.size();
  std::unordered_set<FileIdentity, FileIdentityHash> visitedFolders;
  std::unordered_set<FileIdentity, FileIdentityHash> collectedLinks;

  const NameFilter wantFile = [&](std::string_view name) {
    if (IsHiddenName(name) && !setup.searchHidden) return false;
    return formats::MatchesAnyPattern(name, setup.patterns);
  };

  FolderListing listing;
  std::string error;
  for (std::size_t i = 0; i < queue.size(); ++i) {
    if (!pacer.CheckStop()) return WalkEnd::Stopped;
    const std::string folder = queue[i];
    pacer.Message(ReadingFolderMessage(folder));

    const bool topLevel = i < topLevelCount;
    if (!ListFolder(folder, topLevel, setup.includeSubFolders, wantFile, listing, error)) {
      pacer.observer().OnFolderError(folder, error);
      pacer.Yield();
      continue;
    }
    if (!visitedFolders.insert(listing.identity).second) {
      pacer.Yield();
      continue;
    }

    for (const ListedFile& file : listing.files) {
      if (file.readOnly && !setup.searchReadOnly) continue;
      if (file.hardLinked && !collectedLinks.insert(file.identity).second) continue;
      if (!files.Add(folder, file.name, file.size)) return WalkEnd::TableFull;
      pacer.progress().totalFiles = static_cast<std::int64_t>(files.size());
      pacer.Publish();
      if (setup.maxResults > 0 && files.size() >= static_cast<std::size_t>(setup.maxResults)) {
        return WalkEnd::MaxResults;
      }
    }

    for (const std::string& name : listing.subFolders) {
      if (IsHiddenName(name) && !setup.searchHidden) continue;
      std::string subFolder = folder + name + "/";
      if (!IsExcluded(subFolder, *setup.excludeFolders)) queue.push_back(std::move(subFolder));
    }
    pacer.Yield();
  }
  return WalkEnd::Complete;
}

}  // namespace veltrix::scan
