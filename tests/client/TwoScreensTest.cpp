// The client on two screens side by side (two-screens.json): the primary one of 800 x 600 at
// (0, 0), and one of 640 x 480 at (800, 120) to its right.
#include "tests/client/ClientTestSupport.h"

using namespace clienttest;

namespace {

TEST(TwoScreens, EveryScreenPrimaryFirst) {
  ASSERT_EQ(Screen->MonitorCount(), 2);
  EXPECT_EQ(Screen->MonitorWorkareaRect(0), Rect(0, 0, 800, 600));
  EXPECT_EQ(Screen->MonitorWorkareaRect(1), Rect(800, 120, 1440, 600));
  EXPECT_THROW(Screen->MonitorWorkareaRect(2), EStringListError);
  EXPECT_THROW(Screen->MonitorWorkareaRect(-1), EStringListError);
}

// A saved position is kept wherever some screen shows enough of the title strip to drag it.
struct SavedPlaceCase {
  const char* name;
  int x, y;
  bool kept;
};

class SavedPlaceOnTwoScreens : public ClientWindows, public ::testing::WithParamInterface<SavedPlaceCase> {};

TEST_P(SavedPlaceOnTwoScreens, IsKeptWhereAScreenShowsTheTitleStrip) {
  const SavedPlaceCase& c = GetParam();
  WriteLocalIni();
  Start();
  const int firstLeft = Form1->Left(), firstTop = Form1->Top();
  FreeWindows();

  WriteIni("[Window]\r\nPos.X=" + std::to_string(c.x) + "\r\nPos.Y=" + std::to_string(c.y) +
           "\r\n[NetWork]\r\nLocal=1\r\n");
  Start();
  EXPECT_EQ(Form1->Left(), c.kept ? c.x : firstLeft);
  EXPECT_EQ(Form1->Top(), c.kept ? c.y : firstTop);
}

INSTANTIATE_TEST_SUITE_P(
    Places, SavedPlaceOnTwoScreens,
    ::testing::Values(SavedPlaceCase{"OnTheSecondScreen", 900, 200, true},
                      SavedPlaceCase{"AcrossBothScreens", 500, 300, true},
                      SavedPlaceCase{"RightOfThePrimaryAboveTheSecond", 850, 20, false},
                      SavedPlaceCase{"StripBottomEightPixelsOnTheSecond", 850, 105, true},
                      SavedPlaceCase{"BelowTheSecond", 900, 600, false}),
    [](const auto& Info) { return std::string(Info.param.name); });

}  // namespace
