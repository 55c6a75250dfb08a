// Reading and writing Windows bitmap files.
#include <bit>
#include <limits>
#include <cstring>

#include "platform/graphics/BitmapAccess.h"
#include "platform/rtl/LittleEndian.h"

using namespace bitmap_detail;

namespace {
constexpr std::uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3;

// The largest picture read: 8192 x 8192 pixels (256 MiB at 32 bits), beyond any skin or screen.
// A run-length file of a few bytes may still ask for a picture that large.
constexpr long long kMaxPixels = 8192ll * 8192;

// Every malformed or truncated input ends here with EInvalidGraphic.
[[noreturn]] void Invalid() { throw EInvalidGraphic("ﾋﾞｯﾄﾏｯﾌﾟ ｲﾒｰｼﾞが正しくありません"_sj); }

// Holds a reference, so it must not outlive the bytes it reads. Every read is bounds-checked, and
// values are assembled little-endian.
class Reader {
 public:
  explicit Reader(const AnsiString& bytes) : FData(bytes) {}
  std::size_t Size() const { return FData.size(); }
  std::uint32_t U8(std::size_t at) const {
    Need(at, 1);
    return static_cast<Byte>(FData[at]);
  }
  std::uint32_t U16(std::size_t at) const {
    Need(at, 2);
    return U8(at) | (U8(at + 1) << 8);
  }
  std::uint32_t U32(std::size_t at) const {
    Need(at, 4);
    return U16(at) | (U16(at + 2) << 16);
  }
  std::int32_t S32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
  const Byte* At(std::size_t at, std::size_t n) const {
    Need(at, n);
    return reinterpret_cast<const Byte*>(FData.data()) + at;
  }
  void Need(std::size_t at, std::size_t n) const {
    // The check is written as n > size - at so that at + n cannot overflow.
    if (at > FData.size() || n > FData.size() - at) Invalid();
  }

 private:
  const AnsiString& FData;
};

// One colour channel described by a bit mask, scaled to 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  // For example, mask 0x7C00 gives shift 10 and 5 bits. A zero mask makes the channel read as 0.
  explicit Channel(std::uint32_t m) : mask(m) {
    if (m) {
      shift = std::countr_zero(m);
      bits = std::popcount(m);
    }
  }
  std::uint32_t Get(std::uint32_t v) const {
    if (!mask) return 0;
    const std::uint32_t c = (v & mask) >> shift;
    // For masks of 8 or more bits, the top 8 bits are kept. Narrower channels are scaled with
    // rounding; for example, 5-bit 16 gives (4080 + 15) / 31 = 132.
    if (bits >= 8) return c >> (bits - 8);
    const std::uint32_t max = (1u << bits) - 1;
    return (c * 255 + max / 2) / max;
  }
};

// A non-zero count repeats a value, and at 4 bits the two nibbles alternate. After a zero count, 0
// ends the line, 1 ends the picture, 2 moves by dx and dy, and any larger value starts a literal
// run. Rows count from the bottom and are flipped when written. Pixels outside the picture are
// dropped, and pixels never written keep index 0 from Reset.
void DecodeRle(const Reader& in, std::size_t at, std::size_t end, bool four, int width,
               int height, TBitmap& out) {
  int x = 0, row = 0;  // row counts from the bottom
  auto put = [&](int index) {
    if (x < width && row < height) WriteIndex(out, x, height - 1 - row, index);
    ++x;
  };
  while (at < end) {
    if (at + 2 > end) Invalid();
    const std::uint32_t count = in.U8(at), value = in.U8(at + 1);
    at += 2;
    if (count > 0) {
      for (std::uint32_t i = 0; i < count; ++i)
        put(four ? static_cast<int>((i & 1) ? (value & 0x0F) : (value >> 4)) : static_cast<int>(value));
      continue;
    }
    if (value == 0) {
      x = 0;
      ++row;
    } else if (value == 1) {
      return;
    } else if (value == 2) {
      if (at + 2 > end) Invalid();
      x += static_cast<int>(in.U8(at));
      row += static_cast<int>(in.U8(at + 1));
      at += 2;
    } else {
      const std::size_t bytes = four ? (value + 1) / 2 : value;
      if (at + bytes > end) Invalid();
      for (std::uint32_t i = 0; i < value; ++i) {
        const std::uint32_t b = in.U8(at + (four ? i / 2 : i));
        put(four ? static_cast<int>((i & 1) ? (b & 0x0F) : (b >> 4)) : static_cast<int>(b));
      }
      // Literal runs are padded to an even byte count. For example, five 4-bit pixels take 3
      // bytes, so the read position advances 4.
      at += (bytes + 1) & ~std::size_t(1);
    }
    // Decoding also stops once a line end or delta moves past the top row.
    if (row >= height) return;
  }
}

}  // namespace

void TBitmap::LoadFromFile(const AnsiString& FileName) { LoadFromBytes(LoadFileBytes(FileName)); }

void TBitmap::LoadFromBytes(const AnsiString& Bytes) {
  const Reader in(Bytes);
  // 26 bytes is the 14-byte file header plus the smallest, 12-byte, info header.
  if (in.Size() < 26 || Bytes[0] != 'B' || Bytes[1] != 'M') Invalid();
  const std::uint32_t offBits = in.U32(10);
  const std::uint32_t headerSize = in.U32(14);
  const std::size_t info = 14;
  int width, height;
  std::uint32_t planes, bpp, compression = BI_RGB, colorsUsed = 0;
  std::uint32_t masks[3] = {0, 0, 0};
  bool hasMasks = false;
  std::size_t paletteAt;
  int paletteEntrySize = 4;
  // The 12-byte header has 16-bit signed sizes, no compression field and 3-byte palette entries.
  // The longer headers share the same layout for the fields read here.
  if (headerSize == 12) {
    width = static_cast<std::int16_t>(in.U16(info + 4));
    height = static_cast<std::int16_t>(in.U16(info + 6));
    planes = in.U16(info + 8);
    bpp = in.U16(info + 10);
    paletteAt = info + 12;
    paletteEntrySize = 3;
  } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 ||
             headerSize == 124) {
    width = in.S32(info + 4);
    height = in.S32(info + 8);
    planes = in.U16(info + 12);
    bpp = in.U16(info + 14);
    compression = in.U32(info + 16);
    colorsUsed = in.U32(info + 32);
    paletteAt = info + headerSize;
    if (compression == BI_BITFIELDS) {
      hasMasks = true;
      const std::size_t maskAt = headerSize == 40 ? info + 40 : info + 40;
      for (int i = 0; i < 3; ++i) masks[i] = in.U32(maskAt + 4 * i);
      // With a 40-byte header the three masks follow the header, so the palette starts 12 bytes
      // later.
      if (headerSize == 40) paletteAt += 12;
    }
  } else {
    Invalid();
  }
  if (planes != 1) Invalid();
  if (!(bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32)) Invalid();
  if (compression == BI_RLE8 && bpp != 8) Invalid();
  if (compression == BI_RLE4 && bpp != 4) Invalid();
  if (compression == BI_BITFIELDS && bpp != 16 && bpp != 32) Invalid();
  if (compression > BI_BITFIELDS) Invalid();
  // A negative height means rows are stored top first, which run-length data may not use.
  const bool topDown = height < 0;
  if (topDown && (compression == BI_RLE8 || compression == BI_RLE4)) Invalid();
  // INT_MIN is refused because negating it would overflow.
  if (width < 0 || height == std::numeric_limits<int>::min()) Invalid();
  const int h = topDown ? -height : height;
  // A zero dimension is accepted only when both are zero.
  if ((width == 0) != (h == 0)) Invalid();
  if (static_cast<long long>(width) * h > kMaxPixels) Invalid();

  // Pixel format and palette.
  TPixelFormat format;
  std::vector<TColor> palette;
  if (bpp <= 8) {
    format = bpp == 1 ? pf1bit : bpp == 4 ? pf4bit : pf8bit;
    // A count of zero means a full palette; larger counts are capped at the depth.
    std::uint32_t count = colorsUsed ? colorsUsed : (1u << bpp);
    if (count > (1u << bpp)) count = 1u << bpp;
    in.Need(paletteAt, static_cast<std::size_t>(count) * paletteEntrySize);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::size_t e = paletteAt + static_cast<std::size_t>(i) * paletteEntrySize;
      palette.push_back(RGB(static_cast<Byte>(in.U8(e + 2)), static_cast<Byte>(in.U8(e + 1)),
                            static_cast<Byte>(in.U8(e))));
    }
  } else if (bpp == 16) {
    if (!hasMasks) {
      masks[0] = 0x7C00;
      masks[1] = 0x03E0;
      masks[2] = 0x001F;
    }
    // 16-bit 5-5-5 and 5-6-5 masks map to native formats. Other masks, and non-standard 32-bit
    // masks, load as pfCustom, which is stored in 32 bits and converted per pixel through Channel.
    if (masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F)
      format = pf15bit;
    else if (masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F)
      format = pf16bit;
    else
      format = pfCustom;
  } else if (bpp == 24) {
    format = pf24bit;
  } else {
    if (!hasMasks) {
      masks[0] = 0x00FF0000;
      masks[1] = 0x0000FF00;
      masks[2] = 0x000000FF;
    }
    format = (masks[0] == 0x00FF0000 && masks[1] == 0x0000FF00 && masks[2] == 0x000000FF)
                 ? pf32bit
                 : pfCustom;
  }

  // The pixels must be there before the picture is allocated.
  const bool rle = compression == BI_RLE8 || compression == BI_RLE4;
  // An offset that points into the headers is ignored, and the pixels are assumed to follow the
  // palette.
  const std::size_t pixelsAt = offBits >= 14 + headerSize ? offBits : paletteAt;
  const int stride = StrideFor(width, static_cast<int>(bpp));
  // Uncompressed data is checked to be complete before up to kMaxPixels are allocated. Run-length
  // data is bounds-checked as it is decoded.
  if (width > 0) in.Need(pixelsAt, rle ? 0 : static_cast<std::size_t>(stride) * h);

  TBitmap loaded;
  // A palette that fits the depth survives Reset; it is assigned again afterwards so it also
  // replaces the standard one.
  loaded.FPalette = palette;
  loaded.Reset(width, h, format);
  if (bpp <= 8) loaded.FPalette = palette.empty() ? StandardPalette(static_cast<int>(bpp)) : palette;

  if (width > 0) {
    if (rle) {
      const std::uint32_t sizeImage = in.U32(info + 20);
      std::size_t end = in.Size();
      // The size field limits the run-length data only when it lies inside the file; otherwise
      // decoding may run to the file's end.
      if (sizeImage && pixelsAt + sizeImage <= in.Size()) end = pixelsAt + sizeImage;
      DecodeRle(in, pixelsAt, end, compression == BI_RLE4, width, h, loaded);
    } else {
      const Channel r(masks[0]), g(masks[1]), b(masks[2]);
      for (int row = 0; row < h; ++row) {
        const int y = topDown ? row : h - 1 - row;
        const Byte* src = in.At(pixelsAt + static_cast<std::size_t>(row) * stride, stride);
        Byte* dst = loaded.ScanLine(y);
        if (format == pfCustom) {
          for (int x = 0; x < width; ++x) {
            std::uint32_t v = bpp == 16 ? (src[2 * x] | (src[2 * x + 1] << 8))
                                        : (src[4 * x] | (src[4 * x + 1] << 8) |
                                           (src[4 * x + 2] << 16) |
                                           (static_cast<std::uint32_t>(src[4 * x + 3]) << 24));
            WriteRgb(loaded, x, y, 0xFF000000u | (r.Get(v) << 16) | (g.Get(v) << 8) | b.Get(v));
          }
        } else {
          // File and memory rows are both padded by StrideFor to the same depth, so a row copies
          // whole. Alpha in 32-bit files is then forced opaque.
          std::memcpy(dst, src, static_cast<std::size_t>(loaded.FStride));
          if (bpp == 32)
            for (int x = 0; x < width; ++x) dst[4 * x + 3] = 0xFF;
        }
      }
    }
  }
  // The file is read whole before the picture changes.
  FWidth = loaded.FWidth;
  FHeight = loaded.FHeight;
  FStride = loaded.FStride;
  FFormat = loaded.FFormat;
  FBits = std::move(loaded.FBits);
  FPalette = std::move(loaded.FPalette);
  // A loaded file is never treated as a SetHandle monochrome picture.
  FMonochrome = false;
  Changed();
}

// Always writes a 40-byte header with rows stored bottom first. The memory stride matches the
// file's row padding, so rows are appended whole. pf16bit adds the 5-6-5 masks. For example, an
// 8-bit picture with 256 colours has a 14 + 40 + 1024 = 1078-byte header.
AnsiString TBitmap::SaveToBytes() const {
  const int bpp = BitsPerPixel();
  const bool fields = FFormat == pf16bit;
  const std::uint32_t paletteSize = static_cast<std::uint32_t>(FPalette.size());
  const std::uint32_t headerBytes = 14 + 40 + (fields ? 12 : 0) + paletteSize * 4;
  const std::uint32_t imageBytes = static_cast<std::uint32_t>(FStride) * FHeight;
  AnsiString s;
  s.reserve(headerBytes + imageBytes);
  s += "BM";
  PutLE32(s, headerBytes + imageBytes);
  PutLE32(s, 0);
  PutLE32(s, headerBytes);
  PutLE32(s, 40);
  PutLE32(s, static_cast<std::uint32_t>(FWidth));
  PutLE32(s, static_cast<std::uint32_t>(FHeight));
  PutLE16(s, 1);
  PutLE16(s, static_cast<std::uint32_t>(bpp));
  PutLE32(s, fields ? BI_BITFIELDS : BI_RGB);
  PutLE32(s, imageBytes);
  // The resolution fields are written as zero.
  PutLE32(s, 0);
  PutLE32(s, 0);
  PutLE32(s, paletteSize);
  // The important-colours field is zero, meaning all palette entries.
  PutLE32(s, 0);
  if (fields) {
    PutLE32(s, 0xF800);
    PutLE32(s, 0x07E0);
    PutLE32(s, 0x001F);
  }
  for (TColor c : FPalette) {
    s.push_back(static_cast<char>(GetBValue(c)));
    s.push_back(static_cast<char>(GetGValue(c)));
    s.push_back(static_cast<char>(GetRValue(c)));
    s.push_back(0);
  }
  for (int row = FHeight - 1; row >= 0; --row)
    s.append(reinterpret_cast<const char*>(FBits.data()) + static_cast<std::size_t>(row) * FStride,
             static_cast<std::size_t>(FStride));
  return s;
}

void TBitmap::SaveToFile(const AnsiString& FileName) const { SaveFileBytes(FileName, SaveToBytes()); }
