// Placeholder until the two dialogs are built: both answer No.
#include "actions/qt/FileActionDialogs.h"

namespace veltrix::actions {

std::optional<platform::DeleteMethod> RunDeleteDialog(QWidget*) { return std::nullopt; }

std::optional<std::string> RunRenameDialog(QWidget*, std::string_view,
                                           const platform::NewNameValidator&, platform::Dialogs&) {
  return std::nullopt;
}

}  // namespace veltrix::actions
