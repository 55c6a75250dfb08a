#pragma once
// Helpers of the calendar control tests: a form that hosts one control with a given client
// size, counters of renders and paints, and pixel inspection of the off-screen picture.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "calendar/CalEx.h"
#include "platform/forms/Forms.h"
#include "platform/rtl/Sjis.h"
#include "tests/calendar/ClientHolidays.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"
#include "tests/support/FormsTestUtil.h"

namespace calex_test {

inline std::string U8(const AnsiString& Sjis) { return SjisToUtf8(Sjis); }

inline const std::vector<const char*>& HolidayLines() { return ClientHolidayLines(); }

inline void FillLines(TStrings& List, const std::vector<const char*>& Utf8) {
  List.BeginUpdate();
  List.Clear();
  for (const char* l : Utf8) List.Add(Utf8ToSjis(l));
  List.EndUpdate();
}

// A control of class C that counts its renders and paints.
template <class C>
class Counting : public C {
 public:
  using C::C;
  void RenderBitmap() override {
    ++renders;
    C::RenderBitmap();
  }
  int renders = 0;
  int paints = 0;

 protected:
  void Paint() override {
    ++paints;
    C::Paint();
  }
};

// Frees a form (of any class) held by a unique_ptr.
struct FormFree {
  void operator()(TComponent* f) const { f->Free(); }
};

// A form holding one control whose client area is W x H (the sunken edge is 2 pixels wide).
// Shown forms receive real mouse input; hidden ones still give the control its window.
template <class C>
struct Host {
  Host(int W, int H, bool Show = false) : form(new TForm(nullptr)) {
    form->SetBounds(0, 0, W + 40, H + 40);
    cal = new Counting<C>(form.get());
    cal->SetParent(form.get());
    cal->SetBounds(10, 10, W + 4, H + 4);
    if (Show)
      form->Show();
    else
      cal->HandleNeeded();
  }
  std::unique_ptr<TForm, FormFree> form;
  Counting<C>* cal = nullptr;
};

inline TColor RGBOf(TColor C) { return ColorToRGB(C); }

inline TColor Px(TCustomCalendarEx* C, int X, int Y) { return C->Bitmap()->PixelColor(X, Y); }

// The set of colours inside R.
inline std::set<TColor> ColorsIn(TCustomCalendarEx* C, const TRect& R) {
  std::set<TColor> s;
  for (int y = R.Top; y < R.Bottom; ++y)
    for (int x = R.Left; x < R.Right; ++x) s.insert(Px(C, x, y));
  return s;
}

inline int CountColor(TCustomCalendarEx* C, const TRect& R, TColor Color) {
  int n = 0;
  for (int y = R.Top; y < R.Bottom; ++y)
    for (int x = R.Left; x < R.Right; ++x) n += Px(C, x, y) == Color;
  return n;
}

// The smallest rectangle inside R holding every pixel of colour Ink (empty if none).
inline TRect InkBox(TCustomCalendarEx* C, const TRect& R, TColor Ink) {
  TRect box{R.Right, R.Bottom, R.Left, R.Top};
  for (int y = R.Top; y < R.Bottom; ++y)
    for (int x = R.Left; x < R.Right; ++x)
      if (Px(C, x, y) == Ink) {
        box.Left = std::min(box.Left, x);
        box.Top = std::min(box.Top, y);
        box.Right = std::max(box.Right, x + 1);
        box.Bottom = std::max(box.Bottom, y + 1);
      }
  return box.IsEmpty() ? TRect{} : box;
}

inline bool Inside(const TRect& Inner, const TRect& Outer) {
  return Inner.Left >= Outer.Left && Inner.Top >= Outer.Top && Inner.Right <= Outer.Right &&
         Inner.Bottom <= Outer.Bottom;
}

struct YMD {
  int y;
  int m;
  int d;
  friend bool operator==(const YMD&, const YMD&) = default;
};
inline std::ostream& operator<<(std::ostream& os, const YMD& d) { return os << d.y << "-" << d.m << "-" << d.d; }

inline YMD Selected(TCustomCalendarEx* C) { return {C->Year(), C->Month(), C->Day()}; }
inline void Select(TCustomCalendarEx* C, int Y, int M, int D) { C->SetDate(Y, static_cast<Byte>(M), static_cast<Byte>(D)); }
inline YMD DateOf(int J) {
  int y;
  Byte m, d;
  FromJulian(J, y, m, d);
  return {y, m, d};
}
inline int JD(int Y, int M, int D) { return ToJulian(Y, static_cast<Byte>(M), static_cast<Byte>(D)); }

// Records every OnDayChange with what the control showed at that moment.
struct DayChanges {
  void Attach(TCustomCalendarEx* C) {
    C->OnDayChange = [this](TObject*, int Y, Byte M, Byte D) { seen.push_back({Y, M, D}); };
  }
  std::vector<YMD> seen;
};

}  // namespace calex_test

