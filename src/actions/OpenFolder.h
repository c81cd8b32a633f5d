#pragma once

namespace veltrix::actions {

struct ActionContext;

/// "Open the Folder Containing this file": shows the focused row's folder in
/// the file manager. Nothing happens without a focused row or when the folder
/// no longer exists. The row's check box and state don't matter.
void OpenContainingFolder(ActionContext& context);

}  // namespace veltrix::actions
