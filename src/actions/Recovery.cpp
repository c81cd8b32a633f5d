/*
 * Resolves the journal's unfinished intents one by one while holding the journal for recovery,
 * writes each outcome back as a result, and gathers the acts worth reporting. RecoveryMessage
 * turns that report into one text. The hold must succeed before anything is read, and
 * ReleaseRecovery follows whenever it did.
 */
#include "actions/Recovery.h"

#include <fmt/format.h>

#include "actions/Journal.h"
#include "paths/PathHelpers.h"
#include "platform/InFlight.h"

namespace veltrix::actions {
namespace {

// At most this many acts are named in the message; the rest are counted in a closing line.
constexpr std::size_t kNamedActs = 10;

// Copies the intent's fields into the form the platform's resolver takes; run and step are left
// out.
platform::InFlightAct ActOf(const IntentEntry& intent) {
  platform::InFlightAct act;
  act.kind = intent.kind;
  act.path = intent.path;
  act.stamp = intent.stamp;
  act.keeper = intent.keeper;
  act.keeperStamp = intent.keeperStamp;
  act.target = intent.target;
  act.token = intent.token;
  return act;
}

}  // namespace

RecoveryReport RecoverUnfinished(Journal& journal, platform::InFlightRecovery& recovery) {
  RecoveryReport report;
  // Without the hold, the report returns with ran false and no acts, and nothing is released.
  if (!journal.HoldForRecovery()) return report;
  report.ran = true;
  // A journal that cannot be read is still released, leaving a report that ran with no acts.
  if (const std::optional<JournalContents> contents = journal.Read()) {
    for (const IntentEntry& intent : contents->Unfinished()) {
      const platform::InFlightOutcome outcome = recovery.Resolve(ActOf(intent));
      RecoveredAct act{intent.path, std::string(ActWord(intent.kind)), false, false, outcome.note};
      ResultEntry entry;
      entry.run = intent.run;
      entry.step = intent.step;
      entry.kind = intent.kind;
      entry.path = intent.path;
      entry.keeper = intent.keeper;
      entry.recovered = outcome.note.empty() ? "resolved at start" : outcome.note;
      switch (outcome.state) {
        case platform::InFlightOutcome::State::Done:
          act.finished = true;
          entry.done = true;
          entry.to = outcome.to;
          entry.result = outcome.result;
          // Bytes come from the size recorded in the intent's stamp.
          entry.bytes = intent.stamp.size;
          break;
        // A NotDone act keeps finished and needsUser false, which the message words as "put back".
        case platform::InFlightOutcome::State::NotDone: entry.reason = "cut short; put back as it was"; break;
        case platform::InFlightOutcome::State::NeedsUser:
          act.needsUser = true;
          entry.reason = "cut short; left as found";
          break;
      }
      journal.AddResult(entry);
      // An act that never began and left nothing behind is not worth a word.
      const bool nothingFound = outcome.state == platform::InFlightOutcome::State::NotDone && outcome.note.empty();
      if (!nothingFound) report.acts.push_back(std::move(act));
    }
  }
  journal.ReleaseRecovery();
  return report;
}

std::string RecoveryMessage(const RecoveryReport& report) {
  if (report.acts.empty()) return {};
  const std::size_t count = report.acts.size();
  std::string text = count == 1 ? "Veltrix was stopped in the middle of an action last time; it has been resolved:\n"
                                : fmt::format("Veltrix was stopped in the middle of {} actions last time; they have "
                                              "been resolved:\n",
                                              count);
  // Example: 12 acts give the heading with 12, ten named lines, then "and 2 more."
  for (std::size_t k = 0; k < count && k < kNamedActs; ++k) {
    const RecoveredAct& act = report.acts[k];
    const std::string state = act.needsUser ? "left as found" : act.finished ? "finished" : "put back";
    text += fmt::format("\n{} {}: {}{}", act.action, paths::DisplayPath(act.path), state,
                        act.note.empty() ? std::string() : " (" + act.note + ")");
  }
  if (count > kNamedActs) text += fmt::format("\n\nand {} more.", count - kNamedActs);
  return text;
}

}  // namespace veltrix::actions
