#pragma once

// The window's own command-line options, read before Qt starts, so that
// --help and --version work without a display.

#include <string>

namespace veltrix::window {

enum class StartRequest { OpenWindow, ShowHelp, ShowVersion };

/// The first of -h, --help or --version among the arguments; anything else
/// (Qt's own options such as -platform NAME) is left to Qt. Reading stops at
/// "--".
StartRequest ReadStartRequest(int argc, const char* const* argv);

/// What `veltrix --help` prints; help2man builds the manual page from it.
std::string StartHelpText();

/// What `veltrix --version` prints: "veltrix" and the version, one line.
std::string StartVersionText();

}  // namespace veltrix::window
