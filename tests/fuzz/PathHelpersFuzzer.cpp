// The path helpers and the path encodings of the lists, on any bytes.

#include <climits>
#include <cstdint>

#include "FuzzCheck.h"
#include "paths/PathHelpers.h"
#include "platform/posix/AtomicReplace.h"
#include "results/DuplicateListFormats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veltrix;
  const std::string path(reinterpret_cast<const char*>(data), size);

  // Both parts are empty for a text without "/"; otherwise they make the whole.
  if (path.find('/') != std::string::npos) {
    FUZZ_CHECK(paths::GetFolderPart(path) + paths::GetFileNamePart(path) == path);
  }
  FUZZ_CHECK(paths::AddBackslash(path).back() == '/');
  FUZZ_CHECK(paths::IsSameOrInside(paths::AddBackslash(path), paths::AddBackslash(path)));
  const std::string name = paths::GetFileNamePart(path);
  FUZZ_CHECK(name.ends_with(paths::NameExtension(name)));
  (void)paths::GetNameFromPath(path, false);
  (void)paths::GetDotExtension(path);
  (void)paths::GetExtension(path);

  const std::string shown = paths::DisplayPath(path);
  FUZZ_CHECK(paths::IsValidUtf8(shown));
  FUZZ_CHECK(paths::IsValidUtf8(path) == (shown == path));

  // The text list: a quoted path holds no control character and reads back.
  const std::string written = results::ListTextPath(path);
  if (results::NeedsShellQuoting(path)) {
    for (const char c : written) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
  }
  if (path.find('\0') == std::string::npos) {
    const auto parsed = results::ParseDuplicateList("Duplicate Group: 0;\n    " + written + "\n");
    FUZZ_CHECK(parsed.ok());
    FUZZ_CHECK(parsed.groups.size() == 1 && parsed.groups[0].size() == 1 && parsed.groups[0][0] == path);
  }

  // JSON fields and base64.
  FUZZ_CHECK(results::PathFromJsonFields(results::PathJsonFields(path)) == path);
  FUZZ_CHECK(results::DecodeBase64(results::EncodeBase64(path)) == path);
  (void)results::DecodeBase64(path);

  if (!name.empty()) FUZZ_CHECK(platform::TemporaryNameFor(name, 0xffffffffu).size() <= NAME_MAX);
  return 0;
}
