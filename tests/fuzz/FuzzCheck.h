#pragma once

// A property check for fuzz targets: a failure aborts, so libFuzzer keeps the
// input that caused it.

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#define FUZZ_CHECK(condition)                                                             \
  do {                                                                                    \
    if (!(condition)) {                                                                   \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                       \
    }                                                                                     \
  } while (0)

namespace veltrix::fuzz {

/// The input cut at NUL bytes into at most `count` pieces; the last piece
/// holds the rest, NULs included.
inline std::vector<std::string> SplitInput(const std::uint8_t* data, std::size_t size, std::size_t count) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> pieces;
  while (pieces.size() + 1 < count) {
    const std::size_t nul = rest.find('\0');
    if (nul == std::string_view::npos) break;
    pieces.emplace_back(rest.substr(0, nul));
    rest.remove_prefix(nul + 1);
  }
  pieces.emplace_back(rest);
  pieces.resize(count);
  return pieces;
}

}  // namespace veltrix::fuzz
