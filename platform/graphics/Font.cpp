/*
 * Holds the change notification shared by fonts, pens and brushes, the mapping from stored face
 * names to installed faces, and the conversion of a font's stored settings into a Qt font. Each
 * setter and Assign bumps the version and fires OnChange only when a value really changes. ToQFont
 * installs the face substitutions once, builds the Qt font, and caches it keyed on face, height
 * and style.
 */
#include <cmath>
#include <mutex>

#include <QFontMetrics>
#include <QGuiApplication>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/Sjis.h"

void TGraphicsObject::Changed() {
  // The version is bumped before the handler runs, so a handler already sees the new Version().
  ++FVersion;
  if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------------------------
// Face substitution.

namespace {
struct Substitution {
  const char* stored;  // UTF-8 of the stored face name
  const char* installed;
};

constexpr Substitution kSubstitutions[] = {
    {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"ＭＳ ゴシック", "IPAGothic"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},     {"ＭＳ 明朝", "IPAMincho"},
    {"ＭＳ UI Gothic", "IPAPGothic"},
};

// Character height of a font whose cell is Height pixels high: the cell scaled by the face's
// proportion of character to cell, to the nearest pixel.
int PixelSizeForCell(QFont font, int height) {
  // Without a GUI application no metrics can be measured, so the cell height is used as the
  // character height.
  if (!qGuiApp) return height;
  font.setPixelSize(200);
  // Measuring at 200 px keeps rounding small. For example, a face whose line height is 250 at 200
  // px gives a ratio of 1.25, so a 15 px cell becomes a 12 px character size.
  const double ratio = QFontMetricsF(font).height() / 200.0;
  return std::max(1, static_cast<int>(std::lround(height / ratio)));
}
}  // namespace

QString SubstituteFontFamily(const AnsiString& Name) {
  // The stored name is Shift-JIS and the table holds UTF-8, so the comparison is made in UTF-8 and
  // is exact and case-sensitive.
  const std::string utf8 = SjisToUtf8(Name);
  for (const Substitution& s : kSubstitutions)
    if (utf8 == s.stored) return QString::fromLatin1(s.installed);
  return QString::fromStdString(utf8);
}

void InstallFontSubstitutions() {
  static std::once_flag once;
  // Registers each stored face with Qt's global substitution table, so a QFont built from a stored
  // name anywhere resolves to the installed face. call_once keeps repeated calls from adding
  // entries again.
  std::call_once(once, [] {
    for (const Substitution& s : kSubstitutions)
      QFont::insertSubstitution(QString::fromUtf8(s.stored), QString::fromLatin1(s.installed));
  });
}

// ---------------------------------------------------------------------------------------------

TFont::TFont() : FName("ＭＳ Ｐゴシック"_sj) {}

void TFont::SetName(const AnsiString& Value) {
  // Each setter returns early when the value is unchanged, so no version bump or OnChange happens.
  if (Value == FName) return;
  FName = Value;
  Changed();
}

void TFont::SetHeight(int Value) {
  if (Value == FHeight) return;
  FHeight = Value;
  Changed();
}

namespace {
// a * b / c rounded to the nearest, halves away from zero.
int MulDiv(int a, int b, int c) {
  const long long p = static_cast<long long>(a) * b;
  // Adds half the divisor to the magnitude before dividing, then restores the sign. For example, a
  // = 1, b = 1, c = 2 gives (1 + 1) / 2 = 1. The product is formed in 64 bits, so it cannot
  // overflow int.
  const long long q = (std::llabs(p) + c / 2) / c;
  return static_cast<int>(p < 0 ? -q : q);
}
}  // namespace

// For a height of -12: p = -864, q = (864 + 48) / 96 = 9, so the size is 9 points. A positive cell
// height gives a negative size.
int TFont::Size() const { return -MulDiv(FHeight, 72, PixelsPerInch); }

// For 9 points: (864 + 36) / 72 = 12, so the height becomes -12.
void TFont::SetSize(int Value) { SetHeight(-MulDiv(Value, PixelsPerInch, 72)); }

void TFont::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Changed();
}

void TFont::SetStyle(TFontStyles Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

void TFont::SetCharset(TFontCharset Value) {
  if (Value == FCharset) return;
  FCharset = Value;
  Changed();
}

void TFont::Assign(const TFont& Source) {
  if (&Source == this) return;
  // When nothing differs, no notification is sent. Otherwise all five fields are copied and
  // Changed fires once, not once per field.
  if (FName == Source.FName && FHeight == Source.FHeight && FColor == Source.FColor &&
      FStyle == Source.FStyle && FCharset == Source.FCharset)
    return;
  FName = Source.FName;
  FHeight = Source.FHeight;
  FColor = Source.FColor;
  FStyle = Source.FStyle;
  FCharset = Source.FCharset;
  Changed();
}

void TFont::Assign(TPersistent* Source) {
  if (auto* font = dynamic_cast<TFont*>(Source)) {
    Assign(*font);
    return;
  }
  TPersistent::Assign(Source);
}

QFont TFont::ToQFont() const {
  // Colour and charset are not part of the key because the Qt font does not carry them. A hit
  // returns a copy of the cached font.
  if (FCacheValid && FCachedName == FName && FCachedHeight == FHeight && FCachedStyle == FStyle)
    return *FCached;
  // Runs before the QFont is built, so the global substitutions are in place for any name not
  // replaced by SubstituteFontFamily.
  InstallFontSubstitutions();
  QFont f(SubstituteFontFamily(FName));
  f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
  f.setBold(FStyle.Contains(fsBold));
  f.setItalic(FStyle.Contains(fsItalic));
  f.setUnderline(FStyle.Contains(fsUnderline));
  f.setStrikeOut(FStyle.Contains(fsStrikeOut));
  f.setKerning(false);
  // A negative height is the character size as is, a positive height is a cell converted to a
  // character size, and zero falls back to 12 px.
  if (FHeight < 0)
    f.setPixelSize(-FHeight);
  else if (FHeight > 0)
    f.setPixelSize(PixelSizeForCell(f, FHeight));
  else
    f.setPixelSize(12);
  // The cache is refreshed on every miss, replacing the previous entry.
  FCached = std::make_shared<const QFont>(f);
  FCacheValid = true;
  FCachedName = FName;
  FCachedHeight = FHeight;
  FCachedStyle = FStyle;
  return f;
}

// ---------------------------------------------------------------------------------------------

void TPen::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Changed();
}

void TPen::SetWidth(int Value) {
  if (Value == FWidth) return;
  FWidth = Value;
  Changed();
}

void TPen::SetStyle(TPenStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

void TPen::Assign(const TPen& Source) {
  // Assigning a pen to itself returns here, since every field compares equal.
  if (FColor == Source.FColor && FWidth == Source.FWidth && FStyle == Source.FStyle) return;
  FColor = Source.FColor;
  FWidth = Source.FWidth;
  FStyle = Source.FStyle;
  Changed();
}

void TPen::Assign(TPersistent* Source) {
  if (auto* pen = dynamic_cast<TPen*>(Source)) {
    Assign(*pen);
    return;
  }
  TPersistent::Assign(Source);
}

void TBrush::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Changed();
}

void TBrush::SetStyle(TBrushStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Changed();
}

void TBrush::Assign(const TBrush& Source) {
  // A brush assigned to itself also returns here, before Changed can fire.
  if (FColor == Source.FColor && FStyle == Source.FStyle) return;
  FColor = Source.FColor;
  FStyle = Source.FStyle;
  Changed();
}

void TBrush::Assign(TPersistent* Source) {
  if (auto* brush = dynamic_cast<TBrush*>(Source)) {
    Assign(*brush);
    return;
  }
  TPersistent::Assign(Source);
}
