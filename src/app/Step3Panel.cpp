// Placeholder until the Step 3 panel is built: an empty panel.
#include "app/Step3Panel.h"

namespace veltrix::app {

Step3Panel::Step3Panel(Services, QWidget* parent) : QWidget(parent) {
  setObjectName("picStep3");
}
Step3Panel::~Step3Panel() = default;
void Step3Panel::SetScanResults(const scan::DuplicateTable*, std::int64_t) {}
void Step3Panel::ClearForNewScan() {}
void Step3Panel::FixDuplicates() {}
void Step3Panel::OnStep3Tab(bool) {}
void Step3Panel::SetPathColumnWidth(int) {}
bool Step3Panel::IsBusy() const { return false; }
void Step3Panel::ReleasePreview() {}

}  // namespace veltrix::app
