#pragma once
// Helpers of the drawing tests: readable rectangles and the box of the pixels that differ
// from a background.
#include <ostream>

#include "platform/graphics/Graphics.h"

inline void PrintTo(const TRect& r, std::ostream* os) {
  *os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}
inline void PrintTo(const TPoint& p, std::ostream* os) { *os << "(" << p.X << ", " << p.Y << ")"; }

// The smallest rectangle holding every pixel not of colour Background (empty if none).
inline TRect InkBox(TBitmap& b, TColor Background) {
  TRect box{b.Width(), b.Height(), 0, 0};
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.Canvas()->Pixels(x, y) != Background) {
        box.Left = std::min(box.Left, x);
        box.Top = std::min(box.Top, y);
        box.Right = std::max(box.Right, x + 1);
        box.Bottom = std::max(box.Bottom, y + 1);
      }
  return box.IsEmpty() ? TRect{} : box;
}

// A 24-bit or device picture of W x H filled with one colour.
inline void Fill(TBitmap& b, int W, int H, TColor Color, TPixelFormat Format = pfDevice) {
  b.SetPixelFormat(Format);
  b.SetSize(W, H);
  b.Canvas()->Brush()->SetStyle(bsSolid);
  b.Canvas()->Brush()->SetColor(Color);
  b.Canvas()->FillRect(Rect(0, 0, W, H));
}
