/*
 * Checks colour and font conversions: system colour constants resolve through the Qt application
 * palette, colours round-trip through their names and numbers, and TFont keeps its defaults,
 * change notifications, Assign, face-name substitution and the sign convention of Height.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGuiApplication>
#include <QPalette>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/Sjis.h"

TEST(GraphicsColor, SystemColoursResolveThroughTheApplicationPalette) {
  const QPalette palette = QGuiApplication::palette();
  struct Case {
    TColor color;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
  };
  // clGrayText is the only entry taken from the Disabled group.
  const Case cases[] = {
      {clWindow, QPalette::Active, QPalette::Base},
      {clWindowText, QPalette::Active, QPalette::Text},
      {clBtnFace, QPalette::Active, QPalette::Button},
      {clBtnText, QPalette::Active, QPalette::ButtonText},
      {clInfoBk, QPalette::Active, QPalette::ToolTipBase},
      {clInfoText, QPalette::Active, QPalette::ToolTipText},
      {clHighlight, QPalette::Active, QPalette::Highlight},
      {clHighlightText, QPalette::Active, QPalette::HighlightedText},
      {clGrayText, QPalette::Disabled, QPalette::Text},
  };
  for (const Case& c : cases) {
    const QColor q = palette.color(c.group, c.role);
    EXPECT_EQ(ColorToRGB(c.color), RGB(q.red(), q.green(), q.blue())) << ColorToString(c.color);
  }
  EXPECT_EQ(clWindow, static_cast<TColor>(0x80000005u));
  EXPECT_EQ(clInfoText, static_cast<TColor>(0x80000017u));
  EXPECT_EQ(clInfoBk, static_cast<TColor>(0x80000018u));
  EXPECT_EQ(ColorToRGB(clGreen), 0x008000);
  EXPECT_EQ(ColorToRGB(clDefault), ColorToRGB(clWindow));
  const QColor red = ColorToQColor(clRed);
  EXPECT_EQ(red, QColor(255, 0, 0));
  // Red goes to the low byte: 0x12, 0x34, 0x56 gives 0x563412.
  EXPECT_EQ(QColorToColor(QColor(0x12, 0x34, 0x56)), 0x563412);
}

TEST(GraphicsColor, NamesAndNumbers) {
  const std::pair<TColor, const char*> names[] = {
      {clRed, "clRed"}, {clNavy, "clNavy"}, {clInfoBk, "clInfoBk"}, {0x123456, "$00123456"},
      {SystemColor(25), "$80000019"}};
  for (auto [color, name] : names) {
    EXPECT_EQ(ColorToString(color), name);
    TColor back = 0;
    ASSERT_TRUE(IdentToColor(name, back)) << name;
    EXPECT_EQ(back, color);
  }
  TColor c = 0;
  // Names match regardless of case, and decimal numbers are accepted; an unknown name fails.
  EXPECT_TRUE(IdentToColor("clwhite", c));
  EXPECT_EQ(c, clWhite);
  EXPECT_TRUE(IdentToColor("16777215", c));
  EXPECT_EQ(c, clWhite);
  EXPECT_FALSE(IdentToColor("clPink", c));
}

TEST(GraphicsFont, DefaultsAndChangeNotification) {
  TFont f;
  EXPECT_EQ(f.Name(), "ＭＳ Ｐゴシック"_sj);
  EXPECT_EQ(f.Height(), -12);
  // Size and Height are linked: size 9 is height -12, and size 10 below gives -13.
  EXPECT_EQ(f.Size(), 9);
  int changes = 0;
  f.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &f);
    ++changes;
  };
  f.SetColor(clRed);
  f.SetColor(clRed);
  f.SetStyle({fsBold, fsUnderline});
  f.SetSize(10);
  EXPECT_EQ(f.Height(), -13);
  f.SetCharset(SHIFTJIS_CHARSET);
  f.SetName("ＭＳ ゴシック"_sj);
  // Five changes: setting the same colour twice fires only once, then style, size, charset and
  // name.
  EXPECT_EQ(changes, 5);

  TFont g;
  int gChanges = 0;
  g.OnChange = [&](TObject*) { ++gChanges; };
  g.Assign(&f);
  EXPECT_EQ(gChanges, 1);
  EXPECT_EQ(g.Name(), f.Name());
  EXPECT_EQ(g.Height(), -13);
  EXPECT_EQ(g.Color(), clRed);
  EXPECT_TRUE(g.Style().Contains(fsBold));
  EXPECT_TRUE(g.Style().Contains(fsUnderline));
  EXPECT_FALSE(g.Style().Contains(fsItalic));
  EXPECT_EQ(g.Charset(), SHIFTJIS_CHARSET);
  // Assigning equal values fires no change.
  g.Assign(f);
  EXPECT_EQ(gChanges, 1);
}

TEST(GraphicsFont, StoredFacesAreShownInTheInstalledStandIns) {
  const QString pGothic = QFontInfo(QFont(QStringLiteral("IPAPGothic"))).family();
  const QString gothic = QFontInfo(QFont(QStringLiteral("IPAGothic"))).family();
  ASSERT_NE(pGothic, gothic);
  TFont f;
  EXPECT_EQ(QFontInfo(f.ToQFont()).family(), pGothic);
  f.SetName("ＭＳ ゴシック"_sj);
  EXPECT_EQ(QFontInfo(f.ToQFont()).family(), gothic);
  EXPECT_EQ(f.Name(), "ＭＳ ゴシック"_sj);
  // Before this call the stored names already reach the installed families through ToQFont; after
  // it Qt resolves the stored face name by itself.
  InstallFontSubstitutions();
  EXPECT_EQ(QFontInfo(QFont(QString::fromUtf8("ＭＳ Ｐゴシック"))).family(), pGothic);
}

// A positive height is the cell: TextHeight equals h and the character pixel size lies between 90%
// and 100% of h (18..20 for 20). A negative height is the character: pixel size h exactly and the
// cell at least h.
TEST(GraphicsFont, HeightSignSelectsCellOrCharacterHeight) {
  TCanvas canvas;
  for (int h : {8, 11, 12, 13, 16, 20, 43, 70, 140}) {
    canvas.Font()->SetHeight(h);
    EXPECT_EQ(canvas.TextHeight("日"_sj), h) << "cell " << h;
    // The character is smaller than its cell.
    EXPECT_LE(canvas.Font()->ToQFont().pixelSize(), h);
    EXPECT_GE(canvas.Font()->ToQFont().pixelSize(), h * 9 / 10);
    canvas.Font()->SetHeight(-h);
    EXPECT_EQ(canvas.Font()->ToQFont().pixelSize(), h);
    EXPECT_GE(canvas.TextHeight("日"_sj), h) << "character " << h;
  }
}
