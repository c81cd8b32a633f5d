#pragma once

// --help in the GNU layout: the usage lines, the description, then one block
// per option group ("Scan options:", ...) with "  -x, --exclude=FOLDER" in the
// left column and the description wrapped beside it, then the footer.
// help2man turns this into a manual page with the options in bold.

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace veltrix::cli {

class HelpFormatter : public CLI::Formatter {
 public:
  /// `usages`: the forms after the program's name, e.g. "[OPTION]... FOLDER...".
  explicit HelpFormatter(std::vector<std::string> usages) : usages_(std::move(usages)) {}

  /// Options in groups, in the order each group first appears; an option
  /// without a group (CLI11's way of hiding one) and positionals are left out.
  std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override;

  /// The left column of one option: "  -x, --exclude=FOLDER", or
  /// "      --json" without a short name.
  static std::string OptionColumn(const CLI::Option& option);

  /// `text` wrapped at `width` columns, every line after the first indented by `indent`.
  static std::string Wrap(const std::string& text, std::size_t indent, std::size_t width);

  static constexpr std::size_t kDescriptionColumn = 30;
  static constexpr std::size_t kWidth = 79;

 private:
  std::vector<std::string> usages_;
};

}  // namespace veltrix::cli
