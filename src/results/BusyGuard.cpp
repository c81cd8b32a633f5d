/*
 * Lets only one kind of long task run at a time. A token from TryBegin marks its guard busy and
 * clears it when released, moved over or destroyed.
 */
#include "results/BusyGuard.h"

#include <utility>

namespace veltrix::results {

// The moved-from token forgets the guard, so exactly one token clears running_.
BusyToken::BusyToken(BusyToken&& other) noexcept : guard_(std::exchange(other.guard_, nullptr)) {}

BusyToken& BusyToken::operator=(BusyToken&& other) noexcept {
  if (this != &other) {
    // The busy mark this token already holds is cleared before it takes the other's.
    Release();
    guard_ = std::exchange(other.guard_, nullptr);
  }
  return *this;
}

BusyToken::~BusyToken() { Release(); }

void BusyToken::Release() {
  if (guard_ == nullptr) return;
  guard_->running_.reset();
  guard_ = nullptr;
}

BusyToken BusyGuard::TryBegin(BusyKind kind) {
  // When already busy, the empty token holds no guard and releases nothing.
  if (busy()) return BusyToken();
  running_ = kind;
  return BusyToken(this);
}

}  // namespace veltrix::results
