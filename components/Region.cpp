/*
 * Converts a bitmap's shape into Windows region data and uses that data in two graphic controls.
 * BitmapToRgnData scans each row for runs of pixels that differ from the bottom-left key pixel and
 * joins the runs into one region. It then returns that region's bytes, which each control stores
 * as the binary property "RgnData". At run time Loaded calls MakeRgn, which rebuilds a region from
 * the stored bytes, scaled to the control. TRgn can then hand that region to its parent window
 * through ApplyRgn, and it can paint its picture with key-colour pixels see-through using a mask.
 * TRgnBtn uses its region to decide whether a mouse press lands on the button, and paints the
 * normal, pressed or disabled glyph.
 */
#include "components/Region.h"

#include <new>
#include <vector>

#include "platform/forms/Forms.h"
#include "platform/forms/Streaming.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

// ---------------------------------------------------------------------------------------------
// Conversion.

bool SameRGB(const Byte* A, const Byte* B) { return A[0] == B[0] && A[1] == B[1] && A[2] == B[2]; }

namespace {
// Deletes the working region on every path.
struct RegionGuard {
  HRGN Region;
  ~RegionGuard() { DeleteObject(Region); }
};

// Scans one row into Runs. IsKey(x) tells whether pixel x has the key value. The run limit is
// tested before each further scan of the row, so a row of 101 runs passes only when nothing is
// left to scan after the key pixel that ends its last run.
template <class KeyTest>
void ScanRow(std::vector<TRect>& Runs, int Y, int Width, KeyTest IsKey) {
  // Runs are half-open: a row of key, non-key, non-key, key, non-key, key (width 6) gives the runs
  // [1,3) and [4,5).
  int runs = 0;
  int p = 0;
  while (p < Width) {
    if (runs > 100) throw EInvalidGraphic("ﾋﾞｯﾄﾏｯﾌﾟの形状が不適です"_sj);
    while (p < Width && IsKey(p)) ++p;
    if (p >= Width) break;
    const int s = p;
    while (p < Width && !IsKey(p)) ++p;
    Runs.push_back({s, Y, p, Y + 1});
    ++runs;
    // p stands on a key pixel here, because the inner loop stopped at one, or on Width, so
    // stepping over it skips no run.
    ++p;
  }
}

// Every run of non-key pixels, row by row from the top. The key is the bottom-left pixel.
std::vector<TRect> ShapeRuns(const TBitmap& Bits, int Width, int Height, bool Indexed) {
  std::vector<TRect> runs;
  // The key comes from the first pixel of the last scan line, and both formats compare against it.
  const Byte* keyRow = Bits.ScanLine(Height - 1);
  if (Indexed) {
    const Byte key = keyRow[0];
    for (int y = 0; y < Height; ++y) {
      const Byte* row = Bits.ScanLine(y);
      ScanRow(runs, y, Width, [row, key](int x) { return row[x] == key; });
    }
  } else {
    // In 24-bit data each pixel is three bytes, so pixel x starts at byte 3 * x.
    const Byte key[3] = {keyRow[0], keyRow[1], keyRow[2]};
    for (int y = 0; y < Height; ++y) {
      const Byte* row = Bits.ScanLine(y);
      ScanRow(runs, y, Width, [row, &key](int x) { return SameRGB(row + 3 * x, key); });
    }
  }
  return runs;
}

// The union of the runs, joined in one pass: the runs are region data of rectangles in rows.
HRGN JoinRuns(const std::vector<TRect>& Runs) {
  // If the run count would not fit with the header in a 32-bit size, null is returned, and the
  // caller reports that as EConvertError.
  if (Runs.size() > (0xFFFFFFFFu - sizeof(RGNDATAHEADER)) / sizeof(TRect)) return nullptr;
  const std::vector<unsigned char> data = MakeRegionData(Runs);
  return ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<const RGNDATA*>(data.data()));
}
}  // namespace

DWORD BitmapToRgnData(TBitmap* Bitmap, TRgnDataBlock& Block) {
  // The block is emptied first, so it stays empty on every failure below.
  Block.clear();
  if (!Bitmap || Bitmap->Empty()) throw EInvalidGraphic("ﾋﾞｯﾄﾏｯﾌﾟが正しくｾｯﾄされていません"_sj);
  const int width = Bitmap->Width();
  const int height = Bitmap->Height();
  if (width == 0 || height == 0) throw EInvalidGraphic("幅または高さが 0 です"_sj);

  // The caller's bitmap is converted in place: 1-bit and 4-bit pictures become 8-bit, and any
  // format other than 8-bit or 24-bit becomes 24-bit. The scan therefore only ever sees one or
  // three bytes per pixel.
  switch (Bitmap->PixelFormat()) {
    case pf1bit:
    case pf4bit: Bitmap->SetPixelFormat(pf8bit); break;
    case pf8bit:
    case pf24bit: break;
    default: Bitmap->SetPixelFormat(pf24bit); break;
  }
  const bool indexed = Bitmap->PixelFormat() == pf8bit;

  HRGN joined;
  try {
    joined = JoinRuns(ShapeRuns(*Bitmap, width, height, indexed));
  } catch (const std::bad_alloc&) {
    throw Exception("ﾒﾓﾘ獲得に失敗しました"_sj);
  }
  RegionGuard work{joined};
  if (!work.Region) throw EConvertError("ﾘｰｼﾞｮﾝﾃﾞｰﾀが抽出できません"_sj);

  // Called with a zero buffer, this only asks for the size; the second call fills the block, and a
  // zero size or a different returned size counts as failure.
  const DWORD size = GetRegionData(work.Region, 0, nullptr);
  TRgnDataBlock data;
  try {
    data.resize(size);
  } catch (const std::bad_alloc&) {
    throw Exception("ﾒﾓﾘ獲得に失敗しました"_sj);
  }
  if (size == 0 || GetRegionData(work.Region, size, reinterpret_cast<RGNDATA*>(data.data())) != size)
    throw EConvertError("ﾘｰｼﾞｮﾝﾃﾞｰﾀが抽出できません"_sj);
  // Swapping hands the data over only after both GetRegionData calls succeeded.
  Block.swap(data);
  return size;
}

namespace {
// The region of a stored block under a transform, or null.
HRGN RegionFromBlock(const TRgnDataBlock& Block, const XFORM& Transform) {
  // The transform is applied to the stored rectangles, so the region is both scaled and offset.
  return ExtCreateRegion(&Transform, static_cast<DWORD>(Block.size()),
                         reinterpret_cast<const RGNDATA*>(Block.data()));
}

// Width ÷ picture width, taken in extended precision and stored in single precision.
float Scale(int ControlSize, int PictureSize) {
  // For example, a 210-wide control and a 105-wide picture give 2.0f.
  return static_cast<float>(static_cast<long double>(ControlSize) / static_cast<long double>(PictureSize));
}

void ReadBlock(TRgnDataBlock& Block, const AnsiString& Stream) {
  // The stream's bytes are copied unchanged.
  Block.assign(Stream.begin(), Stream.end());
}

void WriteBlock(const TRgnDataBlock& Block, AnsiString& Stream) {
  // Appends, so the caller must pass an empty stream, as DefineRgnData does.
  Stream.append(Block.begin(), Block.end());
}

bool Usable(const TBitmap* Bitmap) {
  return Bitmap && !Bitmap->Empty() && Bitmap->Width() > 0 && Bitmap->Height() > 0;
}

void DeleteRegion(HRGN& Region) {
  if (Region) {
    DeleteObject(Region);
    Region = nullptr;
  }
}

// Converts Picture into Block. On failure Picture and Block are left empty, Control is
// repainted and the error is passed on.
void ConvertShape(TBitmap* Picture, TRgnDataBlock& Block, TControl* Control) {
  try {
    BitmapToRgnData(Picture, Block);
  } catch (...) {
    Block.clear();
    // The picture is cleared as well, so a failed shape leaves no picture without matching data.
    Picture->Clear();
    Control->Invalidate();
    throw;
  }
}

// Gives Control the picture's size and repaints it.
void SizeToPicture(TControl* Control, const TBitmap& Picture) {
  Control->SetBounds(Control->Left(), Control->Top(), Picture.Width(), Picture.Height());
  Control->Invalidate();
}

// With AutoSize a control takes the size of its picture, when the picture has one.
void FitToPicture(bool AutoSize, const TBitmap* Picture, int& Width, int& Height) {
  // With AutoSize and a non-empty picture, a requested size is always replaced by the picture's.
  if (AutoSize && Picture && Picture->Width() > 0 && Picture->Height() > 0) {
    Width = Picture->Width();
    Height = Picture->Height();
  }
}

// The scaling of stored region data onto a control of Width x Height: 1 with AutoSize, else
// the control's size over the picture's.
XFORM ShapeScale(bool AutoSize, int Width, int Height, const TBitmap& Picture) {
  // No shear and no offset; callers add an offset when they need one.
  XFORM x{0, 0, 0, 0, 0, 0};
  if (AutoSize) {
    x.eM11 = 1.0f;
    x.eM22 = 1.0f;
  } else {
    x.eM11 = Scale(Width, Picture.Width());
    x.eM22 = Scale(Height, Picture.Height());
  }
  return x;
}

// The stored property "RgnData" of a shaped control, read and written by the control's
// ReadRgnData and WriteRgnData.
template <class C>
void DefineRgnData(TFiler* Filer, C* Control) {
  Filer->DefineBinaryProperty(
      "RgnData", [Control](const AnsiString& Data) { Control->ReadRgnData(Data); },
      [Control] {
        AnsiString s;
        Control->WriteRgnData(s);
        return s;
      },
      true);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// TRgn.

TRgn::TRgn(TComponent* AOwner)
    : TGraphicControl(AOwner),
      FRgnBitmap(std::make_unique<TBitmap>()),
      FBuffer(std::make_unique<TBitmap>()),
      FMask(std::make_unique<TBitmap>()),
      FImage(std::make_unique<TBitmap>()) {
  // Starting size, 105 by 105.
  SetBounds(Left(), Top(), 105, 105);
}

TRgn::~TRgn() {
  // The pictures are released first, then the region and its data.
  FRgnBitmap.reset();
  FBuffer.reset();
  FMask.reset();
  FImage.reset();
  FreeRgn();
}

void TRgn::SetRgnBitmap(TBitmap* Value) {
  // Assigning the current picture to itself would re-convert it, so it is skipped.
  if (Value == FRgnBitmap.get()) return;
  FRgnBitmap->Assign(Value);
  // The old region and data are dropped before converting; if conversion throws, both the picture
  // and the data stay empty.
  FreeRgn();
  ConvertShape(FRgnBitmap.get(), FRgnData, this);
  // The mask is only needed for transparent painting and for painting in the designer.
  if (FTransparent || Designing()) MakeMask();
  if (Designing()) SizeToPicture(this, *FRgnBitmap);
}

void TRgn::SetAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  FAutoSize = Value;
  // While loading, the size is left alone; streamed bounds still pass through SetBounds, which
  // fits them to the picture.
  if (FAutoSize && FRgnBitmap->Width() >= 1 && FRgnBitmap->Height() >= 1 &&
      !ComponentState().Contains(csLoading))
    SizeToPicture(this, *FRgnBitmap);
}

void TRgn::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  FitToPicture(FAutoSize, FRgnBitmap.get(), AWidth, AHeight);
  TGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TRgn::Loaded() {
  TGraphicControl::Loaded();
  if (FTransparent || Designing()) MakeMask();
  if (!Designing()) MakeRgn();
}

void TRgn::DefineProperties(TFiler* Filer) {
  TGraphicControl::DefineProperties(Filer);
  DefineRgnData(Filer, this);
}

void TRgn::ReadRgnData(const AnsiString& Stream) { ReadBlock(FRgnData, Stream); }

void TRgn::WriteRgnData(AnsiString& Stream) const { WriteBlock(FRgnData, Stream); }

void TRgn::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_ERASEBKGND) {
    // Reporting the background as erased keeps it from being cleared, because Paint copies
    // whatever the canvas already shows.
    Message.Result = 1;
    return;
  }
  TGraphicControl::Dispatch(Message);
}

void TRgn::Paint() {
  TGraphicControl::Paint();
  if (!Usable(FRgnBitmap.get())) return;
  const int w = Width(), h = Height();
  const TRect all = Rect(0, 0, w, h);
  // At run time an opaque control just stretches the picture over itself.
  if (!FTransparent && !Designing()) {
    Canvas()->StretchDraw(all, FRgnBitmap.get());
    return;
  }
  // The parent's drawing under the control, with the key-colour pixels of the picture kept
  // and all others replaced by the picture.
  FBuffer->SetSize(w, h);
  // The canvas's current contents, drawn by the parent, become the background in the buffer.
  FBuffer->Canvas()->CopyRect(all, Canvas(), all);
  HDC dc = FBuffer->Canvas()->Handle();
  SetTextColor(dc, clBlack);
  SetBkColor(dc, clWhite);
  // When the monochrome mask is stretched onto colour, 1 bits become white and 0 bits black.
  // SRCAND keeps the background under key pixels and blackens it everywhere else.
  StretchBlt(dc, 0, 0, w, h, FMask->Canvas()->Handle(), 0, 0, FMask->Width(), FMask->Height(), SRCAND);
  // XOR with the image, whose key pixels are black, leaves the background where the key was and
  // puts the picture into the blackened areas.
  StretchBlt(dc, 0, 0, w, h, FImage->Canvas()->Handle(), 0, 0, FImage->Width(), FImage->Height(), SRCINVERT);
  Canvas()->Draw(0, 0, FBuffer.get());
}

void TRgn::MakeMask() {
  if (!Usable(FRgnBitmap.get())) return;
  const int w = FRgnBitmap->Width(), h = FRgnBitmap->Height();
  TBitmap temp;
  temp.SetSize(w, h);
  temp.Canvas()->Draw(0, 0, FRgnBitmap.get());
  // The same bottom-left key as BitmapToRgnData, read after drawing into a plain bitmap.
  const TColor key = temp.Canvas()->Pixels(0, h - 1);

  // Key-colour pixels 1 (white), all others 0 (black).
  FMask->SetHandle(CreateBitmap(w, h, 1, 1, nullptr));
  HDC tempDC = temp.Canvas()->Handle();
  SetBkColor(tempDC, key);
  // Copying colour to monochrome turns pixels equal to the background colour (the key) into 1 and
  // all others into 0.
  BitBlt(FMask->Canvas()->Handle(), 0, 0, w, h, tempDC, 0, 0, SRCCOPY);

  // The picture with its key-colour pixels black.
  FImage->Assign(&temp);
  HDC imageDC = FImage->Canvas()->Handle();
  SetTextColor(imageDC, clBlack);
  SetBkColor(imageDC, clWhite);
  // DSna keeps the destination only where the mask is black, which turns key pixels black.
  BitBlt(imageDC, 0, 0, w, h, FMask->Canvas()->Handle(), 0, 0, DSna);
}

void TRgn::MakeRgn() {
  // MakeRgn needs both the stored data and a usable picture, because the scale comes from the
  // picture's size.
  if (FRgnData.empty()) throw Exception(Name() + " のﾘｰｼﾞｮﾝ情報がありません"_sj);
  if (!Usable(FRgnBitmap.get())) throw Exception(Name() + ":RgnBitmap のﾋﾞｯﾄﾏｯﾌﾟが正しくありません"_sj);
  DeleteRegion(FRgn);
  XFORM x = ShapeScale(FAutoSize, Width(), Height(), *FRgnBitmap);
  // The offset places the region in the parent's coordinates, where the control sits at Left and
  // Top.
  x.eDx = static_cast<float>(Left());
  x.eDy = static_cast<float>(Top());
  FRgn = RegionFromBlock(FRgnData, x);
  if (!FRgn) throw Exception("ｳｨﾝﾄﾞｳﾘｰｼﾞｮﾝが作成できません"_sj);
}

void TRgn::ApplyRgn() {
  TWinControl* parent = Parent();
  if (!parent) throw Exception("Parentが設定されていません"_sj);
  if (auto* form = dynamic_cast<TCustomForm*>(parent)) form->SetBorderStyle(bsNone);
  // From here on the control paints its picture opaquely.
  FTransparent = false;
  HRGN region = FRgn;
  // Once SetWindowRgn is called the system owns the region, so FRgn is cleared to keep FreeRgn and
  // the destructor from deleting it. If MakeRgn has not run, or the region was already applied, a
  // null region is passed, which removes the parent's region.
  FRgn = nullptr;
  // FALSE asks for no redraw.
  SetWindowRgn(parent->Handle(), region, FALSE);
}

void TRgn::FreeRgn() {
  DeleteRegion(FRgn);
  FRgnData.clear();
}

// ---------------------------------------------------------------------------------------------
// TRgnBtn.

TRgnBtn::TRgnBtn(TComponent* AOwner) : TGraphicControl(AOwner), FBuffer(std::make_unique<TBitmap>()) {
  // The button captures the mouse while pressed and gets click events.
  SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents});
  SetBounds(Left(), Top(), 25, 25);
  // Three glyphs: normal, pressed and disabled.
  for (auto& glyph : FGlyph) glyph = std::make_unique<TBitmap>();
  FBuffer->SetTransparent(true);
}

TRgnBtn::~TRgnBtn() {
  for (auto& glyph : FGlyph) glyph.reset();
  FBuffer.reset();
  FreeRgn();
}

TBitmap* TRgnBtn::GetGlyph(int Index) const {
  // The index is 1-based; any other index gives null, and SetGlyph then ignores it.
  if (Index < 1 || Index > 3) return nullptr;
  return FGlyph[Index - 1].get();
}

void TRgnBtn::SetGlyph(int Index, TBitmap* Value) {
  TBitmap* face = GetGlyph(Index);
  if (!face || Value == face) return;
  face->Assign(Value);
  // Only Glyph1 defines the shape; Glyph2 and Glyph3 are just copied.
  if (Index != 1) return;
  FreeRgn();
  ConvertShape(face, FRgnData, this);
  if (Designing()) SizeToPicture(this, *face);
}

void TRgnBtn::SetAutoSize(bool Value) {
  // Unlike TRgn, this has no same-value check, so assigning true again resizes again.
  FAutoSize = Value;
  TBitmap* face = FGlyph[0].get();
  if (FAutoSize && face->Width() >= 1 && face->Height() >= 1 && !ComponentState().Contains(csLoading))
    SizeToPicture(this, *face);
}

void TRgnBtn::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  FitToPicture(FAutoSize, FGlyph[0].get(), AWidth, AHeight);
  TGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TRgnBtn::Loaded() {
  TGraphicControl::Loaded();
  if (!Designing()) MakeRgn();
}

void TRgnBtn::DefineProperties(TFiler* Filer) {
  TGraphicControl::DefineProperties(Filer);
  DefineRgnData(Filer, this);
}

void TRgnBtn::ReadRgnData(const AnsiString& Stream) { ReadBlock(FRgnData, Stream); }

void TRgnBtn::WriteRgnData(AnsiString& Stream) const { WriteBlock(FRgnData, Stream); }

void TRgnBtn::MakeRgn() {
  const TBitmap* face = FGlyph[0].get();
  if (FRgnData.empty()) throw Exception(Name() + " のﾘｰｼﾞｮﾝ情報がありません"_sj);
  if (!Usable(face)) throw Exception(Name() + ":Glyph1 のﾋﾞｯﾄﾏｯﾌﾟが正しくありません"_sj);
  DeleteRegion(FRgn);
  // No offset is added, so the region stays in the button's own coordinates, the same ones
  // MouseDown receives.
  FRgn = RegionFromBlock(FRgnData, ShapeScale(FAutoSize, Width(), Height(), *face));
  if (!FRgn) throw Exception("ﾘｰｼﾞｮﾝが作成できません"_sj);
}

void TRgnBtn::FreeRgn() {
  DeleteRegion(FRgn);
  FRgnData.clear();
}

void TRgnBtn::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  // The inherited handler can run event code that destroys the button, so it is checked before any
  // member is touched.
  if (!TComponent::Exists(this) || Designing()) return;
  // Only a press inside the region shows the pressed glyph.
  if (FRgn && PtInRegion(FRgn, X, Y)) {
    FPressed = true;
    Invalidate();
  }
}

void TRgnBtn::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (!TComponent::Exists(this) || Designing()) return;
  if (FPressed) {
    FPressed = false;
    Invalidate();
  }
}

void TRgnBtn::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_ERASEBKGND) {
    Message.Result = 1;
    return;
  }
  TGraphicControl::Dispatch(Message);
}

void TRgnBtn::Paint() {
  TGraphicControl::Paint();
  TBitmap* face = FGlyph[0].get();
  // When disabled, the button uses Glyph3 if Glyph3 has a picture. When enabled and pressed, it
  // uses Glyph2, and an empty Glyph2 paints nothing.
  if (!Enabled() && !FGlyph[2]->Empty())
    face = FGlyph[2].get();
  else if (Enabled() && FPressed)
    face = FGlyph[1].get();
  if (!Usable(face)) return;
  const int w = Width(), h = Height();
  FBuffer->SetSize(w, h);
  TCanvas* buffer = FBuffer->Canvas();
  buffer->SetCopyMode(cmSrcCopy);
  // The chosen glyph is stretched to the button's size.
  buffer->CopyRect(Rect(0, 0, w, h), face->Canvas(), Rect(0, 0, face->Width(), face->Height()));
  Canvas()->Draw(0, 0, FBuffer.get());
}

// ---------------------------------------------------------------------------------------------
// Registration.

void RegisterRegionClasses() {
  // Stored descriptions set RgnBitmap through the object itself; AutoSize and Transparent go
  // through their setters.
  RegisterClass<TRgn, TGraphicControl>("TRgn")
      .Object("RgnBitmap", &TRgn::RgnBitmap)
      .Property("AutoSize", &TRgn::SetAutoSize)
      .Property("Transparent", &TRgn::SetTransparent);
  RegisterClass<TRgnBtn, TGraphicControl>("TRgnBtn")
      .Object("Glyph1", [](TRgnBtn* b) { return b->GetGlyph(1); })
      .Object("Glyph2", [](TRgnBtn* b) { return b->GetGlyph(2); })
      .Object("Glyph3", [](TRgnBtn* b) { return b->GetGlyph(3); })
      .Property("AutoSize", &TRgnBtn::SetAutoSize);
}
