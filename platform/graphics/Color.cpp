/*
 * Converts between packed $00BBGGRR colour values and Qt colours, and between colour values and
 * their text names. ColorToRGB is where special values get resolved: clNone and clDefault first,
 * then system colours (top bit set, index in the low byte). System colours are read from the
 * running application's palette through a role table, or from a fixed table when no
 * QGuiApplication exists. ColorToQColor builds on ColorToRGB, and ColorToString and IdentToColor
 * share one name table, so every listed name converts both ways.
 */
#include <QGuiApplication>
#include <QPalette>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/SysUtils.h"

namespace {
// The classic colours of the system, for a process without an application object.
constexpr TColor kClassic[25] = {
    0xC8C8C8, 0x000000, 0x800000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000, 0x000000, 0x000000,
    0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x808080, 0x800000, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x808080,
    0x000000, 0xC0C0C0, 0xFFFFFF, 0x000000, 0xC0C0C0, 0x000000, 0xE1FFFF};

// Names one entry of QGuiApplication::palette() by colour group and role; kRoles holds one per
// system-colour index, in index order.
struct PaletteRole {
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
};

// Which colour of the application palette stands for each system colour.
constexpr PaletteRole kRoles[25] = {
    {QPalette::Active, QPalette::Button},           // scroll bar
    {QPalette::Active, QPalette::Window},           // desktop
    {QPalette::Active, QPalette::Highlight},        // active caption
    {QPalette::Inactive, QPalette::Highlight},      // inactive caption
    {QPalette::Active, QPalette::Base},             // menu
    {QPalette::Active, QPalette::Base},             // window
    {QPalette::Active, QPalette::WindowText},       // window frame
    {QPalette::Active, QPalette::Text},             // menu text
    {QPalette::Active, QPalette::Text},             // window text
    {QPalette::Active, QPalette::HighlightedText},  // caption text
    {QPalette::Active, QPalette::Button},           // active border
    {QPalette::Active, QPalette::Button},           // inactive border
    {QPalette::Active, QPalette::Dark},             // application work space
    {QPalette::Active, QPalette::Highlight},        // highlight
    {QPalette::Active, QPalette::HighlightedText},  // highlight text
    {QPalette::Active, QPalette::Button},           // button face
    {QPalette::Active, QPalette::Dark},             // button shadow
    {QPalette::Disabled, QPalette::Text},           // grey text
    {QPalette::Active, QPalette::ButtonText},       // button text
    {QPalette::Inactive, QPalette::HighlightedText},// inactive caption text
    {QPalette::Active, QPalette::Light},            // button highlight
    {QPalette::Active, QPalette::Shadow},           // 3-D dark shadow
    {QPalette::Active, QPalette::Midlight},         // 3-D light
    {QPalette::Active, QPalette::ToolTipText},      // tool-tip text
    {QPalette::Active, QPalette::ToolTipBase},      // tool-tip background
};

struct NamedColor {
  TColor color;
  const char* name;
};

// Searched front to back. clLtGray and clDkGray are not listed, so ColorToString gives "clSilver"
// and "clGray" for their values, and IdentToColor does not accept their names.
constexpr NamedColor kNames[] = {
    {clBlack, "clBlack"},       {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},       {clOlive, "clOlive"},
    {clNavy, "clNavy"},         {clPurple, "clPurple"},
    {clTeal, "clTeal"},         {clGray, "clGray"},
    {clSilver, "clSilver"},     {clRed, "clRed"},
    {clLime, "clLime"},         {clYellow, "clYellow"},
    {clBlue, "clBlue"},         {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},         {clWhite, "clWhite"},
    {clScrollBar, "clScrollBar"}, {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"}, {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},         {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"}, {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"}, {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"}, {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"}, {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"}, {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"}, {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},   {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"}, {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},   {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},     {clNone, "clNone"},
    {clDefault, "clDefault"},
};
}  // namespace

TColor QColorToColor(const QColor& Color) {
  // Qt channels are 0..255, so the Byte casts keep each value. The alpha channel is dropped.
  return RGB(static_cast<Byte>(Color.red()), static_cast<Byte>(Color.green()),
             static_cast<Byte>(Color.blue()));
}

TColor ColorToRGB(TColor Color) {
  // clNone and clDefault are positive values, so they must be handled before the sign test below,
  // which would otherwise send them to the plain-RGB branch.
  if (Color == clNone) return clBlack;
  if (Color == clDefault) Color = clWindow;
  // A set top bit makes TColor negative. For example, clHighlight is 0x8000000D, which gives index
  // 13 and kRoles[13], the Active Highlight colour.
  if (Color < 0) {
    const int index = Color & 0xFF;
    // A system colour with no table entry (index 25..255) resolves to black rather than reading
    // past either table.
    if (index >= 25) return clBlack;
    // Without a GUI application there is no palette to query, so the fixed table answers instead.
    if (!qGuiApp) return kClassic[index];
    const QPalette palette = QGuiApplication::palette();
    return QColorToColor(palette.color(kRoles[index].group, kRoles[index].role));
  }
  // Drops the top byte of a plain colour, so 0x12345678 gives 0x345678.
  return Color & 0xFFFFFF;
}

QColor ColorToQColor(TColor Color) {
  const TColor c = ColorToRGB(Color);
  return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

AnsiString ColorToString(TColor Color) {
  // Compares exact values, so only the named constants match; any other value falls through to the
  // hex form.
  for (const NamedColor& n : kNames)
    if (n.color == Color) return n.name;
  // Eight hex digits of the raw value, so 0x123456 gives "$00123456" and SystemColor(30) gives
  // "$8000001E".
  return Format("$%.8X", static_cast<unsigned>(Color));
}

bool IdentToColor(const AnsiString& Text, TColor& Color) {
  for (const NamedColor& n : kNames) {
    // Names are matched regardless of case, so "CLRED" is accepted.
    if (AnsiSameText(Text, n.name)) {
      Color = n.color;
      return true;
    }
  }
  int value = 0;
  // When the text is neither a name nor an integer, Color is left unchanged.
  if (!TryStrToInt(Text, value)) return false;
  Color = value;
  return true;
}
