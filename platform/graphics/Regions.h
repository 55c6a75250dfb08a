#pragma once
// Regions behind opaque handles: the region calls (CreateRectRgn, CombineRgn, GetRegionData,
// ExtCreateRegion, PtInRegion, DeleteObject …) are declared in platform/WinApi.h; here is what
// the layer adds to them.
#include <cstddef>
#include <vector>

#include "platform/WinApi.h"
#include "platform/graphics/Types.h"

class QRegion;

// For the window layer: the Qt region behind a live handle (null otherwise); a new handle that
// holds a copy of a Qt region; and taking a region over, which deletes the handle.
const QRegion* RegionOf(HRGN Region);
HRGN CreateRegionHandle(const QRegion& Region);
bool TakeRegion(HRGN Region, QRegion& Out);
// Region data of Rects in the given order (neither sorted nor joined): the 32-byte header, with
// Bound as its bounding box, then the rectangles, every field little-endian.
std::vector<unsigned char> MakeRegionData(const std::vector<TRect>& Rects, const TRect& Bound = {});
// Number of live region and bitmap handles, for leak checks in tests.
std::size_t LiveGdiObjectCount();
