#pragma once

// At start, both programs (and `veltrix-cli --recover`) resolve the acts a
// crash cut short: every intent in the journal without a result, while no
// run of any process is acting. Each is resolved by the platform's rules
// (put back, or finished), and the outcome is written to the journal.

#include <cstddef>
#include <string>
#include <vector>

namespace veltrix::platform {
class InFlightRecovery;
}

namespace veltrix::actions {

class Journal;

struct RecoveredAct {
  std::string path;
  std::string action;  // "trash", "move", ...
  bool finished = false;   // the act had happened, or was finished now
  bool needsUser = false;  // left as found
  std::string note;
};

struct RecoveryReport {
  bool ran = false;  // false: another run was acting, so nothing was looked at
  std::vector<RecoveredAct> acts;
};

RecoveryReport RecoverUnfinished(Journal& journal, platform::InFlightRecovery& recovery);

/// The one message that tells the user what was recovered: a line per act
/// (the first few), or "" when there was nothing to recover.
std::string RecoveryMessage(const RecoveryReport& report);

}  // namespace veltrix::actions
