// Stored form descriptions, read into a form with the project's registered classes: the
// standard controls, the calendars (with their day lists), the shaped controls (with their
// region data), the clock, the self-sizing list box, the toolbars and the wallpaper. The
// socket classes are left out (a description could make them listen or connect), and so are
// the settings-file component and the tray icon (they write files and show icons).
#include "calendar/CalEx.h"
#include "components/Clock.h"
#include "components/ProCtrls.h"
#include "components/Region.h"
#include "fuzz/support/FuzzGui.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/controls/Register.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Streaming.h"
#include "platform/toolbar/TB97.h"
#include "platform/wallpaper/MDIWallpaper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  EnsureGuiApplication();
  static bool registered = [] {
    RegisterStandardControls();
    RegisterCalExClasses();
    RegisterRegionClasses();
    RegisterClockClass();
    RegisterProListBoxClasses();
    RegisterToolbarClasses();
    RegisterWallpaperClass();
    return true;
  }();
  (void)registered;
  // Pictures a description names are looked up beside the shaped-controls test form.
  static const AnsiString assets = KORINTA_SOURCE_DIR "/tests/components/ShapeForm/";
  TForm form(nullptr);
  try {
    ReadComponentText(&form, std::string(reinterpret_cast<const char*>(Data), Size), assets, "fuzz");
  } catch (const Exception&) {
  }
  return 0;
}
