// The copies a photo collection holds of one picture stay within the default
// level of it; unrelated pictures of the same kind stay beyond the loosest.
// The benchmark measures this on 500 pictures of two generators; this checks
// a few of each on every build.

#include <gtest/gtest.h>

#include "PictureTestSupport.h"
#include "pictures/PictureHashing.h"
#include "pictures/SimilarityLevel.h"

namespace veltrix::pictures {
namespace {

using namespace veltrix::testing;
using testing::AsBytes;

class VariantHashTest : public ::testing::TestWithParam<PictureGenerator> {};

TEST_P(VariantHashTest, VariantsStayWithinTheDefaultLevelAndStrangersBeyondTheLoosest) {
  std::vector<PictureHash> sources;
  for (std::uint32_t seed = 1; seed <= 4; ++seed) {
    const QImage source = MakeSourcePicture(GetParam(), seed);
    const PictureFingerprint original = FingerprintOf(AsBytes(EncodeSource(source).bytes), "jpg");
    ASSERT_EQ(original.status, DecodeStatus::Decoded);
    sources.push_back(original.hash);
    for (Variant variant : AllVariants()) {
      const EncodedPicture file = MakeVariant(source, variant);
      ASSERT_FALSE(file.bytes.isEmpty()) << VariantName(variant);
      const PictureFingerprint print = FingerprintOf(AsBytes(file.bytes), file.extension);
      ASSERT_EQ(print.status, DecodeStatus::Decoded) << VariantName(variant);
      EXPECT_LE(HashDistance(print.hash, original.hash), MaxDistance(kDefaultSimilarity))
          << "seed " << seed << ", " << VariantName(variant);
    }
  }
  for (std::size_t i = 0; i < sources.size(); ++i) {
    for (std::size_t j = i + 1; j < sources.size(); ++j) {
      EXPECT_GT(HashDistance(sources[i], sources[j]), MaxDistance(SimilarityLevel::LooselySimilar)) << i << " " << j;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothGenerators, VariantHashTest,
                         ::testing::Values(PictureGenerator::Tuning, PictureGenerator::HeldOut));

}  // namespace
}  // namespace veltrix::pictures
