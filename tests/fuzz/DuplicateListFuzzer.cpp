// The list reader on any text: it never fails badly, and whatever it reads
// is written back and read again unchanged in every format.

#include <cstdint>

#include <nlohmann/json.hpp>

#include "FuzzCheck.h"
#include "results/DuplicateListFormats.h"
#include "results/ResultRow.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veltrix::results;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ParsedDuplicateList parsed = ParseDuplicateList(text);
  if (!parsed.ok()) {
    FUZZ_CHECK(parsed.errorLine >= 1);
    return 0;
  }

  std::vector<ResultRow> rows;
  bool nulSafe = true;
  for (std::size_t g = 0; g < parsed.groups.size(); ++g) {
    if (parsed.groups[g].empty()) return 0;  // a header without files is not written back
    for (const std::string& path : parsed.groups[g]) {
      ResultRow row;
      row.group = static_cast<int>(g);
      row.fullPath = path;
      row.sizeText = "1 bytes";
      rows.push_back(row);
      nulSafe = nulSafe && !path.empty() && path.find('\0') == std::string::npos;
    }
  }
  const std::string lists[] = {
      DuplicateListText(rows, "\n"),
      DuplicateListText(rows, "\r\n") + "\r\n",
      nlohmann::json{{"groups", DuplicateListJsonGroups(rows)}}.dump(),
  };
  for (const std::string& list : lists) {
    if (list.find('\0') != std::string::npos) continue;  // a path with a NUL is no file name
    const ParsedDuplicateList again = ParseDuplicateList(list);
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(again.groups == parsed.groups);
  }
  if (nulSafe) {
    const ParsedDuplicateList again = ParseDuplicateList(DuplicateListNullSeparated(rows));
    FUZZ_CHECK(again.ok() && again.groups == parsed.groups);
  }
  return 0;
}
