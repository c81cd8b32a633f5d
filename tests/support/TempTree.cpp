/*
 * Makes a private folder under the system temporary directory for one test, creates files and
 * folders below it from relative paths, and deletes the whole tree when the object dies. Errors
 * while building the tree throw, so a test stops at the failed step. The destructor uses the
 * error_code overloads throughout and so never throws.
 */
#include "support/TempTree.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace veltrix::testing {

TempTree::TempTree() {
  std::string pattern = (std::filesystem::temp_directory_path() / "veltrix-test-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in the string in place, so pattern ends up holding the name of the
  // folder it created.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
}

TempTree::~TempTree() {
  std::error_code ec;
  // Tests make some entries read-only; give the owner write access back first.
  for (auto it = std::filesystem::recursive_directory_iterator(
           root_, std::filesystem::directory_options::skip_permission_denied, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // A symlink is skipped because setting permissions on it would change its target, which may
    // lie outside the tree.
    if (!it->is_symlink(ec)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    }
  }
  std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  // This runs only after the permission pass, because removing entries from a folder without write
  // access fails.
  std::filesystem::remove_all(root_, ec);
}

std::string TempTree::folder() const { return root_.string() + "/"; }

std::string TempTree::path(std::string_view relative) const {
  // By the rules of path's operator/, an absolute `relative` replaces the root rather than going
  // below it.
  return (root_ / std::filesystem::path(relative)).string();
}

std::string TempTree::write(std::string_view relative, std::string_view content) {
  const std::filesystem::path full = root_ / std::filesystem::path(relative);
  std::filesystem::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + full.string());
  return full.string();
}

std::string TempTree::writeFilled(std::string_view relative, std::uint64_t size, char fill) {
  return write(relative, std::string(size, fill));
}

std::string TempTree::mkdir(std::string_view relative) {
  const std::filesystem::path full = root_ / std::filesystem::path(relative);
  std::filesystem::create_directories(full);
  return full.string();
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // An unreadable file and an empty file both give an empty string.
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace veltrix::testing
