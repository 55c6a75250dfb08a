// BMP pictures: a picture that loads is written and read back as the same picture, and the
// shaped controls can convert it into region data.
#include <QApplication>

#include "components/Region.h"
#include "fuzz/support/FuzzGui.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Regions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  EnsureGuiApplication();
  TBitmap picture;
  try {
    picture.LoadFromBytes(InputText(Data, Size));
  } catch (const Exception&) {
    FUZZ_CHECK(picture.Empty());  // a refused picture leaves the bitmap as it was
    return 0;
  }
  const int w = picture.Width(), h = picture.Height();
  FUZZ_CHECK(w >= 0 && h >= 0);
  if (static_cast<long long>(w) * h <= 65536) {
    TBitmap back;
    back.LoadFromBytes(picture.SaveToBytes());
    FUZZ_CHECK(back.Width() == w && back.Height() == h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) FUZZ_CHECK(back.PixelColor(x, y) == picture.PixelColor(x, y));
  }
  // The conversion is linear in the pixels (the largest picture the reader takes converts in
  // about a second without instrumentation); pictures beyond any skin's size only slow the
  // search down.
  if (static_cast<long long>(w) * h > 65536) return 0;
  const size_t handles = LiveGdiObjectCount();
  TRgnDataBlock block;
  try {
    BitmapToRgnData(&picture, block);
    HRGN region = ExtCreateRegion(nullptr, static_cast<DWORD>(block.size()), reinterpret_cast<const RGNDATA*>(block.data()));
    FUZZ_CHECK(region != nullptr);
    DeleteObject(region);
  } catch (const Exception&) {
    FUZZ_CHECK(block.empty());
  }
  FUZZ_CHECK(LiveGdiObjectCount() == handles);
  return 0;
}
