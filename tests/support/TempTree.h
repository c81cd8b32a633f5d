#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace veltrix::testing {

/// A fresh temporary folder, removed with everything in it when the object dies.
/// Helpers create files and folders below it from relative paths.
class TempTree {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::filesystem::path& root() const { return root_; }
  /// root() as text with a trailing "/", the form folder lists hold.
  std::string folder() const;
  /// Full path of a relative path below the root, as text.
  std::string path(std::string_view relative) const;

  /// Writes a file (creating its parent folders) and returns its full path.
  std::string write(std::string_view relative, std::string_view content);
  /// Writes `size` bytes, all equal to `fill`.
  std::string writeFilled(std::string_view relative, std::uint64_t size, char fill);
  std::string mkdir(std::string_view relative);

 private:
  std::filesystem::path root_;
};

/// Reads a whole file as bytes; empty when it can't be read.
std::string readFile(const std::string& path);

}  // namespace veltrix::testing
