// The entry dialog with an input method that behaves as ibus does with mozc: the text being
// composed goes to the widget with the focus when Qt asks for a commit, and the context's reset
// that follows commits the same text once more, later, to whatever has the focus then. Presses
// come through Qt's window-system queue, as the X server's do, so that a press moves the focus
// (and Qt commits) as it does for a user.
#include <QDir>
#include <QInputMethodEvent>
#include <QWindow>
#include <QtPlugin>
#include <qpa/qplatforminputcontext.h>
#include <qpa/qplatforminputcontextplugin_p.h>
#include <qpa/qwindowsysteminterface.h>

#include "calendar/Julius.h"
#include "tests/client/ClientTestSupport.h"

using namespace clienttest;

namespace fakeime {

// Qt makes the platform's input context when the application object is made, from this name.
[[maybe_unused]] const bool kFakeInputMethodNamed = [] { return qputenv("QT_IM_MODULE", "korinta-fake"); }();

class FakeInputContext : public QPlatformInputContext {
  Q_OBJECT

 public:
  FakeInputContext() { Instance = this; }
  ~FakeInputContext() override { Instance = nullptr; }
  static inline FakeInputContext* Instance = nullptr;

  bool isValid() const override { return true; }

  // The user types: the text shows as being composed where the focus is.
  void Compose(const QString& Text) {
    FComposing = Text;
    QInputMethodEvent e(Text, {});
    Send(&e);
  }
  // The user confirms with Enter: the engine commits the text itself; no reset follows.
  void Confirm() {
    QInputMethodEvent e;
    e.setCommitString(std::exchange(FComposing, QString()));
    Send(&e);
  }
  // Qt's commit: the text as it stands goes to the focus, then the context is reset.
  void commit() override {
    if (!FComposing.isEmpty()) {
      QInputMethodEvent e;
      e.setCommitString(FComposing);
      Send(&e);
    }
    reset();
  }
  // A reset clears the composition, and the engine commits it once more when its answer comes.
  void reset() override {
    const QString text = std::exchange(FComposing, QString());
    if (text.isEmpty()) return;
    ++FRepeatsComing;
    QMetaObject::invokeMethod(
        this,
        [this, text] {
          --FRepeatsComing;
          QInputMethodEvent cleared;
          Send(&cleared);
          QInputMethodEvent again;
          again.setCommitString(text);
          Send(&again);
        },
        Qt::QueuedConnection);
  }
  // A click on the text being composed commits it, as a reset would.
  void invokeAction(QInputMethod::Action Action, int) override {
    if (Action == QInputMethod::Click) commit();
  }

  int RepeatsComing() const { return FRepeatsComing; }

 private:
  static void Send(QInputMethodEvent* E) {
    if (QObject* focus = QGuiApplication::focusObject()) QCoreApplication::sendEvent(focus, E);
  }

  QString FComposing;
  int FRepeatsComing = 0;
};

class FakeInputContextPlugin : public QPlatformInputContextPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QPlatformInputContextFactoryInterface_iid FILE "FakeInputContext.json")

 public:
  QPlatformInputContext* create(const QString&, const QStringList&) override { return new FakeInputContext; }
};

FakeInputContext& Ime() { return *FakeInputContext::Instance; }

// How long the button is held: until the engine's repeat has come, or not at all.
enum Press { Held, Quick };

// A left click at a client point of Control, through the window system's queue.
void ClickAt(TControl* Control, int X, int Y, Press How) {
  korinta::test::MouseTarget t = korinta::test::TargetAt(Control, X, Y);
  QWidget* top = t.Widget->window();
  QWindow* window = top->windowHandle();
  const QPointF local = top->mapFromGlobal(t.Global), global = t.Global;
  using Sync = QWindowSystemInterface::SynchronousDelivery;
  QWindowSystemInterface::handleMouseEvent<Sync>(window, local, global, Qt::LeftButton, Qt::LeftButton,
                                                 QEvent::MouseButtonPress);
  if (How == Held) {
    ASSERT_TRUE(SpinUntil([] { return Ime().RepeatsComing() == 0; }));
  }
  QWindowSystemInterface::handleMouseEvent<Sync>(window, local, global, Qt::NoButton, Qt::LeftButton,
                                                 QEvent::MouseButtonRelease);
  ASSERT_TRUE(SpinUntil([] { return Ime().RepeatsComing() == 0; }));
}

struct ComposeCase {
  const char* name;
  const char* field;    // where the text is composed: "Edit1" or "ComboBox1"
  const char* pressed;  // what takes the press
  Press press;
  std::string stored;   // the store line after "反映"
  std::string persons;  // "User.dat" after it
};

// A local start with the monthly calendar on 9 April 2001 and an empty "User.dat".
class FakeImeDialog : public ClientWindows {
 protected:
  void SetUp() override {
    ClientWindows::SetUp();
    ASSERT_NE(FakeInputContext::Instance, nullptr) << "Qt did not take the fake input method";
    WriteLocalIni();
    Write("User.dat", "");
    Start();
    Form1->MonthlyCalendar1->SetJuliusDay(ToJulian(2001, 4, 9));
  }
  // Where a press lands for each name: a control, or a point of the dialog itself.
  void PressOn(const std::string& Name, Press How) {
    if (Name == "Edit1") return ClickAt(Form2->Edit1, 5, 10, How);  // on the composed text
    if (Name == "ComboBox1") return ClickAt(Form2->ComboBox1, 20, 10, How);
    if (Name == "Button1") return ClickAt(Form2->Button1, 8, 8, How);
    if (Name == "Label3") return ClickAt(Form2->Label3, 8, 6, How);
    if (Name == "RgnBtn3") return ClickAt(Form2->RgnBtn3, 9, 10, How);
    if (Name == "DateTimePicker1") return ClickAt(Form2->DateTimePicker1, 20, 8, How);
    if (Name == "EmptySpot") return ClickAt(Form2, 150, 110, How);
    FAIL() << "no place named " << Name;
  }
};

class ComposeThenPress : public FakeImeDialog, public ::testing::WithParamInterface<ComposeCase> {};

// Whatever takes the press and however long it lasts, the text being composed reaches the box
// where it was composed once, and nothing of it reaches another box or "User.dat".
TEST_P(ComposeThenPress, TheComposedTextArrivesOnceWhereItWasComposed) {
  const ComposeCase& c = GetParam();
  const bool inPerson = std::string(c.field) == "ComboBox1";
  bool ran = false, closed = false;
  WhenModal(Form2, [&] {
    ran = true;
    ASSERT_TRUE(SpinUntil([] { return Form2->Handle()->isActiveWindow(); }));
    if (inPerson) Form2->Edit1->SetText(Sj("年休"));
    TWinControl* field = inPerson ? static_cast<TWinControl*>(Form2->ComboBox1) : Form2->Edit1;
    field->SetFocus();
    Ime().Compose(QString::fromUtf8(inPerson ? "さとう" : "ねんきゅう"));
    PressOn(c.pressed, c.press);
    if (Form2->ModalResult() == mrNone) ClickAt(Form2->Button1, 8, 8, Quick);
    closed = Form2->ModalResult() != mrNone;
  });
  Form1->MonthlyCalendar1DblClick(Form1->MonthlyCalendar1);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(closed);
  EXPECT_EQ(StoreLines(), std::vector<std::string>{c.stored});
  EXPECT_EQ(Read("User.dat"), c.persons);
}

const std::string kText = "2001,2001,04,09,,,[ねんきゅう]";
const std::string kPersonText = "2001,2001,04,09,,,[さとう年休]";

INSTANTIATE_TEST_SUITE_P(
    Presses, ComposeThenPress,
    ::testing::Values(ComposeCase{"ApplyHeld", "Edit1", "Button1", Held, kText, ""},
                      ComposeCase{"ApplyQuick", "Edit1", "Button1", Quick, kText, ""},
                      ComposeCase{"CaptionHeld", "Edit1", "Label3", Held, kText, ""},
                      ComposeCase{"PersonBoxHeld", "Edit1", "ComboBox1", Held, kText, ""},
                      ComposeCase{"PersonBoxQuick", "Edit1", "ComboBox1", Quick, kText, ""},
                      ComposeCase{"DateBoxQuick", "Edit1", "DateTimePicker1", Quick, kText, ""},
                      ComposeCase{"EmptySpotHeld", "Edit1", "EmptySpot", Held, kText, ""},
                      ComposeCase{"TheTextItselfQuick", "Edit1", "Edit1", Quick, kText, ""},
                      // The quick text replaces the box's text: the repeat would come after it.
                      ComposeCase{"QuickButtonQuick", "Edit1", "RgnBtn3", Quick, "2001,2001,04,09,,,[午後半休]", ""},
                      ComposeCase{"InPersonApplyHeld", "ComboBox1", "Button1", Held, kPersonText, ""},
                      ComposeCase{"InPersonApplyQuick", "ComboBox1", "Button1", Quick, kPersonText, ""},
                      // Leaving the person box adds the name to "User.dat", once.
                      ComposeCase{"InPersonTextBoxHeld", "ComboBox1", "Edit1", Held, kPersonText, "さとう\r\n"},
                      ComposeCase{"InPersonTextBoxQuick", "ComboBox1", "Edit1", Quick, kPersonText, "さとう\r\n"}),
    [](const auto& Info) { return std::string(Info.param.name); });

// Confirmed with Enter, the text is committed by the engine alone: a press then commits nothing,
// and the same text typed and confirmed again is there twice, as typed.
TEST_F(FakeImeDialog, ConfirmedTextIsKeptAsTypedAlsoWhenTheSameTextFollows) {
  bool ran = false;
  WhenModal(Form2, [&] {
    ran = true;
    ASSERT_TRUE(SpinUntil([] { return Form2->Handle()->isActiveWindow(); }));
    Form2->Edit1->SetFocus();
    Ime().Compose(QString::fromUtf8("ねんきゅう"));
    Ime().Confirm();
    ClickAt(Form2->ComboBox1, 20, 10, Held);
    Form2->Edit1->SetFocus();
    Ime().Compose(QString::fromUtf8("ねんきゅう"));
    Ime().Confirm();
    ClickAt(Form2->Button1, 8, 8, Held);
  });
  Form1->MonthlyCalendar1DblClick(Form1->MonthlyCalendar1);
  EXPECT_TRUE(ran);
  EXPECT_EQ(StoreLines(), std::vector<std::string>{"2001,2001,04,09,,,[ねんきゅうねんきゅう]"});
}

}  // namespace fakeime

Q_IMPORT_PLUGIN(FakeInputContextPlugin)

#include "FakeInputMethodTest.moc"
