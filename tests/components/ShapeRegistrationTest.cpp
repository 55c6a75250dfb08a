// A program that links the shaped controls and the clock but names none of their classes in
// its code still finds them for stored descriptions.
#include <gtest/gtest.h>

#include "platform/forms/Forms.h"
#include "platform/forms/Streaming.h"
#include "platform/rtl/Sjis.h"

TEST(ShapeRegistration, ClassesAreRegisteredBeforeMain) {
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
