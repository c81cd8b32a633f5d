#include "scan/TableFileReader.h"

#include <cerrno>

#include "scan/CandidateFiles.h"

namespace veltrix::scan {

ReadOutcome TableFileReader::ReadWhole(std::size_t index, std::size_t maxBytes, std::vector<std::uint8_t>& into,
                                       int& error) {
  into.clear();
  error = 0;
  CandidateFiles candidates(files_, folders_);
  const FilePath path = files_.Path(index);
  auto opened = candidates.OpenFile(path);
  if (!opened) {
    error = opened.error().code;
    if (error == ENOENT || error == ELOOP || error == ENOTDIR) return ReadOutcome::Gone;
    if (error == ESTALE) return ReadOutcome::Changed;
    return ReadOutcome::Failed;
  }
  const platform::ComparedFile& file = opened.value();
  const ByteCount size = files_.Size(index);
  if (!file.IsRegularOfSize(size)) return ReadOutcome::Changed;
  const auto expected = static_cast<std::uint64_t>(size);
  if (expected > maxBytes) return ReadOutcome::TooLarge;
  // One byte more than the file: the read that reaches the end also makes
  // sure it ends there. A file that shrank or grew while being read fails it.
  into.resize(expected + 1);
  if (!file.ReadLastAt(platform::FileOffset(0), reinterpret_cast<char*>(into.data()),
                       static_cast<std::size_t>(expected))) {
    into.clear();
    return ReadOutcome::Changed;
  }
  into.resize(expected);
  return ReadOutcome::Read;
}

}  // namespace veltrix::scan
