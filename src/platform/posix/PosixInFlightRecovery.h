#pragma once

// Resolving acts a crash interrupted, on this machine's file systems: every
// private name an act can leave (".veltrix-removing-TOKEN",
// ".veltrix-copying-TOKEN", ".veltrix-linking-TOKEN"), its target and its
// trash entry are looked at through folder handles. A claimed name goes back
// to its own name when that is free; a temporary copy or link goes only
// while the file it was made from is verified in place; an act found
// finished except for its last step is finished. A taken name is reported,
// never replaced.

#include "platform/InFlight.h"

namespace veltrix::platform {

class PosixInFlightRecovery final : public InFlightRecovery {
 public:
  InFlightOutcome Resolve(const InFlightAct& act) override;
};

}  // namespace veltrix::platform
