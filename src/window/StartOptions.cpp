/*
 * Reads the command line in one left-to-right pass before Qt starts. Plain arguments become
 * folders, and a help or version request ends the pass at once. Qt's own options are stepped over
 * together with their values, and the first remaining dash argument is kept as the bad option. The
 * text functions give what is printed for each request.
 */
#include "window/StartOptions.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "BuildInfo.h"

namespace veltrix::window {
namespace {

/// The options QGuiApplication and QApplication take out of the arguments
/// themselves, with one dash or two.
constexpr std::array<std::string_view, 13> kQtOptionsWithValue = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle", "session", "style", "stylesheet", "display", "geometry",
    "title"};
constexpr std::array<std::string_view, 7> kQtFlags = {
    "reverse", "widgetcount", "nograb", "dograb", "sync", "testability", "qmljsdebugger"};

template <std::size_t N>
bool Holds(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

/// How many arguments a Qt option takes up (1 or 2), 0 when it is none.
int QtOptionLength(std::string_view argument, bool valueFollows) {
  // Drops two leading dashes when they are present, else one, so "--style=fusion" becomes
  // "style=fusion".
  std::string_view name = argument.substr(argument.starts_with("--") ? 2 : 1);
  const std::size_t equals = name.find('=');
  if (equals != std::string_view::npos) {
    name = name.substr(0, equals);
    // With an inline value the option takes up only its own argument, whether it is a valued
    // option or a flag.
    return Holds(kQtOptionsWithValue, name) || Holds(kQtFlags, name) ? 1 : 0;
  }
  if (Holds(kQtFlags, name)) return 1;
  // A valued option given as the last argument counts as 1, so the caller never steps past argc.
  if (Holds(kQtOptionsWithValue, name)) return valueFollows ? 2 : 1;
  return 0;
}

}  // namespace

StartArguments ReadStartArguments(int argc, const char* const* argv) {
  StartArguments result;
  bool onlyFolders = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // Anything after "--", an empty argument and any argument that does not start with a dash is a
    // folder.
    if (onlyFolders || argument.size() < 2 || argument.front() != '-') {
      // A lone "-" is a folder named so; it has no meaning as an option.
      result.folders.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      onlyFolders = true;
      continue;
    }
    // Help or version wins even over an earlier bad option, whose text is cleared. Later arguments
    // are not read, so "--version -h" shows the version.
    if (argument == "-h" || argument == "--help" || argument == "--version") {
      result.request = argument == "--version" ? StartRequest::ShowVersion : StartRequest::ShowHelp;
      result.badOption.clear();
      return result;
    }
    if (const int length = QtOptionLength(argument, i + 1 < argc); length > 0) {
      // Only length - 1 is added because the loop's ++i skips the other argument; for "-platform
      // offscreen" this skips the value.
      i += length - 1;
      continue;
    }
    // Only the first unknown option is kept, and the loop goes on so that a later -h or --version
    // can still win.
    if (result.request == StartRequest::OpenWindow) {
      result.request = StartRequest::BadOption;
      result.badOption = argument;
    }
  }
  return result;
}

std::string StartHelpText() {
  return "Usage: veltrix [OPTION]... [FOLDER]...\n"
         "Finds duplicate files and helps you get rid of them, in a window: pick the\n"
         "folders to search, scan, then trash, delete, copy, move or rename the\n"
         "duplicates. Each FOLDER given starts in the list of folders to search.\n"
         "For scripts, use veltrix-cli.\n"
         "\n"
         "Options:\n"
         "  -h, --help     Print this help and exit\n"
         "  --version      Print the version and exit\n"
         "  --             Take every later argument as a folder\n"
         "\n"
         "Qt's own options, such as -platform NAME and -style NAME, are passed on to Qt.\n"
         "Without a display the window says so and exits with status 1; an unknown\n"
         "option prints this help and exits with status 2.\n";
}

std::string BadOptionText(const std::string& option) {
  return "veltrix: unknown option '" + option + "'\n";
}

std::string StartVersionText() { return "veltrix " VELTRIX_VERSION "\n"; }

}  // namespace veltrix::window
