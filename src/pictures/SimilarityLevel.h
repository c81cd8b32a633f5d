#pragma once

// The four similarity levels the user chooses from, and the number of
// differing hash bits each allows. The values were measured with
// bench/pictures_bench.cpp (see bench/RESULTS.md, "Similar pictures").

#include <optional>
#include <string_view>

namespace veltrix::pictures {

enum class SimilarityLevel { NearlyIdentical, VerySimilar, Similar, LooselySimilar };

inline constexpr SimilarityLevel kDefaultSimilarity = SimilarityLevel::Similar;

/// The most bits two hashes of one group may differ in.
int MaxDistance(SimilarityLevel level);

/// "Nearly identical", "Very similar", "Similar", "Loosely similar".
std::string_view LevelCaption(SimilarityLevel level);

/// The command line's word: "nearly-identical", "very-similar", "similar",
/// "loosely-similar".
std::string_view LevelWord(SimilarityLevel level);
std::optional<SimilarityLevel> LevelFromWord(std::string_view word);

}  // namespace veltrix::pictures
