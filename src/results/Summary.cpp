#include "results/Summary.h"

#include "paths/Formatters.h"
#include "results/Selection.h"

namespace veltrix::results {

std::string Step3SummaryText(const ResultList& list, platform::Yielder& yielder,
                             const SummaryInputs& inputs) {
  // The pieces are computed in the order they appear: a yield inside a sum may
  // let the rows change, and each piece shows the rows as they were when read.
  std::string text = "Step 3. Manage Duplicates  -  Original Files: ";
  text += inputs.totalFilesText;
  text += ";     Duplicates: ";
  text += std::to_string(list.size());
  text += ";     Disk Space Used: ";
  text += paths::FormatSize(SumUnresolvedSize(list, yielder), inputs.decimalPoint);
  text += ";     Selected: ";
  text += std::to_string(CountSelectedRows(list));
  text += " / ";
  text += std::to_string(list.size());
  text += "   ";
  text += " ( ";
  text += paths::FormatSize(SumSelectedSize(list, yielder), inputs.decimalPoint);
  text += " ) ";
  return text;
}

std::string CompactSummaryText(std::string_view text) {
  std::string compact;
  compact.reserve(text.size());
  for (const char c : text) {
    if (c == ' ' && (compact.empty() || compact.back() == ' ' || compact.back() == '(')) continue;
    if (c == ')' && !compact.empty() && compact.back() == ' ') compact.pop_back();
    compact += c;
  }
  while (!compact.empty() && compact.back() == ' ') compact.pop_back();
  return compact;
}

void UpdateStep3Summary(const Step3Context& context) {
  context.surface.SetStatusText(Step3SummaryText(context.list, context.yielder, context.summary));
}

}  // namespace veltrix::results
