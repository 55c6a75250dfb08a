// Draws the client's own pictures: the default skin and the pictures its windows store.
//
//   skinart <client folder>
//   skinart <client folder> <skin name> <hue turn in degrees>
//
// The first writes <client folder>/skin/Default/ (the skin's bitmaps and skin.dat) and
// <client folder>/pictures/ (the same bitmaps, the quick-entry buttons, the toolbar strip and
// the two icons). The second writes only <client folder>/skin/<skin name>/: the default skin's
// bitmaps with their hues turned, the title buttons at the strip's left end after its icon. Shaped pictures leave out what lies outside their shape in the key colour,
// which is also their bottom-left pixel.
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/LittleEndian.h"
#include "platform/rtl/SysUtils.h"

namespace {
const QColor kKey(255, 0, 255);
// Soft blue-grey palette.
const QColor kInk(0x2C, 0x44, 0x63);       // outlines on the title strip
const QColor kGlyph(0x2F, 0x45, 0x60);     // glyphs of the title buttons
const QColor kPaper(0xEE, 0xF1, 0xF5);     // the wallpaper's ground
const QColor kFace(0xEF, 0xEF, 0xEF);      // the toolbar's ground
const QColor kStripMid(0x55, 0x76, 0x9C);  // the strip behind the title buttons

QImage Blank(int W, int H) {
  QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  return img;
}

// Flattens a drawing with transparency: pixels less than half covered become the key colour,
// the others are laid over Matte (the colour that lies behind them on screen).
QImage Flatten(const QImage& Src, const QColor& Matte) {
  QImage out(Src.size(), QImage::Format_RGB32);
  for (int y = 0; y < Src.height(); ++y)
    for (int x = 0; x < Src.width(); ++x) {
      QColor c = QColor::fromRgba(Src.pixel(x, y));
      const double a = c.alphaF();
      if (a < 0.5) {
        out.setPixelColor(x, y, kKey);
        continue;
      }
      auto mix = [a](int s, int m) { return static_cast<int>(std::lround(s * a + m * (1 - a))); };
      QColor r(mix(c.red(), Matte.red()), mix(c.green(), Matte.green()), mix(c.blue(), Matte.blue()));
      if (r == kKey) r.setGreen(1);
      out.setPixelColor(x, y, r);
    }
  return out;
}

void SaveBmp(const QImage& Img, const QString& Path) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.FromImage(Img.convertToFormat(QImage::Format_RGB32));
  b.SaveToFile(FromSystemPath(Path.toStdString()));
}

// An icon file of one 32-bit picture with its mask, written byte for byte (the same picture
// always gives the same file).
void SaveIcon(const QImage& Img, const QString& Path) {
  const QImage img = Img.convertToFormat(QImage::Format_ARGB32);
  const int w = img.width(), h = img.height(), maskStride = ((w + 31) / 32) * 4;
  std::string out;
  auto u16 = [&out](unsigned v) { PutLE16(out, v); };
  auto u32 = [&out](unsigned v) { PutLE32(out, v); };
  const unsigned size = 40 + w * h * 4 + maskStride * h;
  u16(0), u16(1), u16(1);
  out += static_cast<char>(w), out += static_cast<char>(h), out += '\0', out += '\0';
  u16(1), u16(32), u32(size), u32(22);
  u32(40), u32(w), u32(2 * h), u16(1), u16(32), u32(0), u32(w * h * 4), u32(0), u32(0), u32(0), u32(0);
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < w; ++x) u32(img.pixel(x, y));
  for (int y = h - 1; y >= 0; --y) {
    std::string row(static_cast<size_t>(maskStride), '\0');
    for (int x = 0; x < w; ++x)
      if (qAlpha(img.pixel(x, y)) == 0) row[static_cast<size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
    out += row;
  }
  std::FILE* f = std::fopen(Path.toLocal8Bit().constData(), "wb");
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size())
    throw std::runtime_error("cannot write " + Path.toStdString());
  std::fclose(f);
}

QPen Pen(const QColor& C, double W) {
  QPen p(C, W);
  p.setCapStyle(Qt::RoundCap);
  p.setJoinStyle(Qt::RoundJoin);
  return p;
}

// ---------------------------------------------------------------------------------------------
// The title strip and its buttons.

// A small calendar page: the emblem of the program.
void CalendarPage(QPainter& P, const QRectF& R, const QColor& Head, const QColor& Line, bool Grid) {
  const double u = R.width() / 14.0;
  P.setPen(Pen(Line, std::max(1.0, u)));
  P.setBrush(Qt::white);
  P.drawRoundedRect(R, 1.5 * u, 1.5 * u);
  QRectF head(R.left(), R.top(), R.width(), R.height() * 0.3);
  P.setPen(Qt::NoPen);
  P.setBrush(Head);
  QPainterPath clip;
  clip.addRoundedRect(R, 1.5 * u, 1.5 * u);
  P.save();
  P.setClipPath(clip);
  P.drawRect(head);
  P.restore();
  P.setPen(Pen(Line, std::max(1.0, u)));
  P.setBrush(Qt::NoBrush);
  P.drawRoundedRect(R, 1.5 * u, 1.5 * u);
  // Two rings over the head.
  P.setPen(Pen(Line, 1.2 * u));
  for (double fx : {0.3, 0.7}) {
    const double x = R.left() + R.width() * fx;
    P.drawLine(QPointF(x, R.top() - 1.2 * u), QPointF(x, R.top() + 1.4 * u));
  }
  if (!Grid) return;
  P.setPen(Qt::NoPen);
  const double top = R.top() + R.height() * 0.42, cell = R.width() / 5.0;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col) {
      const bool today = row == 1 && col == 2;
      P.setBrush(today ? QColor(0xD0, 0x5A, 0x4E) : QColor(0xB8, 0xC4, 0xD2));
      P.drawRect(QRectF(R.left() + cell * (0.5 + col * 1.05), top + row * cell * 0.95, cell * 0.7, cell * 0.6));
    }
}

QImage Caption() {
  const int w = 640, h = 23;
  QImage img = Blank(w, h);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  const double r = 7;
  shape.moveTo(0.5, h - 0.5);
  shape.lineTo(0.5, r + 0.5);
  shape.arcTo(QRectF(0.5, 0.5, 2 * r, 2 * r), 180, -90);
  shape.lineTo(w - 0.5 - r, 0.5);
  shape.arcTo(QRectF(w - 0.5 - 2 * r, 0.5, 2 * r, 2 * r), 90, -90);
  shape.lineTo(w - 0.5, h - 0.5);
  shape.closeSubpath();
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, QColor(0x74, 0x94, 0xB8));
  g.setColorAt(0.48, QColor(0x59, 0x7A, 0xA0));
  g.setColorAt(0.52, QColor(0x52, 0x72, 0x98));
  g.setColorAt(1, QColor(0x41, 0x60, 0x86));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawPath(shape);
  // A fine light line under the top edge.
  p.save();
  p.setClipPath(shape);
  p.setPen(QPen(QColor(255, 255, 255, 90), 1));
  p.drawLine(QPointF(r, 1.5), QPointF(w - r, 1.5));
  p.restore();
  p.setPen(QPen(kInk, 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(shape);
  CalendarPage(p, QRectF(7, 6, 12, 12), QColor(0xD0, 0x5A, 0x4E), kInk, false);
  p.end();
  QImage out = Flatten(img, kInk);
  // The two bottom corners lie outside the shape (the bottom-left pixel is the key).
  out.setPixelColor(0, h - 1, kKey);
  out.setPixelColor(w - 1, h - 1, kKey);
  return out;
}

enum class Face { Normal, Pressed };

// A round button face of 19 x 21 with a glyph drawn by Glyph in a 19 x 21 box.
QImage RoundButton(Face F, const QColor& Outline, const QColor& Top, const QColor& Bottom, const QColor& Matte,
                   const std::function<void(QPainter&)>& Glyph) {
  QImage img = Blank(19, 21);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF disc(1, 2, 17, 17);
  QLinearGradient g(0, disc.top(), 0, disc.bottom());
  g.setColorAt(0, F == Face::Normal ? Top : Bottom);
  g.setColorAt(1, F == Face::Normal ? Bottom : Top);
  p.setPen(QPen(Outline, 1));
  p.setBrush(g);
  p.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
  if (F == Face::Normal) {
    p.setPen(QPen(QColor(255, 255, 255, 150), 1));
    p.setBrush(Qt::NoBrush);
    p.drawArc(disc.adjusted(2, 1.5, -2, -2), 40 * 16, 100 * 16);
  }
  if (F == Face::Pressed) p.translate(0.5, 0.75);
  Glyph(p);
  p.end();
  return Flatten(img, Matte);
}

void CloseGlyph(QPainter& P) {
  P.setPen(Pen(kGlyph, 1.8));
  P.drawLine(QPointF(6.5, 7.5), QPointF(12.5, 13.5));
  P.drawLine(QPointF(12.5, 7.5), QPointF(6.5, 13.5));
}

void RollGlyph(QPainter& P) {
  P.setPen(Pen(kGlyph, 1.8));
  P.setBrush(Qt::NoBrush);
  QPainterPath v;
  v.moveTo(5.8, 12.2);
  v.lineTo(9.5, 8.5);
  v.lineTo(13.2, 12.2);
  P.drawPath(v);
}

void ToolbarGlyph(QPainter& P) {
  P.setPen(Pen(kGlyph, 1.2));
  P.setBrush(Qt::NoBrush);
  P.drawRoundedRect(QRectF(4.5, 7.5, 10, 6), 1.2, 1.2);
  P.setPen(Qt::NoPen);
  P.setBrush(kGlyph);
  for (double x : {6.3, 8.8, 11.3}) P.drawRect(QRectF(x, 9.3, 1.6, 2.4));
}

QImage TitleButton(Face F, const std::function<void(QPainter&)>& Glyph, bool Close = false) {
  QColor top(0xF6, 0xF8, 0xFB), bottom(0xC5, 0xD1, 0xDF);
  if (F == Face::Pressed) {
    top = Close ? QColor(0xF3, 0xD9, 0xD6) : QColor(0xDD, 0xE5, 0xEE);
    bottom = Close ? QColor(0xD9, 0x9C, 0x96) : QColor(0xA9, 0xBA, 0xCE);
  }
  return RoundButton(F, kInk, top, bottom, kStripMid, Glyph);
}

// ---------------------------------------------------------------------------------------------
// Dialog pictures.

enum class Push { Normal, Pressed, Disabled };

QImage PushButton(Push S) {
  QImage img = Blank(61, 20);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(0.5, 0.5, 60, 19);
  QLinearGradient g(0, 0, 0, 20);
  QColor outline;
  switch (S) {
    case Push::Normal:
      g.setColorAt(0, QColor(0xFD, 0xFE, 0xFF));
      g.setColorAt(0.5, QColor(0xEE, 0xF2, 0xF6));
      g.setColorAt(1, QColor(0xD8, 0xE0, 0xEA));
      outline = QColor(0x7C, 0x90, 0xA9);
      break;
    case Push::Pressed:
      g.setColorAt(0, QColor(0xBF, 0xCD, 0xDC));
      g.setColorAt(1, QColor(0xE2, 0xE8, 0xEF));
      outline = QColor(0x55, 0x6E, 0x8D);
      break;
    case Push::Disabled:
      g.setColorAt(0, QColor(0xF1, 0xF3, 0xF5));
      g.setColorAt(1, QColor(0xE6, 0xE9, 0xED));
      outline = QColor(0xBD, 0xC5, 0xCF);
      break;
  }
  p.setPen(QPen(outline, 1));
  p.setBrush(g);
  p.drawRoundedRect(r, 5, 5);
  if (S == Push::Normal) {
    p.setPen(QPen(QColor(255, 255, 255, 200), 1));
    p.drawLine(QPointF(5, 1.5), QPointF(56, 1.5));
  }
  p.end();
  return Flatten(img, kPaper);
}

// A quiet paper: a light ground with a faint grain, a soft mottle and a few long fibres; every
// part repeats with the cell, so the tiles meet without a seam.
QImage Wall() {
  const int w = 38, h = 53;
  QImage img(w, h, QImage::Format_RGB32);
  auto hash = [](unsigned x, unsigned y) {
    unsigned v = x * 374761393u + y * 668265263u;
    v = (v ^ (v >> 13)) * 1274126177u;
    return v ^ (v >> 16);
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double fx = 2 * M_PI * x / w, fy = 2 * M_PI * y / h;
      double d = static_cast<int>(hash(static_cast<unsigned>(x), static_cast<unsigned>(y)) % 7) - 3;
      d += 1.0 * std::sin(fx + 2 * fy) + 0.7 * std::cos(2 * fx - fy);
      // Fibres: gentle slanting streaks that wrap round the cell.
      const int fibre = (x * 3 + y * 7) % 53;
      if (fibre == 0 || fibre == 23) d -= 3;
      if (fibre == 11) d += 2;
      const int k = static_cast<int>(std::lround(d));
      img.setPixelColor(x, y, QColor(kPaper.red() + k, kPaper.green() + k, std::min(255, kPaper.blue() + k)));
    }
  return img;
}

// The quick-entry glyphs: a sun for a day off, a suitcase for a trip; Half -1 colours only the
// left (morning) half, +1 only the right (afternoon) half, the rest drawn in grey.
void Sun(QPainter& P, const QColor& Body, const QColor& Rays) {
  const QPointF c(9.5, 10.5);
  P.setPen(Pen(Rays, 1.2));
  for (int i = 0; i < 8; ++i) {
    const double a = i * M_PI / 4;
    P.drawLine(c + QPointF(std::cos(a) * 4.6, std::sin(a) * 4.6), c + QPointF(std::cos(a) * 6.4, std::sin(a) * 6.4));
  }
  P.setPen(Pen(Rays, 1));
  P.setBrush(Body);
  P.drawEllipse(c, 3.2, 3.2);
}

void Suitcase(QPainter& P, const QColor& Body, const QColor& Line) {
  P.setPen(Pen(Line, 1.1));
  P.setBrush(Qt::NoBrush);
  P.drawRoundedRect(QRectF(7.5, 5.8, 4, 3), 1, 1);
  P.setBrush(Body);
  P.drawRoundedRect(QRectF(4.2, 7.8, 10.6, 7.4), 1.4, 1.4);
  P.setPen(Pen(QColor(255, 255, 255, 170), 1));
  P.drawLine(QPointF(5.5, 11.3), QPointF(13.5, 11.3));
}

QImage QuickButton(bool Trip, int Half) {
  const QColor sunBody(0xF2, 0xB1, 0x3A), sunRays(0xD9, 0x84, 0x1E);
  const QColor caseBody(0x5A, 0x82, 0xB0), caseLine(0x2F, 0x4C, 0x70);
  const QColor grey(0xC9, 0xD0, 0xD8), greyLine(0xA8, 0xB2, 0xBE);
  auto glyph = [&](QPainter& P) {
    auto draw = [&](bool Coloured) {
      if (Trip)
        Suitcase(P, Coloured ? caseBody : grey, Coloured ? caseLine : greyLine);
      else
        Sun(P, Coloured ? sunBody : grey, Coloured ? sunRays : greyLine);
    };
    if (Half == 0) {
      draw(true);
      return;
    }
    draw(false);
    P.save();
    P.setClipRect(Half < 0 ? QRectF(0, 0, 9.5, 21) : QRectF(9.5, 0, 10, 21));
    draw(true);
    P.restore();
  };
  return RoundButton(Face::Normal, QColor(0x7C, 0x90, 0xA9), QColor(0xFF, 0xFF, 0xFF), QColor(0xDA, 0xE2, 0xEB),
                     kPaper, glyph);
}

// ---------------------------------------------------------------------------------------------
// The toolbar images, 16 x 16 each, in the order of the image list.

void Page(QPainter& P) {
  P.setPen(Pen(QColor(0x5B, 0x6F, 0x86), 1));
  P.setBrush(Qt::white);
  P.drawRect(QRectF(2.5, 1.5, 9, 12));
  P.setPen(Pen(QColor(0xA9, 0xB6, 0xC6), 1));
  for (double y : {4.5, 6.5, 8.5, 10.5}) P.drawLine(QPointF(4.5, y), QPointF(9.5, y));
}

void Badge(QPainter& P, const QColor& C) {
  P.setPen(Pen(Qt::white, 1));
  P.setBrush(C);
  P.drawEllipse(QPointF(11.5, 11.5), 4, 4);
}

const std::function<void(QPainter&)> kToolbarImages[9] = {
    // 0: the day sheet or the list.
    [](QPainter& P) { CalendarPage(P, QRectF(1.5, 3, 13, 11.5), QColor(0xD0, 0x5A, 0x4E), QColor(0x4A, 0x5F, 0x7A), true); },
    // 1: a new entry.
    [](QPainter& P) {
      Page(P);
      Badge(P, QColor(0x3C, 0x9A, 0x5F));
      P.setPen(Pen(Qt::white, 1.4));
      P.drawLine(QPointF(11.5, 9.3), QPointF(11.5, 13.7));
      P.drawLine(QPointF(9.3, 11.5), QPointF(13.7, 11.5));
    },
    // 2: delete.
    [](QPainter& P) {
      Page(P);
      Badge(P, QColor(0xC9, 0x4A, 0x4A));
      P.setPen(Pen(Qt::white, 1.4));
      P.drawLine(QPointF(9.9, 9.9), QPointF(13.1, 13.1));
      P.drawLine(QPointF(13.1, 9.9), QPointF(9.9, 13.1));
    },
    // 3: modify: a pencil over a page.
    [](QPainter& P) {
      Page(P);
      P.setPen(Pen(QColor(0x6B, 0x55, 0x2A), 1));
      P.setBrush(QColor(0xE8, 0xB9, 0x3E));
      QPolygonF pencil;
      pencil << QPointF(13.8, 5.2) << QPointF(15.3, 6.7) << QPointF(9.3, 12.7) << QPointF(7.3, 13.7) << QPointF(7.8, 11.2);
      P.drawPolygon(pencil);
    },
    // 4: settings: a gear.
    [](QPainter& P) {
      const QPointF c(8, 8);
      P.setPen(Qt::NoPen);
      P.setBrush(QColor(0x5D, 0x72, 0x90));
      for (int i = 0; i < 8; ++i) {
        P.save();
        P.translate(c);
        P.rotate(i * 45);
        P.drawRoundedRect(QRectF(-1.6, -7, 3.2, 4), 0.6, 0.6);
        P.restore();
      }
      P.drawEllipse(c, 5, 5);
      P.setBrush(kFace);
      P.drawEllipse(c, 2, 2);
    },
    // 5: skins: a painter's palette.
    [](QPainter& P) {
      P.setPen(Pen(QColor(0x8A, 0x6D, 0x3F), 1));
      P.setBrush(QColor(0xF0, 0xDE, 0xB8));
      QPainterPath pal;
      pal.addEllipse(QRectF(1.5, 2.5, 13, 11));
      QPainterPath hole;
      hole.addEllipse(QRectF(9, 8.5, 3, 3));
      P.drawPath(pal.subtracted(hole));
      P.setPen(Qt::NoPen);
      const QColor dots[] = {QColor(0xD0, 0x4A, 0x4A), QColor(0x3D, 0x7C, 0xC9), QColor(0x3C, 0x9A, 0x5F), QColor(0xE8, 0xB9, 0x3E)};
      const QPointF at[] = {{5, 6}, {8.2, 4.8}, {11.5, 6}, {5, 9.8}};
      for (int i = 0; i < 4; ++i) {
        P.setBrush(dots[i]);
        P.drawEllipse(at[i], 1.5, 1.5);
      }
    },
    // 6: help: a question mark on a blue disc.
    [](QPainter& P) {
      P.setPen(Pen(QColor(0x2E, 0x5F, 0x9E), 1));
      P.setBrush(QColor(0x3D, 0x7C, 0xC9));
      P.drawEllipse(QPointF(8, 8), 6.8, 6.8);
      P.setPen(Pen(Qt::white, 1.7));
      P.setBrush(Qt::NoBrush);
      QPainterPath q;
      q.moveTo(5.8, 6.2);
      q.cubicTo(5.8, 3.4, 10.4, 3.4, 10.4, 6.0);
      q.cubicTo(10.4, 7.6, 8.1, 7.9, 8.1, 9.6);
      P.drawPath(q);
      P.setPen(Qt::NoPen);
      P.setBrush(Qt::white);
      P.drawEllipse(QPointF(8.1, 12.0), 1.1, 1.1);
    },
    // 7: about: an "i" on a blue disc.
    [](QPainter& P) {
      P.setPen(Pen(QColor(0x2E, 0x5F, 0x9E), 1));
      P.setBrush(QColor(0x3D, 0x7C, 0xC9));
      P.drawEllipse(QPointF(8, 8), 6.8, 6.8);
      P.setPen(Qt::NoPen);
      P.setBrush(Qt::white);
      P.drawEllipse(QPointF(8, 4.8), 1.2, 1.2);
      P.drawRoundedRect(QRectF(7, 6.8, 2, 5.6), 0.6, 0.6);
    },
    // 8: close the window: a power sign.
    [](QPainter& P) {
      P.setPen(Pen(QColor(0xB8, 0x45, 0x3F), 1.8));
      P.setBrush(Qt::NoBrush);
      P.drawArc(QRectF(2.5, 3, 11, 11), 125 * 16, 290 * 16);
      P.drawLine(QPointF(8, 1.8), QPointF(8, 7.5));
    },
};

QImage ToolbarStrip() {
  QImage strip(16 * 9, 16, QImage::Format_RGB32);
  for (int i = 0; i < 9; ++i) {
    QImage img = Blank(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    kToolbarImages[i](p);
    p.end();
    QImage flat = Flatten(img, kFace);
    QPainter s(&strip);
    s.drawImage(16 * i, 0, flat);
  }
  // Every image leaves out its bottom-left pixel: the strip's key.
  for (int i = 0; i < 9; ++i) strip.setPixelColor(16 * i, 15, kKey);
  return strip;
}

QImage ProgramIcon(int Size) {
  QImage img = Blank(Size, Size);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = Size / 32.0;
  p.scale(s, s);
  CalendarPage(p, QRectF(3.5, 5.5, 25, 23), QColor(0x4C, 0x6C, 0x93), QColor(0x2C, 0x44, 0x63), true);
  p.end();
  return img;
}

QImage TrayIcon() {
  QImage img = Blank(16, 16);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  CalendarPage(p, QRectF(1.5, 2.5, 13, 12.5), QColor(0x4C, 0x6C, 0x93), QColor(0x2C, 0x44, 0x63), false);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xD0, 0x5A, 0x4E));
  p.drawRoundedRect(QRectF(6.2, 8.4, 3.6, 3.6), 0.8, 0.8);
  p.end();
  return img;
}

// Every pixel but the key colour with its hue turned by Degrees (greys stay grey).
QImage HueTurned(const QImage& Src, int Degrees) {
  QImage out = Src.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) {
      QColor c = out.pixelColor(x, y);
      if (c == kKey) continue;
      int h, sat, v;
      c.getHsv(&h, &sat, &v);
      if (h >= 0) c.setHsv((h + Degrees) % 360, sat, v);
      if (c == kKey) c.setGreen(1);
      out.setPixelColor(x, y, c);
    }
  return out;
}

void WriteText(const QString& Path, const std::string& Bytes) {
  std::FILE* f = std::fopen(Path.toLocal8Bit().constData(), "wb");
  if (!f) throw std::runtime_error("cannot write " + Path.toStdString());
  std::fwrite(Bytes.data(), 1, Bytes.size(), f);
  std::fclose(f);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: skinart <client folder> [<skin name> <hue turn in degrees>]\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  try {
    const QString client = QString::fromLocal8Bit(argv[1]);
    const bool variant = argc == 4;
    const QString name = variant ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("Default");
    const int turn = variant ? std::atoi(argv[3]) : 0;
    const QString skin = client + "/skin/" + name, pictures = client + "/pictures";
    if (!QDir().mkpath(skin) || (!variant && !QDir().mkpath(pictures)))
      throw std::runtime_error("cannot make the folders");
    const struct {
      const char* name;
      QImage image;
    } shared[] = {
        {"caption.bmp", Caption()},
        {"button1.bmp", TitleButton(Face::Normal, CloseGlyph, true)},
        {"button1b.bmp", TitleButton(Face::Pressed, CloseGlyph, true)},
        {"button2.bmp", TitleButton(Face::Normal, RollGlyph)},
        {"button2b.bmp", TitleButton(Face::Pressed, RollGlyph)},
        {"button3.bmp", TitleButton(Face::Normal, ToolbarGlyph)},
        {"button3b.bmp", TitleButton(Face::Pressed, ToolbarGlyph)},
        {"push1.bmp", PushButton(Push::Normal)},
        {"push1b.bmp", PushButton(Push::Pressed)},
        {"push1c.bmp", PushButton(Push::Disabled)},
        {"wall.bmp", Wall()},
    };
    if (variant) {
      for (const auto& s : shared) SaveBmp(HueTurned(s.image, turn), skin + "/" + s.name);
      // Close, roll and toolbar buttons after the strip's icon; yellow title text, dark captions.
      WriteText(skin + "/skin.dat",
                name.toStdString() + "\r\n1\r\n24\r\n1\r\n44\r\n1\r\n64\r\n65535\r\n4210752\r\n");
      std::printf("skin written to %s\n", skin.toLocal8Bit().constData());
      return 0;
    }
    for (const auto& s : shared) {
      SaveBmp(s.image, skin + "/" + s.name);
      SaveBmp(s.image, pictures + "/" + s.name);
    }
    // Close at the far right, roll and toolbar left of it; white title text, black captions.
    WriteText(skin + "/skin.dat", "Default\r\n1\r\n618\r\n1\r\n598\r\n1\r\n578\r\n16777215\r\n0\r\n");
    const struct {
      bool trip;
      int half;
    } quick[] = {{false, 0}, {false, -1}, {false, 1}, {true, 0}, {true, -1}, {true, 1}};
    for (int i = 0; i < 6; ++i)
      SaveBmp(QuickButton(quick[i].trip, quick[i].half), pictures + QString("/quick%1.bmp").arg(i + 1));
    SaveBmp(ToolbarStrip(), pictures + "/toolbar.bmp");
    SaveIcon(ProgramIcon(32), pictures + "/Korinta.ico");
    SaveIcon(TrayIcon(), pictures + "/IconTray1.ico");
    std::printf("pictures written to %s and %s\n", skin.toLocal8Bit().constData(), pictures.toLocal8Bit().constData());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "skinart: %s\n", e.what());
    return 1;
  }
  return 0;
}
