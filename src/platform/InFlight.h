#pragma once

// Acts the journal announced but never recorded as finished: the program
// stopped (a crash, kill -9, a power cut) between the intent and the result.
// Resolving one looks at the names the act may have left (its private names,
// the target, the trash entry) and either puts things back as they were or
// finishes the act, never removing anything whose original is not verified
// in place, and never replacing a name that is taken.

#include <optional>
#include <string>

#include "platform/FileRecord.h"

namespace veltrix::platform {

enum class InFlightKind {
  Trash,             // path → the trash
  Delete,            // path removed
  Move,              // path → target
  Hardlink,          // path becomes a link to keeper
  Reflink,           // path shares keeper's extents (nothing to resolve)
  RestoreFromTrash,  // undo: target (in the trash) → path
  MoveBack,          // undo: target (where a move put it) → path
  RestoreOwnCopy,    // undo of a hard link: path gets its own copy again
};

/// One announced act, as its intent recorded it.
struct InFlightAct {
  InFlightKind kind = InFlightKind::Trash;
  std::string path;    // the file acted on, or (undo) where it goes back to
  FileStamp stamp;     // that file's identity before the act (undo: the identity it has where it lies)
  std::string keeper;  // Hardlink, RestoreOwnCopy: the kept file
  FileStamp keeperStamp;
  std::string target;  // Move: where it goes; RestoreFromTrash, MoveBack: where it lies now
  std::string token;   // the tag of the act's private names
};

struct InFlightOutcome {
  enum class State {
    NotDone,    // everything is as before the act (private names cleared)
    Done,       // the act had happened, or was finished now
    NeedsUser,  // left as found: a name is taken, or nothing matched
  };
  State state = State::NotDone;
  std::string to;                   // Done: where the file is now (trash entry, target)
  std::optional<FileStamp> result;  // Done: its stamp there
  std::string note;                 // what was found and done, in a few words
};

class InFlightRecovery {
 public:
  virtual ~InFlightRecovery() = default;
  virtual InFlightOutcome Resolve(const InFlightAct& act) = 0;
};

}  // namespace veltrix::platform
