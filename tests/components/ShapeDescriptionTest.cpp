// Stored descriptions with shaped controls, and the design-time tool that keeps their region
// data equal to what their pictures convert to.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <string>

#include "components/Clock.h"
#include "components/Region.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Streaming.h"
#include "platform/rtl/SysUtils.h"
#include "tests/components/ShapeRgnDataCheck.h"
#include "tests/components/ShapeTestSupport.h"
#include "tests/support/PublishedFields.h"
#include "tools/RgnDataSync.h"

using namespace shapes_test;

namespace {
// KORINTA_SOURCE_DIR is joined to the literal at compile time, so the fixture is read from the
// source tree rather than from the build folder.
const std::string kFixtureFolder = KORINTA_SOURCE_DIR "/tests/components/ShapeForm";
const std::string kFixture = kFixtureFolder + "/ShapeForm.desc";

// A bare control class, registered under its own name so that the fixture can hold a panel object
// with no extra behaviour.
class TShapePanel : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
};

class TShapeForm : public TForm {
 public:
  explicit TShapeForm(TComponent* AOwner) : TForm(AOwner) {
    // The function-local static runs the registrations only once per process, however many forms
    // are built; the classes must be registered before ReadComponentResource can create the
    // objects the description names.
    static const bool registered = [] {
      RegisterRegionClasses();
      RegisterClockClass();
      RegisterClass<TShapePanel, TCustomControl>("TShapePanel");
      return true;
    }();
    (void)registered;
  }
  // The reader fills these through the names given in DeclarePublished; EveryPublishedFieldSet
  // then checks that none stayed null.
  TShapePanel* Panel1 = nullptr;
  TRgn* Rgn1 = nullptr;
  TRgnBtn* RgnBtn1 = nullptr;
  TClock* Clock1 = nullptr;
  int clicks = 0;
  void Rgn1MouseDown(TObject*, TMouseButton, TShiftState, int, int) {}
  void RgnBtn1Click(TObject*) { ++clicks; }
  void Clock1ClockTime(TObject*, Word, Word, Word) {}

 protected:
  // The names must match the object and handler names in the description; a missing entry leaves
  // that field null or that event unbound.
  void DeclarePublished(TPublishedTable& P) override {
    P.Field("Panel1", Panel1).Field("Rgn1", Rgn1).Field("RgnBtn1", RgnBtn1).Field("Clock1", Clock1);
    P.Method("Rgn1MouseDown", &TShapeForm::Rgn1MouseDown)
        .Method("RgnBtn1Click", &TShapeForm::RgnBtn1Click)
        .Method("Clock1ClockTime", &TShapeForm::Clock1ClockTime);
  }
};

std::string ReadFile(const std::string& Path) { return LoadFileBytes(FromSystemPath(Path)); }
void WriteFile(const std::string& Path, const std::string& Bytes) { SaveFileBytes(FromSystemPath(Path), Bytes); }

// Loads the picture and runs the same conversion the design-time tool uses, so tests can compare
// stored region data with a fresh result.
TRgnDataBlock Convert(const std::string& File) {
  TBitmap b;
  b.LoadFromFile(FromSystemPath(File));
  TRgnDataBlock block;
  BitmapToRgnData(&b, block);
  return block;
}

// A folder with the fixture's pictures and a description of two shaped controls: one without
// region data, one with stale data, with CR LF line ends.
struct Workspace {
  // dir is declared before folder, so the temporary folder exists when folder reads its path; the
  // folder and its files go away when the Workspace is destroyed.
  QTemporaryDir dir;
  std::string folder = dir.path().toStdString();
  std::string desc = folder + "/Unit9.desc";
  std::string text;
  Workspace() {
    for (const char* f : {"caption.bmp", "button.bmp", "buttonb.bmp"})
      WriteFile(folder + "/" + f, ReadFile(kFixtureFolder + "/" + f));
    // Besides the two shaped controls, the text has a comment line, a hint with doubled quotes and
    // brackets, a picture name built by joining two strings, and a non-shaped Timer1; the refresh
    // must leave all of these untouched.
    text = "object Form9: TForm\r\n"
           "  // the title strip\r\n"
           "  object Rgn1: TRgn\r\n"
           "    Width = 64\r\n"
           "    Hint = 'a ''quoted'' (text) {with} <brackets>'\r\n"
           "    RgnBitmap.FileName = 'cap' + 'tion.bmp'\r\n"
           "  end\r\n"
           "  object Timer1: TTimer\r\n"
           "    Interval = 500\r\n"
           "  end\r\n"
           "  object RgnBtn1: TRgnBtn\r\n"
           "    Glyph1.FileName = 'button.bmp'\r\n"
           "    RgnData = {\r\n"
           "      00112233}\r\n"
           "    Glyph2.FileName = 'buttonb.bmp'\r\n"
           "  end\r\n"
           "end\r\n";
    WriteFile(desc, text);
  }
};
}  // namespace

TEST(ShapeDescription, FixtureHoldsWhatTheConversionGives) {
  EXPECT_TRUE(RgnDataIsCurrent(kFixture));

  TShapeForm form(nullptr);
  ReadComponentResource(&form, FromSystemPath(kFixture));
  EXPECT_TRUE(korinta::test::EveryPublishedFieldSet(&form));
  ASSERT_TRUE(form.Rgn1 && form.RgnBtn1 && form.Clock1);
  EXPECT_EQ(form.Rgn1->RgnData(), Convert(kFixtureFolder + "/caption.bmp"));
  EXPECT_EQ(form.RgnBtn1->RgnData(), Convert(kFixtureFolder + "/button.bmp"));

  QRegion expected = ToQRegion(Rects(form.Rgn1->RgnData()));
  // The handle's region is expected at the stored rectangles shifted by (4, 2) for Rgn1, while
  // RgnBtn1's handle matches its rectangles unshifted.
  expected.translate(4, 2);
  EXPECT_EQ(RegionOfHandle(form.Rgn1->Rgn()), expected);
  EXPECT_EQ(RegionOfHandle(form.RgnBtn1->Rgn()), ToQRegion(Rects(form.RgnBtn1->RgnData())));
  // Index 3 of the 8-bit face is white like the key (index 0) yet belongs to the shape.
  EXPECT_TRUE(PtInRegion(form.RgnBtn1->Rgn(), 9, 10));
  EXPECT_FALSE(PtInRegion(form.RgnBtn1->Rgn(), 0, 0));
  EXPECT_FALSE(form.RgnBtn1->GetGlyph(2)->Empty());
  EXPECT_TRUE(form.RgnBtn1->OnClick != nullptr);

  // The clock's stored time came before AutoUpdate was switched off and was ignored; no write
  // before that one repainted, so the constructed time stays.
  EXPECT_FALSE(form.Clock1->AutoUpdate());
  EXPECT_EQ(form.Clock1->Hour(), 10);
  EXPECT_EQ(form.Clock1->Min(), 10);
  EXPECT_EQ(form.Clock1->Sec(), 30);
  EXPECT_EQ(form.Clock1->ArmColor(), clNavy);
  EXPECT_EQ(form.Clock1->LongArmWidth(), 2);
  EXPECT_EQ(form.Clock1->BackArrange(), cbaCenter);
  EXPECT_TRUE(form.Clock1->OnClockTime != nullptr);
}

TEST(ShapeDescription, ScanFindsShapedControlsPicturesAndStoredData) {
  Workspace w;
  const std::vector<rgndata::TShapeEntry> entries = rgndata::ScanDescription(w.text);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Name, "Rgn1");
  EXPECT_EQ(entries[0].Picture, "caption.bmp");
  EXPECT_FALSE(entries[0].HasStored);
  EXPECT_EQ(entries[1].Name, "RgnBtn1");
  EXPECT_EQ(entries[1].ClassName, "TRgnBtn");
  EXPECT_EQ(entries[1].Picture, "button.bmp");
  EXPECT_TRUE(entries[1].HasStored);
  EXPECT_EQ(entries[1].Stored, (TRgnDataBlock{0x00, 0x11, 0x22, 0x33}));
  // Line is 1-based and counts from the description's first line: object Form9 is 1, the comment
  // 2, and object RgnBtn1 falls on 11.
  EXPECT_EQ(entries[1].Line, 11);
  // A character code too long for any integer is out of range, not wrapped round.
  EXPECT_THROW(rgndata::ScanDescription("object F: TForm\n  object R: TRgn\n    RgnBitmap.FileName = "
                                        "#18446744073709551681\n  end\nend\n"),
               Exception);
}

// The scanner takes objects as deep as the reader does and refuses deeper ones, also far
// deeper ones, with its error.
TEST(ShapeDescription, ScanRefusesObjectsNestedBeyondTheReadersLimit) {
  // Builds Depth nested object headers followed by the same number of end lines, so only the depth
  // varies between the three calls.
  auto nested = [](int Depth) {
    std::string text;
    for (int i = 0; i < Depth; ++i) text += "object TPanel\n";
    for (int i = 0; i < Depth; ++i) text += "end\n";
    return text;
  };
  EXPECT_NO_THROW(rgndata::ScanDescription(nested(MaxNestingDepth)));
  EXPECT_THROW(rgndata::ScanDescription(nested(MaxNestingDepth + 1)), Exception);
  EXPECT_THROW(rgndata::ScanDescription(nested(20000)), Exception);
}

TEST(ShapeDescription, RefreshWritesWhatTheConversionGivesAndKeepsTheRest) {
  Workspace w;
  // The report is empty when every shaped control is current; here both controls are out of date,
  // so both names must appear.
  const std::string report = rgndata::CheckDescriptionFile(w.desc);
  EXPECT_NE(report.find("Rgn1"), std::string::npos) << report;
  EXPECT_NE(report.find("RgnBtn1"), std::string::npos) << report;

  // RefreshDescriptionFile returns true only when it rewrote the file, which is why the second
  // call returns false.
  EXPECT_TRUE(rgndata::RefreshDescriptionFile(w.desc));
  EXPECT_TRUE(RgnDataIsCurrent(w.desc));
  EXPECT_FALSE(rgndata::RefreshDescriptionFile(w.desc)) << "a second run changes nothing";

  const std::string refreshed = ReadFile(w.desc);
  const std::vector<rgndata::TShapeEntry> entries = rgndata::ScanDescription(refreshed);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Stored, Convert(w.folder + "/caption.bmp"));
  EXPECT_EQ(entries[1].Stored, Convert(w.folder + "/button.bmp"));
  // Every LF must be preceded by a CR; the i > 0 check keeps a leading LF from reading before the
  // string.
  for (std::size_t i = 0; i < refreshed.size(); ++i)
    if (refreshed[i] == '\n') {
      ASSERT_TRUE(i > 0 && refreshed[i - 1] == '\r') << "line ends stay CR LF";
    }
  // Everything but the region data values is as it was.
  for (const char* kept : {"  // the title strip\r\n", "    Hint = 'a ''quoted'' (text) {with} <brackets>'\r\n",
                           "    RgnBitmap.FileName = 'cap' + 'tion.bmp'\r\n    RgnData = {",
                           "  object Timer1: TTimer\r\n    Interval = 500\r\n  end\r\n",
                           "}\r\n    Glyph2.FileName = 'buttonb.bmp'\r\n  end\r\nend\r\n"})
    EXPECT_NE(refreshed.find(kept), std::string::npos) << kept;

  // What it wrote loads.
  RegisterRegionClasses();
  // A plain TForm has no published fields, so the loaded control is looked up by name instead.
  RegisterClockClass();
  TForm form(nullptr);
  ReadComponentResource(&form, FromSystemPath(w.desc));
  auto* rgn = dynamic_cast<TRgn*>(form.FindComponent("Rgn1"));
  ASSERT_NE(rgn, nullptr);
  EXPECT_NE(rgn->Rgn(), nullptr);
}

TEST(ShapeDescription, PicturesThatCannotBeConvertedLeaveTheFileAsItWas) {
  struct Case {
    const char* what;
    std::function<void(Workspace&)> spoil;
    const char* expected;
  };
  // Each case damages the workspace in a different way and names the text that the error message
  // must contain.
  const Case cases[] = {
      {"too many runs",
       [](Workspace& w) {
         // On row 0 every even x is blue and every odd x is white, which gives 105 separate
         // one-pixel runs across the 210-pixel width; this case expects that to be more runs than
         // the conversion accepts.
         Picture(210, 2, [](int x, int y) { return y == 0 && x % 2 == 0 ? clBlue : clWhite; })
             ->SaveToFile(FromSystemPath(w.folder + "/caption.bmp"));
       },
       "ﾋﾞｯﾄﾏｯﾌﾟの形状が不適です"},
      {"missing picture", [](Workspace& w) { QFile::remove(QString::fromStdString(w.folder + "/caption.bmp")); },
       "caption.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace w;
    c.spoil(w);
    try {
      rgndata::RefreshDescriptionFile(w.desc);
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("Rgn1"), std::string::npos) << message;
      EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
    // A failed refresh must leave the description byte for byte as written, so it is still
    // reported as stale.
    EXPECT_EQ(ReadFile(w.desc), w.text);
    EXPECT_FALSE(RgnDataIsCurrent(w.desc));
  }
}

TEST(ShapeDescription, ToolProgramChecksAndRefreshes) {
  Workspace w;
  // Runs the built tool with the given arguments and returns its exit code; the wait is capped at
  // 60 seconds.
  auto run = [&](const QStringList& args) {
    QProcess p;
    p.start(QString::fromUtf8(RGNDATA_TOOL), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return p.exitCode();
  };
  const QString desc = QString::fromStdString(w.desc);
  // The exit codes traced here: 1 for --check on a stale file, 0 for a refresh, 0 for --check once
  // the file is current, and 2 when no file is given.
  EXPECT_EQ(run({"--check", desc}), 1);
  EXPECT_EQ(ReadFile(w.desc), w.text) << "checking writes nothing";
  EXPECT_EQ(run({desc}), 0);
  EXPECT_EQ(run({"--check", desc}), 0);
  EXPECT_TRUE(RgnDataIsCurrent(w.desc));
  EXPECT_EQ(run({}), 2);
}
