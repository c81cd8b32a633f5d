#pragma once

// What the posix side of the folder handles (platform/FolderHandle.h) adds
// for its own use: stamps from stat, and the kernel's confined lookup.

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/FileRecord.h"
#include "platform/FolderHandle.h"

namespace veltrix::platform {

FileStamp StampOf(const struct stat& st);

/// The stamp of the entry `name` in `folder`, not following a link; nullopt
/// with errno set when there is nothing of that name.
std::optional<struct stat> StatAt(int folder, std::string_view name);

/// The kernel's openat2 of `relative` confined below `folder`, with no link
/// at any step; -1 with errno set, ENOSYS where the kernel (or a seccomp
/// filter) lacks it.
int OpenConfined(int folder, const char* relative, int flags);

}  // namespace veltrix::platform
