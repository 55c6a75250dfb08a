/*
 * Implements Windows-style drawing on Qt for a canvas that paints either through a painter bound
 * with BeginPaint/EndPaint or directly onto its owner TBitmap. Each drawing method first calls
 * Realize, which copies brush and font changes into cached background mode, colours and font
 * metrics by comparing version counters. It then draws through a PaintScope, which supplies a
 * painter for that one operation and writes the result back. Text is converted from Shift-JIS and
 * split into lines before drawing, and very long lines are cut to their visible part. Blit applies
 * ternary raster codes pixel by pixel. The HDC free functions reach the canvas's private state
 * through CanvasAccess.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>

#include "platform/graphics/BitmapAccess.h"
#include "platform/rtl/Sjis.h"

using namespace bitmap_detail;

// File-local access to TCanvas's private fields. The Ref accessors let SetBkMode, SetBkColor and
// SetTextColor change cached values directly. The next Realize that sees a new brush or font
// version overwrites those values.
struct CanvasAccess {
  static QPainter* Painter(const TCanvas& C) { return C.FPainter; }
  static TBitmap* Owner(const TCanvas& C) { return C.FBitmap; }
  static int BkMode(const TCanvas& C) { return C.FBkMode; }
  static TColor BkColor(const TCanvas& C) { return C.FBkColor; }
  static TColor TextColor(const TCanvas& C) { return C.FTextColor; }
  static const QFont& SelectedFont(const TCanvas& C) { return *C.FSelectedFont; }
  static int Ascent(const TCanvas& C) { return C.FAscent; }
  static int CellHeight(const TCanvas& C) { return C.FCellHeight; }
  static int& BkModeRef(TCanvas& C) { return C.FBkMode; }
  static TColor& BkColorRef(TCanvas& C) { return C.FBkColor; }
  static TColor& TextColorRef(TCanvas& C) { return C.FTextColor; }
  // Makes the font current when the context never had one.
  static void EnsureFont(TCanvas& C) {
    // BeginPaint sets the font version to ~0u, so only then does this run a full Realize, which
    // also reloads the brush. Otherwise the cached font is used as it stands.
    if (C.FFontVersion == ~0u) C.Realize();
  }
};

namespace {
// Takes only the red, green and blue bytes of the TColor. The QColor is therefore always fully
// opaque.
QColor Q(TColor rgb) { return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)); }

// The painter for one drawing operation: the bound painter (its state saved and restored), or
// one opened on the bitmap. Qt cannot paint on indexed pictures, so those are painted as a
// 32-bit copy and only the pixels that changed are written back, as palette indexes.
class PaintScope {
 public:
  // For a bound painter, save() here and restore() in the destructor undo anything an operation
  // sets, such as DrawText's clip rectangle. SharedImage gives a null image when the bitmap cannot
  // be painted directly. In that case a 32-bit copy is painted instead, and FBefore keeps the
  // untouched pixels, because QImage detaches on the first write.
  explicit PaintScope(TCanvas& canvas) : FBitmap(CanvasAccess::Owner(canvas)) {
    if (QPainter* bound = CanvasAccess::Painter(canvas)) {
      FPainter = bound;
      FBound = true;
      FPainter->save();
    } else if (FBitmap && FBitmap->Width() > 0 && FBitmap->Height() > 0) {
      FImage = SharedImage(*FBitmap);
      if (FImage.isNull()) {
        FIndexed = true;
        FImage = FBitmap->ToImage();
        FBefore = FImage;
      }
      FOwn.begin(&FImage);
      FPainter = &FOwn;
    }
    // Antialiasing is off so each drawn pixel gets exactly the requested colour and edges stay
    // hard.
    if (FPainter) {
      FPainter->setRenderHint(QPainter::Antialiasing, false);
      FPainter->setRenderHint(QPainter::TextAntialiasing, false);
      FPainter->setRenderHint(QPainter::SmoothPixmapTransform, false);
      FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
  }
  // Nothing happens when no painter was ever obtained. The own painter must be ended before its
  // image is read back, and Changed() is called for every bitmap path.
  ~PaintScope() {
    if (!FPainter) return;
    if (FBound) {
      FPainter->restore();
      return;
    }
    FOwn.end();
    // Only pixels that differ from the snapshot are written, each with its alpha forced opaque, so
    // untouched palette indexes keep their values.
    if (FIndexed) {
      for (int y = 0; y < FImage.height(); ++y) {
        const auto* now = reinterpret_cast<const std::uint32_t*>(FImage.constScanLine(y));
        const auto* was = reinterpret_cast<const std::uint32_t*>(FBefore.constScanLine(y));
        for (int x = 0; x < FImage.width(); ++x)
          if (now[x] != was[x]) WriteRgb(*FBitmap, x, y, now[x] | 0xFF000000u);
      }
    }
    FBitmap->Changed();
  }
  // A copy would restore or end the same painter twice.
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;

  explicit operator bool() const { return FPainter != nullptr; }
  QPainter* operator->() const { return FPainter; }
  QPainter* get() const { return FPainter; }

 private:
  TBitmap* FBitmap;
  QPainter FOwn;
  QImage FImage;
  QImage FBefore;
  QPainter* FPainter = nullptr;
  bool FBound = false;
  bool FIndexed = false;
};

// Fills a one-pixel-high horizontal run; a length of zero or less draws nothing.
void Span(QPainter* p, int x, int y, int len, const QColor& c) {
  if (len > 0) p->fillRect(QRect(x, y, len, 1), c);
}

// The image a bound painter draws into, when it can be read back, and the offset of the
// painter's coordinates in it.
const QImage* DeviceImage(QPainter* p, QPoint& offset) {
  // Only a QImage device under a pure translation qualifies. Any scale, shear or rotation returns
  // null. The translation is rounded to whole pixels, giving the offset added to painter
  // coordinates.
  QPaintEngine* engine = p->paintEngine();
  QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
  if (!device || device->devType() != QInternal::Image) return nullptr;
  const QTransform& t = p->deviceTransform();
  if (!t.isAffine() || t.m11() != 1 || t.m22() != 1 || t.m12() != 0 || t.m21() != 0) return nullptr;
  offset = QPoint(static_cast<int>(std::lround(t.dx())), static_cast<int>(std::lround(t.dy())));
  return static_cast<const QImage*>(device);
}

// Colour (0xFFRRGGBB) of a pixel of any canvas; white where nothing can be read.
class PixelReader {
 public:
  // An owner bitmap takes precedence over a bound painter. A painter is readable only when
  // DeviceImage accepts it.
  explicit PixelReader(TCanvas& c) : FBitmap(CanvasAccess::Owner(c)) {
    if (QPainter* p = CanvasAccess::Painter(c)) FDevice = DeviceImage(p, FOffset);
  }
  bool Inside(int x, int y, int w, int h) const { return x >= 0 && y >= 0 && x < w && y < h; }
  std::uint32_t Rgb(int x, int y) const {
    if (FBitmap) {
      if (!Inside(x, y, FBitmap->Width(), FBitmap->Height())) return 0xFFFFFFFFu;
      return ReadRgb(*FBitmap, x, y);
    }
    if (FDevice) {
      const int dx = x + FOffset.x(), dy = y + FOffset.y();
      if (!Inside(dx, dy, FDevice->width(), FDevice->height())) return 0xFFFFFFFFu;
      // Alpha is forced opaque so every result is 0xFFRRGGBB, like the bitmap path.
      return FDevice->pixel(dx, dy) | 0xFF000000u;
    }
    return 0xFFFFFFFFu;
  }

 private:
  TBitmap* FBitmap;
  const QImage* FDevice = nullptr;
  QPoint FOffset;
};

// ---- text ---------------------------------------------------------------------------------

struct TextLine {
  QString text;
  std::vector<int> underlined;  // positions in text
};

// Always returns at least one line, even for empty text. With prefixes on, "&&" gives a literal
// '&', and "&x" records the position of x for underlining. A trailing lone '&' is dropped. For
// example, "A&&B&C\r\nD" gives "A&BC" with position 3 underlined, then "D". A CR LF pair counts as
// one break. Single-line mode drops CR and LF.
std::vector<TextLine> SplitText(const QString& text, UINT format) {
  std::vector<TextLine> lines(1);
  const bool prefix = !(format & DT_NOPREFIX);
  const bool single = format & DT_SINGLELINE;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    if (!single && (ch == u'\r' || ch == u'\n')) {
      if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      lines.emplace_back();
      continue;
    }
    if (single && (ch == u'\r' || ch == u'\n')) continue;
    if (prefix && ch == u'&') {
      if (i + 1 >= text.size()) continue;
      ++i;
      if (text[i] != u'&') lines.back().underlined.push_back(static_cast<int>(lines.back().text.size()));
      lines.back().text += text[i];
      continue;
    }
    lines.back().text += ch;
  }
  return lines;
}

// What was found for the last long lines, kept by font, text and one more key, since a picture
// drawn again mostly draws the same lines (a calendar's names of a day).
template <class Key, class Value>
class LastLongLines {
 public:
  // The value kept for the line, else Find()'s, then kept.
  template <class F>
  Value Get(const QFont& Font, const QString& Text, Key K, F Find) {
    // A linear search over the 32 entries. On a miss the slot at FNext is overwritten in turn, so
    // the oldest insertion goes first. Find runs only on a miss.
    for (const Entry& e : FEntries)
      if (e.key == K && e.text == Text && e.font == Font) return e.value;
    Entry& e = FEntries[FNext];
    FNext = (FNext + 1) % FEntries.size();
    e = {Font, Text, K, Find()};
    return e.value;
  }

 private:
  struct Entry {
    QFont font;
    QString text;
    Key key{};
    Value value{};
  };
  std::array<Entry, 32> FEntries;
  std::size_t FNext = 0;
};

// The width of a line, kept for the last long lines.
int LineWidth(const QFontMetrics& fm, const QFont& font, const QString& s) {
  // Lines shorter than 32 characters are measured every time without the cache.
  constexpr qsizetype kCachedFrom = 32;
  if (s.size() < kCachedFrom) return fm.horizontalAdvance(s);
  static LastLongLines<int, int> widths;
  return widths.Get(font, s, 0, [&] { return fm.horizontalAdvance(s); });
}

// The right edge of what the painter can change, in its coordinates; none when it is not
// plainly known (a transform beyond a move, a scaled device).
std::optional<qreal> VisibleRight(const QPainter* p) {
  // Returns none when the device pixel ratio is not 1 or the transform does more than translate.
  // For example, a device 200 wide with transform dx 50 gives 150, and a clip whose bounding right
  // edge is 120 lowers that to 120.
  const QPaintDevice* device = p->device();
  if (!device || device->devicePixelRatio() != 1 || p->transform().type() > QTransform::TxTranslate) return {};
  qreal right = device->width() - p->transform().dx();
  if (p->hasClipping()) right = std::min(right, p->clipBoundingRect().right());
  return right;
}

// Whether the glyphs of every leading part of s stand where they stand in s: no character of
// right-to-left text or of a direction override, which would reorder what comes before them.
bool KeepsVisualOrder(const QString& s) {
  // A surrogate pair is combined into one code point before its direction is looked up.
  for (qsizetype i = 0; i < s.size(); ++i) {
    char32_t u = s[i].unicode();
    if (QChar::isHighSurrogate(u) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
      u = QChar::surrogateToUcs4(s[i].unicode(), s[i + 1].unicode());
      ++i;
    }
    switch (QChar::direction(u)) {
      case QChar::DirR: case QChar::DirAL: case QChar::DirAN: case QChar::DirRLE: case QChar::DirRLO:
      case QChar::DirLRE: case QChar::DirLRO: case QChar::DirPDF: case QChar::DirRLI: case QChar::DirLRI:
      case QChar::DirFSI: case QChar::DirPDI: return false;
      default: break;
    }
  }
  return true;
}

// The shortest line that is cut to what can be seen.
constexpr qsizetype kCutFrom = 48;

// The length of the leading part of line s that draws the same pixels as s when both start at
// the same place and only Room pixels from there can be seen: s cut where its drawn width
// passes Room by four of the font's widest characters, so that every glyph that shaping the
// rest of the line could change lies past the edge. The whole length for a short line, one
// that ends within the room, or one whose order of glyphs a cut could change. The cuts are
// kept for the last long lines, by room too.
qsizetype SeenLength(const QFontMetrics& fm, const QFont& font, const QString& s, qreal Room) {
  // Room is clamped at zero and rounded up, and the cache key includes it, so the same text at
  // another x gets its own entry. The max with 1 keeps the margin at least 4 pixels even if
  // maxWidth is 0.
  if (s.size() < kCutFrom) return s.size();
  const int room = static_cast<int>(std::ceil(std::max<qreal>(Room, 0))) + 4 * std::max(fm.maxWidth(), 1);
  static LastLongLines<int, qsizetype> cuts;
  return cuts.Get(font, s, room, [&] {
    if (!KeepsVisualOrder(s)) return s.size();
    // A first guess from the characters' own widths, checked by drawing's measure of the part.
    qsizetype guess = 0;
    // For example, with 7-pixel characters and room 141, the sum passes 141 after 21 characters,
    // so the guess is 21.
    for (int sum = 0; guess < s.size() && sum < room; ++guess) sum += fm.horizontalAdvance(s[guess]);
    // Continuing the example, 21 + 4 = 25 characters are measured, about 175 ≥ 141, so 25 is
    // returned. When shaping measures narrower, the guess doubles until it reaches the end, which
    // means the whole line is kept.
    for (guess += 4; guess < s.size(); guess *= 2) {
      // Moves the cut past a high surrogate so a pair is never split. If that reaches the end, the
      // loop exits and the full length is returned.
      if (s[guess - 1].isHighSurrogate()) ++guess;
      if (guess < s.size() && fm.horizontalAdvance(s.left(guess)) >= room) return guess;
    }
    return s.size();
  });
}

// width is only used for the opaque background. DrawText passes 0 only when the mode is
// transparent, so no background is filled then. Text is placed on the baseline at y plus the
// font's ascent.
void DrawLine(QPainter* p, TCanvas& c, int x, int y, const TextLine& line, int width) {
  const int cell = CanvasAccess::CellHeight(c);
  if (CanvasAccess::BkMode(c) == OPAQUE) p->fillRect(QRect(x, y, width, cell), Q(CanvasAccess::BkColor(c)));
  if (line.text.isEmpty()) return;
  p->setFont(CanvasAccess::SelectedFont(c));
  p->setPen(Q(CanvasAccess::TextColor(c)));
  // Of a long line only the part that can be seen is drawn.
  qsizetype seen = line.text.size();
  // Lines with underlines are never cut, because the underline offsets are measured over the full
  // text. Right-to-left layouts are never cut either.
  if (seen >= kCutFrom && line.underlined.empty() && p->layoutDirection() != Qt::RightToLeft)
    if (const std::optional<qreal> right = VisibleRight(p)) {
      const QFont& font = CanvasAccess::SelectedFont(c);
      seen = SeenLength(QFontMetrics(font), font, line.text, *right - x);
    }
  // A cut line has no underlines because of the condition above, so returning early skips nothing.
  if (seen < line.text.size()) {
    p->drawText(QPoint(x, y + CanvasAccess::Ascent(c)), line.text.left(seen));
    return;
  }
  p->drawText(QPoint(x, y + CanvasAccess::Ascent(c)), line.text);
  if (!line.underlined.empty()) {
    const QFontMetrics fm(CanvasAccess::SelectedFont(c));
    // The underline sits at least one pixel below the baseline and is at least one pixel thick.
    // Each underline spans exactly the width of its character, starting at the advance of the text
    // before it.
    const int uy = y + CanvasAccess::Ascent(c) + std::max(1, fm.underlinePos());
    for (int pos : line.underlined) {
      const int left = fm.horizontalAdvance(line.text.left(pos));
      const int w = fm.horizontalAdvance(line.text.mid(pos, 1));
      p->fillRect(QRect(x + left, uy, w, std::max(1, fm.lineWidth())), Q(CanvasAccess::TextColor(c)));
    }
  }
}

// ---- raster operations ------------------------------------------------------------------------

inline std::uint32_t Rop3(Byte code, std::uint32_t P, std::uint32_t S, std::uint32_t D) {
  // Each set bit i of code adds the minterm whose P, S and D bits are given by bits 2, 1 and 0 of
  // i. The operation works bitwise across the whole word. For example, 0xCC sets bits 2, 3, 6 and
  // 7, whose union is exactly S (a plain copy), and 0xF0 gives P.
  std::uint32_t r = 0;
  for (int i = 0; i < 8; ++i)
    if (code & (1u << i))
      r |= ((i & 4) ? P : ~P) & ((i & 2) ? S : ~S) & ((i & 1) ? D : ~D);
  return r;
}
// Compares the minterms with S set (shifted down by two) against those with S clear. For example,
// 0xF0 gives 0x30 on both sides, so no source is used, while 0xCC gives 0x33 against 0x00.
inline bool UsesSource(Byte code) { return ((code >> 2) & 0x33) != (code & 0x33); }
// The same test for D, whose minterms sit at odd bits, hence a shift of one and the mask 0x55.
inline bool UsesDest(Byte code) { return ((code >> 1) & 0x55) != (code & 0x55); }

// Weighted brightness from 0 to 255. For example, pure green gives 255 × 59 / 100 = 150.
int Luma(std::uint32_t rgb) {
  return (((rgb >> 16) & 0xFF) * 30 + ((rgb >> 8) & 0xFF) * 59 + (rgb & 0xFF) * 11) / 100;
}

// The source rectangle (x, y, w, h) in the source canvas's coordinates. skip is compared as
// 0xRRGGBB.
struct BlitSource {
  TCanvas* canvas = nullptr;
  int x = 0, y = 0, w = 0, h = 0;
  bool skipColor = false;  // leave pixels of this colour undrawn
  std::uint32_t skip = 0;
};

// The ternary code is the third byte of rop. Returns FALSE for a null destination, an empty size,
// a required source that is missing or empty, or a destination with nothing to draw on. An area
// clipped to nothing still returns TRUE.
BOOL Blit(TCanvas* dst, int X, int Y, int W, int H, const BlitSource& src, DWORD rop) {
  if (!dst || W <= 0 || H <= 0) return FALSE;
  const Byte code = static_cast<Byte>((rop >> 16) & 0xFF);
  const bool usesS = UsesSource(code);
  const bool usesD = UsesDest(code);
  if (usesS && (!src.canvas || src.w <= 0 || src.h <= 0)) return FALSE;
  TBitmap* dstBitmap = CanvasAccess::Owner(*dst);
  QPainter* dstPainter = CanvasAccess::Painter(*dst);
  if (!dstPainter && !(dstBitmap && dstBitmap->Width() > 0 && dstBitmap->Height() > 0)) return FALSE;

  // Destination area, clipped to what the destination holds.
  const int limitW = dst->DeviceWidth(), limitH = dst->DeviceHeight();
  // i and j are offsets inside the destination rectangle. For example, X = -3, W = 10 and a
  // destination 5 wide give i0 = 3 and i1 = 8, so destination columns 0 to 4.
  const int i0 = std::max(0, -X), j0 = std::max(0, -Y);
  const int i1 = std::min(W, limitW - X), j1 = std::min(H, limitH - Y);
  if (i1 <= i0 || j1 <= j0) return TRUE;

  TBitmap* srcBitmap = usesS ? CanvasAccess::Owner(*src.canvas) : nullptr;
  const bool srcMono = srcBitmap && BitmapAccess::Monochrome(*srcBitmap);
  const bool dstMono = dstBitmap && dstBitmap->PixelFormat() == pf1bit;
  const int srcLimitW = usesS ? src.canvas->DeviceWidth() : 0;
  const int srcLimitH = usesS ? src.canvas->DeviceHeight() : 0;

  // Fast path: a plain copy between colour pictures at the same size.
  if (code == 0xCC && !src.skipColor && W == src.w && H == src.h && !dstMono && !srcMono &&
      srcBitmap && srcBitmap->PixelFormat() != pf1bit && dstPainter == nullptr &&
      !IsIndexed(dstBitmap->PixelFormat()) && !IsIndexed(srcBitmap->PixelFormat()) &&
      srcBitmap != dstBitmap) {
    int a0 = std::max(i0, -src.x), b0 = std::max(j0, -src.y);
    int a1 = std::min(i1, srcLimitW - src.x), b1 = std::min(j1, srcLimitH - src.y);
    if (a1 > a0 && b1 > b0) {
      QImage from = SharedImage(*srcBitmap);
      QImage to = SharedImage(*dstBitmap);
      QPainter p(&to);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.drawImage(QPoint(X + a0, Y + b0), from, QRect(src.x + a0, src.y + b0, a1 - a0, b1 - b0));
      p.end();
      dstBitmap->Changed();
    }
    return TRUE;
  }
  // A plain copy onto a bound painter. An indexed source is converted first, and save/restore keep
  // the Source composition from leaking.
  if (code == 0xCC && !src.skipColor && W == src.w && H == src.h && dstPainter && srcBitmap &&
      !srcMono) {
    int a0 = std::max(i0, -src.x), b0 = std::max(j0, -src.y);
    int a1 = std::min(i1, srcLimitW - src.x), b1 = std::min(j1, srcLimitH - src.y);
    if (a1 > a0 && b1 > b0) {
      QImage from = SharedImage(*srcBitmap);
      if (from.isNull()) from = srcBitmap->ToImage();
      dstPainter->save();
      dstPainter->setCompositionMode(QPainter::CompositionMode_Source);
      dstPainter->drawImage(QPoint(X + a0, Y + b0), from,
                            QRect(src.x + a0, src.y + b0, a1 - a0, b1 - b0));
      dstPainter->restore();
    }
    return TRUE;
  }

  // Nearest-neighbour scaling uses the offset from the unclipped rectangle, so clipping does not
  // shift the picture. The 64-bit product avoids overflow. For example, W = 4 and src.w = 2 map
  // offsets 0 to 3 onto 0, 0, 1, 1.
  const int bw = i1 - i0, bh = j1 - j0;
  std::vector<int> mapX(static_cast<std::size_t>(bw)), mapY(static_cast<std::size_t>(bh));
  if (usesS) {
    for (int i = 0; i < bw; ++i)
      mapX[i] = src.x + static_cast<int>((static_cast<long long>(i0 + i) * src.w) / W);
    for (int j = 0; j < bh; ++j)
      mapY[j] = src.y + static_cast<int>((static_cast<long long>(j0 + j) * src.h) / H);
  }

  const TColor dstText = CanvasAccess::TextColor(*dst), dstBk = CanvasAccess::BkColor(*dst);
  // A monochrome source on a colour destination maps bit 0 to the destination's text colour and
  // bit 1 to its background colour.
  const std::uint32_t monoZero = ToQRgb(dstText) & 0xFFFFFF, monoOne = ToQRgb(dstBk) & 0xFFFFFF;
  const std::uint32_t srcBk = usesS ? (ToQRgb(CanvasAccess::BkColor(*src.canvas)) & 0xFFFFFF) : 0;
  const std::uint32_t brush = ToQRgb(ColorToRGB(dst->Brush()->Color())) & 0xFFFFFF;
  // For a 1-bit destination the brush becomes all ones when its brightness is at least 128, and
  // all zeros otherwise.
  const std::uint32_t pattern = dstMono ? (Luma(brush) >= 128 ? ~0u : 0u) : brush;

  std::optional<PixelReader> srcReader;
  if (usesS) srcReader.emplace(*src.canvas);
  PixelReader dstReader(*dst);

  // Result pixels, alpha 0 where nothing is written.
  QImage out(bw, bh, QImage::Format_ARGB32);
  for (int j = 0; j < bh; ++j) {
    auto* line = reinterpret_cast<std::uint32_t*>(out.scanLine(j));
    const int dy = Y + j0 + j;
    for (int i = 0; i < bw; ++i) {
      const int dx = X + i0 + i;
      std::uint32_t S = 0;
      if (usesS) {
        const int sx = mapX[i], sy = mapY[j];
        if (sx < 0 || sy < 0 || sx >= srcLimitW || sy >= srcLimitH) {
          line[i] = 0;
          continue;
        }
        const std::uint32_t rgb = srcReader->Rgb(sx, sy) & 0xFFFFFF;
        if (src.skipColor && rgb == src.skip) {
          line[i] = 0;
          continue;
        }
        if (dstMono) {
          // Onto a 1-bit destination, a colour source pixel becomes 1 when it equals the source
          // canvas's background colour, and 0 otherwise.
          S = srcMono ? (ReadRaw(*srcBitmap, sx, sy) ? ~0u : 0u) : (rgb == srcBk ? ~0u : 0u);
        } else if (srcMono) {
          S = ReadRaw(*srcBitmap, sx, sy) ? monoOne : monoZero;
        } else {
          S = rgb;
        }
      }
      std::uint32_t D = 0;
      if (usesD) {
        if (dstMono)
          D = ReadRaw(*dstBitmap, dx, dy) ? ~0u : 0u;
        else
          D = dstReader.Rgb(dx, dy) & 0xFFFFFF;
      }
      const std::uint32_t r = Rop3(code, pattern, S, D);
      // For a 1-bit destination, P, S and D are each all zeros or all ones, so bit 0 of r stands
      // for the whole result.
      line[i] = dstMono ? ((r & 1) ? 0xFFFFFFFFu : 0xFF000000u) : (0xFF000000u | (r & 0xFFFFFF));
    }
  }

  // Unwritten pixels are skipped here. On a bound painter, SourceOver composition leaves alpha-0
  // pixels as they were. A 1-bit bitmap gets index 1 for any non-black result.
  if (dstBitmap && !dstPainter) {
    for (int j = 0; j < bh; ++j) {
      const auto* line = reinterpret_cast<const std::uint32_t*>(out.constScanLine(j));
      for (int i = 0; i < bw; ++i) {
        if (!(line[i] >> 24)) continue;
        if (dstMono)
          WriteIndex(*dstBitmap, X + i0 + i, Y + j0 + j, (line[i] & 0xFFFFFF) ? 1 : 0);
        else
          WriteRgb(*dstBitmap, X + i0 + i, Y + j0 + j, line[i]);
      }
    }
    dstBitmap->Changed();
  } else {
    dstPainter->save();
    dstPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    dstPainter->drawImage(QPoint(X + i0, Y + j0), out);
    dstPainter->restore();
  }
  return TRUE;
}

// Pixel spans of the ellipse inscribed in a W x H box: for row j, [left, right) relative to
// the box; a pixel belongs when its centre lies inside.
void EllipseSpans(int W, int H, std::vector<int>& left, std::vector<int>& right) {
  // Rows the ellipse misses keep the empty span [0, 0).
  left.assign(static_cast<std::size_t>(H), 0);
  right.assign(static_cast<std::size_t>(H), 0);
  const double a = W / 2.0, b = H / 2.0;
  for (int j = 0; j < H; ++j) {
    const double dy = (j + 0.5 - b) / b;
    const double rest = 1.0 - dy * dy;
    if (rest < 0) continue;
    const double half = a * std::sqrt(rest);
    // Pixels i with |i + 0.5 - a| <= half.
    int l = static_cast<int>(std::ceil(a - half - 0.5 - 1e-9));
    int r = static_cast<int>(std::floor(a + half - 0.5 + 1e-9)) + 1;
    l = std::max(l, 0);
    r = std::min(r, W);
    if (r > l) {
      left[j] = l;
      right[j] = r;
    }
  }
}
}  // namespace

// ---------------------------------------------------------------------------------------------

TCanvas::TCanvas() : FSelectedFont(std::make_unique<QFont>()) {}
// With an owner bitmap the canvas can draw without BeginPaint; without one, CanDraw stays false
// until a painter is bound.
TCanvas::TCanvas(TBitmap* Owner) : FBitmap(Owner), FSelectedFont(std::make_unique<QFont>()) {}
TCanvas::~TCanvas() = default;

// A clear brush makes the background transparent; any other style makes it opaque in the brush
// colour. Font metrics are recomputed only on the first run (cell height 0), when the font itself
// differs, or when a positive height differs from the cached cell. A non-positive height keeps the
// cell from the metrics.
void TCanvas::Realize() {
  if (FBrushVersion != FBrush.Version()) {
    FBrushVersion = FBrush.Version();
    if (FBrush.Style() == bsClear) {
      FBkMode = TRANSPARENT;
    } else {
      FBkMode = OPAQUE;
      FBkColor = ColorToRGB(FBrush.Color());
    }
  }
  if (FFontVersion != FFont.Version()) {
    FFontVersion = FFont.Version();
    FTextColor = ColorToRGB(FFont.Color());
    const QFont f = FFont.ToQFont();
    const int cell = FFont.Height();
    if (FCellHeight == 0 || !(f == *FSelectedFont) || (cell > 0 && cell != FCellHeight)) {
      *FSelectedFont = f;
      const QFontMetrics fm(*FSelectedFont);
      FAscent = fm.ascent();
      // A positive height is the cell's height itself.
      FCellHeight = cell > 0 ? cell : fm.height();
    }
  }
}

// Realizing first means the free functions taking this handle see the current brush and font.
HDC TCanvas::Handle() {
  Realize();
  return this;
}

// Negative sizes become 0. These bound DeviceWidth and DeviceHeight, which Blit clips to, and
// Pixels reads. The ~0u versions force the next Realize to reload both brush and font over the
// reset defaults.
void TCanvas::BeginPaint(QPainter* Painter, int Width, int Height) {
  FPainter = Painter;
  FBoundWidth = std::max(0, Width);
  FBoundHeight = std::max(0, Height);
  FPenPos = {};
  FBkMode = OPAQUE;
  FBkColor = clWhite;
  FTextColor = clBlack;
  FBrushVersion = ~0u;
  FFontVersion = ~0u;
}

// After this the canvas draws on its owner bitmap again, if it has one.
void TCanvas::EndPaint() {
  FPainter = nullptr;
  FBoundWidth = FBoundHeight = 0;
}

bool TCanvas::CanDraw() const {
  return FPainter || (FBitmap && FBitmap->Width() > 0 && FBitmap->Height() > 0);
}

int TCanvas::DeviceWidth() const { return FPainter ? FBoundWidth : FBitmap ? FBitmap->Width() : 0; }
int TCanvas::DeviceHeight() const {
  return FPainter ? FBoundHeight : FBitmap ? FBitmap->Height() : 0;
}

void TCanvas::FillRect(const TRect& R) {
  Realize();
  if (FBrush.Style() == bsClear || R.IsEmpty()) return;
  PaintScope p(*this);
  if (!p) return;
  p->fillRect(QRect(R.Left, R.Top, R.Width(), R.Height()), ColorToQColor(FBrush.Color()));
}

// A one-pixel border in the brush colour. For example, a 5 × 4 rectangle at the origin gets rows 0
// and 3 in full and columns 0 and 4 on rows 1 and 2. With a height of 1, the top and bottom spans
// fall on the same row.
void TCanvas::FrameRect(const TRect& R) {
  Realize();
  if (FBrush.Style() == bsClear || R.IsEmpty()) return;
  PaintScope p(*this);
  if (!p) return;
  const QColor c = ColorToQColor(FBrush.Color());
  Span(p.get(), R.Left, R.Top, R.Width(), c);
  Span(p.get(), R.Left, R.Bottom - 1, R.Width(), c);
  if (R.Height() > 2) {
    p->fillRect(QRect(R.Left, R.Top + 1, 1, R.Height() - 2), c);
    p->fillRect(QRect(R.Right - 1, R.Top + 1, 1, R.Height() - 2), c);
  }
}

// Corners are swapped into order first, so either corner may come first.
void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  Realize();
  if (X1 > X2) std::swap(X1, X2);
  if (Y1 > Y2) std::swap(Y1, Y2);
  PaintScope p(*this);
  if (!p) return;
  const bool hasPen = FPen.Style() != psClear;
  const bool hasBrush = FBrush.Style() != bsClear;
  if (!hasPen) {
    // Without a pen the filled area ends one pixel short on the right and at the bottom.
    if (hasBrush && X2 - X1 > 1 && Y2 - Y1 > 1)
      p->fillRect(QRect(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1), ColorToQColor(FBrush.Color()));
    return;
  }
  const int w = std::max(1, FPen.Width());
  // The pen is centred on the edges. For example, a width of 3 with X1 = 10 and X2 = 20 gives l =
  // 9 and r = 21.
  const int l = X1 - (w - 1) / 2, t = Y1 - (w - 1) / 2, r = X2 + w / 2, b = Y2 + w / 2;
  if (r <= l || b <= t) return;
  if (hasBrush && r - l > 2 * w && b - t > 2 * w)
    p->fillRect(QRect(l + w, t + w, r - l - 2 * w, b - t - 2 * w), ColorToQColor(FBrush.Color()));
  const QColor c = ColorToQColor(FPen.Color());
  // Bands are limited to half the height (rounded up), so a short box is filled entirely by its
  // top and bottom bands. The sides are drawn only when rows remain between the bands.
  const int band = std::min(w, (b - t + 1) / 2);
  p->fillRect(QRect(l, t, r - l, band), c);
  p->fillRect(QRect(l, b - band, r - l, band), c);
  if (b - t > 2 * band) {
    const int side = std::min(w, (r - l + 1) / 2);
    p->fillRect(QRect(l, t + band, side, b - t - 2 * band), c);
    p->fillRect(QRect(r - side, t + band, side, b - t - 2 * band), c);
  }
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
  Realize();
  if (X1 > X2) std::swap(X1, X2);
  if (Y1 > Y2) std::swap(Y1, Y2);
  const int W = X2 - X1, H = Y2 - Y1;
  if (W <= 0 || H <= 0) return;
  PaintScope p(*this);
  if (!p) return;
  const bool hasPen = FPen.Style() != psClear;
  const bool hasBrush = FBrush.Style() != bsClear;
  const QColor penColor = ColorToQColor(FPen.Color());
  const QColor brushColor = ColorToQColor(FBrush.Color());
  std::vector<int> L, R;
  // X2 and Y2 are exclusive, so the box is W × H pixels.
  EllipseSpans(W, H, L, R);
  const int pw = std::max(1, FPen.Width());
  std::vector<int> IL, IR;  // inner spans for a wide pen
  if (pw > 1) {
    IL.assign(static_cast<std::size_t>(H), 0);
    IR.assign(static_cast<std::size_t>(H), 0);
    // A wide pen leaves an inner ellipse shrunk by pw on every side, for example W = 10 with pw =
    // 2 leaves 6. Rows outside the inner ellipse keep empty inner spans and are drawn entirely in
    // the pen colour.
    const int iw = W - 2 * pw, ih = H - 2 * pw;
    if (iw > 0 && ih > 0) {
      std::vector<int> l2, r2;
      EllipseSpans(iw, ih, l2, r2);
      for (int j = 0; j < ih; ++j) {
        IL[j + pw] = l2[j] + pw;
        IR[j + pw] = r2[j] + pw;
      }
    }
  }
  for (int j = 0; j < H; ++j) {
    if (R[j] <= L[j]) continue;
    const int y = Y1 + j;
    if (!hasPen) {
      if (hasBrush) Span(p.get(), X1 + L[j], y, R[j] - L[j], brushColor);
      continue;
    }
    // Interior: pixels whose four neighbours all belong to the ellipse.
    int il, ir;
    // With a one-pixel pen, a pixel is interior only if it is not at either end of its row and
    // lies within the spans of the rows above and below. The first and last rows are therefore all
    // pen.
    if (pw == 1) {
      il = L[j] + 1;
      ir = R[j] - 1;
      for (int k : {j - 1, j + 1}) {
        if (k < 0 || k >= H || R[k] <= L[k]) {
          il = ir = 0;
          break;
        }
        il = std::max(il, L[k]);
        ir = std::min(ir, R[k]);
      }
    } else {
      il = IL[j];
      ir = IR[j];
    }
    if (ir <= il) {
      Span(p.get(), X1 + L[j], y, R[j] - L[j], penColor);
      continue;
    }
    Span(p.get(), X1 + L[j], y, il - L[j], penColor);
    if (hasBrush) Span(p.get(), X1 + il, y, ir - il, brushColor);
    Span(p.get(), X1 + ir, y, R[j] - ir, penColor);
  }
}

// Only moves the pen position; nothing is drawn.
void TCanvas::MoveTo(int X, int Y) { FPenPos = {X, Y}; }

void TCanvas::LineTo(int X, int Y) {
  Realize();
  const TPoint from = FPenPos;
  // The pen position moves even when nothing can be drawn.
  FPenPos = {X, Y};
  if (FPen.Style() == psClear) return;
  PaintScope p(*this);
  if (!p) return;
  const QColor c = ColorToQColor(FPen.Color());
  if (FPen.Width() > 1) {
    // Wide lines are left to Qt, with round caps and joins.
    QPen pen(c, FPen.Width(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    p->drawLine(QPoint(from.X, from.Y), QPoint(X, Y));
    return;
  }
  // One pixel wide: the pixel nearest the line in every column (or row), the end point left
  // out; runs of pixels on one row are filled together.
  const int dx = X - from.X, dy = Y - from.Y;
  const int adx = std::abs(dx), ady = std::abs(dy);
  const int steps = std::max(adx, ady);
  int runX = 0, runY = 0, runLen = 0;
  for (int i = 0; i < steps; ++i) {
    int x, y;
    if (adx >= ady) {
      x = from.X + (dx < 0 ? -i : i);
      // The other coordinate is i × ady / adx rounded half up. For example, (0,0) to (4,2) visits
      // (0,0), (1,1), (2,1), (3,2), and (1,1)–(2,1) is filled as one span. A line of zero length
      // draws nothing.
      const int off = static_cast<int>((2LL * i * ady + adx) / (2LL * adx));
      y = from.Y + (dy < 0 ? -off : off);
    } else {
      y = from.Y + (dy < 0 ? -i : i);
      const int off = static_cast<int>((2LL * i * adx + ady) / (2LL * ady));
      x = from.X + (dx < 0 ? -off : off);
    }
    // A run grows in either direction, so leftward lines also merge into spans.
    if (runLen > 0 && y == runY && (x == runX + runLen || x == runX - 1)) {
      runX = std::min(runX, x);
      ++runLen;
      continue;
    }
    if (runLen > 0) Span(p.get(), runX, runY, runLen, c);
    runX = x;
    runY = y;
    runLen = 1;
  }
  if (runLen > 0) Span(p.get(), runX, runY, runLen, c);
}

// An owner bitmap takes precedence. On a bound painter, only points inside the bound size that
// fall on a readable image give a colour; everything else gives CLR_INVALID.
TColor TCanvas::Pixels(int X, int Y) {
  if (FBitmap) return FBitmap->PixelColor(X, Y);
  if (!FPainter || X < 0 || Y < 0 || X >= FBoundWidth || Y >= FBoundHeight) return CLR_INVALID;
  QPoint offset;
  const QImage* device = DeviceImage(FPainter, offset);
  if (!device) return CLR_INVALID;
  const int dx = X + offset.x(), dy = Y + offset.y();
  if (dx < 0 || dy < 0 || dx >= device->width() || dy >= device->height()) return CLR_INVALID;
  return FromQRgb(device->pixel(dx, dy));
}

void TCanvas::SetPixels(int X, int Y, TColor Color) {
  const TColor rgb = ColorToRGB(Color);
  // Bitmap writes bypass the painter and clip to the bitmap; out-of-range points are ignored.
  if (FBitmap) {
    if (X < 0 || Y < 0 || X >= FBitmap->Width() || Y >= FBitmap->Height()) return;
    WriteRgb(*FBitmap, X, Y, ToQRgb(rgb));
    FBitmap->Changed();
    return;
  }
  PaintScope p(*this);
  if (!p) return;
  p->fillRect(QRect(X, Y, 1, 1), Q(rgb));
}

void TCanvas::TextOut(int X, int Y, const AnsiString& Text) {
  Realize();
  const TextLine line{SjisToQString(Text), {}};
  const int width = QFontMetrics(*FSelectedFont).horizontalAdvance(line.text);
  {
    PaintScope p(*this);
    if (p) DrawLine(p.get(), *this, X, Y, line, width);
  }
  // The pen position moves to the right end of the text, which suits consecutive TextOut calls.
  FPenPos = {X + width, Y};
}

TSize TCanvas::TextExtent(const AnsiString& Text) {
  Realize();
  // The height is always the cell height, even for empty text.
  return {QFontMetrics(*FSelectedFont).horizontalAdvance(SjisToQString(Text)), FCellHeight};
}

int TCanvas::TextWidth(const AnsiString& Text) { return TextExtent(Text).cx; }
int TCanvas::TextHeight(const AnsiString& Text) { return TextExtent(Text).cy; }

void TCanvas::Draw(int X, int Y, TBitmap* Graphic) {
  if (!Graphic || Graphic->Width() <= 0 || Graphic->Height() <= 0) return;
  StretchDraw(Bounds(X, Y, Graphic->Width(), Graphic->Height()), Graphic);
}

void TCanvas::StretchDraw(const TRect& R, TBitmap* Graphic) {
  if (!Graphic || Graphic->Width() <= 0 || Graphic->Height() <= 0) return;
  Realize();
  // Source rectangle is the whole graphic, stretched onto R.
  BlitSource src{Graphic->Canvas(), 0, 0, Graphic->Width(), Graphic->Height()};
  DWORD rop = FCopyMode;
  // A transparent graphic is always copied with SRCCOPY, skipping its transparent colour, whatever
  // the copy mode is.
  if (Graphic->Transparent()) {
    src.skipColor = true;
    src.skip = ToQRgb(Graphic->TransparentColor()) & 0xFFFFFF;
    rop = SRCCOPY;
  }
  // The source's background colour is read by Blit when converting colour to 1-bit, so it must be
  // current.
  Graphic->Canvas()->Realize();
  Blit(this, R.Left, R.Top, R.Width(), R.Height(), src, rop);
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source) {
  if (!Canvas) return;
  Realize();
  Canvas->Realize();
  // Blit scales when the Dest and Source sizes differ.
  Blit(this, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(),
       BlitSource{Canvas, Source.Left, Source.Top, Source.Width(), Source.Height()}, FCopyMode);
}

// ---------------------------------------------------------------------------------------------

BOOL BitBlt(HDC Dst, int X, int Y, int W, int H, HDC Src, int SX, int SY, DWORD Rop) {
  return Blit(Dst, X, Y, W, H, BlitSource{Src, SX, SY, W, H}, Rop);
}

BOOL StretchBlt(HDC Dst, int X, int Y, int W, int H, HDC Src, int SX, int SY, int SW, int SH,
                DWORD Rop) {
  return Blit(Dst, X, Y, W, H, BlitSource{Src, SX, SY, SW, SH}, Rop);
}

int SetBkMode(HDC DC, int Mode) {
  // Any mode other than TRANSPARENT or OPAQUE is refused, returning 0 with no change. Otherwise
  // the previous mode is returned.
  if (!DC || (Mode != TRANSPARENT && Mode != OPAQUE)) return 0;
  const int old = CanvasAccess::BkModeRef(*DC);
  CanvasAccess::BkModeRef(*DC) = Mode;
  return old;
}

int GetBkMode(HDC DC) { return DC ? CanvasAccess::BkMode(*DC) : 0; }

TColor SetBkColor(HDC DC, TColor Color) {
  if (!DC) return CLR_INVALID;
  const TColor old = CanvasAccess::BkColor(*DC);
  CanvasAccess::BkColorRef(*DC) = ColorToRGB(Color);
  return old;
}

TColor GetBkColor(HDC DC) { return DC ? CanvasAccess::BkColor(*DC) : CLR_INVALID; }

TColor SetTextColor(HDC DC, TColor Color) {
  if (!DC) return CLR_INVALID;
  const TColor old = CanvasAccess::TextColor(*DC);
  CanvasAccess::TextColorRef(*DC) = ColorToRGB(Color);
  return old;
}

// Returns the height of the text, or 0 for a null handle or rectangle. DT_CALCRECT only sets the
// rectangle's right and bottom edges, without drawing.
int DrawText(HDC DC, const AnsiString& Text, TRect* Rect, UINT Format) {
  if (!DC || !Rect) return 0;
  CanvasAccess::EnsureFont(*DC);
  const QString text = SjisToQString(Text);
  const std::vector<TextLine> lines = SplitText(text, Format);
  const QFontMetrics fm(CanvasAccess::SelectedFont(*DC));
  const int cell = CanvasAccess::CellHeight(*DC);
  const int height = cell * static_cast<int>(lines.size());
  // Left-aligned text on a transparent background is drawn without its width.
  const bool needWidths =
      (Format & (DT_CALCRECT | DT_CENTER | DT_RIGHT)) || CanvasAccess::BkMode(*DC) == OPAQUE;
  std::vector<int> widths(lines.size(), 0);
  int maxWidth = 0;
  if (needWidths) {
    for (std::size_t k = 0; k < lines.size(); ++k) {
      widths[k] = LineWidth(fm, CanvasAccess::SelectedFont(*DC), lines[k].text);
      maxWidth = std::max(maxWidth, widths[k]);
    }
  }
  if (Format & DT_CALCRECT) {
    Rect->Right = Rect->Left + maxWidth;
    Rect->Bottom = Rect->Top + height;
    return height;
  }
  const TRect r = *Rect;
  int top = r.Top;
  // Vertical alignment applies only to single-line text. For example, a rectangle 30 high with a
  // 16-pixel cell under DT_VCENTER starts 7 pixels down.
  if (Format & DT_SINGLELINE) {
    if (Format & DT_VCENTER)
      top = r.Top + (r.Height() - cell) / 2;
    else if (Format & DT_BOTTOM)
      top = r.Bottom - cell;
  }
  {
    PaintScope p(*DC);
    if (p) {
      // The clip is intersected with any existing clip. PaintScope's restore removes it again on a
      // bound painter.
      if (!(Format & DT_NOCLIP))
        p->setClipRect(QRect(r.Left, r.Top, std::max(0, r.Width()), std::max(0, r.Height())),
                       Qt::IntersectClip);
      for (std::size_t k = 0; k < lines.size(); ++k) {
        int x = r.Left;
        if (Format & DT_CENTER)
          x = r.Left + (r.Width() - widths[k]) / 2;
        else if (Format & DT_RIGHT)
          x = r.Right - widths[k];
        DrawLine(p.get(), *DC, x, top + cell * static_cast<int>(k), lines[k], widths[k]);
      }
    }
  }
  // Vertically aligned text reports its offset plus its height. In the example above that is 7 +
  // 16 = 23.
  if ((Format & DT_SINGLELINE) && (Format & (DT_VCENTER | DT_BOTTOM))) return top - r.Top + height;
  return height;
}

int DrawText(HDC DC, const char* Text, int Count, TRect* Rect, UINT Format) {
  if (!Text) return 0;
  // A negative Count means the text is zero-terminated.
  const std::size_t n = Count < 0 ? std::strlen(Text) : static_cast<std::size_t>(Count);
  return DrawText(DC, AnsiString(Text, n), Rect, Format);
}
