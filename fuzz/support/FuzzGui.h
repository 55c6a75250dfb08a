#pragma once
// The application objects GUI fuzz targets need: a Qt application on the offscreen platform and
// the layer's application, with every message box answered by its first button.
#include <QApplication>
#include <cstdlib>

#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"

inline void EnsureGuiApplication() {
  static bool ready = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    static TApplication application;
    SetMessageBoxHook([](const TMessageBoxRequest& Box) {
      return Box.Buttons.empty() || Box.Buttons[0] == mbOK ? mrOk : Box.Buttons[0] == mbYes ? mrYes : mrCancel;
    });
    return true;
  }();
  (void)ready;
}
