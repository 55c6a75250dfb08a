// The analogue clock: face geometry, properties, the timer and the tool-tip.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "components/Clock.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Timers.h"
#include "platform/rtl/SysUtils.h"
#include "tests/components/ShapeTestSupport.h"
#include "tests/support/FormsTestUtil.h"

using namespace shapes_test;
using namespace korinta::test;

namespace {
// Subclass that counts calls to Paint, so tests can tell which property writes repaint at once and
// whether a timer tick paints before it fires OnClockTime.
class CountingClock : public TClock {
 public:
  using TClock::TClock;
  // Number of Paint calls since construction; tests compare it before and after a write instead of
  // expecting an absolute value.
  int paints = 0;

 protected:
  void Paint() override {
    // The count rises before the base paint runs, so a handler called during or after the paint
    // already sees the new count.
    ++paints;
    TClock::Paint();
  }
};

// Scans the clock's owned components and returns the first TTimer, or nullptr if there is none;
// ConstructedState asserts it exists, and later tests dereference it directly.
TTimer* TimerOf(TClock& Clock) {
  for (int i = 0; i < Clock.ComponentCount(); ++i)
    if (auto* t = dynamic_cast<TTimer*>(Clock.Components(i))) return t;
  return nullptr;
}

// A still clock of the given size showing H:M:S: white face, blue dots, black hands of width 1,
// no numbers.
void Still(TClock& Clock, int W, int H, int Hour, int Min, int Sec) {
  // AutoUpdate must go off first: while it is on, time writes are ignored (see
  // AutoUpdateIgnoresTimeWrites), so the SetTime below would have no effect.
  Clock.SetAutoUpdate(false);
  Clock.SetBounds(0, 0, W, H);
  Clock.SetColor(clWhite);
  Clock.SetDotColor(clBlue);
  Clock.SetArmColor(clBlack);
  Clock.SetLongArmWidth(1);
  Clock.SetShortArmWidth(1);
  Clock.SetNumbering(false);
  Clock.SetTime(EncodeTime(Hour, Min, Sec, 0));
}

// Draws the face into a fresh bitmap the size of the control, with the control's font set on the
// canvas so numbers come out as the control draws them; FaceAtTenTenThirty checks that this
// matches a screen grab.
std::unique_ptr<TBitmap> Face(TClock& Clock) {
  auto b = std::make_unique<TBitmap>();
  b->SetSize(Clock.Width(), Clock.Height());
  b->Canvas()->SetFont(Clock.Font());
  Clock.DrawFace(b.get());
  return b;
}

// The dot of half-size G at (X, Y) covers X - G … X + G - 1 and Y - G … Y + G - 1. Its ends are
// checked across the dial only where the neighbouring dots leave room (Across false: only along
// the line to the centre).
void ExpectDot(TBitmap& Face, int X, int Y, int G, TColor Color, bool Across = true) {
  // Example: the dot at (75, 10) with G = 3 must be coloured at x 72 and 77 and at y 7 and 12, and
  // uncoloured at x 71 and 78 and at y 6 and 13.
  SCOPED_TRACE(testing::Message() << "dot at " << X << "," << Y);
  EXPECT_EQ(Face.PixelColor(X - G, Y), Color);
  EXPECT_EQ(Face.PixelColor(X + G - 1, Y), Color);
  EXPECT_EQ(Face.PixelColor(X, Y - G), Color);
  EXPECT_EQ(Face.PixelColor(X, Y + G - 1), Color);
  // A dot on the centre column lies at twelve or six o'clock, so the line to the centre is
  // vertical; with Across false only the y ends are checked for it, and only the x ends for any
  // other dot.
  const bool vertical = X == Face.Width() / 2;
  if (Across || !vertical) {
    EXPECT_NE(Face.PixelColor(X - G - 1, Y), Color);
    EXPECT_NE(Face.PixelColor(X + G, Y), Color);
  }
  if (Across || vertical) {
    EXPECT_NE(Face.PixelColor(X, Y - G - 1), Color);
    EXPECT_NE(Face.PixelColor(X, Y + G), Color);
  }
}

bool AnyPixel(TBitmap& Face, TColor Color, const TRect& Area) {
  // Area is clipped to the bitmap; Right and Bottom are exclusive, and an area fully outside
  // yields false.
  for (int y = std::max(0, Area.Top); y < std::min(Face.Height(), Area.Bottom); ++y)
    for (int x = std::max(0, Area.Left); x < std::min(Face.Width(), Area.Right); ++x)
      if (Face.PixelColor(x, y) == Color) return true;
  return false;
}
}  // namespace

TEST(ShapeClock, RoundingAndRadius) {
  struct Case {
    long double value;
    int nearest;
  };
  // Nearest rounds halves to even (2.5 to 2, 3.5 to 4, -2.5 to -2, 65.5 to 66), and NaN gives 0.
  for (const Case& c : {Case{2.5L, 2}, Case{3.5L, 4}, Case{-2.5L, -2}, Case{0.49L, 0}, Case{65.5L, 66},
                        Case{std::numeric_limits<long double>::quiet_NaN(), 0}})
    EXPECT_EQ(TClock::Nearest(c.value), c.nearest) << static_cast<double>(c.value);
  // On a circle the radius is the same at every angle; on a 90 by 40 ellipse minute 0 (straight
  // up) gives the vertical radius 40 and minute 15 the horizontal 90.
  EXPECT_EQ(TClock::EllipseRadius(65, 65, TClock::MinuteAngle(7)), 65);
  EXPECT_EQ(TClock::EllipseRadius(90, 40, TClock::MinuteAngle(0)), 40);
  EXPECT_EQ(TClock::EllipseRadius(90, 40, TClock::MinuteAngle(15)), 90);
  EXPECT_EQ(TClock::EllipseRadius(0, 0, TClock::MinuteAngle(15)), 0) << "no radius at all";
}

TEST(ShapeClock, ConstructedState) {
  TClock clock(nullptr);
  EXPECT_EQ(clock.Width(), 150);
  EXPECT_EQ(clock.Height(), 150);
  EXPECT_EQ(clock.Hour(), 10);
  EXPECT_EQ(clock.Min(), 10);
  EXPECT_EQ(clock.Sec(), 30);
  EXPECT_EQ(clock.Margin(), 10);
  // Each of these flags is on when constructed, so a test that turns one off changes the picture.
  EXPECT_TRUE(clock.AutoUpdate() && clock.Numbering() && clock.InnerNumber() && clock.ShowSecondArm());
  EXPECT_EQ(clock.ArmColor(), clBlack);
  EXPECT_EQ(clock.DotColor(), clBlack);
  EXPECT_EQ(clock.LongArmWidth(), 4);
  EXPECT_EQ(clock.ShortArmWidth(), 6);
  EXPECT_TRUE(clock.GetBack()->Empty());
  EXPECT_EQ(clock.BackArrange(), cbaTile);
  TTimer* timer = TimerOf(clock);
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->Enabled());
  // The timer starts enabled with a 1000 ms interval, which OnClockTimeComesOnlyFromTheTimer
  // relies on for its real tick.
  EXPECT_EQ(timer->Interval(), 1000u);
}

TEST(ShapeClock, QuarterDotsAt150By150) {
  TClock clock(nullptr);
  Still(clock, 150, 150, 3, 0, 0);
  auto face = Face(clock);
  // Radius is half the size less the margin: 150 / 2 - 10 = 65, so the quarter dots sit 65 pixels
  // from the centre (75, 75).
  EXPECT_EQ(clock.RadiusX(), 65);
  EXPECT_EQ(clock.RadiusY(), 65);
  for (TPoint p : {Point(75, 10), Point(140, 75), Point(75, 140), Point(10, 75)}) ExpectDot(*face, p.X, p.Y, 3, clBlue);
  // Minute 5 (one o'clock) is a dot of half-size 2, minute 1 one of half-size 1.
  const long double a5 = TClock::MinuteAngle(5), a1 = TClock::MinuteAngle(1);
  // Screen y grows downward, so the sine is subtracted; the hour dot at minute 5 is smaller than a
  // quarter dot, and a plain minute dot smaller still.
  ExpectDot(*face, 75 + TClock::Nearest(65 * std::cos(a5)), 75 - TClock::Nearest(65 * std::sin(a5)), 2, clBlue);
  ExpectDot(*face, 75 + TClock::Nearest(65 * std::cos(a1)), 75 - TClock::Nearest(65 * std::sin(a1)), 1, clBlue);
}

TEST(ShapeClock, DotsAndHandsAt200By100AtThreeOClock) {
  struct Pixel {
    int x, y;
    TColor color;
  };
  struct Case {
    bool second;
    std::vector<Pixel> pixels;
  };
  const Case cases[] = {
      {false,
       {
           {96, 50, clBlack},  {95, 50, clWhite},  {123, 50, clBlack}, {124, 50, clWhite},  // hour
           {100, 55, clBlack}, {100, 56, clWhite}, {100, 15, clBlack}, {100, 14, clWhite},  // minute
       }},
      {true,
       {
           {100, 55, clRed}, {100, 17, clRed}, {100, 16, clBlack}, {100, 56, clWhite},  // second
           {124, 50, clWhite},
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second ? "with the second hand" : "without the second hand");
    TClock clock(nullptr);
    Still(clock, 200, 100, 3, 0, 0);
    clock.SetShowSecondArm(c.second);
    auto face = Face(clock);
    // 200 by 100 gives RadiusX 100 - 10 = 90 and RadiusY 50 - 10 = 40; the x ends of the top and
    // bottom dots and the y ends of the side dots are not checked across, as the neighbouring dots
    // leave no room there.
    EXPECT_EQ(clock.RadiusX(), 90);
    EXPECT_EQ(clock.RadiusY(), 40);
    for (TPoint p : {Point(100, 10), Point(190, 50), Point(100, 90), Point(10, 50)})
      ExpectDot(*face, p.X, p.Y, 3, clBlue, false);
    // At three o'clock the hour hand runs right along row 50 from x 96 to 123 and the minute hand
    // up column 100 from y 55 to 15; with the second hand shown, red covers the minute hand from
    // 55 to 17 and black stays visible at 16.
    for (const Pixel& p : c.pixels) EXPECT_EQ(face->PixelColor(p.x, p.y), p.color) << p.x << "," << p.y;
  }
}

TEST(ShapeClock, HoursCountOnATwelveHourDial) {
  struct Case {
    int a, b, min;
    bool same;
  };
  // Hours 0 and 12, 13 and 1, and 23 and 11 draw identical faces at the same minute; 12 and 6 must
  // differ, so the comparison is not trivially true.
  for (const Case& c : {Case{0, 12, 0, true}, Case{0, 12, 40, true}, Case{13, 1, 20, true}, Case{23, 11, 59, true},
                        Case{12, 6, 0, false}}) {
    TClock x(nullptr), y(nullptr);
    Still(x, 120, 120, c.a, c.min, 0);
    Still(y, 120, 120, c.b, c.min, 0);
    // Faces are compared as whole images, so any pixel difference counts as a different face.
    EXPECT_EQ(Face(x)->ToImage() == Face(y)->ToImage(), c.same) << c.a << " and " << c.b;
  }
}

TEST(ShapeClock, NumbersAndWhereTheyStand) {
  struct Case {
    bool numbering, inner;
    bool above, below;  // green in the band above the twelve o'clock dot, below it
  };
  for (const Case& c : {Case{false, true, false, false}, Case{false, false, false, false}, Case{true, true, false, true},
                        Case{true, false, true, false}}) {
    SCOPED_TRACE(testing::Message() << "Numbering " << c.numbering << ", InnerNumber " << c.inner);
    TClock clock(nullptr);
    Still(clock, 150, 150, 3, 0, 0);
    clock.Font()->SetColor(clGreen);
    clock.SetNumbering(c.numbering);
    clock.SetInnerNumber(c.inner);
    clock.SetShowSecondArm(false);
    auto face = Face(clock);
    // The twelve o'clock dot covers y 7 to 12, so the band 0 to 7 lies above it and 14 to 34 below
    // it: outer numbers land above, inner ones below, and with Numbering off no green appears at
    // all.
    EXPECT_EQ(AnyPixel(*face, clGreen, Rect(60, 0, 90, 7)), c.above);
    EXPECT_EQ(AnyPixel(*face, clGreen, Rect(60, 14, 90, 34)), c.below);
    EXPECT_EQ(AnyPixel(*face, clGreen, Rect(0, 0, 150, 150)), c.numbering);
    // Numbers never cover the quarter dots in any case.
    for (TPoint p : {Point(75, 10), Point(140, 75), Point(75, 140), Point(10, 75)}) ExpectDot(*face, p.X, p.Y, 3, clBlue);
  }
}

TEST(ShapeClock, SmallAndOddSizesPaint) {
  for (TSize s : {TSize{20, 20}, TSize{21, 20}, TSize{10, 10}, TSize{0, 0}, TSize{3, 200}}) {
    TClock clock(nullptr);
    Still(clock, s.cx, s.cy, 3, 0, 0);
    auto face = Face(clock);
    // RadiusX may go negative here (10 wide gives -5, 0 wide gives -10, 3 wide gives -9); the test
    // only requires that drawing and repainting complete.
    EXPECT_EQ(clock.RadiusX(), s.cx / 2 - 10);
    clock.SetMargin(10);  // paints
  }
}

TEST(ShapeClock, BackgroundPicture) {
  {
    TClock clock(nullptr);
    Still(clock, 150, 150, 3, 0, 0);
    auto face = Face(clock);
    // With an empty picture the corner shows the clock colour.
    EXPECT_EQ(face->PixelColor(1, 1), clWhite) << "without a picture only the colour lies behind";
  }
  {
    // A 40 x 40 tile, red in its top-left quarter, repeated from the top-left corner.
    TClock clock(nullptr);
    Still(clock, 150, 150, 3, 0, 0);
    auto tile = Picture(40, 40, [](int x, int y) { return x < 20 && y < 20 ? clRed : clNavy; });
    clock.SetBack(tile.get());
    // SetBack keeps its own picture rather than the pointer passed in.
    EXPECT_NE(clock.GetBack(), tile.get());
    auto face = Face(clock);
    EXPECT_EQ(face->PixelColor(1, 1), clRed);
    EXPECT_EQ(face->PixelColor(21, 1), clNavy);
    // The tile repeats every 40 pixels: x 41 and y 41 fall at 1 within a tile (red), x 21 at 21
    // (navy), and 135 falls at 15 (red) while 141 falls at 21 (navy).
    EXPECT_EQ(face->PixelColor(41, 1), clRed);
    EXPECT_EQ(face->PixelColor(1, 41), clRed);
    EXPECT_EQ(face->PixelColor(135, 135), clRed);
    EXPECT_EQ(face->PixelColor(141, 141), clNavy);
  }
  {
    // Centred: a picture larger than the control gets negative offsets, halved toward zero.
    TClock clock(nullptr);
    Still(clock, 150, 150, 3, 0, 0);
    clock.SetBackArrange(cbaCenter);
    auto big = Picture(201, 201, [](int x, int) { return x == 25 ? clRed : clNavy; });
    clock.GetBack()->Assign(big.get());  // loaded in place, shown at the next drawing
    auto face = Face(clock);
    // Offset is (150 - 201) / 2 = -25 after truncation toward zero, so picture column 25 lands on
    // control column 0.
    EXPECT_EQ(face->PixelColor(0, 1), clRed);
    EXPECT_EQ(face->PixelColor(1, 1), clNavy);
  }
  {
    // A picture with a width but no height draws nothing and ends the tiling.
    TClock clock(nullptr);
    Still(clock, 150, 150, 3, 0, 0);
    clock.GetBack()->SetSize(5, 0);
    // A 5 by 0 picture is not Empty, yet nothing is drawn and the clock colour stays at the
    // corner.
    ASSERT_FALSE(clock.GetBack()->Empty());
    auto face = Face(clock);
    EXPECT_EQ(face->PixelColor(1, 1), clWhite);
  }
}

TEST(ShapeClock, AutoUpdateIgnoresTimeWrites) {
  CountingClock clock(nullptr);
  clock.SetHour(3);
  clock.SetMin(4);
  clock.SetSec(5);
  clock.SetTime(0.5);
  // While AutoUpdate is on, hour, minute, second and time writes neither store anything nor paint;
  // the constructed 10:10:30 stays.
  EXPECT_EQ(clock.paints, 0) << "ignored writes do not repaint";
  EXPECT_EQ(clock.Hour(), 10);
  EXPECT_EQ(clock.Min(), 10);
  EXPECT_EQ(clock.Sec(), 30);

  clock.SetAutoUpdate(false);
  // Turning AutoUpdate off stops the timer and paints once.
  EXPECT_FALSE(TimerOf(clock)->Enabled());
  EXPECT_EQ(clock.paints, 1);
  EXPECT_EQ(clock.Hour(), 10) << "a paint without AutoUpdate does not read the time";
  clock.SetHour(3);
  EXPECT_EQ(clock.paints, 2);
  clock.SetTime(EncodeTime(4, 5, 6, 789));
  EXPECT_EQ(clock.paints, 3);
  EXPECT_EQ(clock.Hour(), 4);
  EXPECT_EQ(clock.Min(), 5);
  EXPECT_EQ(clock.Sec(), 6);
  // SetTime drops the milliseconds: 4:05:06.789 reads back as 4:05:06.000.
  EXPECT_EQ(clock.GetTime(), EncodeTime(4, 5, 6, 0));
  EXPECT_EQ(clock.Hint(), "4:05:06") << "the tool-tip is the time shown";

  // Every other write repaints at once.
  const std::vector<std::function<void()>> writes = {
      [&] { clock.SetMargin(12); },         [&] { clock.SetNumbering(false); },
      [&] { clock.SetInnerNumber(false); }, [&] { clock.SetShowSecondArm(false); },
      [&] { clock.SetArmColor(clRed); },    [&] { clock.SetDotColor(clRed); },
      [&] { clock.SetLongArmWidth(2); },    [&] { clock.SetShortArmWidth(3); },
      [&] { clock.SetBackArrange(cbaCenter); }, [&] { clock.SetBack(nullptr); },
      [&] { clock.SetMin(59); }, [&] { clock.SetSec(0); },
  };
  // Each write in the list must paint exactly once, including SetBack(nullptr).
  for (const auto& write : writes) {
    const int before = clock.paints;
    write();
    EXPECT_EQ(clock.paints, before + 1);
  }

  clock.SetAutoUpdate(true);
  EXPECT_TRUE(TimerOf(clock)->Enabled());
}

TEST(ShapeClock, TimesOfDayOnly) {
  CountingClock clock(nullptr);
  clock.SetAutoUpdate(false);
  clock.SetTime(EncodeTime(23, 59, 59, 0));
  const int paints = clock.paints;
  for (const auto& write : std::vector<std::function<void()>>{
           [&] { clock.SetHour(24); }, [&] { clock.SetMin(60); }, [&] { clock.SetSec(65535); }}) {
    // Hour 24, minute 60 and second 65535 each throw EConvertError before anything changes: no
    // paint, and the time stays 23:59:59.
    EXPECT_THROW(write(), EConvertError);
  }
  EXPECT_EQ(clock.paints, paints);
  EXPECT_EQ(clock.GetTime(), EncodeTime(23, 59, 59, 0));
  clock.SetHour(0);
  EXPECT_EQ(clock.Hour(), 0);
}

TEST(ShapeClock, OnClockTimeComesOnlyFromTheTimer) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 200);
  auto* clock = new CountingClock(&form);
  clock->SetParent(&form);
  struct Event {
    int paintsBefore;
    Word h, m, s;
  };
  std::vector<Event> events;
  clock->OnClockTime = [&](TObject* Sender, Word h, Word m, Word s) {
    EXPECT_EQ(Sender, clock);
    events.push_back({clock->paints, h, m, s});
  };
  // With the real timer off, only the direct Timer() calls below can fire the event.
  TimerOf(*clock)->SetEnabled(false);  // no real tick during the first part
  form.Show();
  ProcessEvents();
  clock->SetMargin(8);
  clock->Repaint();
  // The grab forces a real paint, so paint requests are proven not to fire OnClockTime either.
  form.Handle()->grab();
  EXPECT_TRUE(events.empty()) << "writes and paint requests fire nothing";

  const int paints = clock->paints;
  TimerOf(*clock)->Timer();
  ASSERT_EQ(events.size(), 1u);
  // The handler sees one more paint than before the tick, so the tick repaints before it calls the
  // handler, and it passes the time now shown.
  EXPECT_EQ(events[0].paintsBefore, paints + 1) << "the tick repaints first";
  EXPECT_EQ(events[0].h, clock->Hour());
  EXPECT_EQ(events[0].m, clock->Min());
  EXPECT_EQ(events[0].s, clock->Sec());
  EXPECT_EQ(clock->Hint(), TimeToStr(EncodeTime(clock->Hour(), clock->Min(), clock->Sec(), 0)));

  // The real timer ticks once a second.
  TimerOf(*clock)->SetEnabled(true);
  // Waits up to 10000 ms for a second event, which only the re-enabled real timer can produce.
  EXPECT_TRUE(SpinUntil([&] { return events.size() >= 2; }, 10000));

  clock->SetAutoUpdate(false);
  events.clear();
  // With AutoUpdate off, a tick fires no event.
  TimerOf(*clock)->Timer();
  EXPECT_TRUE(events.empty()) << "without AutoUpdate a tick only repaints";
}

TEST(ShapeClock, FaceAtTenTenThirty) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 170, 170);
  form.SetColor(clSilver);
  auto* clock = new TClock(&form);
  clock->SetParent(&form);
  clock->SetBounds(10, 10, 150, 150);
  // Keeping the constructed time makes the picture and the tool-tip fixed, so the saved image can
  // be compared.
  clock->SetAutoUpdate(false);  // keeps the constructed 10:10:30
  clock->SetColor(clWhite);
  clock->SetDotColor(clNavy);
  clock->SetArmColor(clBlack);
  form.Show();
  ProcessEvents();
  // The grab is cropped to the clock's 150 by 150 area at (10, 10) on the form.
  const QImage shot = form.Handle()->grab().toImage().copy(10, 10, 150, 150);
  ASSERT_TRUE(shot.save(ArtifactPath("clock-101030.png")));
  EXPECT_EQ(clock->Hint(), "10:10:30");

  // What the control shows is the face composed off screen.
  auto face = Face(*clock);
  EXPECT_EQ(shot.convertToFormat(QImage::Format_RGB32), face->ToImage());
  // The corner shows the clock's white rather than the form's silver.
  EXPECT_EQ(At(shot, 0, 0), clWhite);
}
