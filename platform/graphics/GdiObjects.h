#pragma once
// The drawing objects behind handles, and the registry that knows which handles are live.
#include <vector>

#include <QRegion>

#include "platform/graphics/Regions.h"
#include "platform/rtl/AnsiString.h"

struct GdiObject {
  virtual ~GdiObject() = default;
};

struct RegionObject : GdiObject {
  QRegion region;
};

// A one-bit picture, rows top first, each padded to 4 bytes, the high bit first; 1 is white.
struct BitmapObject : GdiObject {
  int width = 0;
  int height = 0;
  std::vector<Byte> bits;
};

namespace gdi_detail {
void Register(GdiObject* Object);
// True when Object was live; it is then no longer registered (the caller owns it).
bool Unregister(GdiObject* Object);
bool IsLive(const void* Object);
}  // namespace gdi_detail
