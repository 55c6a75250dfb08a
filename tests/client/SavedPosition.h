#pragma once
// The saved window position at the start. A position where the title strip would be off every
// screen (after a change of screen or scale) is not taken: the window stands where a first start
// puts it. A strip the user can still take hold of keeps the saved place. One test file of a
// program includes this and gives the cases for its screens.
#include <string>

#include "tests/client/ClientTestSupport.h"

namespace clienttest {

struct SavedPositionCase {
  const char* name;
  int x, y;
  bool kept;
};

class SavedPosition : public ClientWindows, public ::testing::WithParamInterface<SavedPositionCase> {};

TEST_P(SavedPosition, IsTakenOnlyWithTheTitleStripOnAScreen) {
  const SavedPositionCase& c = GetParam();
  WriteLocalIni();
  Start();
  const int firstLeft = Form1->Left(), firstTop = Form1->Top();
  FreeWindows();

  WriteIni("[Window]\r\nPos.X=" + std::to_string(c.x) + "\r\nPos.Y=" + std::to_string(c.y) +
           "\r\n[NetWork]\r\nLocal=1\r\n");
  Start();
  EXPECT_EQ(Form1->Left(), c.kept ? c.x : firstLeft);
  EXPECT_EQ(Form1->Top(), c.kept ? c.y : firstTop);
  EXPECT_TRUE(Form1->RgnBtn1->Visible());
}

}  // namespace clienttest
