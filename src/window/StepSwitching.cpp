/*
 * ShowStep returns one row of a static table, giving a white tab picture for the chosen step, blue
 * tabs for the others and which panel shows; any value but Two or Three returns step One's row.
 */
#include "window/StepSwitching.h"

namespace veltrix::window {

const StepView& ShowStep(Step step) {
  static constexpr std::array<StepView, 3> views = {{
      {Step::One, {"imgMainWhite1", "imgMainBlue2", "imgMainBlue3"}, {true, false, false}},
      {Step::Two, {"imgMainBlue1", "imgMainWhite2", "imgMainBlue3"}, {false, true, false}},
      {Step::Three, {"imgMainBlue1", "imgMainBlue2", "imgMainWhite3"}, {false, false, true}},
  }};
  switch (step) {
    case Step::Two:
      return views[1];
    case Step::Three:
      return views[2];
    case Step::One:
      break;
  }
  return views[0];
}

}  // namespace veltrix::window
