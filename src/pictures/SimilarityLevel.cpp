#include "pictures/SimilarityLevel.h"

#include <array>

namespace veltrix::pictures {
namespace {

struct LevelRow {
  SimilarityLevel level;
  int maxDistance;
  std::string_view caption;
  std::string_view word;
};

// Distances measured on generated pictures and their variants (resized,
// recompressed, cropped, brightened, rotated by tag, HEIC): see
// bench/RESULTS.md. Unrelated pictures differ in about 32 bits, rarely in
// fewer than 16.
constexpr std::array<LevelRow, 4> kLevels = {{
    {SimilarityLevel::NearlyIdentical, 4, "Nearly identical", "nearly-identical"},
    {SimilarityLevel::VerySimilar, 7, "Very similar", "very-similar"},
    {SimilarityLevel::Similar, 10, "Similar", "similar"},
    {SimilarityLevel::LooselySimilar, 14, "Loosely similar", "loosely-similar"},
}};

const LevelRow& Row(SimilarityLevel level) {
  for (const LevelRow& row : kLevels) {
    if (row.level == level) return row;
  }
  return kLevels[2];
}

}  // namespace

int MaxDistance(SimilarityLevel level) { return Row(level).maxDistance; }
std::string_view LevelCaption(SimilarityLevel level) { return Row(level).caption; }
std::string_view LevelWord(SimilarityLevel level) { return Row(level).word; }

std::optional<SimilarityLevel> LevelFromWord(std::string_view word) {
  for (const LevelRow& row : kLevels) {
    if (row.word == word) return row.level;
  }
  return std::nullopt;
}

}  // namespace veltrix::pictures
