#include "settings/IniFile.h"

#include <cstddef>
#include <vector>

namespace veltrix::settings {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

enum class LineKind { Other, Section, Key };

/// One physical line: its text without the line ending, and the ending itself.
struct Line {
  std::string_view body;
  std::string_view ending;
  LineKind kind = LineKind::Other;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // key lines: the trimmed value
  std::size_t valueStart = 0;  // key lines: where the value begins in body
};

Line Classify(std::string_view body, std::string_view ending) {
  Line line;
  line.body = body;
  line.ending = ending;
  const std::string_view content = Trim(body);
  if (content.empty() || content.front() == ';' || content.front() == '#') return line;
  if (content.front() == '[') {
    const std::size_t close = content.rfind(']');
    if (close == std::string_view::npos) return line;
    line.kind = LineKind::Section;
    line.name = Trim(content.substr(1, close - 1));
    return line;
  }
  const std::size_t equals = body.find('=');
  if (equals == std::string_view::npos) return line;
  const std::string_view key = Trim(body.substr(0, equals));
  if (key.empty()) return line;
  line.kind = LineKind::Key;
  line.name = key;
  // The blanks after "=" belong to the line's layout, not to the value.
  const std::size_t valueStart = body.find_first_not_of(kBlanks, equals + 1);
  line.valueStart = valueStart == std::string_view::npos ? body.size() : valueStart;
  line.value = Trim(body.substr(equals + 1));
  return line;
}

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    std::string_view body = text.substr(0, newline);
    std::string_view ending;
    if (newline != std::string_view::npos) {
      const bool crlf = !body.empty() && body.back() == '\r';
      if (crlf) body.remove_suffix(1);
      ending = text.substr(body.size(), newline + 1 - body.size());
      text.remove_prefix(newline + 1);
    } else {
      // A CR that ends the text is the start of a line break, not content.
      if (body.ends_with('\r')) {
        body.remove_suffix(1);
        ending = text.substr(body.size());
      }
      text = {};
    }
    lines.push_back(Classify(body, ending));
  }
  return lines;
}

/// Where `key` of `section` is, or where it would go.
struct Location {
  std::optional<std::size_t> keyLine;
  std::optional<std::size_t> insertAfter;  // last non-blank line of the first matching section
};

Location Locate(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
  Location where;
  bool inSection = false;
  bool inFirstSection = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (line.kind == LineKind::Section) {
      inSection = EqualsIgnoringCase(line.name, section);
      inFirstSection = inSection && !where.insertAfter;
      if (inFirstSection) where.insertAfter = i;
      continue;
    }
    if (!inSection) continue;
    if (line.kind == LineKind::Key && EqualsIgnoringCase(line.name, key)) {
      where.keyLine = i;
      return where;
    }
    if (inFirstSection && !Trim(line.body).empty()) where.insertAfter = i;
  }
  return where;
}

std::string_view NewlineOf(const std::vector<Line>& lines) {
  if (!lines.empty() && lines.front().ending == "\r\n") return "\r\n";
  return "\n";
}

}  // namespace

std::optional<std::string> FindIniValue(std::string_view text, std::string_view section,
                                        std::string_view key) {
  const std::vector<Line> lines = SplitLines(text);
  const Location where = Locate(lines, section, key);
  if (!where.keyLine) return std::nullopt;
  return std::string(lines[*where.keyLine].value);
}

bool IsStorableEntry(std::string_view section, std::string_view key, std::string_view value) {
  constexpr std::string_view kLineBreaks = "\r\n";
  // Names are read back trimmed, so they must not begin or end with blanks.
  if (section.empty() || key.empty() || Trim(section) != section || Trim(key) != key) return false;
  if (section.find_first_of("]\r\n") != std::string_view::npos) return false;
  if (key.find_first_of("=\r\n") != std::string_view::npos) return false;
  if (key.front() == '[' || key.front() == ';' || key.front() == '#') return false;
  return value.find_first_of(kLineBreaks) == std::string_view::npos;
}

std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value) {
  const std::vector<Line> lines = SplitLines(text);
  const std::string_view newline = NewlineOf(lines);
  const Location where = Locate(lines, section, key);

  std::string out;
  out.reserve(text.size() + section.size() + key.size() + value.size() + 8);
  if (text.starts_with(kUtf8Bom)) out += kUtf8Bom;
  // A line that ended the text without a line break (or with a lone CR) gets
  // a whole one when something follows it.
  const auto completeEnding = [&](const Line& line) {
    if (line.ending.empty()) out += newline;
    if (line.ending == "\r") out += "\n";
  };
  const auto endLine = [&](const Line& line) {
    out += line.ending;
    completeEnding(line);
  };

  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (where.keyLine == i) {
      if (line.value == Trim(value)) {
        out += line.body;  // the same value: the line stays byte for byte
      } else {
        // Blanks that begin the value are the value's own; the line's layout
        // blanks after "=" are kept only when the value brings none.
        const bool valueHasBlanks = !value.empty() && kBlanks.find(value.front()) != std::string_view::npos;
        out += line.body.substr(0, valueHasBlanks ? line.body.find('=') + 1 : line.valueStart);
        out += value;
      }
      out += line.ending;
      continue;
    }
    out += line.body;
    if (!where.keyLine && where.insertAfter == i) {
      endLine(line);
      out.append(key).append("=").append(value);
      if (!line.ending.empty() || i + 1 < lines.size()) out += newline;
      continue;
    }
    if (i + 1 < lines.size()) {
      endLine(line);
    } else {
      out += line.ending;
    }
  }
  if (where.keyLine || where.insertAfter) return out;

  if (!lines.empty()) {
    completeEnding(lines.back());
    if (!Trim(lines.back().body).empty()) out += newline;
  }
  out.append("[").append(section).append("]").append(newline);
  out.append(key).append("=").append(value).append(newline);
  return out;
}

}  // namespace veltrix::settings
