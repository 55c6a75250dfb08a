/*
 * Draws an analogue clock. Every property setter stores its value and calls PaintNow, which
 * repaints and falls back to calling Paint directly when the repaint did not reach Paint. Paint
 * rereads the system time while AutoUpdate holds, builds the face in a temporary bitmap and copies
 * it to the control. The face is drawn in order: fill, optional picture, 60 dots with numbers on
 * every fifth, then the hands. A one-second timer owned by the clock drives TimerTick, which
 * paints first and only then fires OnClockTime.
 */
#include "components/Clock.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/forms/Streaming.h"
#include "platform/forms/Timers.h"
#include "platform/rtl/SysUtils.h"

namespace {
constexpr long double kPi = 3.141592653589793238462643383279502884L;

// The hour, minute and second of a time of day.
void SplitTime(TTime Value, Word& Hour, Word& Min, Word& Sec) {
  int h, m, s, ms;
  DecodeTime(Value, h, m, s, ms);
  Hour = static_cast<Word>(h);
  Min = static_cast<Word>(m);
  Sec = static_cast<Word>(s);
}

// One number's top-left corner plus the DrawText alignment flags used inside its rectangle.
struct NumberPlace {
  int Left;
  int Top;
  UINT Format;
};

// Where number N stands next to its dot (X, Y), for a text W wide and H high.
NumberPlace PlaceNumber(int N, bool Inner, int X, int Y, int W, int H) {
  // hw and hh are the rounded half-width and half-height, used to centre text across or along the
  // dot.
  const int hw = TClock::Nearest(W / 2.0L);
  const int hh = TClock::Nearest(H / 2.0L);
  constexpr UINT LT = DT_SINGLELINE | DT_LEFT | DT_TOP;
  constexpr UINT CT = DT_SINGLELINE | DT_CENTER | DT_TOP;
  constexpr UINT RT = DT_SINGLELINE | DT_RIGHT | DT_TOP;
  constexpr UINT LC = DT_SINGLELINE | DT_LEFT | DT_VCENTER;
  constexpr UINT RC = DT_SINGLELINE | DT_RIGHT | DT_VCENTER;
  constexpr UINT LB = DT_SINGLELINE | DT_LEFT | DT_BOTTOM;
  constexpr UINT CB = DT_SINGLELINE | DT_CENTER | DT_BOTTOM;
  constexpr UINT RB = DT_SINGLELINE | DT_RIGHT | DT_BOTTOM;
  // Inner numbers sit between their dot and the centre. For N=3 the text ends 8 px left of the dot
  // and is vertically centred: Left = X-W-8, Top = Y-hh. The default case takes 12, and any other
  // N, centred 4 px below the dot.
  if (Inner) {
    switch (N) {
      case 1: return {X - W, Y, RT};
      case 2: return {X - W - 4, Y - 6, RT};
      case 3: return {X - W - 8, Y - hh, RC};
      case 4: return {X - W - 4, Y - H + 6, RB};
      case 5: return {X - W, Y - H, RB};
      case 6: return {X - hw, Y - H - 2, CB};
      case 7: return {X, Y - H, LB};
      case 8: return {X + 4, Y - H + 6, LB};
      case 9: return {X + 8, Y - hh, LC};
      case 10: return {X + 4, Y - 6, LT};
      case 11: return {X - 2, Y, LT};
      default: return {X - hw, Y + 4, CT};
    }
  }
  // Outer numbers sit on the far side of the dot from the centre. For N=3 the text starts 8 px
  // right of the dot; for 12 it is centred, ending 4 px above the dot.
  switch (N) {
    case 1: return {X + 2, Y - H - 2, LB};
    case 2: return {X + 4, Y - H, LB};
    case 3: return {X + 8, Y - hh, LC};
    case 4: return {X + 4, Y - 4, LT};
    case 5: return {X + 2, Y + 2, LT};
    case 6: return {X - hw, Y + 4, CT};
    case 7: return {X - W - 2, Y + 2, RT};
    case 8: return {X - W - 6, Y - 4, RT};
    case 9: return {X - W - 8, Y - hh, RC};
    case 10: return {X - W - 4, Y - H, RB};
    case 11: return {X - W - 2, Y - H - 2, RB};
    default: return {X - hw, Y - H - 4, CB};
  }
}
}  // namespace

TClock::TClock(TComponent* AOwner) : TGraphicControl(AOwner) {
  // The clock owns the timer, which ticks once a second and is enabled from the start because
  // AutoUpdate defaults to true.
  FTimer = new TTimer(this);
  FTimer->SetInterval(1000);
  FTimer->OnTimer = [this](TObject* Sender) { TimerTick(Sender); };
  FTimer->SetEnabled(true);
  FBack = std::make_unique<TBitmap>();
  // A new clock keeps its position and takes a default size of 150 × 150.
  SetBounds(Left(), Top(), 150, 150);
}

TClock::~TClock() {
  FBack.reset();
  // The timer is gone already when the clock was freed through its owner chain.
  for (int i = 0; i < ComponentCount(); ++i)
    if (Components(i) == FTimer) {
      // OnTimer is cleared before freeing so that no tick can call TimerTick on a clock that is
      // being destroyed.
      FTimer->OnTimer = nullptr;
      FTimer->Free();
      break;
    }
  FTimer = nullptr;
}

// ---- properties

void TClock::SetTimeValue(int Index, Word Value) {
  if (FAutoUpdate) return;
  Word h = FHour, m = FMin, s = FSec;
  switch (Index) {
    case 1: h = Value; break;
    case 2: m = Value; break;
    case 3: s = Value; break;
    // An unknown index changes nothing and does not repaint.
    default: return;
  }
  // EncodeTime runs only as a check, before any field is assigned. From 10:10:30, SetMin(60)
  // throws and the clock still shows 10:10:30.
  EncodeTime(h, m, s, 0);  // refuses what is no time of day
  FHour = h;
  FMin = m;
  FSec = s;
  PaintNow();
}

TTime TClock::GetTime() const { return EncodeTime(FHour, FMin, FSec, 0); }

void TClock::SetTime(TTime Value) {
  if (FAutoUpdate) return;
  SplitTime(Value, FHour, FMin, FSec);
  PaintNow();
}

void TClock::SetMargin(int Value) {
  FMargin = Value;
  PaintNow();
}

void TClock::SetAutoUpdate(bool Value) {
  FAutoUpdate = Value;
  // With AutoUpdate off the timer stops, and the face keeps the last time it read or was given.
  FTimer->SetEnabled(Value);
  PaintNow();
}

void TClock::SetNumbering(bool Value) {
  FNumbering = Value;
  PaintNow();
}

void TClock::SetInnerNumber(bool Value) {
  FInnerNumber = Value;
  PaintNow();
}

void TClock::SetShowSecondArm(bool Value) {
  FShowSecondArm = Value;
  PaintNow();
}

void TClock::SetColorValue(int Index, TColor Value) {
  if (Index == 1)
    FArmColor = Value;
  else if (Index == 2)
    FDotColor = Value;
  else
    return;
  PaintNow();
}

void TClock::SetArmWidth(int Index, int Value) {
  if (Index == 1)
    FLongArmWidth = Value;
  else if (Index == 2)
    FShortArmWidth = Value;
  else
    return;
  PaintNow();
}

void TClock::SetBack(TBitmap* Value) {
  // FBack remains the same object; only its contents are replaced by a copy of Value.
  FBack->Assign(Value);
  PaintNow();
}

void TClock::SetBackArrange(TClockBackArrange Value) {
  FBackArrange = Value;
  PaintNow();
}

// ---- painting

void TClock::PaintNow() {
  // A clock being read from its description paints once, when it is loaded.
  if (ComponentState().Contains(csLoading)) return;
  // FPaintCount shows whether Repaint actually reached Paint. When it did not, Paint runs
  // directly, so the time is still read and the hint still updated.
  const unsigned before = FPaintCount;
  Repaint();
  if (FPaintCount == before) Paint();
}

void TClock::Loaded() {
  TGraphicControl::Loaded();
  // PaintNow was skipped for every property set during loading, so this is the one paint after
  // loading.
  PaintNow();
}

void TClock::ReadSystemTime() { SplitTime(::Time(), FHour, FMin, FSec); }

void TClock::Paint() {
  ++FPaintCount;
  // Reading the time inside Paint means any repaint, not just a timer tick, shows the current
  // time.
  if (FAutoUpdate) ReadSystemTime();
  TBitmap buffer;
  buffer.SetSize(Width(), Height());
  // The buffer takes the control's font, so the numbers are measured and drawn in it.
  buffer.Canvas()->SetFont(Font());
  DrawFace(&buffer);
  Canvas()->Draw(0, 0, &buffer);
  // The hint is the time as displayed, without milliseconds.
  SetHint(TimeToStr(EncodeTime(FHour, FMin, FSec, 0)));
}

void TClock::TimerTick(TObject*) {
  PaintNow();
  // Because the event fires after the paint, FHour, FMin and FSec already hold the time just
  // shown.
  if (FAutoUpdate) DoClockTime();
}

void TClock::DoClockTime() {
  if (OnClockTime) OnClockTime(this, FHour, FMin, FSec);
}

int TClock::Nearest(long double Value) {
  // NaN and infinity give 0, and results beyond int's range are clamped. nearbyint follows the
  // current rounding mode, which by default gives 2.5 → 2 and 3.5 → 4.
  if (!std::isfinite(Value)) return 0;
  const long double r = std::nearbyint(Value);
  if (r >= static_cast<long double>(INT_MAX)) return INT_MAX;
  if (r <= static_cast<long double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(r);
}

long double TClock::MinuteAngle(int I) { return (2.5L - I / 30.0L) * kPi; }

int TClock::EllipseRadius(long double RX, long double RY, long double Angle) {
  const long double s = RX * std::sin(Angle);
  const long double c = RY * std::cos(Angle);
  // This is the ellipse's polar radius, r² = RX²RY² / (RX² sin² + RY² cos²). At angle π/2 the
  // result is RY. With both radii 0 the result is 0/0, which is not finite and so gives 0.
  const long double q = RX * RX * (RY * RY) / (s * s + c * c);
  if (!std::isfinite(q)) return 0;
  return Nearest(std::sqrt(q));
}

void TClock::DrawFace(TBitmap* Buffer) {
  const int W = Buffer->Width(), H = Buffer->Height();
  const int cx = W / 2, cy = H / 2;
  TCanvas* c = Buffer->Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(Rect(0, 0, W, H));
  if (!FBack->Empty()) DrawBack(Buffer);
  // For a 150 × 150 control with margin 10, both radii come out as 65.
  FRadiusY = H / 2 - FMargin;
  FRadiusX = W / 2 - FMargin;
  for (int i = 0; i < 60; ++i) {
    const long double a = MinuteAngle(i);
    const int r = EllipseRadius(FRadiusX, FRadiusY, a);
    const int x = cx + Nearest(r * std::cos(a));
    // The sine is subtracted because screen y grows downward.
    const int y = cy - Nearest(r * std::sin(a));
    int g = 1;
    if (i % 5 == 0) {
      if (FNumbering) DrawNumber(Buffer, x, y, i / 5);
      // Every fifth dot gets the number i/5 (0 to 11) and a radius of 2. Dots 0, 15, 30 and 45 get
      // a radius of 3.
      g = i % 15 == 0 ? 3 : 2;
    }
    c->Pen()->SetColor(FDotColor);
    c->Brush()->SetColor(FDotColor);
    c->Pen()->SetWidth(1);
    c->Ellipse(x - g, y - g, x + g, y + g);
  }
  DrawHands(Buffer, cx, cy);
}

void TClock::DrawBack(TBitmap* Buffer) {
  const int W = Buffer->Width(), H = Buffer->Height();
  const int bw = FBack->Width(), bh = FBack->Height();
  // A picture without width or height has nothing to draw (and could never advance a tiling).
  if (bw <= 0 || bh <= 0) return;
  TCanvas* c = Buffer->Canvas();
  if (FBackArrange == cbaCenter) {
    // A picture larger than the control gets a negative offset and is clipped evenly on both
    // sides.
    c->Draw((W - bw) / 2, (H - bh) / 2, FBack.get());
    return;
  }
  // Tiles start at the top-left corner and repeat until the buffer is covered; the last row and
  // column are clipped.
  for (int top = 0; top < H; top += bh)
    for (int left = 0; left < W; left += bw) c->Draw(left, top, FBack.get());
}

void TClock::DrawNumber(TBitmap* Buffer, int X, int Y, int N) {
  // Mark 0 stands at twelve o'clock, so it is labelled 12.
  if (N == 0) N = 12;
  const AnsiString text = IntToStr(N);
  TCanvas* c = Buffer->Canvas();
  const int w = c->TextWidth(text);
  const int h = c->TextHeight(text);
  const NumberPlace place = PlaceNumber(N, FInnerNumber, X, Y, w, h);
  TRect r = Rect(place.Left, place.Top, place.Left + w, place.Top + h);
  // A transparent background lets the picture show around the digits.
  SetBkMode(c->Handle(), TRANSPARENT);
  DrawText(c->Handle(), text, &r, place.Format);
}

void TClock::DrawHands(TBitmap* Buffer, int CX, int CY) {
  TCanvas* c = Buffer->Canvas();
  // The hands scale by the smaller radius so they fit inside the ellipse in both directions.
  const int m = std::min(FRadiusX, FRadiusY);
  auto hand = [&](int L, long double a, TColor color, int width) {
    c->Pen()->SetColor(color);
    c->Pen()->SetWidth(width);
    // Each hand starts behind the centre, 15% of its length on the opposite side.
    c->MoveTo(CX - Nearest(0.15L * L * std::cos(a)), CY + Nearest(0.15L * L * std::sin(a)));
    c->LineTo(CX + Nearest(L * std::cos(a)), CY - Nearest(L * std::sin(a)));
  };
  // Hours 13 to 23 become 1 to 11. Hour 0 and hour 12 point the same way, since h/6·π is then 0 or
  // 2π.
  const int h = FHour >= 13 ? FHour - 12 : FHour;
  // At 10:10, 10/6 + 10/360 ≈ 1.694, giving an angle of 0.806π, about 145°. That places the hour
  // hand just past ten. Its length is 60% of m.
  hand(Nearest(0.6L * m), (2.5L - (h / 6.0L + FMin / 360.0L)) * kPi, FArmColor, FShortArmWidth);
  hand(Nearest(0.9L * m), (2.5L - FMin / 30.0L) * kPi, FArmColor, FLongArmWidth);
  // The second hand is 85% of m, red, and one pixel wide.
  if (FShowSecondArm) hand(Nearest(0.85L * m), (2.5L - FSec / 30.0L) * kPi, clRed, 1);
}

// ---- registration

void RegisterClockClass() {
  // Hour, Min, Sec and Time go through the same setters as code does. A description's time
  // therefore applies only if AutoUpdate is already false when those values are set.
  RegisterClass<TClock, TGraphicControl>("TClock")
      .Property("Hour", &TClock::SetHour)
      .Property("Min", &TClock::SetMin)
      .Property("Sec", &TClock::SetSec)
      .Property("Time", &TClock::SetTime)
      .Property("Margin", &TClock::SetMargin)
      .Property("AutoUpdate", &TClock::SetAutoUpdate)
      .Property("Numbering", &TClock::SetNumbering)
      .Property("InnerNumber", &TClock::SetInnerNumber)
      .Property("ShowSecondArm", &TClock::SetShowSecondArm)
      .Color("ArmColor", &TClock::SetArmColor)
      .Color("DotColor", &TClock::SetDotColor)
      .Property("LongArmWidth", &TClock::SetLongArmWidth)
      .Property("ShortArmWidth", &TClock::SetShortArmWidth)
      .Object("Back", &TClock::GetBack)
      .Enum("BackArrange", &TClock::SetBackArrange)
      .Property("OnClockTime", &TClock::OnClockTime);
}
