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

// Tuned on 500 generated pictures and 4,500 copies of them (bench/RESULTS.md,
// "Similar pictures"). The hash splits its 64 coefficients at their median,
// so a change moves bits in pairs and distances are even: each level is an
// even number.
// - 4: recompressed, re-exported (PNG, HEIC), resized or brightened copies
//   (99.9% of them lie within 4 bits); a 3% crop only two times in three.
// - 6: and nine crops in ten.
// - 10: every kind of copy (99.96%); the nearest unrelated picture lay 12
//   bits away, 99.5% of them 14 or more.
// - 12: a little further, where the first unrelated pictures join (0.2%).
constexpr std::array<LevelRow, 4> kLevels = {{
    {SimilarityLevel::NearlyIdentical, 4, "Nearly identical", "nearly-identical"},
    {SimilarityLevel::VerySimilar, 6, "Very similar", "very-similar"},
    {SimilarityLevel::Similar, 10, "Similar", "similar"},
    {SimilarityLevel::LooselySimilar, 12, "Loosely similar", "loosely-similar"},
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
