// The shaped controls and the clock are registered for stored descriptions by their register
// calls, as every other component is, and by nothing before them.
#include <gtest/gtest.h>

#include "components/Clock.h"
#include "components/Region.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Streaming.h"
#include "platform/rtl/Sjis.h"

TEST(ShapeRegistration, ClassesAreRegisteredByTheirCalls) {
  for (const char* name : {"TRgn", "TRgnBtn", "TClock"}) EXPECT_EQ(FindClassInfo(name), nullptr) << name;
  RegisterRegionClasses();
  RegisterClockClass();
  RegisterClockClass();  // again: harmless
  for (const char* name : {"TRgn", "TRgnBtn", "TClock"}) {
    const TClassInfo* info = FindClassInfo(name);
    ASSERT_NE(info, nullptr) << name;
    EXPECT_TRUE(static_cast<bool>(info->Create)) << name;
  }
  TForm form(nullptr);
  ReadComponentText(&form, "object F: TForm\n  object Clock1: TClock\n    AutoUpdate = False\n  end\nend\n", "");
  EXPECT_NE(form.FindComponent("Clock1"), nullptr);

  // The shaped button is created, and its finishing step refuses to load without region data.
  TForm other(nullptr);
  try {
    ReadComponentText(&other, "object F: TForm\n  object RgnBtn1: TRgnBtn\n    RgnData = {}\n  end\nend\n", "");
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(SjisToUtf8(e.Message()), "RgnBtn1 のﾘｰｼﾞｮﾝ情報がありません");
  }
}
