// The client on two screens side by side (two-screens.json): the primary one of 800 x 600 at
// (0, 0), and one of 640 x 480 at (800, 120) to its right.
#include "tests/client/ClientTestSupport.h"
#include "tests/client/SavedPosition.h"

using namespace clienttest;

namespace {

TEST(TwoScreens, EveryScreenPrimaryFirst) {
  ASSERT_EQ(Screen->MonitorCount(), 2);
  EXPECT_EQ(Screen->MonitorWorkareaRect(0), Rect(0, 0, 800, 600));
  EXPECT_EQ(Screen->MonitorWorkareaRect(1), Rect(800, 120, 1440, 600));
  EXPECT_THROW(Screen->MonitorWorkareaRect(2), EStringListError);
  EXPECT_THROW(Screen->MonitorWorkareaRect(-1), EStringListError);
}

INSTANTIATE_TEST_SUITE_P(
    TwoScreens, SavedPosition,
    ::testing::Values(SavedPositionCase{"OnTheSecondScreen", 900, 200, true},
                      SavedPositionCase{"AcrossBothScreens", 500, 300, true},
                      SavedPositionCase{"RightOfThePrimaryAboveTheSecond", 850, 20, false},
                      SavedPositionCase{"StripBottomEightPixelsOnTheSecond", 850, 105, true},
                      SavedPositionCase{"BelowTheSecond", 900, 600, false}),
    [](const auto& Info) { return std::string(Info.param.name); });

}  // namespace
