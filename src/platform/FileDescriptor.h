#pragma once

#include <utility>

namespace veltrix::platform {

/// Owns an open file descriptor and closes it at the end of its scope. The one
/// place descriptors are closed: code holds them in this and moves it around.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  /// Gives up ownership without closing.
  int release() { return std::exchange(fd_, -1); }
  /// Closes now and reports whether the close succeeded (it can report a
  /// delayed write error).
  bool Close();

 private:
  int fd_ = -1;
};

}  // namespace veltrix::platform
