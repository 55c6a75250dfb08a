#include <gtest/gtest.h>

#include <QApplication>

#include "platform/controls/CommonDialogs.h"
#include "platform/controls/Register.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Menus.h"
#include "platform/rtl/Sjis.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  TApplication application;
  application.SetTitle("KorintaTest");
  // No test ever opens a real box or menu. A box that a test does not answer itself fails that
  // test; it still gets its first button, so the test runs on. Menus give no choice.
  SetMessageBoxHook([](const TMessageBoxRequest& Box) {
    ADD_FAILURE() << "unexpected message box: " << SjisToUtf8(Box.Caption) << ": " << SjisToUtf8(Box.Text);
    return Box.Buttons.empty() || Box.Buttons[0] == mbOK ? mrOk : Box.Buttons[0] == mbYes ? mrYes : mrCancel;
  });
  SetPopupMenuHook([](TPopupMenu*, int, int) -> TMenuItem* { return nullptr; });
  RegisterStandardControls();
  SetColorDialogHook([](TColor&) { return false; });
  SetSelectDirectoryHook([](AnsiString&, TSelectDirOpts) { return false; });
  return RUN_ALL_TESTS();
}
