#pragma once

// The window's own command line, read before Qt starts, so that --help,
// --version and a mistyped option work without a display.

#include <string>
#include <vector>

namespace veltrix::window {

enum class StartRequest {
  OpenWindow,
  ShowHelp,
  ShowVersion,
  /// An option that is neither the window's nor Qt's: print the usage to
  /// standard error and end with kUsageExitStatus.
  BadOption,
};

inline constexpr int kUsageExitStatus = 2;

struct StartArguments {
  StartRequest request = StartRequest::OpenWindow;
  /// The FOLDER arguments in the order given, exactly as typed (a relative
  /// one is taken from the current folder when it is added to the list).
  std::vector<std::string> folders;
  /// The option that made the request BadOption.
  std::string badOption;
};

/// The first of -h, --help or --version decides; else the first unknown
/// option makes the request BadOption. Qt's own options (-platform NAME,
/// -style=NAME, -reverse, ...) and their values are left to Qt. Every other
/// argument, and everything after "--", is a folder to search.
StartArguments ReadStartArguments(int argc, const char* const* argv);

/// What `veltrix --help` prints; help2man builds the manual page from it.
std::string StartHelpText();

/// What a bad option prints before the usage line.
std::string BadOptionText(const std::string& option);

/// What `veltrix --version` prints: "veltrix" and the version, one line.
std::string StartVersionText();

}  // namespace veltrix::window
