// Bitmap files that ask for more than they hold. The program's own operator new records the
// largest block asked for, so a test sees whether a refused file made the reader allocate.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/LittleEndian.h"

namespace {
std::atomic<std::size_t> largest{0};
}  // namespace

void* operator new(std::size_t n) {
  std::size_t seen = largest.load(std::memory_order_relaxed);
  while (n > seen && !largest.compare_exchange_weak(seen, n, std::memory_order_relaxed)) {
  }
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {
// A file header, a 40-byte info header and, up to 8 bits, a palette of black and white; Tail
// follows at the pixel offset.
AnsiString File(int W, int H, int Bpp, std::uint32_t Compression, const AnsiString& Tail = {}) {
  const std::uint32_t colours = Bpp <= 8 ? 2 : 0;
  const std::uint32_t offBits = 54 + 4 * colours;
  AnsiString s = "BM";
  PutLE32(s, static_cast<std::uint32_t>(offBits + Tail.size()));
  PutLE32(s, 0);
  PutLE32(s, offBits);
  PutLE32(s, 40);
  PutLE32(s, static_cast<std::uint32_t>(W));
  PutLE32(s, static_cast<std::uint32_t>(H));
  PutLE16(s, 1);
  PutLE16(s, static_cast<std::uint32_t>(Bpp));
  PutLE32(s, Compression);
  PutLE32(s, static_cast<std::uint32_t>(Tail.size()));
  PutLE32(s, 0);
  PutLE32(s, 0);
  PutLE32(s, colours);
  PutLE32(s, 0);
  if (colours) {
    PutLE32(s, 0x000000);
    PutLE32(s, 0xFFFFFF);
  }
  return s + Tail;
}

const AnsiString EndOfBitmap("\0\1", 2);

constexpr std::size_t MiB = 1 << 20;
}  // namespace

// Pixel rows that are missing, or a picture larger than any skin, are refused before the
// picture is allocated, and the bitmap keeps what it held.
TEST(BitmapFileLimits, MissingPixelsAndHugePicturesAreRefusedBeforeAllocating) {
  struct Case {
    const char* what;
    AnsiString file;
  } const cases[] = {
      {"16384 x 16384 x 32, no pixels", File(16384, 16384, 32, 0)},
      {"8192 x 8192 x 32, no pixels", File(8192, 8192, 32, 0)},
      {"8192 x 8192 x 32 top-down, no pixels", File(8192, -8192, 32, 0)},
      {"8192 x 8192 x 24, one row", File(8192, 8192, 24, 0, AnsiString(8192 * 3, '\0'))},
      {"8192 x 8192 x 1, no pixels", File(8192, 8192, 1, 0)},
      {"run-length 8193 x 8192", File(8193, 8192, 8, 1, EndOfBitmap)},
      {"run-length 8192 x 8193", File(8192, 8193, 8, 1, EndOfBitmap)},
      {"run-length 65536 x 65536", File(65536, 65536, 4, 2, EndOfBitmap)},
  };
  for (const Case& c : cases) {
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(3, 2);
    largest = 0;
    EXPECT_THROW(b.LoadFromBytes(c.file), EInvalidGraphic) << c.what;
    EXPECT_LT(largest.load(), MiB) << c.what;
    EXPECT_EQ(b.Width(), 3) << c.what;
    EXPECT_EQ(b.Height(), 2) << c.what;
  }
}

// A small run-length file may ask for the largest picture read, and gets it.
TEST(BitmapFileLimits, RunLengthPictureAtTheLimitLoads) {
  TBitmap b;
  b.LoadFromBytes(File(8192, 8192, 8, 1, EndOfBitmap));
  EXPECT_EQ(b.Width(), 8192);
  EXPECT_EQ(b.Height(), 8192);
  EXPECT_EQ(b.PixelFormat(), pf8bit);
}
