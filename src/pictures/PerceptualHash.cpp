/*
 * Computes the 64-bit picture hash from a grey image. AreaResizeFloat averages the image to 32 x
 * 32 floats using per-axis coverage weights from Weights. A separable DCT-II against the cached
 * Basis table then gives the 8 x 8 lowest frequencies, and each bit records whether its
 * coefficient is above their median. AreaResize exposes the same averaging, rounded back to bytes.
 */
#include "pictures/PerceptualHash.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace veltrix::pictures {
namespace {

constexpr int kSide = 32;
constexpr int kKept = 8;

/// Weights of the source positions each output position covers, along one
/// axis: `from` source samples onto `to` outputs.
struct AxisWeights {
  std::vector<int> first;     // first source sample of each output
  std::vector<int> count;     // how many source samples
  std::vector<float> weight;  // count[i] weights per output, in order; they sum to 1
  std::vector<int> start;     // where output i's weights begin
};

AxisWeights Weights(int from, int to) {
  AxisWeights axis;
  // Output i covers the source span [i * scale, (i + 1) * scale). Each source sample weighs the
  // part of it inside that span, divided by the span's length. For 100 onto 32, scale is 3.125,
  // and output 0 takes samples 0 to 3 with weights 0.32, 0.32, 0.32 and 0.04.
  const double scale = static_cast<double>(from) / to;
  for (int i = 0; i < to; ++i) {
    const double begin = i * scale;
    const double end = (i + 1) * scale;
    const int first = static_cast<int>(std::floor(begin));
    // The clamp to from - 1 keeps floating-point rounding of the last span's end from naming a
    // sample past the source.
    const int last = std::min(from - 1, static_cast<int>(std::ceil(end)) - 1);
    axis.first.push_back(first);
    axis.count.push_back(last - first + 1);
    axis.start.push_back(static_cast<int>(axis.weight.size()));
    for (int s = first; s <= last; ++s) {
      const double covered = std::min(end, s + 1.0) - std::max(begin, static_cast<double>(s));
      axis.weight.push_back(static_cast<float>(covered / scale));
    }
  }
  return axis;
}

std::vector<float> AreaResizeFloat(const GrayImage& image, int width, int height) {
  const AxisWeights across = Weights(image.width, width);
  const AxisWeights down = Weights(image.height, height);
  // Rows first: every source row shrunk to `width` samples.
  std::vector<float> rows(static_cast<std::size_t>(image.height) * width);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* in = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
    for (int x = 0; x < width; ++x) {
      float sum = 0;
      const float* w = across.weight.data() + across.start[x];
      for (int k = 0; k < across.count[x]; ++k) sum += w[k] * in[across.first[x] + k];
      rows[static_cast<std::size_t>(y) * width + x] = sum;
    }
  }
  std::vector<float> out(static_cast<std::size_t>(width) * height, 0.0f);
  for (int y = 0; y < height; ++y) {
    const float* w = down.weight.data() + down.start[y];
    // Each output row adds up its weighted source rows from the intermediate, which is why `out`
    // starts at zero.
    for (int k = 0; k < down.count[y]; ++k) {
      const float* in = rows.data() + static_cast<std::size_t>(down.first[y] + k) * width;
      for (int x = 0; x < width; ++x) out[static_cast<std::size_t>(y) * width + x] += w[k] * in[x];
    }
  }
  return out;
}

/// cos(pi (2x + 1) u / 64) for u < 8, x < 32: the DCT-II basis kept.
const std::array<std::array<float, kSide>, kKept>& Basis() {
  // The table is built once on first use, as a function-local static, and shared by every hash.
  static const auto basis = [] {
    std::array<std::array<float, kSide>, kKept> table{};
    for (int u = 0; u < kKept; ++u) {
      for (int x = 0; x < kSide; ++x) {
        // No normalisation factors are applied: basis[0] is all ones, so coefficient (0, 0) is the
        // plain sum of the 1024 averaged values.
        table[u][x] = static_cast<float>(std::cos(M_PI * (2 * x + 1) * u / (2.0 * kSide)));
      }
    }
    return table;
  }();
  return basis;
}

}  // namespace

GrayImage AreaResize(const GrayImage& image, int width, int height) {
  const std::vector<float> values = AreaResizeFloat(image, width, height);
  GrayImage out;
  out.width = width;
  out.height = height;
  out.pixels.resize(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Each value is rounded to the nearest integer, then clamped, so float results just outside 0
    // to 255 still give valid bytes.
    out.pixels[i] = static_cast<std::uint8_t>(std::clamp(std::lround(values[i]), 0L, 255L));
  }
  return out;
}

PictureHash PerceptualHash(const GrayImage& image) {
  // The 32 x 32 values stay unrounded floats; only AreaResize rounds to bytes.
  const std::vector<float> small = AreaResizeFloat(image, kSide, kSide);
  const auto& basis = Basis();
  // Along the rows: rowDct[y][u] for the kept u.
  std::array<std::array<float, kKept>, kSide> rowDct{};
  for (int y = 0; y < kSide; ++y) {
    for (int u = 0; u < kKept; ++u) {
      float sum = 0;
      for (int x = 0; x < kSide; ++x) sum += small[y * kSide + x] * basis[u][x];
      rowDct[y][u] = sum;
    }
  }
  std::array<float, kKept * kKept> coefficients{};
  for (int v = 0; v < kKept; ++v) {
    for (int u = 0; u < kKept; ++u) {
      float sum = 0;
      // The column pass over the row results gives coefficient (u, v) at index 8v + u, which is
      // the hash's bit order.
      for (int y = 0; y < kSide; ++y) sum += rowDct[y][u] * basis[v][y];
      coefficients[v * kKept + u] = sum;
    }
  }
  std::array<float, kKept * kKept> sorted = coefficients;
  // nth_element puts the 33rd smallest value at index 32, with every value before it no larger.
  // The largest of those is the 32nd smallest, and the median of 64 is the mean of the two.
  std::nth_element(sorted.begin(), sorted.begin() + 32, sorted.end());
  const float upper = sorted[32];
  const float lower = *std::max_element(sorted.begin(), sorted.begin() + 32);
  const float median = (upper + lower) / 2;
  PictureHash hash = 0;
  for (int i = 0; i < kKept * kKept; ++i) {
    // The comparison is strict, so 32 bits are set when the 32nd and 33rd smallest differ; when
    // they are equal, coefficients at the median give 0 and fewer bits are set.
    if (coefficients[i] > median) hash |= PictureHash{1} << i;
  }
  return hash;
}

}  // namespace veltrix::pictures
