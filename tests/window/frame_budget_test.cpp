// Whether a frame fits before a deadline, planned on the slowest recent frame.
#include "hosts/sdl/frame_budget.h"

#include <gtest/gtest.h>

namespace morbi {
namespace {

TEST(FrameBudget, PlansOnTheSlowestRecentFrameFadingByHalfEachSecond) {
  FrameBudget budget;
  EXPECT_EQ(budget.expected_s(0), 0);
  budget.add(0.008, 10.0);  // one slow frame
  budget.add(0.001, 10.1);  // then cheap ones
  budget.add(0.001, 10.2);
  EXPECT_NEAR(budget.expected_s(10.2), 0.008 * 0.8705505632961241, 1e-9);  // 2^-0.2
  EXPECT_NEAR(budget.expected_s(11.0), 0.004, 1e-9);
  EXPECT_NEAR(budget.expected_s(13.0), 0.001, 1e-9);
  budget.add(0.001, 20.0);  // long after, a cheap frame is all there is
  EXPECT_NEAR(budget.expected_s(20.0), 0.001, 1e-9);
}

TEST(FrameBudget, KeepsTheLastTwoMillisecondsFree) {
  FrameBudget budget;
  const struct {
    double now, deadline, refresh;
    bool fits;
  } cases[] = {
      {0, 0.0100, 0, true},        // plenty of time
      {0, 0.0021, 0, true},        // just outside the last 2 ms
      {0, 0.0020, 0, false},       // a free frame still never starts in them
      {0, 0.0150, 0.0167, false},  // a present that waits for the display would not end in time
      {0, 0.0190, 0.0167, true},
  };
  for (const auto& c : cases) EXPECT_EQ(budget.fits(c.now, c.deadline, c.refresh), c.fits) << c.deadline;
  budget.add(0.005, 0);
  EXPECT_FALSE(budget.fits(0, 0.0065, 0)) << "a frame like the last slow one would end in the margin";
  EXPECT_TRUE(budget.fits(0, 0.0075, 0));
}

}  // namespace
}  // namespace morbi
