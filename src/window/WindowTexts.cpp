/*
 * Builds the version text and the file address of the local user guide. ResolveGuidePath prefers a
 * guide installed beside the executable, then the source tree's copy; FileUrl turns the chosen
 * path into a percent-encoded file address, and TutorialsUrl and ProductPageUrl both yield that
 * address for the running program.
 */
#include "window/WindowTexts.h"

#include <fmt/format.h>

#include "BuildInfo.h"
#include "platform/NamedPaths.h"

namespace veltrix::window {

std::string SoftwareVersionText() { return "Veltrix " VELTRIX_VERSION; }

namespace {

bool IsRegularFile(const std::filesystem::path& path) {
  const platform::FsResult<platform::NamedEntry> entry = platform::LookAtNamed(path.string());
  // A failed lookup counts as absent, as does any entry that is not a plain file.
  return entry && entry->kind == platform::EntryKind::File;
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
  // An unresolved link gives an empty path, so the installed guide is then sought at a relative
  // path.
  return platform::ResolvedPath("/proc/self/exe").value_or(std::string());
}

}  // namespace

std::filesystem::path ResolveGuidePath(const std::filesystem::path& executable,
                                       const std::filesystem::path& sourceRoot) {
  // Two folders up: /opt/v/bin/veltrix gives /opt/v/share/doc/veltrix/guide.html.
  const std::filesystem::path installed =
      executable.parent_path().parent_path() / std::filesystem::path(kInstalledGuide);
  if (IsRegularFile(installed)) return installed.lexically_normal();
  const std::filesystem::path inSource = sourceRoot / std::filesystem::path(kSourceGuide);
  if (!sourceRoot.empty() && IsRegularFile(inSource)) return inSource.lexically_normal();
  return installed.lexically_normal();
}

std::string FileUrl(const std::filesystem::path& path) {
  const std::string absolute = platform::AbsolutePath(path.string()).value_or(path.string());
  std::string url = "file://";
  for (const char c : absolute) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsUnreserved(byte)) {
      url += c;
    } else {
      // Other bytes become %XX, so a space gives %20, and a UTF-8 character gets one triplet per
      // byte.
      url += fmt::format("%{:02X}", byte);
    }
  }
  return url;
}

std::string TutorialsUrl() { return FileUrl(ResolveGuidePath(RunningExecutable(), SourceRoot())); }

std::string ProductPageUrl() { return TutorialsUrl(); }

}  // namespace veltrix::window
