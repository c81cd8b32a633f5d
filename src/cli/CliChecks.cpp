#include "cli/CliChecks.h"

#include <cerrno>
#include <filesystem>
#include <optional>

#include "paths/PathHelpers.h"
#include "platform/NamedPaths.h"

namespace veltrix::cli {
namespace {

std::string WithoutSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string Shown(const std::string& path) { return paths::DisplayPath(WithoutSlash(path)); }

/// True when the folder `inner` is the folder `outer` or lies below it, told
/// by identity, so another name of the same folder (a link, a bind mount)
/// counts as the same.
bool FolderCovers(const std::string& outer, const std::string& inner) {
  const std::optional<platform::FileIdentity> outerIdentity = platform::IdentityOfNamed(outer);
  if (!outerIdentity) return false;
  std::filesystem::path at = CanonicalFolder(inner);
  if (at.empty()) return false;
  for (;;) {
    if (platform::IdentityOfNamed(at.string()) == outerIdentity) return true;
    if (at == at.root_path() || !at.has_parent_path()) return false;
    at = at.parent_path();
  }
}

std::string CheckExcludes(const scan::ScanRequest& request) {
  for (const std::string& excluded : request.excludeFolders) {
    for (const std::string& searched : request.searchFolders) {
      if (FolderCovers(excluded, searched)) {
        return "--exclude " + Shown(excluded) + " covers the search folder " + Shown(searched) +
               ": nothing there would be searched";
      }
    }
  }
  return {};
}

/// A move into the searched tree would be found again by the next scan (and
/// nest deeper each time); a move onto a search folder renames files in place.
std::string CheckMoveTarget(const CliOptions& options) {
  const std::string target = CanonicalFolder(options.resolve->moveTo);
  if (target.empty()) return "--move-to: cannot look at " + Shown(options.resolve->moveTo);
  if (options.fromList.empty()) {
    for (const std::string& searched : options.request.searchFolders) {
      const std::string folder = CanonicalFolder(searched);
      if (folder == target) {
        return "--move-to " + Shown(options.resolve->moveTo) + " is a search folder: the files would stay in place";
      }
      if (!IsSameOrBelow(target, folder)) continue;
      bool excluded = false;
      for (const std::string& exclude : options.request.excludeFolders) {
        const std::string left = CanonicalFolder(exclude);
        if (!left.empty() && IsSameOrBelow(target, left)) excluded = true;
      }
      if (!excluded) {
        return "--move-to " + Shown(options.resolve->moveTo) + " lies inside the search folder " + Shown(searched) +
               ": exclude it with -x or choose a folder outside";
      }
    }
  }
  // The folder must exist or be creatable below its nearest existing folder.
  if (const platform::FsStatus made = platform::CheckFolderCanBeMade(target); !made) {
    const platform::FsError& error = made.error();
    return "--move-to: cannot create " + Shown(options.resolve->moveTo) + ": " +
           (error.code != 0 ? error.SystemText() : Shown(error.path) + " " + error.doing);
  }
  return {};
}

/// An output file is replaced through a temporary file beside it: one is
/// made (and removed) now, so a folder that is missing or can't be written
/// is known before the scan.
std::string CheckOutput(const std::string& target) {
  if (target.empty() || target == "-") return {};
  if (const platform::FsStatus writable = platform::CheckCanWriteBeside(target); !writable) {
    return "cannot write " + Shown(target) + ": " + writable.error().SystemText();
  }
  return {};
}

}  // namespace

std::string CanonicalFolder(const std::string& path) {
  const platform::FsResult<std::string> named = platform::AbsolutePath(WithoutSlash(path));
  if (!named) return {};
  std::filesystem::path absolute = std::filesystem::path(*named).lexically_normal();
  std::filesystem::path missing;
  for (;;) {
    const platform::FsResult<std::string> real = platform::ResolvedPath(absolute.string());
    if (real) {
      std::filesystem::path result = missing.empty() ? std::filesystem::path(*real) : std::filesystem::path(*real) / missing;
      return WithoutSlash(result.lexically_normal().string());
    }
    if (real.error().code != ENOENT && real.error().code != ENOTDIR) return {};
    if (absolute == absolute.root_path()) return {};
    missing = missing.empty() ? absolute.filename() : absolute.filename() / missing;
    absolute = absolute.parent_path();
  }
}

bool IsSameOrBelow(const std::string& inner, const std::string& outer) {
  if (inner == outer) return true;
  const std::string prefix = outer == "/" ? outer : outer + "/";
  return inner.compare(0, prefix.size(), prefix) == 0;
}

std::string CheckBeforeScan(const CliOptions& options) {
  if (std::string refusal = CheckExcludes(options.request); !refusal.empty()) return refusal;
  if (options.resolve && options.resolve->method == actions::ResolveMethod::Move) {
    if (std::string refusal = CheckMoveTarget(options); !refusal.empty()) return refusal;
  }
  return CheckOutput(options.outputFile);
}

}  // namespace veltrix::cli
