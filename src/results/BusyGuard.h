#pragma once

// One guard for the long runs of Step 3. A list build, a batch (delete, copy,
// move) and an export yield to the event loop while they run; the events they
// let through must not start a second build or any command that changes,
// removes or acts on rows (the Manage button, the grid's menu, the Step 3
// tab's rebuild), or the running loop would walk rows that are no longer there.

#include <optional>

namespace veltrix::results {

enum class BusyKind {
  ListBuild,
  DeleteBatch,
  CopyBatch,
  MoveBatch,
  Export,
  ClearResolved,
  /// Select All / None / All Duplicates: they rewrite every row's check box.
  Selection,
  /// Open folder, rename and single delete: they read the focused row across
  /// a modal dialog or the desktop's opener.
  SingleFile,
};

class BusyGuard;

/// Holds the guard while alive; ends the run when destroyed. Empty (false)
/// when the guard refused.
class BusyToken {
 public:
  BusyToken() = default;
  BusyToken(BusyToken&& other) noexcept;
  BusyToken& operator=(BusyToken&& other) noexcept;
  BusyToken(const BusyToken&) = delete;
  BusyToken& operator=(const BusyToken&) = delete;
  ~BusyToken();

  explicit operator bool() const { return guard_ != nullptr; }
  /// Ends the run early (the destructor does it otherwise).
  void Release();

 private:
  friend class BusyGuard;
  explicit BusyToken(BusyGuard* guard) : guard_(guard) {}
  BusyGuard* guard_ = nullptr;
};

class BusyGuard {
 public:
  BusyGuard() = default;
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

  /// Starts a run of `kind`, or refuses (an empty token) while any run is going.
  [[nodiscard]] BusyToken TryBegin(BusyKind kind);
  bool busy() const { return running_.has_value(); }
  /// The run going on, if any.
  std::optional<BusyKind> running() const { return running_; }

 private:
  friend class BusyToken;
  std::optional<BusyKind> running_;
};

}  // namespace veltrix::results
