// The INI reader and writer: any text is read without harm, a stored value
// reads back as stored, and rewriting a value that is already there changes
// no byte. Input: section NUL key NUL value NUL file text.

#include <cstdint>

#include "FuzzCheck.h"
#include "settings/IniFile.h"

namespace {

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veltrix::settings;
  const auto pieces = veltrix::fuzz::SplitInput(data, size, 4);
  const std::string& section = pieces[0];
  const std::string& key = pieces[1];
  const std::string& value = pieces[2];
  const std::string& text = pieces[3];

  const auto found = FindIniValue(text, section, key);
  if (found && IsStorableEntry(section, key, *found)) {
    FUZZ_CHECK(SetIniValue(text, section, key, *found) == text);
  }
  if (!IsStorableEntry(section, key, value)) return 0;
  const std::string written = SetIniValue(text, section, key, value);
  const auto readBack = FindIniValue(written, section, key);
  FUZZ_CHECK(readBack.has_value());
  FUZZ_CHECK(*readBack == Trimmed(value));
  FUZZ_CHECK(SetIniValue(written, section, key, value) == written);
  return 0;
}
