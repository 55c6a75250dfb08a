// Region data: a region built from the bytes gives region data that builds the same region
// again, also through a scaling transform; the shaped controls take the bytes as their stored
// "RgnData" and build their regions from it. No handle is lost.
#include <cstring>
#include <vector>

#include "components/Region.h"
#include "fuzz/support/FuzzGui.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/graphics/Regions.h"

namespace {

// Checks one region: reads its data size and then the data, and builds a second region from that
// data that must equal the first; the caller still owns and deletes the region passed in.
void RoundTrip(HRGN region) {
  DWORD size = GetRegionData(region, 0, nullptr);
  FUZZ_CHECK(size >= sizeof(RGNDATAHEADER));
  // uint32_t words keep the buffer aligned for RGNDATA, and size / 4 + 1 words always cover size
  // bytes (45 bytes gives 12 words, 48 bytes).
  std::vector<uint32_t> data(size / 4 + 1);
  auto* rd = reinterpret_cast<RGNDATA*>(data.data());
  FUZZ_CHECK(GetRegionData(region, size, rd) == size);
  // A buffer one byte short must be refused with 0, so the reported size is exactly the least that
  // fits.
  FUZZ_CHECK(GetRegionData(region, size - 1, rd) == 0);
  HRGN again = ExtCreateRegion(nullptr, size, rd);
  FUZZ_CHECK(again != nullptr);
  FUZZ_CHECK(EqualRgn(region, again));
  TRect box{};
  GetRgnBox(region, &box);
  (void)PtInRegion(region, box.Left, box.Top);
  DeleteObject(again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  EnsureGuiApplication();
  // Made once and never freed, so its handles are outside the count taken below.
  static TBitmap* shape = [] {
    auto* b = new TBitmap;
    b->SetSize(8, 8);
    b->Canvas()->SetPixels(1, 1, clRed);
    return b;
  }();
  const size_t handles = LiveGdiObjectCount();
  // The same aligned copy for the input; the extra word covers a Size not divisible by 4, and Size
  // 0 still gives one word.
  std::vector<uint32_t> aligned(Size / 4 + 1);
  std::memcpy(aligned.data(), Data, Size);
  const auto* rd = reinterpret_cast<const RGNDATA*>(aligned.data());
  if (HRGN region = ExtCreateRegion(nullptr, static_cast<DWORD>(Size), rd)) {
    RoundTrip(region);
    DeleteObject(region);
  }
  const XFORM scales[] = {{2, 0, 0, 2, 3, -4}, {0.5f, 0, 0, 0.25f, 0, 0}, {1e9f, 0, 0, 1e9f, 1e9f, -1e9f}};
  for (const XFORM& x : scales)
    if (HRGN region = ExtCreateRegion(&x, static_cast<DWORD>(Size), rd)) {
      RoundTrip(region);
      DeleteObject(region);
    }

  const AnsiString block = InputText(Data, Size);
  {
    // The block destroys both controls before the handle count is compared at the end, so their
    // regions must be gone by then.
    TRgn rgn(nullptr);
    try {
      rgn.SetRgnBitmap(shape);
      rgn.ReadRgnData(block);
      rgn.SetBounds(3, 5, 40, 17);
      rgn.MakeRgn();
      rgn.SetAutoSize(true);
      rgn.MakeRgn();
    } catch (const Exception&) {
    }
    TRgnBtn button(nullptr);
    try {
      button.SetGlyph(1, shape);
      button.ReadRgnData(block);
      button.SetBounds(0, 0, 19, 21);
      button.MakeRgn();
    } catch (const Exception&) {
    }
  }
  FUZZ_CHECK(LiveGdiObjectCount() == handles);
  return 0;
}
