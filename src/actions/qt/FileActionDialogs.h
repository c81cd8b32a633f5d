#pragma once

// The delete dialog (`frmDelete`) and the rename dialog (`frmRename`), shown
// modally over `owner`.

#include <optional>
#include <string>
#include <string_view>

#include "actions/ActionDialogs.h"

class QWidget;

namespace veltrix::platform {
class Dialogs;
}

namespace veltrix::actions {

/// frmDelete: opens with the recycle method chosen. The confirmed method, or
/// nothing for No / the close box.
std::optional<DeleteMethod> RunDeleteDialog(QWidget* owner);

/// frmRename: prefilled with `currentName`; Yes runs `validate` and keeps the
/// dialog open while it returns a message (shown through `dialogs`). The
/// accepted text exactly as typed, or nothing for No / the close box.
std::optional<std::string> RunRenameDialog(QWidget* owner, std::string_view currentName,
                                           const NewNameValidator& validate,
                                           platform::Dialogs& dialogs);

}  // namespace veltrix::actions
