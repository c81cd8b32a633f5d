#include "window/StartOptions.h"

#include <string_view>

#include "BuildInfo.h"

namespace veltrix::window {

StartRequest ReadStartRequest(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") break;
    if (argument == "-h" || argument == "--help") return StartRequest::ShowHelp;
    if (argument == "--version") return StartRequest::ShowVersion;
  }
  return StartRequest::OpenWindow;
}

std::string StartHelpText() {
  return "Usage: veltrix [OPTION]...\n"
         "Finds duplicate files and helps you get rid of them, in a window: pick the\n"
         "folders to search, scan, then trash, delete, copy, move or rename the\n"
         "duplicates. For scripts, use veltrix-cli.\n"
         "\n"
         "Options:\n"
         "  -h, --help     Print this help and exit\n"
         "  --version      Print the version and exit\n"
         "\n"
         "Qt's own options, such as -platform NAME and -style NAME, are passed on to Qt.\n"
         "Without a display the window says so and exits with status 1.\n";
}

std::string StartVersionText() { return "veltrix " VELTRIX_VERSION "\n"; }

}  // namespace veltrix::window
