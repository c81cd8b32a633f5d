/*
 * Builds the --help text. make_help writes the usage lines and the description, then collects the
 * option groups in first-seen order. For each group it pads every option's OptionColumn out to
 * kDescriptionColumn and adds the description through Wrap. The footer closes the text.
 */
#include "cli/HelpFormatter.h"

#include <algorithm>
#include <sstream>

namespace veltrix::cli {

std::string HelpFormatter::Wrap(const std::string& text, std::size_t indent, std::size_t width) {
  std::string out;
  std::size_t column = indent;  // the caller has already written the indent
  std::istringstream words(text);
  std::string word;
  bool lineStart = true;
  // The stream splits on any whitespace, so runs of spaces and newlines in a description collapse
  // to single spaces.
  while (words >> word) {
    // A word moves to a new line only when it is not at a line start, so a word wider than the
    // line is written whole. For example, at column 75 with width 79, "folder" needs 82 and goes
    // to a new line at column 30.
    if (!lineStart && column + 1 + word.size() > width) {
      out += "\n" + std::string(indent, ' ');
      column = indent;
      lineStart = true;
    }
    if (!lineStart) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    lineStart = false;
  }
  return out;
}

std::string HelpFormatter::OptionColumn(const CLI::Option& option) {
  std::string column = "  ";
  const auto& shorts = option.get_snames();
  const auto& longs = option.get_lnames();
  // Four blanks stand in for "-x, " so that long names line up: "      --json".
  column += shorts.empty() ? "    " : "-" + shorts.front() + (longs.empty() ? "" : ", ");
  if (!longs.empty()) column += "--" + longs.front();
  if (!option.get_type_name().empty()) {
    const std::string placeholder = option.get_type_name();
    // A long name takes "=", and a lone short name takes a space: "-x FOLDER".
    column += (longs.empty() ? " " : "=") + placeholder;
  }
  return column;
}

std::string HelpFormatter::make_help(const CLI::App* app, std::string name, CLI::AppFormatMode) const {
  std::string out;
  for (std::size_t i = 0; i < usages_.size(); ++i) {
    out += (i == 0 ? "Usage: " : "  or:  ") + name + " " + usages_[i] + "\n";
  }
  out += app->get_description() + "\n";

  std::vector<std::string> groups;
  const std::vector<const CLI::Option*> options =
      app->get_options([](const CLI::Option* option) { return option->nonpositional() && !option->get_group().empty(); });
  for (const CLI::Option* option : options) {
    if (std::find(groups.begin(), groups.end(), option->get_group()) == groups.end()) {
      groups.push_back(option->get_group());
    }
  }
  if (!groups.empty()) out += "\nOptions:\n";
  for (const std::string& group : groups) {
    out += "\n" + group + ":\n";
    for (const CLI::Option* option : options) {
      if (option->get_group() != group) continue;
      std::string line = OptionColumn(*option);
      // The +2 keeps at least two spaces before the description. A 29-character column needs 31
      // and so puts the description on the next line at column 30.
      if (line.size() + 2 > kDescriptionColumn) {
        line += "\n" + std::string(kDescriptionColumn, ' ');
      } else {
        line += std::string(kDescriptionColumn - line.size(), ' ');
      }
      out += line + Wrap(option->get_description(), kDescriptionColumn, kWidth) + "\n";
    }
  }
  const std::string footer = app->get_footer();
  if (!footer.empty()) out += "\n" + footer + "\n";
  return out;
}

}  // namespace veltrix::cli
