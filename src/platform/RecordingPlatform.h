#pragma once

// Stand-ins for the desktop services, for the command line's tests and the
// window's tests: they remember what they were asked to do.

#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clipboard.h"
#include "platform/Shell.h"
#include "platform/Trash.h"

namespace veltrix::platform {

class RecordingClipboard final : public Clipboard {
 public:
  bool SetText(std::string_view value) override {
    if (!available) return false;
    text = value;
    ++sets;
    return true;
  }
  bool available = true;
  std::string text;
  int sets = 0;
};

class RecordingShell final : public Shell {
 public:
  bool OpenFolder(const std::string& folder) override {
    openedFolders.push_back(folder);
    return true;
  }
  bool OpenUrl(const std::string& url) override {
    openedUrls.push_back(url);
    return true;
  }
  std::vector<std::string> openedFolders;
  std::vector<std::string> openedUrls;
};

/// A trash that removes the file and remembers its path; paths in `refuse`
/// stay where they are and report failure.
class RecordingTrash final : public Trash {
 public:
  bool MoveToTrash(const ScannedFile& file, std::string* trashedAs = nullptr) override {
    const std::string path(file.path);
    if (refuse.count(path) != 0) return false;
    if (std::remove(path.c_str()) != 0) return false;
    trashed.push_back(path);
    if (trashedAs != nullptr) *trashedAs = "trash:" + path;
    return true;
  }
  std::set<std::string> refuse;
  std::vector<std::string> trashed;
};

}  // namespace veltrix::platform
