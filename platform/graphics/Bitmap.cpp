/*
 * Keeps a TBitmap's pixels in one byte vector, top row first, with each row padded to a multiple
 * of 4 bytes. Indexed formats store palette indexes, and direct formats store blue, green, red
 * bytes. The bitmap_detail helpers read and write single pixels in every format, always handing
 * colours over as 0xFFRRGGBB. TBitmap's resizing and format changes rebuild storage through Reset
 * and then re-store pixels through those helpers. Each visible change ends in Changed, which fires
 * OnChange. CreateBitmap and SetHandle move monochrome pictures through the GDI object registry.
 */
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/graphics/BitmapAccess.h"
#include "platform/graphics/GdiObjects.h"

using namespace bitmap_detail;

namespace bitmap_detail {
// pf15bit is stored in 16 bits. pf32bit, pfCustom and any other format take 32.
int BitsPerPixel(TPixelFormat Format) {
  switch (Format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    default: return 32;
  }
}

bool IsIndexed(TPixelFormat Format) {
  return Format == pf1bit || Format == pf4bit || Format == pf8bit;
}

int StrideFor(int Width, int Bpp) {
  // Rounds each row up to whole 32-bit words, computed in long long. For example, Width 10 at 4
  // bits gives (40 + 31) / 32 = 2 words, which is 8 bytes. Width 5 at 24 bits gives 151 / 32 = 4
  // words, which is 16 bytes.
  return static_cast<int>(((static_cast<long long>(Width) * Bpp + 31) / 32) * 4);
}

std::vector<TColor> StandardPalette(int Bpp) {
  static const std::vector<TColor> kSixteen = {
      clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clSilver,
      clGray,  clRed,    clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite};
  if (Bpp == 1) return {clBlack, clWhite};
  if (Bpp == 4) return kSixteen;
  // For 8 bits, the 16 named colours are followed by a 6x6x6 cube in steps of 51 (0 to 255),
  // making 232 entries. Greys 10, 20 ... 240 then fill the last 24 slots, up to 256.
  std::vector<TColor> p = kSixteen;
  for (int b = 0; b < 6; ++b)
    for (int g = 0; g < 6; ++g)
      for (int r = 0; r < 6; ++r) p.push_back(RGB(Byte(r * 51), Byte(g * 51), Byte(b * 51)));
  for (int i = 1; p.size() < 256; ++i) {
    const Byte v = static_cast<Byte>(i * 10);
    p.push_back(RGB(v, v, v));
  }
  return p;
}

int NearestIndex(const std::vector<TColor>& Palette, TColor Color) {
  int best = 0;
  long long bestDistance = -1;
  for (std::size_t i = 0; i < Palette.size(); ++i) {
    const TColor p = Palette[i];
    const long long dr = GetRValue(p) - GetRValue(Color);
    const long long dg = GetGValue(p) - GetGValue(Color);
    const long long db = GetBValue(p) - GetBValue(Color);
    const long long d = dr * dr + dg * dg + db * db;
    // Squared RGB distance is used, and ties keep the earlier index. For example, with {black,
    // white} and RGB(200,200,200), the distances are 120000 and 9075, so index 1 is chosen. An
    // empty palette yields 0.
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
      if (d == 0) break;
    }
  }
  return best;
}

namespace {
// Copies the top bits into the freed low bits, so the full range maps to 0..255. For example,
// Expand5(31) = 248 | 7 = 255 and Expand6(63) = 252 | 3 = 255.
inline std::uint32_t Expand5(std::uint32_t v) { return (v << 3) | (v >> 2); }
inline std::uint32_t Expand6(std::uint32_t v) { return (v << 2) | (v >> 4); }
}  // namespace

std::uint32_t ReadRaw(const TBitmap& B, int X, int Y) {
  // ScanLine checks only the row; X is used unchecked.
  const Byte* row = B.ScanLine(Y);
  switch (B.PixelFormat()) {
    // 1-bit pixels are packed most significant bit first. At 4 bits, even X is the high nibble.
    case pf1bit: return (row[X >> 3] >> (7 - (X & 7))) & 1;
    case pf4bit: return (X & 1) ? (row[X >> 1] & 0x0F) : (row[X >> 1] >> 4);
    case pf8bit: return row[X];
    case pf15bit: {
      // Pixels are little-endian 16-bit words with 5 bits per channel, red highest.
      const std::uint32_t v = row[2 * X] | (row[2 * X + 1] << 8);
      return 0xFF000000u | (Expand5((v >> 10) & 31) << 16) | (Expand5((v >> 5) & 31) << 8) |
             Expand5(v & 31);
    }
    case pf16bit: {
      const std::uint32_t v = row[2 * X] | (row[2 * X + 1] << 8);
      return 0xFF000000u | (Expand5((v >> 11) & 31) << 16) | (Expand6((v >> 5) & 63) << 8) |
             Expand5(v & 31);
    }
    case pf24bit: {
      const Byte* p = row + 3 * X;
      // Bytes are stored blue, green, red. For 32 bits the fourth byte is ignored and the result
      // is always opaque.
      return 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0];
    }
    default: {
      const Byte* p = row + 4 * X;
      return 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0];
    }
  }
}

std::uint32_t ReadRgb(const TBitmap& B, int X, int Y) {
  const std::uint32_t raw = ReadRaw(B, X, Y);
  if (!IsIndexed(B.PixelFormat())) return raw;
  const auto& palette = B.Palette();
  // An index beyond the palette reads as opaque black.
  return raw < palette.size() ? ToQRgb(palette[raw]) : 0xFF000000u;
}

// Direct formats are left untouched. At 1 and 4 bits the index is masked to the depth; at 8 bits
// it is truncated to a byte.
void WriteIndex(TBitmap& B, int X, int Y, int Index) {
  Byte* row = B.ScanLine(Y);
  switch (B.PixelFormat()) {
    case pf1bit: {
      const Byte mask = static_cast<Byte>(0x80 >> (X & 7));
      row[X >> 3] = static_cast<Byte>((Index & 1) ? (row[X >> 3] | mask) : (row[X >> 3] & ~mask));
      break;
    }
    case pf4bit: {
      Byte& b = row[X >> 1];
      b = (X & 1) ? static_cast<Byte>((b & 0xF0) | (Index & 0x0F))
                  : static_cast<Byte>((b & 0x0F) | ((Index & 0x0F) << 4));
      break;
    }
    case pf8bit: row[X] = static_cast<Byte>(Index); break;
    default: break;
  }
}

void WriteRgb(TBitmap& B, int X, int Y, std::uint32_t Rgb) {
  const TPixelFormat f = B.PixelFormat();
  if (IsIndexed(f)) {
    // Indexed pictures store the nearest palette entry, not the exact colour.
    WriteIndex(B, X, Y, NearestIndex(B.Palette(), FromQRgb(Rgb)));
    return;
  }
  Byte* row = B.ScanLine(Y);
  const std::uint32_t r = (Rgb >> 16) & 0xFF, g = (Rgb >> 8) & 0xFF, b = Rgb & 0xFF;
  switch (f) {
    case pf15bit: {
      // The low bits are dropped. For example, 100 becomes 12, which reads back through Expand5 as
      // 99.
      const std::uint32_t v = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
      row[2 * X] = static_cast<Byte>(v);
      row[2 * X + 1] = static_cast<Byte>(v >> 8);
      break;
    }
    case pf16bit: {
      const std::uint32_t v = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
      row[2 * X] = static_cast<Byte>(v);
      row[2 * X + 1] = static_cast<Byte>(v >> 8);
      break;
    }
    case pf24bit: {
      Byte* p = row + 3 * X;
      p[0] = static_cast<Byte>(b);
      p[1] = static_cast<Byte>(g);
      p[2] = static_cast<Byte>(r);
      break;
    }
    default: {
      Byte* p = row + 4 * X;
      p[0] = static_cast<Byte>(b);
      p[1] = static_cast<Byte>(g);
      p[2] = static_cast<Byte>(r);
      p[3] = 0xFF;
      break;
    }
  }
}

// The image wraps the bitmap's bytes without copying them. It must therefore not be used after
// Reset, SetSize or any other change that replaces FBits. Empty and indexed pictures give a null
// image.
QImage SharedImage(TBitmap& B) {
  if (B.Width() <= 0 || B.Height() <= 0) return {};
  QImage::Format format;
  switch (B.PixelFormat()) {
    case pf1bit:
    case pf4bit:
    case pf8bit: return {};
    case pf15bit: format = QImage::Format_RGB555; break;
    case pf16bit: format = QImage::Format_RGB16; break;
    // Format_BGR888 matches the blue, green, red byte order written by WriteRgb.
    case pf24bit: format = QImage::Format_BGR888; break;
    default: format = QImage::Format_RGB32; break;
  }
  return QImage(BitmapAccess::Bits(B).data(), B.Width(), B.Height(), B.BytesPerLine(), format);
}
}  // namespace bitmap_detail

// ---------------------------------------------------------------------------------------------

TBitmap::TBitmap() : FCanvas(new TCanvas(this)) {}

TBitmap::~TBitmap() = default;

int TBitmap::BitsPerPixel() const { return bitmap_detail::BitsPerPixel(FFormat); }

// Sizes whose buffer would exceed 1 GiB are refused. The new buffer is zero-filled, so indexed
// pixels start at index 0 and direct ones start black. An existing palette survives only if it is
// non-empty and fits the depth. For example, a 256-entry palette dropped to pf1bit becomes black
// and white.
void TBitmap::Reset(int Width, int Height, TPixelFormat Format) {
  if (Width < 0 || Height < 0) throw EInvalidGraphic("ﾋﾞｯﾄﾏｯﾌﾟの大きさが正しくありません"_sj);
  const int bpp = bitmap_detail::BitsPerPixel(Format);
  const long long stride = StrideFor(Width, bpp);
  if (stride * Height > (1ll << 30))
    throw EInvalidGraphic("ﾋﾞｯﾄﾏｯﾌﾟの大きさが正しくありません"_sj);
  FWidth = Width;
  FHeight = Height;
  FFormat = Format;
  FStride = static_cast<int>(stride);
  FBits.assign(static_cast<std::size_t>(stride * Height), 0);
  if (IsIndexed(Format)) {
    if (FPalette.empty() || FPalette.size() > (1u << bpp)) FPalette = StandardPalette(bpp);
  } else {
    FPalette.clear();
  }
}

void TBitmap::SetSize(int Width, int Height) {
  if (Width == FWidth && Height == FHeight) return;
  if (Width < 0 || Height < 0) throw EInvalidGraphic("ﾋﾞｯﾄﾏｯﾌﾟの大きさが正しくありません"_sj);
  // The old bytes and palette are saved because Reset replaces both.
  std::vector<Byte> oldBits = std::move(FBits);
  const int oldWidth = FWidth, oldHeight = FHeight, oldStride = FStride;
  std::vector<TColor> palette = FPalette;
  Reset(Width, Height, FFormat);
  if (IsIndexed(FFormat) && !palette.empty()) FPalette = palette;
  // New pixels are white; the old picture keeps its place at the top left.
  const int bpp = BitsPerPixel();
  // The first row is written pixel by pixel, every other row is a copy of it. A picture of no
  // width has rows of no bytes and no buffer at all.
  if (FWidth > 0 && FHeight > 0) {
    if (IsIndexed(FFormat)) {
      const int white = NearestIndex(FPalette, clWhite);
      for (int x = 0; x < FWidth; ++x) WriteIndex(*this, x, 0, white);
    } else {
      for (int x = 0; x < FWidth; ++x) WriteRgb(*this, x, 0, 0xFFFFFFFFu);
    }
    for (int y = 1; y < FHeight; ++y)
      std::memcpy(FBits.data() + static_cast<std::size_t>(y) * FStride, FBits.data(), static_cast<std::size_t>(FStride));
  }
  // Only the overlap of the old and new sizes is copied, row by row, because the two strides may
  // differ.
  const int keepW = std::min(oldWidth, FWidth), keepH = std::min(oldHeight, FHeight);
  if (keepW > 0 && keepH > 0) {
    const long long keepBits = static_cast<long long>(keepW) * bpp;
    const int fullBytes = static_cast<int>(keepBits / 8);
    const int restBits = static_cast<int>(keepBits % 8);
    for (int y = 0; y < keepH; ++y) {
      Byte* dst = FBits.data() + static_cast<std::size_t>(y) * FStride;
      const Byte* src = oldBits.data() + static_cast<std::size_t>(y) * oldStride;
      std::memcpy(dst, src, fullBytes);
      if (restBits) {
        // This covers a trailing partial byte. For example, keeping 10 pixels at 1 bit gives
        // fullBytes 1 and restBits 2. The mask is then 0xC0, so the old top two bits are taken and
        // the new white bits remain.
        const Byte mask = static_cast<Byte>(0xFF00 >> restBits);
        dst[fullBytes] = static_cast<Byte>((src[fullBytes] & mask) | (dst[fullBytes] & ~mask));
      }
    }
  }
  Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  if (Value == FFormat) return;
  // Any format change ends the monochrome state that SetHandle set.
  FMonochrome = false;
  const TPixelFormat old = FFormat;
  if (FWidth == 0 || FHeight == 0) {
    const int w = FWidth, h = FHeight;
    // Between indexed formats, the palette is kept so that Reset can reuse it when it fits.
    if (!(IsIndexed(old) && IsIndexed(Value))) FPalette.clear();
    Reset(w, h, Value);
    Changed();
    return;
  }
  const int newBpp = bitmap_detail::BitsPerPixel(Value);
  // Between indexed formats the indexes are kept when they all fit the new depth.
  if (IsIndexed(old) && IsIndexed(Value)) {
    unsigned maxIndex = 0;
    for (int y = 0; y < FHeight; ++y)
      for (int x = 0; x < FWidth; ++x) maxIndex = std::max(maxIndex, ReadRaw(*this, x, y));
    // For example, going from 8-bit to 4-bit keeps the indexes only when every pixel is below 16;
    // the palette is then cut to 16 entries. Otherwise the colour path below remaps every pixel.
    if (maxIndex < (1u << newBpp)) {
      std::vector<std::uint32_t> indexes;
      indexes.reserve(static_cast<std::size_t>(FWidth) * FHeight);
      for (int y = 0; y < FHeight; ++y)
        for (int x = 0; x < FWidth; ++x) indexes.push_back(ReadRaw(*this, x, y));
      std::vector<TColor> palette = FPalette;
      if (palette.size() > (1u << newBpp)) palette.resize(1u << newBpp);
      // The palette is set before Reset so Reset keeps it, and again after so the trimmed copy
      // stands.
      FPalette = palette;
      Reset(FWidth, FHeight, Value);
      FPalette = palette;
      std::size_t i = 0;
      for (int y = 0; y < FHeight; ++y)
        for (int x = 0; x < FWidth; ++x) WriteIndex(*this, x, y, static_cast<int>(indexes[i++]));
      Changed();
      return;
    }
  }
  // Colours are read before Reset wipes the buffer. The palette is cleared so an indexed target
  // gets the standard palette. The cache runs NearestIndex once per distinct colour.
  std::vector<std::uint32_t> colors;
  colors.reserve(static_cast<std::size_t>(FWidth) * FHeight);
  for (int y = 0; y < FHeight; ++y)
    for (int x = 0; x < FWidth; ++x) colors.push_back(ReadRgb(*this, x, y));
  FPalette.clear();
  Reset(FWidth, FHeight, Value);
  std::unordered_map<std::uint32_t, int> cache;
  std::size_t i = 0;
  for (int y = 0; y < FHeight; ++y) {
    for (int x = 0; x < FWidth; ++x, ++i) {
      if (IsIndexed(Value)) {
        auto it = cache.find(colors[i]);
        if (it == cache.end())
          it = cache.emplace(colors[i], NearestIndex(FPalette, FromQRgb(colors[i]))).first;
        WriteIndex(*this, x, y, it->second);
      } else {
        WriteRgb(*this, x, y, colors[i]);
      }
    }
  }
  Changed();
}

void TBitmap::SetPalette(const std::vector<TColor>& Colors) {
  // Direct formats ignore palettes. Extra colours beyond 1 << depth are dropped, an empty list
  // restores the standard palette, and existing pixel indexes are left as they are.
  if (!IsIndexed(FFormat)) return;
  const std::size_t limit = 1u << BitsPerPixel();
  FPalette.clear();
  for (std::size_t i = 0; i < Colors.size() && i < limit; ++i) FPalette.push_back(ColorToRGB(Colors[i]));
  if (FPalette.empty()) FPalette = StandardPalette(BitsPerPixel());
  Changed();
}

Byte* TBitmap::ScanLine(int Row) {
  // A picture with no width has no buffer, so every row is refused there too.
  if (Row < 0 || Row >= FHeight || FWidth <= 0)
    throw EInvalidGraphic("ｽｷｬﾝﾗｲﾝの番号が範囲を超えています"_sj);
  return FBits.data() + static_cast<std::size_t>(Row) * FStride;
}

const Byte* TBitmap::ScanLine(int Row) const {
  if (Row < 0 || Row >= FHeight || FWidth <= 0)
    throw EInvalidGraphic("ｽｷｬﾝﾗｲﾝの番号が範囲を超えています"_sj);
  return FBits.data() + static_cast<std::size_t>(Row) * FStride;
}

void TBitmap::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  Changed();
}

TColor TBitmap::TransparentColor() const {
  // Reports the bottom-left pixel, or clDefault for an empty picture.
  if (FWidth <= 0 || FHeight <= 0) return clDefault;
  return PixelColor(0, FHeight - 1);
}

TColor TBitmap::PixelColor(int X, int Y) const {
  // Out-of-range coordinates give -1.
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return -1;
  return FromQRgb(ReadRgb(*this, X, Y));
}

void TBitmap::Assign(const TBitmap& Source) {
  // Storage, format, palette and flags are copied. OnChange and the canvas stay with this bitmap.
  if (&Source == this) return;
  FWidth = Source.FWidth;
  FHeight = Source.FHeight;
  FStride = Source.FStride;
  FFormat = Source.FFormat;
  FBits = Source.FBits;
  FPalette = Source.FPalette;
  FTransparent = Source.FTransparent;
  FMonochrome = Source.FMonochrome;
  Changed();
}

void TBitmap::Assign(TPersistent* Source) {
  // Null clears the picture. A TPicture hands over its bitmap, and any other source goes to
  // TPersistent::Assign.
  if (!Source) {
    Clear();
    return;
  }
  if (auto* bitmap = dynamic_cast<TBitmap*>(Source)) {
    Assign(*bitmap);
    return;
  }
  if (auto* picture = dynamic_cast<TPicture*>(Source)) {
    Assign(*picture->Bitmap());
    return;
  }
  TPersistent::Assign(Source);
}

void TBitmap::Clear() {
  // The format is kept, and an already empty picture raises no change event.
  if (FWidth == 0 && FHeight == 0) return;
  Reset(0, 0, FFormat);
  Changed();
}

void TBitmap::Changed() {
  if (OnChange) OnChange(this);
}

QImage TBitmap::ToImage() const {
  if (FWidth <= 0 || FHeight <= 0) return QImage();
  QImage image(FWidth, FHeight, QImage::Format_RGB32);
  for (int y = 0; y < FHeight; ++y) {
    auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    const Byte* row = FBits.data() + static_cast<std::size_t>(y) * FStride;
    if (FFormat == pf24bit) {
      for (int x = 0; x < FWidth; ++x)
        line[x] = 0xFF000000u | (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x];
    } else if (BitsPerPixel() == 32) {
      for (int x = 0; x < FWidth; ++x)
        line[x] = 0xFF000000u | (row[4 * x + 2] << 16) | (row[4 * x + 1] << 8) | row[4 * x];
    } else {
      for (int x = 0; x < FWidth; ++x) line[x] = ReadRgb(*this, x, y);
    }
  }
  return image;
}

void TBitmap::FromImage(const QImage& Image) {
  const QImage src = Image.convertToFormat(QImage::Format_RGB32);
  // The picture is resized only when the dimensions differ. Format and palette are kept; every
  // pixel is overwritten below.
  if (src.width() != FWidth || src.height() != FHeight) {
    std::vector<TColor> palette = FPalette;
    Reset(src.width(), src.height(), FFormat);
    if (IsIndexed(FFormat) && !palette.empty()) FPalette = palette;
  }
  std::unordered_map<std::uint32_t, int> cache;
  for (int y = 0; y < FHeight; ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(src.constScanLine(y));
    for (int x = 0; x < FWidth; ++x) {
      // Alpha is forced so that colours differing only in alpha share one cache entry.
      const std::uint32_t c = line[x] | 0xFF000000u;
      if (IsIndexed(FFormat)) {
        auto it = cache.find(c);
        if (it == cache.end()) it = cache.emplace(c, NearestIndex(FPalette, FromQRgb(c))).first;
        WriteIndex(*this, x, y, it->second);
      } else {
        WriteRgb(*this, x, y, c);
      }
    }
  }
  Changed();
}

void TBitmap::SetHandle(HBITMAP Handle) {
  // Only handles still in the registry are accepted. Unregistering hands the object over to the
  // unique_ptr, which deletes it after its bits are taken.
  if (!Handle || !gdi_detail::Unregister(Handle)) return;
  std::unique_ptr<BitmapObject> object(Handle);
  FWidth = object->width;
  FHeight = object->height;
  FFormat = pf1bit;
  FStride = StrideFor(FWidth, 1);
  FBits = std::move(object->bits);
  // CreateBitmap already sizes the bits to stride × height, so this only pads buffers that are
  // shorter.
  FBits.resize(static_cast<std::size_t>(FStride) * FHeight, 0);
  FPalette = {clBlack, clWhite};
  FMonochrome = true;
  Changed();
}

HBITMAP CreateBitmap(int Width, int Height, UINT Planes, UINT BitsPerPixel, const void* Bits) {
  // Only single-plane 1-bit pictures are made. The pixel count is capped at 1 << 30.
  if (Planes != 1 || BitsPerPixel != 1 || Width < 0 || Height < 0) return nullptr;
  if (static_cast<long long>(Width) * Height > (1ll << 30)) return nullptr;
  auto* object = new BitmapObject;
  object->width = Width;
  object->height = Height;
  const int stride = StrideFor(Width, 1);
  object->bits.assign(static_cast<std::size_t>(stride) * Height, 0);
  if (Bits && Width > 0) {
    // Input rows are padded to 16 bits, while stored rows are padded to 32. For example, Width 40
    // reads 6-byte rows, copies 5 bytes of each, and stores them into 8-byte rows.
    const int inStride = ((Width + 15) / 16) * 2;
    const auto* in = static_cast<const Byte*>(Bits);
    for (int y = 0; y < Height; ++y)
      std::memcpy(object->bits.data() + static_cast<std::size_t>(y) * stride,
                  in + static_cast<std::size_t>(y) * inStride, (Width + 7) / 8);
  }
  // The handle stays registered until SetHandle takes it back.
  gdi_detail::Register(object);
  return object;
}
