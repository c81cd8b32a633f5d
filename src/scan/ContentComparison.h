#pragma once

// Deciding which files of one size have the same content.
//
// At the sample accuracies (Low, Moderate, High) two files match when the
// bytes at the sample positions agree: for a file of s bytes and N samples,
// every byte when s < N; otherwise N positions spread evenly, one at the end
// of each of N equal slices (the last is the final byte), then the first N
// bytes. The sampled bytes of a file form its signature, so each file is read
// once and files with equal signatures form a class.
//
// At Exact, files match only when every byte is equal. Candidates are read
// side by side in growing blocks and split wherever their blocks differ, so a
// file is read once and a difference near the start costs little. A very
// large set of same-size files is first narrowed by a hash of its head and
// tail, then of the whole content; the verdict is always the byte comparison.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "paths/Formatters.h"
#include "scan/ContentDigests.h"
#include "scan/ScanTables.h"

namespace veltrix::scan {

using paths::ByteCount;

/// Called between units of work (a file, a block). Returning false stops the
/// comparison, which then gives no result.
using KeepGoing = std::function<bool()>;

/// Sets of indexes into the candidate list, each ascending; only sets of two
/// or more; ordered by their first index.
using MatchClasses = std::vector<std::vector<std::size_t>>;

/// The 1-based positions read from a file of `size` bytes at `samples`
/// samples: every byte when size < samples, else the spread positions followed
/// by the first `samples` bytes.
std::vector<ByteCount> SamplePositions(ByteCount size, int samples);

class CandidateFiles;

/// Reads the bytes at SamplePositions. False when the file can't be opened or
/// read in full, or is no longer a regular file of that size, and when
/// `keepGoing` (asked every few hundred reads) says stop.
/// `member`, the file's place among the paths being compared, is where an
/// open failure is noted in `folders`.
bool ReadSampleSignature(CandidateFiles& folders, const FilePath& path, ByteCount size,
                         int samples, std::string& signature, const KeepGoing& keepGoing,
                         std::size_t member = SIZE_MAX);

/// Classes of files whose sampled bytes agree. Files that can't be read match
/// nothing. nullopt when `keepGoing` said stop.
std::optional<MatchClasses> SampleMatchClasses(CandidateFiles& folders,
                                               const std::vector<FilePath>& paths,
                                               ByteCount size, int samples,
                                               const KeepGoing& keepGoing);

/// Classes of files identical byte for byte. Files that can't be read match
/// nothing. nullopt when `keepGoing` said stop. With `capture`, it is given
/// one entry per path holding the digests the comparison computed of it (see
/// ContentDigests): the head of every file read, the whole content of every
/// file read to its end. A file alike past its first block is read to its end.
std::optional<MatchClasses> ExactMatchClasses(CandidateFiles& folders,
                                              const std::vector<FilePath>& paths,
                                              ByteCount size, const KeepGoing& keepGoing,
                                              std::vector<ContentDigests>* capture = nullptr);

/// One digest of a file of `size` bytes, read afresh; nullopt when it can't
/// be read, or when `keepGoing` says stop. `member` as for ReadSampleSignature.
std::optional<Digest128> ReadDigest(CandidateFiles& folders, const FilePath& path, ByteCount size,
                                    DigestLevel level, const KeepGoing& keepGoing,
                                    std::size_t member = SIZE_MAX);

}  // namespace veltrix::scan
