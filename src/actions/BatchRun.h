#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/FileRecord.h"
#include "results/Step3Surface.h"

namespace veltrix::actions {

struct ActionContext;

/// The grid hidden behind a banner and the list bar shown while a batch runs;
/// the grid comes back however the run ends.
class BatchScreen {
 public:
  BatchScreen(results::Step3Surface& surface, results::Banner banner, std::size_t maximum);
  ~BatchScreen();
  BatchScreen(const BatchScreen&) = delete;
  BatchScreen& operator=(const BatchScreen&) = delete;

 private:
  results::Step3Surface& surface_;
  long maximum_;
};

/// Runs `act` on the scanned file of every checked, unresolved row in grid order,
/// with the grid hidden behind `banner` and the list bar showing the row index
/// against `maximum`. A row whose file was handled becomes resolved; a failure
/// leaves the row as it was and says nothing. Yields after every row. Returns
/// how many files were handled.
std::size_t RunBatch(ActionContext& context, results::Banner banner, std::size_t maximum,
                     const std::function<bool(const platform::ScannedFile& file)>& act);

}  // namespace veltrix::actions
