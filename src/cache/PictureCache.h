#pragma once

// The similar-pictures mode's hash store on the content cache: a rescan of
// an unchanged photo folder decodes nothing.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "cache/PictureRows.h"
#include "pictures/PictureHashStore.h"

namespace veltrix::cache {

class PictureCache final : public pictures::PictureHashStore {
 public:
  /// `path`: cache.db (ContentStore::DefaultPath()). Made before the scan
  /// reads any picture: what it stores was read after this moment.
  explicit PictureCache(std::string path, StoreLimits limits = {});

  std::optional<pictures::PictureFingerprint> Lookup(const pictures::PictureFileKey& key) override;
  void Store(const pictures::PictureFileKey& key, const pictures::PictureFingerprint& fingerprint) override;

  /// Writes what was stored; after the scan.
  void Save() { rows_.Save(); }
  std::vector<std::string> TakeWarnings() { return rows_.TakeWarnings(); }

 private:
  PictureRows rows_;
  std::int64_t startNs_;
};

}  // namespace veltrix::cache
