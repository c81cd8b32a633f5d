#pragma once

// The similar-pictures comparison: after the walk, every collected picture is
// read whole, decoded at a small scale and hashed (on several threads, each
// holding one picture at a time), then the hashes are grouped by the chosen
// level. Fills the scan's DuplicateTable like the byte comparison, each
// group's reference first, with what only pictures have (scan::PictureFacts):
// each member's size in pixels and its distance to the reference.

#include <cstdint>
#include <string>
#include <vector>

#include "pictures/PictureHashStore.h"
#include "pictures/SimilarityLevel.h"
#include "scan/ContentStage.h"

namespace veltrix::pictures {

/// How the pictures of one scan fared.
struct PictureCounts {
  std::int64_t hashed = 0;       // decoded and hashed this time
  std::int64_t fromStore = 0;    // fingerprints the store already had
  std::int64_t tooSmall = 0;     // under 64 pixels on a side: left out
  std::int64_t tooLarge = 0;     // more than the pixel limit, or a file too large to read
  std::int64_t undecodable = 0;  // not a picture any decoder knows, or damaged
  std::int64_t unreadable = 0;   // gone, changed or failed to read since the walk
  std::int64_t sameFile = 0;     // another name of a file already seen (a hard link)
};

/// Reason texts handed to the scan observer's OnFileError.
inline constexpr std::string_view kUndecodableReason = "not a picture that can be decoded";
inline constexpr std::string_view kTooLargeReason = "more than 100 megapixels, not decoded";

class SimilarPictureStage final : public scan::ContentStage {
 public:
  /// `store` must outlive the stage.
  SimilarPictureStage(SimilarityLevel level, PictureHashStore& store) : level_(level), store_(store) {}

  void Run(const scan::FileTable& files, scan::DuplicateTable& duplicates, scan::TableFileReader& reader,
           scan::ScanPacer& pacer, int threads) override;

  const PictureCounts& counts() const { return counts_; }
  SimilarityLevel level() const { return level_; }

  /// A file larger than this is not read (no picture this size is decoded).
  static constexpr std::size_t kMaxFileBytes = std::size_t{1} << 30;

 private:
  SimilarityLevel level_;
  PictureHashStore& store_;
  PictureCounts counts_;
};

}  // namespace veltrix::pictures
