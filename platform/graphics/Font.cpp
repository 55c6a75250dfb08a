#include <cmath>
#include <mutex>

#include <QFontMetrics>
#include <QGuiApplication>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/Sjis.h"

void TGraphicsObject::Changed() {
  ++version_;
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
  if (!qGuiApp) return height;
  font.setPixelSize(200);
  const double ratio = QFontMetricsF(font).height() / 200.0;
  return std::max(1, static_cast<int>(std::lround(height / ratio)));
}
}  // namespace

QString SubstituteFontFamily(const AnsiString& Name) {
  const std::string utf8 = SjisToUtf8(Name);
  for (const Substitution& s : kSubstitutions)
    if (utf8 == s.stored) return QString::fromLatin1(s.installed);
  return QString::fromStdString(utf8);
}

void InstallFontSubstitutions() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const Substitution& s : kSubstitutions)
      QFont::insertSubstitution(QString::fromUtf8(s.stored), QString::fromLatin1(s.installed));
  });
}

// ---------------------------------------------------------------------------------------------

TFont::TFont() : name_("ＭＳ Ｐゴシック"_sj) {}

void TFont::SetName(const AnsiString& Value) {
  if (Value == name_) return;
  name_ = Value;
  Changed();
}

void TFont::SetHeight(int Value) {
  if (Value == height_) return;
  height_ = Value;
  Changed();
}

namespace {
// a * b / c rounded to the nearest, halves away from zero.
int MulDiv(int a, int b, int c) {
  const long long p = static_cast<long long>(a) * b;
  const long long q = (std::llabs(p) + c / 2) / c;
  return static_cast<int>(p < 0 ? -q : q);
}
}  // namespace

int TFont::Size() const { return -MulDiv(height_, 72, PixelsPerInch); }

void TFont::SetSize(int Value) { SetHeight(-MulDiv(Value, PixelsPerInch, 72)); }

void TFont::SetColor(TColor Value) {
  if (Value == color_) return;
  color_ = Value;
  Changed();
}

void TFont::SetStyle(TFontStyles Value) {
  if (Value == style_) return;
  style_ = Value;
  Changed();
}

void TFont::SetCharset(TFontCharset Value) {
  if (Value == charset_) return;
  charset_ = Value;
  Changed();
}

void TFont::Assign(const TFont& Source) {
  if (&Source == this) return;
  if (name_ == Source.name_ && height_ == Source.height_ && color_ == Source.color_ &&
      style_ == Source.style_ && charset_ == Source.charset_)
    return;
  name_ = Source.name_;
  height_ = Source.height_;
  color_ = Source.color_;
  style_ = Source.style_;
  charset_ = Source.charset_;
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
  if (cacheValid_ && cachedName_ == name_ && cachedHeight_ == height_ && cachedStyle_ == style_)
    return cached_;
  InstallFontSubstitutions();
  QFont f(SubstituteFontFamily(name_));
  f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
  f.setBold(style_.Contains(fsBold));
  f.setItalic(style_.Contains(fsItalic));
  f.setUnderline(style_.Contains(fsUnderline));
  f.setStrikeOut(style_.Contains(fsStrikeOut));
  f.setKerning(false);
  if (height_ < 0)
    f.setPixelSize(-height_);
  else if (height_ > 0)
    f.setPixelSize(PixelSizeForCell(f, height_));
  else
    f.setPixelSize(12);
  cached_ = f;
  cacheValid_ = true;
  cachedName_ = name_;
  cachedHeight_ = height_;
  cachedStyle_ = style_;
  return f;
}

// ---------------------------------------------------------------------------------------------

void TPen::SetColor(TColor Value) {
  if (Value == color_) return;
  color_ = Value;
  Changed();
}

void TPen::SetWidth(int Value) {
  if (Value == width_) return;
  width_ = Value;
  Changed();
}

void TPen::SetStyle(TPenStyle Value) {
  if (Value == style_) return;
  style_ = Value;
  Changed();
}

void TPen::Assign(const TPen& Source) {
  if (color_ == Source.color_ && width_ == Source.width_ && style_ == Source.style_) return;
  color_ = Source.color_;
  width_ = Source.width_;
  style_ = Source.style_;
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
  if (Value == color_) return;
  color_ = Value;
  Changed();
}

void TBrush::SetStyle(TBrushStyle Value) {
  if (Value == style_) return;
  style_ = Value;
  Changed();
}

void TBrush::Assign(const TBrush& Source) {
  if (color_ == Source.color_ && style_ == Source.style_) return;
  color_ = Source.color_;
  style_ = Source.style_;
  Changed();
}

void TBrush::Assign(TPersistent* Source) {
  if (auto* brush = dynamic_cast<TBrush*>(Source)) {
    Assign(*brush);
    return;
  }
  TPersistent::Assign(Source);
}
