#pragma once

// What ShowStep1, ShowStep2 and ShowStep3 change: the three tab pictures, then
// the visibility of the three step panels and of their status bars. The current
// step is not stored anywhere else: it is the step whose panel is visible.
// Switching only changes what is shown; it never starts or stops anything.

#include <array>
#include <string_view>

namespace veltrix::window {

enum class Step { One = 1, Two = 2, Three = 3 };

inline constexpr std::array<std::string_view, 3> kStepTabs = {"imgStep1", "imgStep2", "imgStep3"};
inline constexpr std::array<std::string_view, 3> kStepPanels = {"picStep1", "picStep2", "picStep3"};
inline constexpr std::array<std::string_view, 3> kStepStatusBars = {
    "picStep1Status", "picStep2Status", "picStep3Status"};

struct StepView {
  Step step;
  /// Picture of imgStep1, imgStep2, imgStep3: white for the current step, blue
  /// for the others.
  std::array<std::string_view, 3> tabPictures;
  /// Visibility of panel i and of status bar i alike.
  std::array<bool, 3> visible;
};

/// ShowStep1, ShowStep2, ShowStep3 as one table.
const StepView& ShowStep(Step step);

}  // namespace veltrix::window
