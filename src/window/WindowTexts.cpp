#include "window/WindowTexts.h"

#include <fmt/format.h>

#include <system_error>

#include "BuildInfo.h"

namespace veltrix::window {

std::string SoftwareVersionText() { return "Veltrix " VELTRIX_VERSION; }

namespace {

bool IsRegularFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

bool IsUnreserved(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
         byte == '~' || byte == '/';
}

// The build names the source tree: __FILE__ may be relative to the build
// folder (a compiler cache rewrites it so), which points nowhere at run time.
std::filesystem::path SourceRoot() {
#ifdef VELTRIX_SOURCE_DIR
  return std::filesystem::path(VELTRIX_SOURCE_DIR);
#else
  return {};
#endif
}

std::filesystem::path RunningExecutable() {
  std::error_code error;
  std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : executable;
}

}  // namespace

std::filesystem::path ResolveGuidePath(const std::filesystem::path& executable,
                                       const std::filesystem::path& sourceRoot) {
  const std::filesystem::path installed =
      executable.parent_path().parent_path() / std::filesystem::path(kInstalledGuide);
  if (IsRegularFile(installed)) return installed.lexically_normal();
  const std::filesystem::path inSource = sourceRoot / std::filesystem::path(kSourceGuide);
  if (!sourceRoot.empty() && IsRegularFile(inSource)) return inSource.lexically_normal();
  return installed.lexically_normal();
}

std::string FileUrl(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) absolute = path;
  std::string url = "file://";
  for (const char c : absolute.string()) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsUnreserved(byte)) {
      url += c;
    } else {
      url += fmt::format("%{:02X}", byte);
    }
  }
  return url;
}

std::string TutorialsUrl() { return FileUrl(ResolveGuidePath(RunningExecutable(), SourceRoot())); }

std::string ProductPageUrl() { return TutorialsUrl(); }

}  // namespace veltrix::window
