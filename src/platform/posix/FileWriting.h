#pragma once

// Writing files: the one loop that writes a whole buffer, and the one way a
// new file is created under a fresh temporary name beside its final name.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/FileDescriptor.h"

namespace veltrix::platform {

/// Writes all `size` bytes, retrying short writes and EINTR.
bool WriteAll(int fd, const char* data, std::size_t size);
inline bool WriteAll(int fd, std::string_view text) { return WriteAll(fd, text.data(), text.size()); }

/// Copies everything readable from `from` to `to`.
bool CopyContent(int from, int to);

/// The temporary name written beside `fileName` (a name without folder), made
/// from a random `tag`: ".NAME.tmp-TAG", with NAME cut (at a character
/// boundary) so that the whole stays within NAME_MAX bytes.
std::string TemporaryNameFor(std::string_view fileName, unsigned tag);

/// A fresh hidden name for a short-lived entry of ours, ".veltrix-PURPOSE-"
/// and 16 random hex digits: where a file is claimed before it is removed, or
/// a link is made before it is swapped in.
std::string PrivateName(std::string_view purpose);

/// The private name of an act announced with `token`: ".veltrix-PURPOSE-TOKEN"
/// ("removing", "copying", "linking"), the same every time, so that after a
/// crash the entry can be found again. Empty when the token can't be part of
/// a file name (see IsUsableToken).
std::string PrivateName(std::string_view purpose, std::string_view token);

/// The private name of an act: PrivateName(purpose, token), or with no
/// token (an act no journal announced), a fresh random one. Empty when the
/// token is not usable.
std::string PrivateNameOf(std::string_view purpose, std::string_view token);

/// True when `token` is 1 to 64 letters, digits, "-" or "_": a tag that can
/// stand in a file name as it is.
bool IsUsableToken(std::string_view token);

/// Creates a new, empty file under a fresh TemporaryNameFor(name) in the open
/// folder `folderFd`; never follows or replaces anything. `created` receives
/// the temporary name.
FileDescriptor CreateTemporaryAt(int folderFd, std::string_view name, mode_t mode, std::string& created);

}  // namespace veltrix::platform
