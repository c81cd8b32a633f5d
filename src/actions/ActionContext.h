#pragma once

// What the Step 3 commands work with: the rows, the screen around the grid,
// and the platform services. The window builds one context; tests build one
// from recording and scripted stand-ins.

#include <functional>

namespace veltrix::results {
class ResultList;
class Step3Surface;
}  // namespace veltrix::results

namespace veltrix::platform {
class Clipboard;
class Dialogs;
class FileOperations;
class Shell;
class Trash;
class Yielder;
}  // namespace veltrix::platform

namespace veltrix::actions {

class ActionDialogs;
class Journal;

/// Window-level steps the commands run at fixed points; the window supplies
/// them (its command rules, summary line and list clearing). An empty function
/// is skipped.
struct CommandHooks {
  /// DisableCommands, before a batch's dialog and run.
  std::function<void()> disableCommands;
  /// EnableCommands, after the run whatever its outcome.
  std::function<void()> enableCommands;
  /// UpdateStep3Summary.
  std::function<void()> updateStep3Summary;
  /// ClearResolved, when the user agrees to it before an export.
  std::function<void()> clearResolved;
};

struct ActionContext {
  results::ResultList& rows;
  results::Step3Surface& surface;
  platform::Dialogs& dialogs;
  /// The commands' own questions (delete method, new name, last copies, undo).
  ActionDialogs& actionDialogs;
  platform::FileOperations& files;
  platform::Trash& trash;
  platform::Clipboard& clipboard;
  platform::Shell& shell;
  platform::Yielder& yielder;
  CommandHooks hooks;
  /// Where every removal is recorded, ahead of its act; none records
  /// nothing, and nothing can then be undone (tests).
  Journal* journal = nullptr;
};

inline void RunHook(const std::function<void()>& hook) {
  if (hook) hook();
}

}  // namespace veltrix::actions
