/*
 * Tests reading a form from its text description. ReadComponentText creates the listed components
 * and binds them to the fields and handlers the form publishes. It sets properties through
 * registered setters and calls Loaded afterwards. TProbe's logging setters append to g_events, so
 * the order of property writes and Loaded calls can be checked. TTestForm publishes the fields and
 * methods the descriptions name, and RegisterTestClasses must run before any description naming
 * TProbe or TTestPanel is read. Further tests cover picture files beside the description, error
 * messages that carry the line number, the nesting limit and the published-field check.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <vector>

#include "platform/forms/Forms.h"
#include "platform/forms/Menus.h"
#include "platform/forms/Streaming.h"
#include "platform/forms/Timers.h"
#include "platform/rtl/Sjis.h"
#include "tests/support/PublishedFields.h"

namespace {
// Shared log of "Name.what" entries; the ordering test clears it before reading.
std::vector<std::string> g_events;

// Has a property of each kind the reader handles; setters for the properties whose order is
// checked log a line, while the others only store.
class TProbe : public TComponent {
 public:
  explicit TProbe(TComponent* AOwner) : TComponent(AOwner), Lines(std::make_unique<TStringList>()) {
    // Like a day list: a line it cannot take makes its change handler raise.
    Lines->OnChange = [this](TObject*) {
      for (int i = 0; i < Lines->Count(); ++i)
        if (Lines->Get(i) == "bad") throw EConvertError("bad は読めません"_sj);
    };
  }

  void SetNumber(int v) {
    Number = v;
    Log("Number=" + std::to_string(v));
  }
  void SetText(const AnsiString& v) {
    Text = v;
    Log("Text");
  }
  void SetFlag(bool v) {
    Flag = v;
    Log(std::string("Flag=") + (v ? "1" : "0"));
  }
  void SetAlign(TAlign v) {
    Align = v;
    Log("Align=" + std::to_string(v));
  }
  void SetShift(TShiftState v) { Shift = v; }
  void SetRatio(double v) { Ratio = v; }
  void SetColour(TColor v) { Colour = v; }
  void SetBuddy(TProbe* v) {
    Buddy = v;
    Log("Buddy");
  }
  // Object properties hand back the owned subobject, so nested properties such as Lines.Strings,
  // Font.Color and Picture.FileName are set on it in place.
  TStringList* GetLines() const { return Lines.get(); }
  TFont* GetFont() const { return const_cast<TFont*>(&Font); }
  TBitmap* GetPicture() const { return const_cast<TBitmap*>(&Picture); }

  void DefineProperties(TFiler* Filer) override {
    // Blob is written as hex digits in braces; the callback receives the decoded bytes and logs.
    Filer->DefineBinaryProperty("Blob", [this](const AnsiString& d) { Blob = d; Log("Blob"); }, nullptr, true);
  }
  // Runs after the whole description is read; LoadedCount lets the test check it ran exactly once
  // per component.
  void Loaded() override {
    TComponent::Loaded();
    ++LoadedCount;
    Log("Loaded");
  }

  // Prefixes the component name, so entries read like "Probe1.Number=3".
  void Log(const std::string& s) { g_events.push_back(Name() + "." + s); }

  int Number = 0;
  AnsiString Text;
  bool Flag = false;
  TAlign Align = alNone;
  TShiftState Shift;
  double Ratio = 0;
  TColor Colour = 0;
  TProbe* Buddy = nullptr;
  std::unique_ptr<TStringList> Lines;
  TFont Font;
  TBitmap Picture;
  AnsiString Blob;
  int LoadedCount = 0;
  // Event property bound by name to a method the form publishes, as in OnPing = ProbePing.
  TNotifyEvent OnPing;
};

class TTestPanel : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
};

// The reader fills these fields by component name; they start null so any field left unset can be
// reported.
class TTestForm : public TForm {
 public:
  explicit TTestForm(TComponent* AOwner) : TForm(AOwner) {}
  TProbe* Probe1 = nullptr;
  TProbe* Probe2 = nullptr;
  TTestPanel* Panel1 = nullptr;
  TTestPanel* Inner = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;
  TMenuItem* Item1 = nullptr;
  int pings = 0;
  int created = 0;
  void ProbePing(TObject* Sender) { ++pings; }
  void FormCreate(TObject*) { ++created; }
  // Takes a second parameter, so binding it to a TNotifyEvent must be refused.
  void WrongShape(TObject*, char&) {}

 protected:
  // Only names listed here can receive components or be bound as handlers; a description naming
  // anything else is refused.
  void DeclarePublished(TPublishedTable& P) override {
    P.Field("Probe1", Probe1).Field("Probe2", Probe2).Field("Panel1", Panel1).Field("Inner", Inner);
    P.Field("PopupMenu1", PopupMenu1).Field("Item1", Item1);
    P.Method("ProbePing", &TTestForm::ProbePing)
        .Method("FormCreate", &TTestForm::FormCreate)
        .Method("WrongShape", &TTestForm::WrongShape);
  }
};

void RegisterTestClasses() {
  // Enum and Set list their identifiers in value order, so alRight reads as 4 and Shift is parsed
  // as a set of those names.
  RegisterClass<TProbe, TComponent>("TProbe")
      .Property("Number", &TProbe::SetNumber)
      .Property("Text", &TProbe::SetText)
      .Property("Flag", &TProbe::SetFlag)
      .Enum("Align", &TProbe::SetAlign, {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"})
      .Set("Shift", &TProbe::SetShift, {"ssShift", "ssAlt", "ssCtrl", "ssLeft", "ssRight", "ssMiddle", "ssDouble"})
      .Property("Ratio", &TProbe::SetRatio)
      .Color("Colour", &TProbe::SetColour)
      .Property("Buddy", &TProbe::SetBuddy)
      .Object("Lines", &TProbe::GetLines)
      .Object("Font", &TProbe::GetFont)
      .Object("Picture", &TProbe::GetPicture)
      .Property("OnPing", &TProbe::OnPing);
  // No properties are added here; the Align, Left and Height that descriptions give it come
  // through TCustomControl.
  RegisterClass<TTestPanel, TCustomControl>("TTestPanel");
}

// Shared by two tests. Number is written twice, Buddy names a component declared later, Text joins
// quoted parts, #-codes and + continuations, and Blob's hex spans two lines.
const char* kForm = R"(object Form1: TTestForm
  Caption = 'テスト'
  ClientWidth = 200
  ClientHeight = 100
  OnCreate = FormCreate
  object Probe1: TProbe
    Number = 3
    Buddy = Probe2
    Text = 'it''s '#$5E74#24180' '+
      'long'
    Flag = True
    Number = $1F
    Align = alRight
    Shift = [ssShift, ssDouble]
    Ratio = 1.5E2
    Colour = clRed
    Font.Color = clBlue
    Font.Style = [fsBold]
    Lines.Strings = (
      'a'
      'b')
    Blob = {00FF
            10}
    OnPing = ProbePing
  end
  object Probe2: TProbe
    Number = -5
    Colour = $00C0C0C0
  end
  object Panel1: TTestPanel
    Align = alClient
    object Inner: TTestPanel
      Left = 4
      Height = 10
      Align = alTop
    end
  end
  object PopupMenu1: TPopupMenu
    object Item1: TMenuItem
      Caption = '削除(&D)'
      OnClick = ProbePing
    end
  end
end
)";
}  // namespace

TEST(FormsStreaming, ReadsPropertiesInStoredOrderThenLoadedOncePerComponent) {
  RegisterTestClasses();
  g_events.clear();
  TTestForm form(nullptr);
  // The empty third argument is the folder that picture files are looked up in.
  ReadComponentText(&form, kForm, "");
  // OnCreate = FormCreate counts one call once AfterConstruction runs after the read.
  form.AfterConstruction();
  EXPECT_EQ(form.created, 1);
  EXPECT_EQ(form.Name(), "Form1");
  EXPECT_EQ(SjisToUtf8(form.Caption()), "テスト");
  EXPECT_EQ(form.ClientWidth(), 200);
  ASSERT_NE(form.Probe1, nullptr);
  ASSERT_NE(form.Probe2, nullptr);
  TProbe& p = *form.Probe1;
  // The reference to a component further down is resolved after the tree is read.
  std::vector<std::string> expected{"Probe1.Number=3", "Probe1.Text", "Probe1.Flag=1", "Probe1.Number=31",
                                    "Probe1.Align=4", "Probe1.Blob", "Probe2.Number=-5", "Probe1.Buddy",
                                    "Probe1.Loaded", "Probe2.Loaded"};
  // Properties are set in stored order, including both Number lines ($1F is 31); Align=4 is
  // alRight's index; Buddy is set only after Probe2 is read; then each Loaded runs.
  EXPECT_EQ(g_events, expected);
  EXPECT_EQ(p.LoadedCount, 1);
  EXPECT_EQ(p.Buddy, form.Probe2);
  // #$5E74 and #24180 are the same code in hex and decimal, so one character appears twice, and ''
  // inside quotes is a single quote.
  EXPECT_EQ(SjisToUtf8(p.Text), "it's 年年 long");
  EXPECT_EQ(p.Shift, (TShiftState{ssShift, ssDouble}));
  EXPECT_DOUBLE_EQ(p.Ratio, 150.0);
  EXPECT_EQ(p.Colour, clRed);
  // $00C0C0C0 read as a colour equals clSilver.
  EXPECT_EQ(form.Probe2->Colour, clSilver);
  EXPECT_EQ(p.Font.Color(), clBlue);
  EXPECT_TRUE(p.Font.Style().Contains(fsBold));
  EXPECT_EQ(p.Lines->Text(), "a\r\nb\r\n");
  // The two hex lines join into three bytes, one of them zero, hence the explicit length.
  EXPECT_EQ(p.Blob, std::string("\x00\xFF\x10", 3));
  ASSERT_TRUE(p.OnPing);
  p.OnPing(&p);
  EXPECT_EQ(form.pings, 1);
  EXPECT_FALSE(p.ComponentState().Contains(csLoading));
  // Nested objects get their parents; the menu item went into the menu.
  ASSERT_NE(form.Panel1, nullptr);
  EXPECT_EQ(form.Panel1->Parent(), &form);
  EXPECT_EQ(form.Panel1->Width(), 200);  // aligned once loading ended
  TTestPanel* inner = form.Inner;
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(form.FindComponent("Inner"), inner);
  EXPECT_EQ(inner->Parent(), form.Panel1);
  // Nested objects are owned by the form, while their parent is the enclosing control.
  EXPECT_EQ(inner->Owner(), &form);
  // Inner is alTop, so its stored Left = 4 gives way and it spans the panel's 200 columns.
  EXPECT_EQ(inner->Width(), 200);
  ASSERT_EQ(form.PopupMenu1->Items()->Count(), 1);
  EXPECT_EQ(form.PopupMenu1->Items()->Items(0), form.Item1);
  // The menu item's OnClick was bound to the same ProbePing, so pings reaches 2.
  form.Item1->Click();
  EXPECT_EQ(form.pings, 2);
  // A freed component's field is cleared.
  form.Probe2->Free();
  EXPECT_EQ(form.Probe2, nullptr);
}

TEST(FormsStreaming, PicturesAreAssetFilesBesideTheDescription) {
  RegisterTestClasses();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TBitmap dot;
  dot.SetPixelFormat(pf24bit);
  dot.SetSize(3, 2);
  // Converts Qt's path for the reader and ends it with a slash, as the joins with file names need.
  AnsiString folder = FromSystemPath(dir.path().toStdString()) + "/";
  dot.SaveToFile(folder + "dot.bmp");
  TTestForm form(nullptr);
  // Picture.FileName is resolved against folder, so the 3x2 bitmap saved there loads into Probe1's
  // picture.
  ReadComponentText(&form, R"(object F: TTestForm
  object Probe1: TProbe
    Picture.FileName = 'dot.bmp'
  end
end
)",
                    folder);
  EXPECT_EQ(form.Probe1->Picture.Width(), 3);
  EXPECT_EQ(form.Probe1->Picture.Height(), 2);
  TTestForm missing(nullptr);
  // A named picture that is absent from the folder makes the read raise EFOpenError.
  EXPECT_THROW(ReadComponentText(&missing, "object F: TTestForm\n object Probe1: TProbe\n Picture.FileName = 'none.bmp'\n end\nend\n", folder),
               EFOpenError);
}

TEST(FormsStreaming, BadDescriptionsNameTheLine) {
  RegisterTestClasses();
  struct Case {
    const char* text;
    const char* fragment;
  };
  const Case cases[] = {
      {"object F: TTestForm\n  object X: TNoSuchClass\n  end\nend\n", "(2 行): クラス TNoSuchClass が見つかりません"},
      {"object F: TTestForm\n  Nonsense = 1\nend\n", "(2 行): プロパティ Nonsense がありません"},
      // A name the form does not publish (a mistyped field name) binds nothing: refused.
      {"object F: TTestForm\n  object Probe3: TProbe\n  end\nend\n", "(2 行): フィールド Probe3 がありません"},
      {"object F: TTestForm\n  object Panel1: TTestPanel\n    object Inner: TTestPanel\n    end\n"
       "    object Iner: TTestPanel\n    end\n  end\nend\n", "(5 行): フィールド Iner がありません"},
      {"object F: TTestForm\n  object Probe1: TProbe\n    Font.Nothing = 1\n  end\nend\n", "(3 行): プロパティ Font.Nothing"},
      {"object F: TTestForm\n  object Probe1: TProbe\n    OnPing = NoHandler\n  end\nend\n", "メソッド NoHandler がありません"},
      {"object F: TTestForm\n  object Probe1: TProbe\n    OnPing = WrongShape\n  end\nend\n", "メソッド WrongShape の型が OnPing に合いません"},
      {"object F: TTestForm\n  object Probe1: TProbe\n    Buddy = Nobody\n  end\nend\n", "コンポーネント Nobody がありません"},
      {"object F: TTestForm\n  object Probe1: TProbe\n    Align = alSideways\n  end\nend\n", "alSideways"},
      {"object F: TTestForm\n  object Probe1: TProbe\n    Number = 'x'\n  end\nend\n", "3 行"},
      {"object F: TTestForm\n  object Probe1: TProbe\n    Text = 'open\n  end\nend\n", "(3 行): 文字列が閉じていません"},
      {"object F: TTestForm\n  Caption = 'x'\n", "end がありません"},
      {"object F: TTestForm\n  object Probe1: TProbe\n    Blob = {0F0}\n  end\nend\n", "16進数の桁が奇数です"},
      // The list's change handler refuses a line when the batch of stored lines ends.
      {"object F: TTestForm\n  object Probe1: TProbe\n    Lines.Strings = (\n      'a'\n      'bad')\n  end\nend\n",
       "Unit9.desc (3 行): bad は読めません"},
      // A character code too long for any integer is out of range, not wrapped round.
      {"object F: TTestForm\n  object Probe1: TProbe\n    Text = #18446744073709551681\n  end\nend\n", "文字コードが正しくありません"},
  };
  for (const Case& c : cases) {
    TTestForm form(nullptr);
    try {
      // The fourth argument is the name shown in messages, as the "Unit9.desc" fragment shows.
      ReadComponentText(&form, c.text, "", "Unit9.desc");
      ADD_FAILURE() << c.text;
    } catch (const EReadError& e) {
      std::string m = SjisToUtf8(e.Message());
      EXPECT_NE(m.find(c.fragment), std::string::npos) << m;
    }
    // Even after a failed read, no component the form owns may be left in the loading state.
    for (int i = 0; i < form.ComponentCount(); ++i)
      EXPECT_FALSE(form.Components(i)->ComponentState().Contains(csLoading));
  }
}

namespace {
// Depth objects, each inside the one before, in a form.
std::string NestedPanels(int Depth) {
  // Depth counts the form: one form line plus Depth - 1 panels, all opened before any is closed.
  std::string text = "object F: TTestForm\n";
  // The panels have no names, so no published field is needed for them.
  for (int i = 1; i < Depth; ++i) text += "object TTestPanel\n";
  for (int i = 1; i < Depth; ++i) text += "end\n";
  return text + "end\n";
}

std::string Repeated(const std::string& Part, int Count) {
  std::string s;
  for (int i = 0; i < Count; ++i) s += Part;
  return s;
}
}  // namespace

// Nesting deeper than the reader takes is a read error, not the end of the stack.
TEST(FormsStreaming, NestingBeyondTheLimitIsRefused) {
  RegisterTestClasses();
  {
    TTestForm form(nullptr);
    // Exactly MaxNestingDepth levels are accepted, and walking first children down from the form
    // counts them back.
    ReadComponentText(&form, NestedPanels(MaxNestingDepth), "");
    int depth = 1;
    // Follows Controls(0) while a control has children; the innermost panel has none.
    for (TWinControl* c = &form; c->ControlCount() > 0; c = dynamic_cast<TWinControl*>(c->Controls(0))) ++depth;
    EXPECT_EQ(depth, MaxNestingDepth);
  }
  const int deep = 20000;
  const std::string probe = "object F: TTestForm\n  object Probe1: TProbe\n    ";
  // One level too many, a far deeper panel chain, and deep nesting inside a property value
  // (parenthesised lists and <item ... end> collections) must each raise the same nesting message.
  const std::string cases[] = {
      NestedPanels(MaxNestingDepth + 1),
      NestedPanels(deep),
      probe + "Lines.Strings = " + Repeated("(", deep) + Repeated(")", deep) + "\n  end\nend\n",
      probe + "Lines.Strings = " + Repeated("<item Tag = ", deep) + "1" + Repeated(" end>", deep) + "\n  end\nend\n",
  };
  for (const std::string& text : cases) {
    TTestForm form(nullptr);
    try {
      ReadComponentText(&form, text, "");
      ADD_FAILURE() << text.substr(0, 80);
    } catch (const EReadError& e) {
      EXPECT_NE(SjisToUtf8(e.Message()).find("入れ子が深すぎます"), std::string::npos) << SjisToUtf8(e.Message());
    }
  }
}

// The check run over every stored description names the published fields left null.
TEST(FormsStreaming, TheFieldCheckNamesEveryFieldTheDescriptionNeverSets) {
  RegisterTestClasses();
  TTestForm form(nullptr);
  ReadComponentText(&form, "object F: TTestForm\n  object Probe2: TProbe\n  end\nend\n", "");
  ::testing::AssertionResult r = korinta::test::EveryPublishedFieldSet(&form);
  EXPECT_FALSE(r);
  // Unset fields are named in DeclarePublished order, and Probe2 is missing from the list because
  // the description set it.
  EXPECT_STREQ(r.message(), "F: no component was read into Probe1, Panel1, Inner, PopupMenu1, Item1");
  TTestForm full(nullptr);
  ReadComponentText(&full, kForm, "");
  // kForm sets all six published fields.
  EXPECT_TRUE(korinta::test::EveryPublishedFieldSet(&full));
}

TEST(FormsStreaming, TheLayersOwnClassesAreThere) {
  // These classes are found although RegisterTestClasses never registers them.
  for (const char* name : {"TForm", "TTimer", "TPopupMenu", "TMenuItem"}) EXPECT_NE(FindClassInfo(name), nullptr) << name;
  TForm form(nullptr);
  // Interval and Enabled are TTimer's own properties; FindComponent then locates the timer by its
  // stored name.
  ReadComponentText(&form, "object F: TForm\n  object Timer1: TTimer\n    Interval = 250\n    Enabled = False\n  end\nend\n", "");
  auto* t = dynamic_cast<TTimer*>(form.FindComponent("Timer1"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Interval(), 250u);
  EXPECT_FALSE(t->Enabled());
}
