#pragma once

// Stand-ins for the desktop services, for the command line's tests and the
// window's tests: they remember what they were asked to do.

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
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

/// A trash that takes the file away, keeping its content, and remembers its
/// path; paths in `refuse` stay where they are and fail with EACCES. A
/// restore writes the kept content back under the original name, never over
/// anything.
class RecordingTrash final : public Trash {
 public:
  FsResult<TrashedFile> MoveToTrash(const ScannedFile& file, std::string_view token) override {
    const std::string path(file.path);
    if (refuse.count(path) != 0) return FsError::System(EACCES, "moving to the trash", path);
    std::ifstream in(path, std::ios::binary);
    if (!in) return FsError::Stays(StayReason::NoLongerThere, path);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    if (std::remove(path.c_str()) != 0) return FsError::System(errno, "moving to the trash", path);
    trashed.push_back(path);
    tokens.emplace_back(token);
    const std::string entry = "trash:" + path;
    held[entry] = std::move(content);
    return TrashedFile{entry, file.record.stamp};
  }
  FsResult<FileStamp> RestoreFromTrash(const std::string& trashedPath, const FileStamp& stamp,
                                       const std::string& originalPath) override {
    const auto entry = held.find(trashedPath);
    if (entry == held.end()) return FsError::Stays(StayReason::NotInTrash, trashedPath);
    std::FILE* out = std::fopen(originalPath.c_str(), "wbx");  // "x": never over an existing file
    if (out == nullptr) {
      if (errno == EEXIST) return FsError::Stays(StayReason::NameTaken, originalPath);
      return FsError::System(errno, "restoring from the trash", originalPath);
    }
    std::fwrite(entry->second.data(), 1, entry->second.size(), out);
    std::fclose(out);
    held.erase(entry);
    restored.push_back(originalPath);
    return stamp;
  }
  std::set<std::string> refuse;
  std::vector<std::string> trashed;
  std::vector<std::string> tokens;
  std::vector<std::string> restored;
  /// The content of each file in the trash, by its trash entry.
  std::map<std::string, std::string> held;
};

}  // namespace veltrix::platform
