#include <gtest/gtest.h>

#include <QApplication>

#ifdef KORINTA_HAVE_FORMS
#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Menus.h"
#include "platform/rtl/Sjis.h"
#endif
#ifdef KORINTA_HAVE_CONTROLS
#include "platform/controls/CommonDialogs.h"
#include "platform/controls/Register.h"
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
#ifdef KORINTA_HAVE_FORMS
  TApplication application;
  application.SetTitle("KorintaTest");
  // No test ever opens a real box or menu. A box that a test does not answer itself fails that
  // test; it still gets its first button, so the test runs on. Menus give no choice.
  SetMessageBoxHook([](const TMessageBoxRequest& Box) {
    ADD_FAILURE() << "unexpected message box: " << SjisToUtf8(Box.Caption) << ": " << SjisToUtf8(Box.Text);
    return Box.Buttons.empty() || Box.Buttons[0] == mbOK ? mrOk : Box.Buttons[0] == mbYes ? mrYes : mrCancel;
  });
  SetPopupMenuHook([](TPopupMenu*, int, int) -> TMenuItem* { return nullptr; });
#endif
#ifdef KORINTA_HAVE_CONTROLS
  RegisterStandardControls();
  SetColorDialogHook([](TColor&) { return false; });
  SetSelectDirectoryHook([](AnsiString&, TSelectDirOpts) { return false; });
#endif
  return RUN_ALL_TESTS();
}
