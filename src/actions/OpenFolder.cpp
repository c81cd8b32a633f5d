/*
 * Takes the focused row's folder, checks that it still exists through the file operations, and
 * only then asks the shell to open it.
 */
#include "actions/OpenFolder.h"

#include <optional>

#include "actions/ActionContext.h"
#include "platform/FileOperations.h"
#include "platform/Shell.h"
#include "results/ResultRow.h"

namespace veltrix::actions {

void OpenContainingFolder(ActionContext& context) {
  const std::optional<std::size_t> focused = context.rows.focused();
  if (!focused) return;
  const std::string folder = context.rows.at(*focused).folder;
  if (!context.files.Exists(folder)) return;
  context.shell.OpenFolder(folder);
}

}  // namespace veltrix::actions
