#pragma once

// Grey test pictures written as plain 24-bit BMP files, for the tests that
// must not link Qt (the command line's, the actions').

#include <cstdint>
#include <string>
#include <vector>

namespace veltrix::testing {

/// Grey picture: one value per pixel, row after row.
struct Grey {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};

/// Blocks of grey on a gradient, laid out by `seed`.
inline Grey Pattern(int width, int height, unsigned seed) {
  Grey g{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int v = (x * 120 / width) + (y * 60 / height);
      const unsigned cell = ((x * 4 / width) * 7 + (y * 4 / height) * 13 + seed * 31) % 17;
      if (cell % 3 == 0) v += 110;
      g.pixels[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(v);
    }
  }
  return g;
}

inline Grey Half(const Grey& g) {
  Grey h{g.width / 2, g.height / 2, std::vector<std::uint8_t>(static_cast<std::size_t>(g.width / 2) * (g.height / 2))};
  for (int y = 0; y < h.height; ++y) {
    for (int x = 0; x < h.width; ++x) {
      const auto at = [&](int xx, int yy) { return g.pixels[static_cast<std::size_t>(yy) * g.width + xx]; };
      h.pixels[static_cast<std::size_t>(y) * h.width + x] =
          static_cast<std::uint8_t>((at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1) + 2) / 4);
    }
  }
  return h;
}

/// A 24-bit bottom-up BMP.
inline std::string Bmp(const Grey& g) {
  const std::size_t stride = (static_cast<std::size_t>(g.width) * 3 + 3) / 4 * 4;
  const std::size_t size = 54 + stride * g.height;
  std::string out(size, '\0');
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, static_cast<std::uint32_t>(size));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(g.width));
  put32(22, static_cast<std::uint32_t>(g.height));
  out[26] = 1;
  out[28] = 24;
  for (int y = 0; y < g.height; ++y) {
    for (int x = 0; x < g.width; ++x) {
      const char v = static_cast<char>(g.pixels[static_cast<std::size_t>(g.height - 1 - y) * g.width + x]);
      const std::size_t at = 54 + stride * y + 3 * x;
      out[at] = out[at + 1] = out[at + 2] = v;
    }
  }
  return out;
}

}  // namespace veltrix::testing
