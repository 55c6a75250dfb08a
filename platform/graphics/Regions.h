#pragma once
// Regions behind opaque handles, in the platform's calls: rectangles, combining, the region
// data layout (a 32-byte header and the rectangles in y-x bands), building a region from such
// data under a world transform, hit tests, and the deletion of any drawing object.
#include <cstddef>

#include <QRegion>

#include "platform/graphics/Types.h"

struct RegionObject;
using HRGN = RegionObject*;
using HGDIOBJ = void*;

// CombineRgn modes.
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

// Region kinds returned by CombineRgn, GetRgnBox and OffsetRgn.
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

constexpr DWORD RDH_RECTANGLES = 1;

// Little-endian 32-bit fields, 32 bytes in all.
struct RGNDATAHEADER {
  DWORD dwSize;    // 32
  DWORD iType;     // RDH_RECTANGLES
  DWORD nCount;    // number of rectangles
  DWORD nRgnSize;  // bytes of the rectangles
  TRect rcBound;
};
static_assert(sizeof(RGNDATAHEADER) == 32);

struct RGNDATA {
  RGNDATAHEADER rdh;
  char Buffer[16];  // the rectangles (TRect each), nCount of them
};

struct XFORM {
  float eM11;
  float eM12;
  float eM21;
  float eM22;
  float eDx;
  float eDy;
};

// A new rectangular region; an empty or inverted rectangle gives an empty region.
HRGN CreateRectRgn(int Left, int Top, int Right, int Bottom);
HRGN CreateRectRgnIndirect(const TRect& R);
// Dest := Src1 <mode> Src2 (Src2 unused for RGN_COPY). Returns the kind of the result, or
// ERROR when a handle is not a live region.
int CombineRgn(HRGN Dest, HRGN Src1, HRGN Src2, int Mode);
// With Data null: the number of bytes the region's data needs. Otherwise fills Data when Count
// is large enough and returns Count; returns 0 when it is too small or the handle is bad.
DWORD GetRegionData(HRGN Region, DWORD Count, RGNDATA* Data);
// Builds a region from region data of Count bytes, every rectangle mapped by the transform
// (null: identity) with its edges rounded to the nearest pixel, halves upward. The rectangles
// may come in any order and overlap; the region is their union, in the band layout above.
// Returns null for data that is not a rectangle list of that length, or for a transform that
// shears or turns.
HRGN ExtCreateRegion(const XFORM* Transform, DWORD Count, const RGNDATA* Data);
BOOL PtInRegion(HRGN Region, int X, int Y);
int GetRgnBox(HRGN Region, TRect* Box);
int OffsetRgn(HRGN Region, int DX, int DY);
BOOL EqualRgn(HRGN A, HRGN B);
// Frees a region or a bitmap object. An unknown or already deleted handle gives FALSE.
BOOL DeleteObject(HGDIOBJ Object);

// For the window layer: the Qt region behind a live handle (null otherwise); a new handle that
// holds a copy of a Qt region; and taking a region over, which deletes the handle.
const QRegion* RegionOf(HRGN Region);
HRGN CreateRegionHandle(const QRegion& Region);
bool TakeRegion(HRGN Region, QRegion& Out);
// Number of live region and bitmap handles, for leak checks in tests.
std::size_t LiveGdiObjectCount();
