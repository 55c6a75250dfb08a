#pragma once
// Colours, fonts, pens, brushes, bitmaps with pixel formats, and the canvas that draws on a
// bitmap or, for the length of a paint event, on a window through a bound painter.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/WinApi.h"
#include "platform/graphics/Types.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

class QColor;
class QFont;
class QImage;
class QPainter;
class QString;
class TCanvas;
class TBitmap;

// A picture that cannot be read, or an operation the picture does not allow.
KORINTA_EXCEPTION(EInvalidGraphic, Exception);

// ---------------------------------------------------------------------------------------------
// Colours: $00BBGGRR, red in the low byte. A value with the top bit set names a system colour
// by its index in the low byte.

constexpr TColor RGB(Byte R, Byte G, Byte B) {
  return static_cast<TColor>(static_cast<std::uint32_t>(R) | (static_cast<std::uint32_t>(G) << 8) |
                             (static_cast<std::uint32_t>(B) << 16));
}
constexpr Byte GetRValue(TColor C) { return static_cast<Byte>(C & 0xFF); }
constexpr Byte GetGValue(TColor C) { return static_cast<Byte>((C >> 8) & 0xFF); }
constexpr Byte GetBValue(TColor C) { return static_cast<Byte>((C >> 16) & 0xFF); }

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor SystemColor(int Index) {
  return static_cast<TColor>(0x80000000u | static_cast<std::uint32_t>(Index & 0xFF));
}
constexpr TColor clScrollBar = SystemColor(0);
constexpr TColor clBackground = SystemColor(1);
constexpr TColor clActiveCaption = SystemColor(2);
constexpr TColor clInactiveCaption = SystemColor(3);
constexpr TColor clMenu = SystemColor(4);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clMenuText = SystemColor(7);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clCaptionText = SystemColor(9);
constexpr TColor clActiveBorder = SystemColor(10);
constexpr TColor clInactiveBorder = SystemColor(11);
constexpr TColor clAppWorkSpace = SystemColor(12);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clInactiveCaptionText = SystemColor(19);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor cl3DDkShadow = SystemColor(21);
constexpr TColor cl3DLight = SystemColor(22);
constexpr TColor clInfoText = SystemColor(23);
constexpr TColor clInfoBk = SystemColor(24);

// The plain RGB value of a colour: system colours are looked up in the application's palette;
// clNone and clDefault give black and white as the platform does (clDefault = clWindow).
TColor ColorToRGB(TColor Color);
QColor ColorToQColor(TColor Color);
TColor QColorToColor(const QColor& Color);
// The colour's text name ("clRed", "clWindow"), or "$00BBGGRR" for any other value.
AnsiString ColorToString(TColor Color);
// Accepts a colour name or an integer in the rtl's integer syntax; false when it is neither.
bool IdentToColor(const AnsiString& Text, TColor& Color);

// ---------------------------------------------------------------------------------------------
// Pens, brushes and fonts. Every change fires OnChange.

class TGraphicsObject : public TPersistent {
 public:
  TNotifyEvent OnChange;

 protected:
  void Changed();
  unsigned Version() const { return FVersion; }

 private:
  unsigned FVersion = 0;
  friend class TCanvas;
};

enum TFontStyle : Byte { fsBold, fsItalic, fsUnderline, fsStrikeOut };

class TFontStyles {
 public:
  constexpr TFontStyles() = default;
  constexpr TFontStyles(std::initializer_list<TFontStyle> Styles) {
    for (TFontStyle s : Styles) FBits |= Bit(s);
  }
  constexpr bool Contains(TFontStyle S) const { return (FBits & Bit(S)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr TFontStyles& operator<<(TFontStyle S) {
    FBits |= Bit(S);
    return *this;
  }
  constexpr TFontStyles& operator>>(TFontStyle S) {
    FBits &= static_cast<Byte>(~Bit(S));
    return *this;
  }
  constexpr Byte Bits() const { return FBits; }
  friend constexpr bool operator==(const TFontStyles&, const TFontStyles&) = default;

 private:
  static constexpr Byte Bit(TFontStyle S) { return static_cast<Byte>(1u << S); }
  Byte FBits = 0;
};

using TFontCharset = Byte;
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset SHIFTJIS_CHARSET = 128;

// Name is the Shift-JIS face name as stored. Height < 0 is the character (em) height in pixels,
// Height > 0 the cell height with the internal leading. Size is in points at 96 pixels per inch.
// A new font is "ＭＳ Ｐゴシック", height -12 (9 points), clWindowText, no style.
class TFont : public TGraphicsObject {
 public:
  static constexpr int PixelsPerInch = 96;

  TFont();

  const AnsiString& Name() const { return FName; }
  void SetName(const AnsiString& Value);
  int Height() const { return FHeight; }
  void SetHeight(int Value);
  int Size() const;
  void SetSize(int Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value);
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset Value);

  void Assign(TPersistent* Source) override;
  void Assign(const TFont& Source);

  // The Qt font that draws this font: the face substituted for the installed one, the height
  // resolved to a pixel size, no antialiasing.
  QFont ToQFont() const;

 private:
  AnsiString FName;
  int FHeight = -12;
  TColor FColor = clWindowText;
  TFontStyles FStyle;
  TFontCharset FCharset = DEFAULT_CHARSET;
  // The Qt font depends on the face, height and style only.
  mutable bool FCacheValid = false;
  mutable AnsiString FCachedName;
  mutable int FCachedHeight = 0;
  mutable TFontStyles FCachedStyle;
  mutable std::shared_ptr<const QFont> FCached;
};

// Installs the face substitutions ("ＭＳ Ｐゴシック" shown in IPA P Gothic, and so on) in Qt's
// font database, for fonts made from names elsewhere. Safe to call more than once.
void InstallFontSubstitutions();
// The installed face that stands in for a stored face name (the name itself when none does).
QString SubstituteFontFamily(const AnsiString& Name);

enum TPenStyle : Byte { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

class TPen : public TGraphicsObject {
 public:
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  int Width() const { return FWidth; }
  void SetWidth(int Value);
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle Value);
  void Assign(TPersistent* Source) override;
  void Assign(const TPen& Source);

 private:
  TColor FColor = clBlack;
  int FWidth = 1;
  TPenStyle FStyle = psSolid;
};

enum TBrushStyle : Byte { bsSolid, bsClear };

class TBrush : public TGraphicsObject {
 public:
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle Value);
  void Assign(TPersistent* Source) override;
  void Assign(const TBrush& Source);

 private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
};

// ---------------------------------------------------------------------------------------------
// Device contexts: HDC is a canvas; the drawing calls on it (BitBlt, DrawText …) are declared
// in platform/WinApi.h.

using TCopyMode = DWORD;
constexpr TCopyMode cmSrcCopy = SRCCOPY;
constexpr TCopyMode cmSrcAnd = SRCAND;
constexpr TCopyMode cmSrcPaint = SRCPAINT;
constexpr TCopyMode cmSrcInvert = SRCINVERT;

// ---------------------------------------------------------------------------------------------
// The canvas.

class TCanvas : public TPersistent {
 public:
  TCanvas();
  ~TCanvas() override;
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TPen* Pen() { return &FPen; }
  TBrush* Brush() { return &FBrush; }
  TFont* Font() { return &FFont; }
  void SetPen(const TPen* Value) {
    if (Value) FPen.Assign(*Value);
  }
  void SetBrush(const TBrush* Value) {
    if (Value) FBrush.Assign(*Value);
  }
  void SetFont(const TFont* Value) {
    if (Value) FFont.Assign(*Value);
  }

  // The device context: the canvas itself, with its pen, brush and font made current.
  HDC Handle();
  TCopyMode CopyMode() const { return FCopyMode; }
  void SetCopyMode(TCopyMode Value) { FCopyMode = Value; }

  // Binds the canvas of a control to a painter for one paint event; Width x Height is the area
  // it may draw on. Every drawing state of the context starts afresh, as with a new context.
  void BeginPaint(QPainter* Painter, int Width, int Height);
  void EndPaint();
  bool Bound() const { return FPainter != nullptr; }
  // True when drawing lands somewhere: the canvas is a bitmap's or is bound.
  bool CanDraw() const;

  void FillRect(const TRect& R);
  void FrameRect(const TRect& R);
  void Rectangle(int X1, int Y1, int X2, int Y2);
  void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
  // The ellipse that fits the box (X1, Y1) - (X2, Y2), right and bottom exclusive.
  void Ellipse(int X1, int Y1, int X2, int Y2);
  void Ellipse(const TRect& R) { Ellipse(R.Left, R.Top, R.Right, R.Bottom); }
  void MoveTo(int X, int Y);
  // Draws from the pen position to (X, Y), the end point excluded, and moves the pen there.
  void LineTo(int X, int Y);
  TPoint PenPos() const { return FPenPos; }
  void SetPenPos(const TPoint& P) { FPenPos = P; }

  TColor Pixels(int X, int Y);
  void SetPixels(int X, int Y, TColor Color);

  void TextOut(int X, int Y, const AnsiString& Text);
  int TextWidth(const AnsiString& Text);
  int TextHeight(const AnsiString& Text);
  TSize TextExtent(const AnsiString& Text);

  // Draws the bitmap at (X, Y); a transparent bitmap leaves its transparent colour undrawn.
  void Draw(int X, int Y, TBitmap* Graphic);
  void StretchDraw(const TRect& R, TBitmap* Graphic);
  // Copies Source of the other canvas onto Dest of this one by CopyMode, scaling when needed.
  void CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source);

  // The bitmap this canvas belongs to, or nullptr for a control's canvas.
  TBitmap* Bitmap() const { return FBitmap; }
  // The size of the drawing area: the bitmap's, or the bound area.
  int DeviceWidth() const;
  int DeviceHeight() const;

 private:
  friend class TBitmap;
  friend struct CanvasAccess;
  explicit TCanvas(TBitmap* Owner);
  void Realize();

  TBitmap* FBitmap = nullptr;
  QPainter* FPainter = nullptr;
  int FBoundWidth = 0;
  int FBoundHeight = 0;
  TPen FPen;
  TBrush FBrush;
  TFont FFont;
  TCopyMode FCopyMode = cmSrcCopy;
  TPoint FPenPos;
  int FBkMode = OPAQUE;
  TColor FBkColor = clWhite;
  TColor FTextColor = clBlack;
  unsigned FBrushVersion = ~0u;
  unsigned FFontVersion = ~0u;
  std::unique_ptr<QFont> FSelectedFont;
  int FAscent = 0;
  int FCellHeight = 0;
};

// ---------------------------------------------------------------------------------------------
// Bitmaps.

enum TPixelFormat : Byte {
  pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom
};

// The picture is kept in the layout of a device-independent bitmap row by row (row 0 on top,
// each row padded to 4 bytes): 1, 4 and 8 bits hold palette indexes (the high bits first), 15
// bits are 5-5-5 and 16 bits 5-6-5 little-endian words, 24 bits blue-green-red, 32 bits
// blue-green-red-unused. Device-dependent and custom pictures are kept as 32 bits.
class TBitmap : public TPersistent {
 public:
  TBitmap();
  ~TBitmap() override;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetWidth(int Value) { SetSize(Value, FHeight); }
  void SetHeight(int Value) { SetSize(FWidth, Value); }
  // Keeps the pixel format and what fits of the old picture; new pixels are white.
  void SetSize(int Width, int Height);
  // True when the bitmap holds no picture at all (0 x 0).
  bool Empty() const { return FWidth == 0 && FHeight == 0; }

  TPixelFormat PixelFormat() const { return FFormat; }
  // Converts the picture in place. Going up, indexed pixels take their palette colours, or keep
  // their indexes and palette between indexed formats; going down to an indexed format, colours
  // map to the nearest entry of the standard palette of that depth.
  void SetPixelFormat(TPixelFormat Value);
  int BitsPerPixel() const;
  // Palette of an indexed picture, as RGB colours ($00BBGGRR); empty otherwise.
  const std::vector<TColor>& Palette() const { return FPalette; }
  void SetPalette(const std::vector<TColor>& Colors);

  // Direct access to row Row (0 = top) in the layout above. An index outside the picture
  // raises EInvalidGraphic.
  Byte* ScanLine(int Row);
  const Byte* ScanLine(int Row) const;
  int BytesPerLine() const { return FStride; }

  TCanvas* Canvas() { return FCanvas.get(); }

  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  // The colour of the bottom-left pixel (clDefault for an empty picture).
  TColor TransparentColor() const;

  // Colour of one pixel as RGB; -1 outside the picture.
  TColor PixelColor(int X, int Y) const;

  void Assign(TPersistent* Source) override;
  void Assign(const TBitmap& Source);
  // Empties the picture: 0 x 0, the pixel format kept.
  void Clear();

  // Reads a Windows bitmap file (1, 4, 8, 16, 24 or 32 bits, uncompressed, run-length coded
  // or with bit fields, bottom-up or top-down). A file that cannot be opened raises the rtl's
  // EFOpenError; one that is not a readable bitmap raises EInvalidGraphic. On error the bitmap
  // keeps its picture.
  void LoadFromFile(const AnsiString& FileName);
  void LoadFromBytes(const AnsiString& Bytes);
  // Writes a Windows bitmap file in the bitmap's pixel format (device and custom as 32 bits).
  void SaveToFile(const AnsiString& FileName) const;
  AnsiString SaveToBytes() const;

  // Takes over a bitmap object made by CreateBitmap; the handle is used up.
  void SetHandle(HBITMAP Handle);

  // The picture as a 32-bit Qt image (a copy), and back; FromImage keeps the pixel format.
  QImage ToImage() const;
  void FromImage(const QImage& Image);

  TNotifyEvent OnChange;
  // Fires OnChange; the canvas calls it after drawing.
  void Changed();

 private:
  friend struct BitmapAccess;
  friend class TCanvas;
  void Reset(int Width, int Height, TPixelFormat Format);

  int FWidth = 0;
  int FHeight = 0;
  int FStride = 0;
  TPixelFormat FFormat = pfDevice;
  std::vector<Byte> FBits;
  std::vector<TColor> FPalette;
  bool FTransparent = false;
  // A monochrome bitmap object (from CreateBitmap): its 0 and 1 take the text and background
  // colours of the context it is copied to, where a 1-bit picture uses its palette.
  bool FMonochrome = false;
  std::unique_ptr<TCanvas> FCanvas;
};

// A picture holder: its graphic is a bitmap. Loading chooses by file extension (".bmp").
class TPicture : public TPersistent {
 public:
  TPicture();
  ~TPicture() override;
  TBitmap* Bitmap() { return FBitmap.get(); }
  int Width() const { return FBitmap->Width(); }
  int Height() const { return FBitmap->Height(); }
  // An extension other than ".bmp" raises EInvalidGraphic; file errors as TBitmap's.
  void LoadFromFile(const AnsiString& FileName);
  void SaveToFile(const AnsiString& FileName) const;
  void Assign(TPersistent* Source) override;
  // Fired when the picture changes (also when its bitmap is drawn on or loaded).
  TNotifyEvent OnChange;

 private:
  std::unique_ptr<TBitmap> FBitmap;
};
