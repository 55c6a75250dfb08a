#pragma once
// An analogue clock face: 60 minute dots on the ellipse that fits the control, the hour numbers
// inside or outside them, an hour, a minute and a second hand, and a background picture. A
// one-second timer keeps it on the system time; its tool-tip text is the time it shows.
//
// The face is composed in an off-screen bitmap and copied to the control in one drawing. Its
// geometry is computed in extended precision; reals are taken to the nearest integer with an
// exact half going to the even neighbour, and halved integers are divided toward zero.
//
// Writes of Hour, Min, Sec and Time are ignored while AutoUpdate holds. The time shown is
// always a time of day: a write that would make Hour greater than 23 or Min or Sec greater than
// 59 is refused with the platform's time-encoding error, and the time stays as it was.
//
// "Repaint" below means that the face is painted at once: on screen when the control is
// showing, else only its steps (reading the time, the tool-tip) run.
#include <functional>
#include <memory>

#include "platform/forms/Controls.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/EnumNames.h"

class TTimer;

// A time of day as a fraction of a day.
using TTime = TDateTime;

KORINTA_ENUM(TClockBackArrange, int, cbaTile, cbaCenter);

using TClockTimeEvent = std::function<void(TObject* Sender, Word Hour, Word Min, Word Sec)>;

class TClock : public TGraphicControl {
 public:
  explicit TClock(TComponent* AOwner);
  ~TClock() override;

  // The displayed time. Index 1 is Hour, 2 Min, 3 Sec.
  Word Hour() const { return FHour; }
  Word Min() const { return FMin; }
  Word Sec() const { return FSec; }
  void SetTimeValue(int Index, Word Value);
  void SetHour(Word Value) { SetTimeValue(1, Value); }
  void SetMin(Word Value) { SetTimeValue(2, Value); }
  void SetSec(Word Value) { SetTimeValue(3, Value); }
  // Hour, Min and Sec with 0 milliseconds; writing drops the milliseconds.
  TTime GetTime() const;
  void SetTime(TTime Value);

  int Margin() const { return FMargin; }
  void SetMargin(int Value);
  bool AutoUpdate() const { return FAutoUpdate; }
  // Also enables or disables the timer.
  void SetAutoUpdate(bool Value);
  bool Numbering() const { return FNumbering; }
  void SetNumbering(bool Value);
  bool InnerNumber() const { return FInnerNumber; }
  void SetInnerNumber(bool Value);
  bool ShowSecondArm() const { return FShowSecondArm; }
  void SetShowSecondArm(bool Value);
  // Index 1 is ArmColor, 2 DotColor.
  TColor ArmColor() const { return FArmColor; }
  TColor DotColor() const { return FDotColor; }
  void SetColorValue(int Index, TColor Value);
  void SetArmColor(TColor Value) { SetColorValue(1, Value); }
  void SetDotColor(TColor Value) { SetColorValue(2, Value); }
  // Pen widths of the minute hand (index 1, LongArmWidth) and the hour hand (2, ShortArmWidth).
  int LongArmWidth() const { return FLongArmWidth; }
  int ShortArmWidth() const { return FShortArmWidth; }
  void SetArmWidth(int Index, int Value);
  void SetLongArmWidth(int Value) { SetArmWidth(1, Value); }
  void SetShortArmWidth(int Value) { SetArmWidth(2, Value); }
  // The clock's own background bitmap, not a copy: a picture loaded into it shows at the next
  // repaint. SetBack copies Value into it and repaints.
  TBitmap* GetBack() const { return FBack.get(); }
  void SetBack(TBitmap* Value);
  TClockBackArrange BackArrange() const { return FBackArrange; }
  void SetBackArrange(TClockBackArrange Value);

  // The dial's radii as the last face drawing computed them.
  int RadiusX() const { return FRadiusX; }
  int RadiusY() const { return FRadiusY; }

  // Fired by the timer, after its repaint, while AutoUpdate holds.
  TClockTimeEvent OnClockTime;

  // The face on a buffer of the control's size: background, picture, dots, numbers, hands.
  void DrawFace(TBitmap* Buffer);
  // The angle (2.5 - I/30)·π of minute mark I: 0 at twelve o'clock, clockwise.
  static long double MinuteAngle(int I);
  // The dial's radius at Angle, to the nearest integer; 0 where the ellipse has no radius
  // (both radii 0).
  static int EllipseRadius(long double RX, long double RY, long double Angle);
  // A real to the nearest integer, an exact half to the even neighbour.
  static int Nearest(long double Value);

 protected:
  void Loaded() override;
  void Paint() override;
  virtual void DoClockTime();
  void TimerTick(TObject* Sender);
  void DrawBack(TBitmap* Buffer);
  void DrawNumber(TBitmap* Buffer, int X, int Y, int N);
  void DrawHands(TBitmap* Buffer, int CX, int CY);

 private:
  // Paints at once (see above).
  void PaintNow();
  void ReadSystemTime();

  TTimer* FTimer = nullptr;
  Word FHour = 10;
  Word FMin = 10;
  Word FSec = 30;
  int FRadiusX = 0;
  int FRadiusY = 0;
  int FMargin = 10;
  bool FAutoUpdate = true;
  bool FNumbering = true;
  bool FInnerNumber = true;
  bool FShowSecondArm = true;
  TColor FArmColor = clBlack;
  TColor FDotColor = clBlack;
  int FLongArmWidth = 4;
  int FShortArmWidth = 6;
  std::unique_ptr<TBitmap> FBack;
  TClockBackArrange FBackArrange = cbaTile;
  unsigned FPaintCount = 0;
};

// Makes TClock creatable from stored descriptions. Call once at program start, after
// RegisterStandardControls(); calling again does no harm.
void RegisterClockClass();
