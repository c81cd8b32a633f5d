#pragma once

namespace veltrix::platform {

/// A scan keeps folders and files open while it compares; lets the process
/// open as many as the system allows it (at most 65536).
void RaiseOpenFileLimit();

}  // namespace veltrix::platform
