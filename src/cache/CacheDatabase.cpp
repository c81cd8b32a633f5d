/*
 * Opens the content cache for a scan, turning each failure into a warning and a null result so the
 * caller can go on without a cache.
 */
#include "cache/CacheDatabase.h"

#include <algorithm>

#include "settings/DataFolder.h"

namespace veltrix::cache {

void CacheWarnings::Add(std::string text) {
  // An equal text already held is not added again.
  if (std::find(texts_.begin(), texts_.end(), text) == texts_.end()) texts_.push_back(std::move(text));
}

std::unique_ptr<Database> OpenForScan(const std::string& path, int busyMilliseconds, CacheWarnings& warnings,
                                      std::string_view goesOn) {
  if (path.empty()) {
    warnings.Add(fmt::format("The content cache can't be used: there is no data folder. {}", goesOn));
    return nullptr;
  }
  // Everything through the last slash: "/a/b/cache.db" gives "/a/b/"; with no slash, npos plus one
  // wraps to 0, the folder is empty and none is made.
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  if (!folder.empty() && !settings::CreateFolderWithParents(folder)) {
    warnings.Add(fmt::format("The content cache can't be used: its folder {} can't be made. {}", folder, goesOn));
    return nullptr;
  }
  try {
    auto db = std::make_unique<Database>(path, busyMilliseconds);
    // A file moved aside still leaves a new, usable database, so this only warns and still returns
    // it.
    if (!db->setAside().empty()) {
      warnings.Add(fmt::format("The content cache {}; a new one was started.", db->setAside()));
    }
    return db;
  } catch (const std::exception& error) {
    warnings.Add(fmt::format("The content cache {} can't be used ({}). {}", path, Reason(error), goesOn));
    return nullptr;
  }
}

}  // namespace veltrix::cache
