#pragma once
// Shaped controls cut from bitmaps: the conversion of a bitmap into region data, the shaped
// bitmap TRgn and the shaped push button TRgnBtn.
//
// Region data is the platform's region-data layout (a 32-byte header, then the rectangles,
// little-endian). Both controls store it with their form as the binary property "RgnData":
// the bytes exactly, an empty block when there are none. It is made only when a shaping picture
// is assigned through the property (RgnBitmap, Glyph1); a running program builds its regions
// from the stored data alone, so pictures loaded in place later change what is drawn, never the
// shape.
#include <memory>
#include <vector>

#include "platform/forms/Controls.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Regions.h"
#include "platform/rtl/AnsiString.h"

class TFiler;

// A region-data block: the bytes, their count the block's length (empty: no block).
using TRgnDataBlock = std::vector<Byte>;

// Converts Bitmap into region data: every pixel whose value differs from the bottom-left
// pixel's belongs to the shape. 1 and 4-bit pictures become 8-bit (palette indexes are
// compared) and 15, 16, 32-bit, custom and device pictures 24-bit (colours are compared), in
// place. Returns the block's length. Raises EInvalidGraphic for a missing or empty bitmap, a
// width or height of 0 and a row of more than 101 runs; EConvertError when the data cannot be
// fetched; Exception when the block cannot be allocated. On error Block is left empty.
DWORD BitmapToRgnData(TBitmap* Bitmap, TRgnDataBlock& Block);

// True when the blue, green and red bytes of two 24-bit pixels are equal.
bool SameRGB(const Byte* A, const Byte* B);

// Makes TRgn and TRgnBtn creatable from stored descriptions. Call once at program start, after
// RegisterStandardControls(); calling again does no harm.
void RegisterRegionClasses();

// ---------------------------------------------------------------------------------------------

// A windowless picture that can give its parent window its shape.
class TRgn : public TGraphicControl {
 public:
  explicit TRgn(TComponent* AOwner);
  ~TRgn() override;

  // The picture itself (not a copy); a picture loaded into it in place keeps the region data.
  TBitmap* RgnBitmap() const { return FRgnBitmap.get(); }
  // Copies Value and converts it into new region data. On a failed conversion the control is
  // left without picture and region data and the error is passed on.
  void SetRgnBitmap(TBitmap* Value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value) { FTransparent = Value; }

  // Builds the region from the stored data, scaled by the control's size over the picture's
  // (1 with AutoSize) and moved to where the control sits in its parent.
  void MakeRgn();
  // Hands the region to the parent window, which owns it from then on (none: the parent
  // becomes rectangular again). A form parent loses its border. Later paints are opaque.
  void ApplyRgn();

  // The region handle the control holds, or null.
  HRGN Rgn() const { return FRgn; }
  const TRgnDataBlock& RgnData() const { return FRgnData; }

  // The stored property "RgnData": the reader takes the whole block, the writer appends the
  // control's bytes (nothing without a block).
  void ReadRgnData(const AnsiString& Stream);
  void WriteRgnData(AnsiString& Stream) const;

  void DefineProperties(TFiler* Filer) override;
  void Loaded() override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

 protected:
  void Paint() override;
  void Dispatch(TMessage& Message) override;
  void MakeMask();
  void FreeRgn();

 private:
  bool Designing() const { return ComponentState().Contains(csDesigning); }

  std::unique_ptr<TBitmap> FRgnBitmap;
  std::unique_ptr<TBitmap> FBuffer;
  std::unique_ptr<TBitmap> FMask;
  std::unique_ptr<TBitmap> FImage;
  TRgnDataBlock FRgnData;
  HRGN FRgn = nullptr;
  bool FAutoSize = false;
  bool FTransparent = false;
};

// A windowless push button drawn from three faces (normal, pressed, disabled), each with the
// colour of its bottom-left pixel transparent. The shape of the normal face decides only
// whether a press shows the pressed face; clicks are those of the whole rectangle.
class TRgnBtn : public TGraphicControl {
 public:
  explicit TRgnBtn(TComponent* AOwner);
  ~TRgnBtn() override;

  // Face 1 (normal), 2 (pressed) or 3 (disabled) itself, not a copy; null for other indexes.
  // A picture loaded into a face in place changes neither the region data nor the size.
  TBitmap* GetGlyph(int Index) const;
  // Copies Value into the face. For face 1 the picture is converted into new region data; on a
  // failed conversion face 1 is left empty without region data and the error is passed on.
  void SetGlyph(int Index, TBitmap* Value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);

  // Builds the region from the stored data, scaled by the button's size over face 1's size (1
  // with AutoSize), in the button's own coordinates.
  void MakeRgn();

  HRGN Rgn() const { return FRgn; }
  const TRgnDataBlock& RgnData() const { return FRgnData; }
  bool Pressed() const { return FPressed; }

  void ReadRgnData(const AnsiString& Stream);
  void WriteRgnData(AnsiString& Stream) const;

  void DefineProperties(TFiler* Filer) override;
  void Loaded() override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 protected:
  void Paint() override;
  void Dispatch(TMessage& Message) override;
  void FreeRgn();

 private:
  bool Designing() const { return ComponentState().Contains(csDesigning); }

  std::unique_ptr<TBitmap> FGlyph[3];
  std::unique_ptr<TBitmap> FBuffer;
  bool FPressed = false;
  TRgnDataBlock FRgnData;
  HRGN FRgn = nullptr;
  bool FAutoSize = false;
};
