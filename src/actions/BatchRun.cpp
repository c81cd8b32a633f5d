/*
 * Runs an action over the checked, unresolved rows of the result list while the grid is hidden
 * behind a banner. BatchScreen sets up the progress bar and banner in its constructor and undoes
 * them in its destructor, so the grid comes back on every way out of RunBatch, an exception
 * included.
 */
#include "actions/BatchRun.h"

#include "actions/ActionContext.h"
#include "platform/Yielder.h"
#include "results/ResultRow.h"

namespace veltrix::actions {

BatchScreen::BatchScreen(results::Step3Surface& surface, results::Banner banner, std::size_t maximum)
    : surface_(surface), maximum_(static_cast<long>(maximum)) {
  surface_.SetProgressPosition(0);
  surface_.SetProgressMaximum(maximum_);
  surface_.SetProgressVisible(true);
  surface_.SetGridVisible(false);
  surface_.ShowBanner(banner);
}

BatchScreen::~BatchScreen() {
  // The bar is filled to its maximum before it is hidden.
  surface_.SetProgressPosition(static_cast<double>(maximum_));
  surface_.SetGridVisible(true);
  surface_.ShowBanner(results::Banner::None);
  surface_.SetProgressVisible(false);
}

std::size_t RunBatch(ActionContext& context, results::Banner banner, std::size_t maximum,
                     const std::function<bool(const platform::ScannedFile& file)>& act) {
  BatchScreen screen(context.surface, banner, maximum);
  std::size_t handled = 0;
  // count is fixed at the start, so rows added while the act yields are not visited; the second
  // bound ends the loop if rows were removed.
  const std::size_t count = context.rows.size();
  for (std::size_t i = 0; i < count && i < context.rows.size(); ++i) {
    const results::ResultRow& row = context.rows.at(i);
    if (row.checked && !row.managed) {
      context.surface.SetProgressPosition(static_cast<double>(i));
      // Copies: the act may yield, and the rows may change meanwhile.
      const std::string fullPath = row.fullPath;
      const platform::ScanRecord record = row.record;
      // SetManaged runs only while index i still exists after the act, which may have yielded.
      if (act({fullPath, record}) && i < context.rows.size()) {
        context.rows.SetManaged(i);
        ++handled;
      }
    }
    // Yields for every row, unchecked ones included, so a long run of skipped rows still lets the
    // event loop work.
    context.yielder.Yield();
  }
  return handled;
}

}  // namespace veltrix::actions
