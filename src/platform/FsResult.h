#pragma once

// What a file operation came to: its value, or why it did not happen. A file
// left alone on purpose (it changed since the scan, it is gone, a link would
// change what its name grants...) carries the reason it stayed; any other
// failure carries the system's error number, what was being done and to
// which path. Nothing reads errno after a bool.

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace veltrix::platform {

/// Why a file stays where it is. One list for every front end and method;
/// the printed words are StayReasonText's.
enum class StayReason {
  ChangedSinceScan,    // not the file the scan (or the list) saw
  NoLongerThere,       // its name leads nowhere now
  LastCopy,            // no other copy with the same content stays
  NotDuplicate,        // its content differs from every other member of its group
  SameFile,            // another name of the kept file (a hard link)
  OtherFileSystem,     // a link can't reach the kept file
  OtherOwnerOrMode,    // a link would change what the duplicate's name grants
  NoPlaceBelowTarget,  // a path with "." or ".." can't be placed below the move's folder
  WriteProtected,      // permanent delete leaves a file its owner may not write
  NotInTrash,          // undo: the entry was emptied from the trash or restored by hand
  NameTaken,           // undo: something else now has the file's name
  NothingToRestore,    // undo: a delete or a reflink leaves nothing to put back
  KeptPictureSmaller,  // similar pictures: the picture that stays has fewer pixels
};

/// A failed operation: the error number, what was being done ("moving to
/// the trash") and the path it was done to; `stay` when the file was left
/// alone on purpose. With no error number and no `stay`, `doing` is the
/// whole reason in words (Refused).
struct FsError {
  int code = 0;
  std::string doing;
  std::string path;
  std::optional<StayReason> stay;

  static FsError System(int code, std::string doing, std::string path) {
    return {code, std::move(doing), std::move(path), std::nullopt};
  }
  static FsError Stays(StayReason reason, std::string path = {}) {
    return {0, {}, std::move(path), reason};
  }
  /// An operation the system can't do here, said in full words; nothing
  /// was changed.
  static FsError Refused(std::string words, std::string path) {
    return {0, std::move(words), std::move(path), std::nullopt};
  }
  /// The system's words for `code` ("Permission denied"); for a refusal, "".
  std::string SystemText() const { return code != 0 ? std::strerror(code) : std::string(); }
};

/// The value of an operation that worked, or its FsError.
template <typename T = std::monostate>
class [[nodiscard]] FsResult {
 public:
  FsResult() requires std::is_same_v<T, std::monostate> : value_(std::monostate{}) {}
  FsResult(T value) : value_(std::move(value)) {}          // NOLINT: a value is a success
  FsResult(FsError error) : value_(std::move(error)) {}    // NOLINT: an error is a failure

  bool ok() const { return std::holds_alternative<T>(value_); }
  explicit operator bool() const { return ok(); }
  const T& value() const { return std::get<T>(value_); }
  T& value() { return std::get<T>(value_); }
  /// The value, or `fallback` after a failure.
  T value_or(T fallback) const& { return ok() ? value() : std::move(fallback); }
  T value_or(T fallback) && { return ok() ? std::move(value()) : std::move(fallback); }
  const T& operator*() const { return value(); }
  const T* operator->() const { return &value(); }
  const FsError& error() const { return std::get<FsError>(value_); }

 private:
  std::variant<T, FsError> value_;
};

using FsStatus = FsResult<>;

}  // namespace veltrix::platform
