/*
 * Turns byte counts, item counts and second counts into display text. FormatSize picks the first
 * row of a ten-row table whose bound exceeds the size, then scales the size by that row's unit
 * with two, one or no decimals. As a result, a size below a terabyte shows at most three whole
 * digits.
 */
#include "paths/Formatters.h"

#include <fmt/format.h>

#include <array>

namespace veltrix::paths {
namespace {

constexpr ByteCount kKB = 1024;
constexpr ByteCount kMB = kKB * 1024;
constexpr ByteCount kGB = kMB * 1024;
constexpr ByteCount kTB = kGB * 1024;

struct SizeRow {
  ByteCount below;  // the row applies when the size is below this bound
  ByteCount unit;
  int decimals;     // 2, 1, or 0 for the whole part rounded down
  const char* suffix;
};

// The bounds are 10, 100 and 1000 units rather than 1024, so a size from 1000 KB up to 1 MB
// already moves to the MB row: 1,030,000 bytes shows as "0.98 MB".
constexpr std::array<SizeRow, 10> kRows{{
    {10 * kKB, kKB, 2, " KB"},
    {100 * kKB, kKB, 1, " KB"},
    {1000 * kKB, kKB, 0, " KB"},
    {10 * kMB, kMB, 2, " MB"},
    {100 * kMB, kMB, 1, " MB"},
    {1000 * kMB, kMB, 0, " MB"},
    {10 * kGB, kGB, 2, " GB"},
    {100 * kGB, kGB, 1, " GB"},
    {1000 * kGB, kGB, 0, " GB"},
    {INT64_MAX, kTB, 2, " TB"},
}};

// size / unit with `decimals` decimals, rounded half up, in exact integer arithmetic.
std::string Scaled(ByteCount size, ByteCount unit, int decimals, char decimalPoint) {
  if (decimals == 0) return fmt::format("{}", size / unit);
  const ByteCount scale = decimals == 2 ? 100 : 10;
  // Adding one unit to twice the scaled size before dividing by twice the unit rounds half up.
  // Example: 1536 bytes in KB with two decimals gives (307200 + 1024) / 2048 = 150, shown as
  // "1.50". The 128-bit type keeps size times 200 from overflowing near the int64 limit.
  const unsigned __int128 scaled =
      (static_cast<unsigned __int128>(size) * scale * 2 + static_cast<unsigned __int128>(unit)) /
      (static_cast<unsigned __int128>(unit) * 2);
  const auto whole = static_cast<std::uint64_t>(scaled / scale);
  const auto fraction = static_cast<std::uint64_t>(scaled % scale);
  // The fraction is zero-padded to the number of decimals, so 1.05 is not written as 1.5.
  return fmt::format("{}{}{:0{}}", whole, decimalPoint, fraction, decimals);
}

std::string TwoDigits(std::int64_t value) { return fmt::format("{:02}", value); }

}  // namespace

std::string FormatSize(ByteCount size, char decimalPoint) {
  // Sizes below 1 KB, negative ones included, are shown as a plain byte count.
  if (size < kKB) return fmt::format("{} bytes", size);
  for (const SizeRow& row : kRows) {
    if (size < row.below) return Scaled(size, row.unit, row.decimals, decimalPoint) + row.suffix;
  }
  // Reached only for INT64_MAX itself, which is not below the last row's bound.
  return Scaled(size, kTB, 2, decimalPoint) + " TB";
}

std::string GroupedCount(std::int64_t count) {
  // The magnitude is taken in unsigned arithmetic, so negating the most negative int64 does not
  // overflow.
  std::string digits = std::to_string(count < 0 ? -static_cast<std::uint64_t>(count)
                                                : static_cast<std::uint64_t>(count));
  // Commas go in from the right every three digits: "1234567" gets one at position 4, then one at
  // position 1, giving "1,234,567".
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
  return count < 0 ? "-" + digits : digits;
}

std::string FormatDuration(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  const std::int64_t hours = seconds / 3600;
  const std::int64_t minutes = (seconds % 3600) / 60;
  const std::int64_t secs = seconds % 60;
  // Example: 3725 seconds gives "01:02:05". From 100 hours on, the hours show as "99" while
  // minutes and seconds keep their real values.
  const std::string hoursText = hours > 99 ? "99" : TwoDigits(hours);
  return hoursText + ":" + TwoDigits(minutes) + ":" + TwoDigits(secs);
}

}  // namespace veltrix::paths
