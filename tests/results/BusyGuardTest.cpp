/*
 * Tests BusyGuard, which lets one kind of work run at a time. TryBegin returns a BusyToken that
 * tests true when the run began, and the run ends when that token is released or destroyed.
 */
#include "results/BusyGuard.h"

#include <gtest/gtest.h>

#include "results/ListBuilder.h"
#include "results/ResultsTestSupport.h"

namespace veltrix::results {
namespace {

using testing::MakeTable;
using testing::Step3Fixture;

TEST(BusyGuard, RefusesASecondBuildAndRowCommandsWhileABuildYields) {
  BusyGuard guard;
  Step3Fixture f;
  const auto table = MakeTable({{"/a/x", 1, 0}, {"/b/x", 1, 0}});
  int refused = 0;
  // Each yield of the list build tries two more starts, and both must be refused, so refused ends
  // at twice the yield count.
  f.yielder.action = [&](long) {
    // What the events of a yield could try: the Step 3 tab's rebuild, a batch.
    if (!guard.TryBegin(BusyKind::ListBuild)) ++refused;
    if (!guard.TryBegin(BusyKind::DeleteBatch)) ++refused;
    EXPECT_EQ(guard.running(), BusyKind::ListBuild);
  };

  {
    BusyToken token = guard.TryBegin(BusyKind::ListBuild);
    ASSERT_TRUE(token);
    EXPECT_EQ(CreateResultList(table, f.context, {.crashProtection = true, .checkFile = {}}), BuildOutcome::Built);
  }

  EXPECT_GT(refused, 0);
  EXPECT_EQ(refused, 2 * f.yielder.count);
  EXPECT_FALSE(guard.busy());
  EXPECT_TRUE(guard.TryBegin(BusyKind::ClearResolved));
}

TEST(BusyGuard, AMovedTokenEndsTheRunOnce) {
  BusyGuard guard;
  BusyToken outer;
  {
    BusyToken inner = guard.TryBegin(BusyKind::Export);
    // Moving hands the run to outer, so destroying the emptied inner token at the brace must not
    // end it.
    outer = std::move(inner);
  }
  EXPECT_TRUE(guard.busy());
  outer.Release();
  EXPECT_FALSE(guard.busy());
}

}  // namespace
}  // namespace veltrix::results
