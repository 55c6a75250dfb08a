/*
 * Region handles are RegionObjects that each hold a QRegion, and each one is entered in a
 * process-wide set of live objects under a mutex. Every call checks its handle against that set
 * before using it, so a deleted handle gives an error, not a dangling access. The results of
 * combining regions, and regions built from region data, are put into the band layout: bands run
 * from top to bottom, and a band merges with the band above it when they touch and hold the same
 * spans. GetRegionData and MakeRegionData write the rectangle-list format, and ExtCreateRegion
 * reads it back through a scale-and-offset transform.
 */
#include "platform/graphics/Regions.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "platform/graphics/GdiObjects.h"
#include "platform/rtl/LittleEndian.h"

// ExtCreateRegion copies the header and the TRects straight out of little-endian bytes, so the
// native layout must match it.
static_assert(std::endian::native == std::endian::little, "region data is little-endian");

namespace gdi_detail {
namespace {
// The mutex and the set are function-local statics, so they are built on first use, whatever order
// static objects are set up in.
std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}
std::unordered_set<const void*>& Registry() {
  static std::unordered_set<const void*> live;
  return live;
}
}  // namespace

void Register(GdiObject* Object) {
  std::lock_guard lock(RegistryMutex());
  Registry().insert(Object);
}

// Reports whether the pointer was registered, so a second delete of the same handle finds nothing
// and frees nothing.
bool Unregister(GdiObject* Object) {
  std::lock_guard lock(RegistryMutex());
  return Registry().erase(Object) != 0;
}

bool IsLive(const void* Object) {
  if (!Object) return false;
  std::lock_guard lock(RegistryMutex());
  return Registry().count(Object) != 0;
}
}  // namespace gdi_detail

namespace {
// Gives back the handle only while it is registered; each region call below goes through this
// check.
RegionObject* Live(HRGN Region) {
  return gdi_detail::IsLive(Region) ? Region : nullptr;
}

// Empty gives NULLREGION, exactly one rectangle gives SIMPLEREGION, and more give COMPLEXREGION.
int KindOf(const QRegion& R) {
  if (R.isEmpty()) return NULLREGION;
  return R.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// QRect's right() and bottom() are inclusive, so the exclusive edges come from x+width and
// y+height: QRect(2,3,4,5) becomes {2,3,6,8}.
TRect ToTRect(const QRect& R) { return {R.x(), R.y(), R.x() + R.width(), R.y() + R.height()}; }

// Region coordinates are limited to 27 signed bits.
constexpr double kLimit = 1 << 27;

// The platform keeps a region in y-x bands and merges a band into the one above it when they
// touch and hold the same spans. Qt's unions that append below a region leave such bands apart
// (a comb built row by row keeps one band per row), so results are merged here.
void Coalesce(QRegion& Region) {
  if (Region.rectCount() < 2) return;
  const QRect* const first = Region.begin();
  const QRect* const last = Region.end();
  // A band is the run of rectangles with the same top and bottom; this relies on QRegion keeping
  // its rectangles in band order.
  auto bandEnd = [last](const QRect* b) {
    const QRect* e = b;
    while (e != last && e->top() == b->top() && e->bottom() == b->bottom()) ++e;
    return e;
  };
  // The second band must start on the row just below the first (inclusive bottom + 1 == top), and
  // each of its n rectangles must match in left and right. The caller checks first that the counts
  // are equal.
  auto sameSpans = [](const QRect* a, const QRect* b, std::ptrdiff_t n) {
    if (a[0].bottom() + 1 != b[0].top()) return false;
    for (std::ptrdiff_t k = 0; k < n; ++k)
      if (a[k].left() != b[k].left() || a[k].right() != b[k].right()) return false;
    return true;
  };
  // Most regions have nothing to merge: find out without copying.
  bool any = false;
  // The first pass only compares neighbouring bands and stops at the first pair that would merge.
  for (const QRect *prev = first, *cur = bandEnd(first); cur != last && !any;) {
    const QRect* next = bandEnd(cur);
    // The counts are compared first, so sameSpans never reads past the shorter band.
    any = next - cur == cur - prev && sameSpans(prev, cur, cur - prev);
    prev = cur;
    cur = next;
  }
  if (!any) return;
  std::vector<QRect> out;
  out.reserve(static_cast<std::size_t>(Region.rectCount()));
  std::size_t prevStart = 0, prevCount = 0;
  for (const QRect* cur = first; cur != last;) {
    const QRect* next = bandEnd(cur);
    const auto count = static_cast<std::size_t>(next - cur);
    // The comparison uses the last band already in out, whose bottom may already be extended. So
    // rows 0, 1 and 2 with equal spans collapse step by step into one band.
    if (count == prevCount && sameSpans(out.data() + prevStart, cur, next - cur)) {
      for (std::size_t k = 0; k < count; ++k) out[prevStart + k].setBottom(cur[k].bottom());
    } else {
      prevStart = out.size();
      prevCount = count;
      out.insert(out.end(), cur, next);
    }
    cur = next;
  }
  // The merged list replaces the region's rectangles; it is still in band order.
  Region.setRects(out.data(), static_cast<int>(out.size()));
}

// A rectangle with exclusive right and bottom edges.
struct Box {
  // l and t are inclusive; r and b are exclusive.
  int l, t, r, b;
};

// The union of any list of non-empty rectangles, built in one sweep from top to bottom: between
// two consecutive edges every rectangle that spans the strip adds its columns, touching and
// overlapping columns are merged into spans, and a strip whose spans equal those of the strip
// just above it extends that band. The result is the platform's band layout that Coalesce gives.
QRegion UnionOf(std::vector<Box>& Boxes) {
  if (Boxes.empty()) return {};
  auto byTop = [](const Box& a, const Box& b) { return a.t < b.t; };
  // The sort is stable and is skipped when the input is already ordered by top.
  if (!std::is_sorted(Boxes.begin(), Boxes.end(), byTop)) std::stable_sort(Boxes.begin(), Boxes.end(), byTop);

  std::vector<QRect> out;
  out.reserve(Boxes.size());
  // Kept ordered by left edge, so the spans come out merged in a single pass.
  std::vector<const Box*> active;  // the rectangles across the strip, by left edge
  std::vector<std::pair<int, int>> spans;
  std::size_t next = 0, bandStart = 0, bandCount = 0;
  int bandBottom = 0;
  int top = Boxes.front().t;
  while (next < Boxes.size() || !active.empty()) {
    // When nothing spans the current strip, the sweep jumps to the next top, so empty rows make no
    // band.
    if (active.empty()) top = std::max(top, Boxes[next].t);
    for (; next < Boxes.size() && Boxes[next].t <= top; ++next) {
      const Box* b = &Boxes[next];
      // Boxes that are already in left order are appended; any other box goes after the boxes with
      // an equal left edge.
      if (active.empty() || active.back()->l <= b->l)
        active.push_back(b);  // rectangles of a band in order
      else
        active.insert(std::upper_bound(active.begin(), active.end(), b,
                                       [](const Box* x, const Box* y) { return x->l < y->l; }),
                      b);
    }
    // The strip ends at the next edge: a bottom of the rectangles across it or the next top.
    int bottom = next < Boxes.size() ? Boxes[next].t : INT_MAX;
    spans.clear();
    for (const Box* b : active) {
      bottom = std::min(bottom, b->b);
      // Touching counts as joined because r is exclusive: [0,5) and [5,8) become [0,8).
      if (!spans.empty() && b->l <= spans.back().second)
        spans.back().second = std::max(spans.back().second, b->r);
      else
        spans.emplace_back(b->l, b->r);
    }
    // A band extends only if the previous strip ended exactly at this top and has as many spans.
    // The first strip never matches, since bandCount starts at 0 and active is never empty here.
    bool same = bandCount == spans.size() && bandBottom == top;
    for (std::size_t i = 0; same && i < spans.size(); ++i) {
      const QRect& q = out[bandStart + i];
      same = q.left() == spans[i].first && q.left() + q.width() == spans[i].second;
    }
    if (same) {
      // setBottom takes an inclusive edge, hence bottom - 1.
      for (std::size_t i = 0; i < bandCount; ++i) out[bandStart + i].setBottom(bottom - 1);
    } else {
      bandStart = out.size();
      bandCount = spans.size();
      for (const auto& [l, r] : spans) out.emplace_back(l, top, r - l, bottom - top);
    }
    bandBottom = bottom;
    top = bottom;
    // Boxes that end at the new top leave the strip; taller boxes stay for the next one. For
    // example, {0,0,4,2} and {2,1,6,3} give three bands: [0,4) on row 0, [0,6) on row 1 and [2,6)
    // on row 2.
    std::erase_if(active, [top](const Box* b) { return b->b <= top; });
  }
  QRegion region;
  region.setRects(out.data(), static_cast<int>(out.size()));
  return region;
}
}  // namespace

// The caller owns the new handle until DeleteObject or TakeRegion is called on it.
HRGN CreateRegionHandle(const QRegion& Region) {
  auto* object = new RegionObject;
  object->region = Region;
  gdi_detail::Register(object);
  return object;
}

HRGN CreateRectRgn(int Left, int Top, int Right, int Bottom) {
  // Reversed edges give the same rectangle; a zero width or height still gives a valid handle, to
  // an empty region.
  if (Left > Right) std::swap(Left, Right);
  if (Top > Bottom) std::swap(Top, Bottom);
  QRegion r;
  if (Right > Left && Bottom > Top) r = QRegion(Left, Top, Right - Left, Bottom - Top);
  return CreateRegionHandle(r);
}

int CombineRgn(HRGN Dest, HRGN Src1, HRGN Src2, int Mode) {
  RegionObject* d = Live(Dest);
  RegionObject* a = Live(Src1);
  // Dest and Src1 must be live in every mode. RGN_COPY never reads Src2, so Src2 is checked only
  // after that mode is handled. Dest may also be one of the sources, because each Qt operation
  // returns a new region before it is assigned.
  if (!d || !a) return ERROR;
  if (Mode == RGN_COPY) {
    d->region = a->region;
    return KindOf(d->region);
  }
  RegionObject* b = Live(Src2);
  if (!b) return ERROR;
  switch (Mode) {
    case RGN_AND: d->region = a->region.intersected(b->region); break;
    case RGN_OR: d->region = a->region.united(b->region); break;
    case RGN_XOR: d->region = a->region.xored(b->region); break;
    case RGN_DIFF: d->region = a->region.subtracted(b->region); break;
    // An unknown mode returns ERROR and leaves Dest as it was.
    default: return ERROR;
  }
  Coalesce(d->region);
  return KindOf(d->region);
}

// The words are dwSize, iType, nCount and nRgnSize, then the bound, then the rectangles, 16 bytes
// each. For 2 rectangles that makes 32 + 32 = 64 bytes.
std::vector<unsigned char> MakeRegionData(const std::vector<TRect>& Rects, const TRect& Bound) {
  std::vector<unsigned char> data;
  data.reserve(sizeof(RGNDATAHEADER) + Rects.size() * sizeof(TRect));
  auto putRect = [&data](const TRect& R) {
    // Negative coordinates keep their two's-complement bit pattern through the cast.
    for (int v : {R.Left, R.Top, R.Right, R.Bottom}) PutLE32(data, static_cast<std::uint32_t>(v));
  };
  PutLE32(data, sizeof(RGNDATAHEADER));
  PutLE32(data, RDH_RECTANGLES);
  PutLE32(data, static_cast<std::uint32_t>(Rects.size()));
  PutLE32(data, static_cast<std::uint32_t>(Rects.size() * sizeof(TRect)));
  putRect(Bound);
  for (const TRect& r : Rects) putRect(r);
  return data;
}

DWORD GetRegionData(HRGN Region, DWORD Count, RGNDATA* Data) {
  RegionObject* r = Live(Region);
  if (!r) return 0;
  const QRegion& region = r->region;
  const DWORD n = region.isEmpty() ? 0 : static_cast<DWORD>(region.rectCount());
  const DWORD needed = sizeof(RGNDATAHEADER) + n * sizeof(TRect);
  // A null buffer asks for the size: the bytes needed are returned and nothing is written.
  if (!Data) return needed;
  // A buffer that is too small gets nothing written and a result of 0.
  if (Count < needed) return 0;
  std::vector<TRect> rects;
  rects.reserve(n);
  for (const QRect& q : region) rects.push_back(ToTRect(q));
  // An empty region gets an all-zero bounding box.
  const std::vector<unsigned char> data = MakeRegionData(rects, n ? ToTRect(region.boundingRect()) : TRect{});
  std::memcpy(Data, data.data(), data.size());
  // Returns Count as given, which can be more than the bytes written.
  return Count;
}

HRGN ExtCreateRegion(const XFORM* Transform, DWORD Count, const RGNDATA* Data) {
  if (!Data || Count < sizeof(RGNDATAHEADER)) return nullptr;
  RGNDATAHEADER header;
  std::memcpy(static_cast<void*>(&header), static_cast<const void*>(Data), sizeof header);
  if (header.dwSize != sizeof(RGNDATAHEADER) || header.iType != RDH_RECTANGLES) return nullptr;
  // Dividing, not multiplying, keeps a huge nCount from wrapping around. With Count 64, at most
  // (64 - 32) / 16 = 2 rectangles are accepted.
  if (header.nCount > (Count - sizeof(RGNDATAHEADER)) / sizeof(TRect)) return nullptr;
  XFORM x{1, 0, 0, 1, 0, 0};
  if (Transform) x = *Transform;
  // Only scaling and offset are supported; any shear or rotation term rejects the data.
  if (x.eM12 != 0 || x.eM21 != 0) return nullptr;
  if (!std::isfinite(x.eM11) || !std::isfinite(x.eM22) || !std::isfinite(x.eDx) ||
      !std::isfinite(x.eDy))
    return nullptr;

  // The products are taken in single precision, as the transform is given.
  auto mapEdge = [](int v, float scale, float offset, int& out) {
    const float f = static_cast<float>(v) * scale + offset;
    // Rounds half up: 2.5 becomes 3 and -2.5 becomes -2.
    const double rounded = std::floor(static_cast<double>(f) + 0.5);
    // A single edge outside ±2^27 rejects the whole region.
    if (rounded < -kLimit || rounded > kLimit) return false;
    out = static_cast<int>(rounded);
    return true;
  };

  std::vector<Box> boxes;
  boxes.reserve(header.nCount);
  const auto* rects = reinterpret_cast<const unsigned char*>(Data) + sizeof(RGNDATAHEADER);
  for (DWORD i = 0; i < header.nCount; ++i) {
    TRect t;
    // Each rectangle is copied out with memcpy, because the buffer is not assumed to be aligned.
    std::memcpy(&t, rects + i * sizeof(TRect), sizeof t);
    int l, r, tp, b;
    if (!mapEdge(t.Left, x.eM11, x.eDx, l) || !mapEdge(t.Right, x.eM11, x.eDx, r) ||
        !mapEdge(t.Top, x.eM22, x.eDy, tp) || !mapEdge(t.Bottom, x.eM22, x.eDy, b))
      return nullptr;
    // A negative scale flips the edges; swapping restores their order, and rectangles left empty
    // are dropped.
    if (l > r) std::swap(l, r);
    if (tp > b) std::swap(tp, b);
    if (r > l && b > tp) boxes.push_back({l, tp, r, b});
  }
  // The rectangles may overlap in any way; UnionOf puts them in band layout.
  return CreateRegionHandle(UnionOf(boxes));
}

BOOL PtInRegion(HRGN Region, int X, int Y) {
  RegionObject* r = Live(Region);
  // A handle that is not live gives FALSE.
  return r && r->region.contains(QPoint(X, Y)) ? TRUE : FALSE;
}

int GetRgnBox(HRGN Region, TRect* Box) {
  RegionObject* r = Live(Region);
  if (!r || !Box) return ERROR;
  *Box = r->region.isEmpty() ? TRect{} : ToTRect(r->region.boundingRect());
  return KindOf(r->region);
}

BOOL EqualRgn(HRGN A, HRGN B) {
  RegionObject* a = Live(A);
  RegionObject* b = Live(B);
  // A handle that is not live never compares equal, not even to another handle that is not live.
  return a && b && a->region == b->region ? TRUE : FALSE;
}

BOOL DeleteObject(HGDIOBJ Object) {
  auto* object = static_cast<GdiObject*>(Object);
  // The object is deleted only if it was registered, so a repeated or unknown handle returns
  // FALSE.
  if (!object || !gdi_detail::Unregister(object)) return FALSE;
  delete object;
  return TRUE;
}

// The pointer stays valid only until the handle is deleted or taken.
const QRegion* RegionOf(HRGN Region) {
  RegionObject* r = Live(Region);
  return r ? &r->region : nullptr;
}

bool TakeRegion(HRGN Region, QRegion& Out) {
  if (!Region || !gdi_detail::Unregister(Region)) return false;
  // The region is moved out only after Unregister confirms the handle; after that the handle is
  // gone.
  Out = std::move(Region->region);
  delete Region;
  return true;
}

std::size_t LiveGdiObjectCount() {
  // Counts every registered object, not only regions.
  std::lock_guard lock(gdi_detail::RegistryMutex());
  return gdi_detail::Registry().size();
}
