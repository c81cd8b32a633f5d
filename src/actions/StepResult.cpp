/*
 * Builds the StepResult values the front ends print. StayText turns a stay reason into words, and
 * Stayed wraps one as a skipped step. FromError sends an error that carries a stay reason through
 * Stayed and makes any other error a failure with the system's text.
 */
#include "actions/StepResult.h"

namespace veltrix::actions {

std::string StayText(StayReason reason, bool fromList) {
  switch (reason) {
    // Only this reason's words depend on fromList; every other text is the same for a scan and a
    // list.
    case StayReason::ChangedSinceScan: return fromList ? "changed since the list was read" : "changed since the scan";
    case StayReason::NoLongerThere: return "no longer there";
    case StayReason::LastCopy: return "the last remaining copy";
    case StayReason::NotDuplicate: return "not a duplicate: its contents differ";
    case StayReason::SameFile: return "already the same file as the kept one";
    case StayReason::OtherFileSystem: return "on another file system than the kept file";
    case StayReason::OtherOwnerOrMode: return "owner, group or permissions differ from the kept file";
    case StayReason::NoPlaceBelowTarget: return "its path can't be placed below the target folder";
    case StayReason::WriteProtected: return "write-protected";
    case StayReason::NotInTrash: return "no longer in the trash";
    case StayReason::NameTaken: return "its name is taken";
    case StayReason::NothingToRestore: return "nothing to restore";
    case StayReason::KeptPictureSmaller: return "the kept picture is smaller";
  }
  return {};
}

StepResult Stayed(std::string path, StayReason reason, bool fromList) {
  StepResult result;
  result.outcome = StepOutcome::Skipped;
  result.path = std::move(path);
  result.stay = reason;
  result.reason = StayText(reason, fromList);
  return result;
}

StepResult FromError(std::string path, const platform::FsError& error, bool fromList) {
  if (error.stay) return Stayed(std::move(path), *error.stay, fromList);
  StepResult result;
  result.outcome = StepOutcome::Failed;
  result.path = std::move(path);
  result.error = error.code;
  // With no system error number, the error's own description is used, or a generic phrase when
  // that is empty; otherwise both are joined, as "doing: system text", or the system text alone
  // when there is no description.
  if (error.code == 0) {
    result.reason = error.doing.empty() ? "it could not be done" : error.doing;
  } else {
    result.reason = error.doing.empty() ? error.SystemText() : error.doing + ": " + error.SystemText();
  }
  return result;
}

}  // namespace veltrix::actions
