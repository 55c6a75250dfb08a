#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDialogButtonBox>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

#include <string>
#include <vector>

#include "platform/forms/Dialogs.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Timers.h"
#include "platform/rtl/Sjis.h"
#include "tests/support/FormsTestUtil.h"

using namespace korinta::test;

namespace {
// A form that counts its activations.
class CountingForm : public TForm {
 public:
  explicit CountingForm(TComponent* AOwner) : TForm(AOwner) {
    OnActivate = [this](TObject*) { ++activations; };
  }
  int activations = 0;
};

// Runs Work from the event loop once the current modal loop is running.
void Later(std::function<void()> Work) { QTimer::singleShot(0, [Work] { Work(); }); }
}  // namespace

TEST(FormsActivation, FirstShowActivatesOnceAndHidingAndShowingDoesNot) {
  CountingForm form(nullptr);
  form.Show();
  EXPECT_EQ(form.activations, 1);
  EXPECT_EQ(Screen->ActiveForm(), &form);
  form.Show();
  form.Hide();
  form.Show();
  EXPECT_EQ(form.activations, 1);
}

TEST(FormsActivation, MessageBoxesAndModalDialogsClosingOverTheFormDoNotActivateIt) {
  MessageBoxRecorder boxes;
  CountingForm main(nullptr);
  CountingForm dialog(nullptr);
  main.Show();
  ASSERT_EQ(main.activations, 1);

  ShowMessage("hello");
  EXPECT_EQ(main.activations, 1);
  EXPECT_EQ(Screen->ActiveForm(), &main);

  for (int round = 1; round <= 2; ++round) {
    Later([&] { dialog.SetModalResult(mrOk); });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_EQ(dialog.activations, round);  // a modal dialog activates once per showing
    EXPECT_EQ(main.activations, 1);
    EXPECT_EQ(Screen->ActiveForm(), &main);
  }
}

TEST(FormsActivation, ChangingFromAnotherFormActivates) {
  CountingForm a(nullptr), b(nullptr);
  a.Show();
  b.Show();
  a.Show();
  EXPECT_EQ(a.activations, 2);
  EXPECT_EQ(b.activations, 1);
}

TEST(FormsModal, CloseGivesCancelAndOnCloseCanRefuse) {
  TForm dialog(nullptr);
  int refusals = 1;
  dialog.OnClose = [&](TObject*, TCloseAction& Action) {
    if (refusals-- > 0) Action = caNone;
  };
  Later([&] {
    dialog.Close();                                    // refused: the dialog stays
    Later([&] { dialog.Close(); });                    // accepted
  });
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
  EXPECT_FALSE(dialog.Visible());
  EXPECT_THROW(
      {
        dialog.Show();
        dialog.ShowModal();
      },
      EInvalidOperation);
}

// A dialog or a box opened by a press (a double click on a day, a toolbar button) takes the
// mouse capture away: the release goes to the new window, and the control that had the press
// must not keep every later press of its form for itself.
TEST(FormsModal, ADialogOrABoxTakesTheMouseCaptureAway) {
  MessageBoxRecorder boxes;
  TForm main(nullptr), dialog(nullptr);
  main.Show();
  main.SetMouseCapture(true);
  ASSERT_EQ(GetCaptureControl(), &main);
  Later([&] { dialog.SetModalResult(mrOk); });
  dialog.ShowModal();
  EXPECT_EQ(GetCaptureControl(), nullptr);
  main.SetMouseCapture(true);
  ShowMessage("box");
  EXPECT_EQ(GetCaptureControl(), nullptr);
}

TEST(FormsModal, TimersTickInsideAModalLoopAndAMessageBox) {
  MessageBoxRecorder boxes;
  TForm dialog(nullptr);
  TTimer ticker(nullptr), opener(nullptr);
  ticker.SetInterval(5);
  opener.SetInterval(20);
  int ticks = 0;
  int ticksInBox = 0;
  ticker.OnTimer = [&](TObject*) {
    if (++ticks == 20) dialog.SetModalResult(mrOk);
  };
  opener.OnTimer = [&](TObject*) {
    opener.SetEnabled(false);
    ShowMessage("inside");
  };
  boxes.OnBox = [&](const TMessageBoxRequest&) {
    int before = ticks;
    SpinUntil([&] { return ticks >= before + 2; });
    ticksInBox = ticks - before;
  };
  EXPECT_EQ(dialog.ShowModal(), mrOk);
  EXPECT_GE(ticks, 20);
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_GE(ticksInBox, 2);
}

TEST(FormsTimer, EnablingAgainRestartsAndDisabledDoesNotTick) {
  TTimer timer(nullptr);
  timer.SetInterval(1);
  int ticks = 0;
  timer.OnTimer = [&](TObject*) { ++ticks; };
  ASSERT_TRUE(SpinUntil([&] { return ticks >= 2; }));
  timer.SetEnabled(false);
  int stopped = ticks;
  ProcessEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
  EXPECT_EQ(ticks, stopped);
}

TEST(FormsErrors, AnExceptionInAnEventIsShownInTheErrorBoxAndEndsOnlyThatEvent) {
  MessageBoxRecorder boxes;
  TTimer timer(nullptr);
  timer.SetInterval(1);
  int ticks = 0;
  timer.OnTimer = [&](TObject*) {
    ++ticks;
    if (ticks == 1) throw EConvertError("'x' は整数ではありません"_sj);
  };
  ASSERT_TRUE(SpinUntil([&] { return ticks >= 2; }));
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Caption(0), "ｴﾗｰ");
  EXPECT_EQ(boxes.Text(0), "'x' は整数ではありません");
  EXPECT_EQ(boxes.Boxes[0].Type, mtError);
  ASSERT_EQ(boxes.Boxes[0].ButtonCaptions.size(), 1u);
  EXPECT_EQ(boxes.Boxes[0].ButtonCaptions[0], "OK");
}

TEST(FormsDialogs, TheThreeKindsOfBox) {
  MessageBoxRecorder boxes;
  Application->SetTitle("予定表サーバ"_sj);
  ShowMessage("内容が記述されてませんよ？"_sj);
  boxes.Answers = {mrCancel};
  int r = MessageDlg("初期起動です。サーバ設定を保存しますか？"_sj, mtConfirmation, {mbOK, mbCancel}, 0);
  MessageDlg("x", mtError, {mbOK}, 0);
  Application->SetTitle("KorintaTest");
  ASSERT_EQ(boxes.Boxes.size(), 3u);
  EXPECT_EQ(boxes.Caption(0), "予定表サーバ");
  EXPECT_EQ(boxes.Text(0), "内容が記述されてませんよ？");
  EXPECT_EQ(boxes.Caption(1), "確認");
  std::vector<std::string> captions;
  for (auto& c : boxes.Boxes[1].ButtonCaptions) captions.push_back(SjisToUtf8(c));
  EXPECT_EQ(captions, (std::vector<std::string>{"OK", "ｷｬﾝｾﾙ"}));
  EXPECT_EQ(r, mrCancel);
  EXPECT_EQ(boxes.Caption(2), "ｴﾗｰ");
}

// The test main's own answer: a box nobody expected fails the running test, also an error box
// that the application's handler shows for an event.
TEST(FormsDialogs, ABoxNoTestExpectedFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(ShowMessage("x"), "unexpected message box");
  EXPECT_NONFATAL_FAILURE(
      {
        TTimer timer(nullptr);
        bool ticked = false;
        timer.SetInterval(1);
        timer.OnTimer = [&](TObject*) {
          timer.SetEnabled(false);
          ticked = true;
          throw Exception("stray"_sj);
        };
        SpinUntil([&] { return ticked; });
      },
      "ｴﾗｰ: stray");
}

namespace {
// What a real box (no hook answers it) shows, read while it is open; it is then closed.
struct ShownBox {
  std::string text;
  std::vector<std::string> buttons;  // sorted
};
ShownBox ShowRealBox(const std::function<void()>& Open) {
  ShownBox shown;
  TMessageBoxHook previous = SetMessageBoxHook(nullptr);
  InspectModal<QMessageBox>(Open, [&](QMessageBox* Box) {
    shown.text = Box->text().toStdString();
    for (QAbstractButton* b : Box->buttons()) shown.buttons.push_back(b->text().toStdString());
    std::sort(shown.buttons.begin(), shown.buttons.end());
    Box->reject();
  });
  SetMessageBoxHook(std::move(previous));
  return shown;
}

struct BreakCase {
  const char* name;
  const char* lineBreak;
  friend void PrintTo(const BreakCase& C, std::ostream* Os) { *Os << C.name; }
};
class BoxLineBreaks : public ::testing::TestWithParam<BreakCase> {};

}  // namespace

// Every kind of line break is one break in the box: two in a row are two.
TEST_P(BoxLineBreaks, EachBreakIsOneLine) {
  const std::string br = GetParam().lineBreak;
  ShownBox shown = ShowRealBox([&] { ShowMessage("<ラッキーカラー>"_sj + br + "赤色"_sj + br + br + "end"); });
  EXPECT_EQ(shown.text, "<ラッキーカラー>\n赤色\n\nend");
}

INSTANTIATE_TEST_SUITE_P(Kinds, BoxLineBreaks,
                         ::testing::Values(BreakCase{"CrLf", "\r\n"}, BreakCase{"LfCr", "\n\r"},
                                           BreakCase{"Lf", "\n"}, BreakCase{"Cr", "\r"}),
                         [](const auto& Info) { return std::string(Info.param.name); });

// Qt's own texts come in the user's language (Japanese under the tests' locale); the boxes keep
// their own button texts.
TEST(FormsDialogs, QtTextsInTheUsersLanguageTheBoxesButtonsAsTheyAre) {
  QDialogButtonBox standard(QDialogButtonBox::Cancel);
  EXPECT_EQ(standard.button(QDialogButtonBox::Cancel)->text().toStdString(), "キャンセル");
  ShownBox confirm = ShowRealBox([] { MessageDlg("x", mtConfirmation, {mbOK, mbCancel}, 0); });
  EXPECT_EQ(confirm.buttons, (std::vector<std::string>{"OK", "ｷｬﾝｾﾙ"}));
  ShownBox plain = ShowRealBox([] { ShowMessage("x"); });
  EXPECT_EQ(plain.buttons, std::vector<std::string>{"OK"});
}

namespace {
class StartForm;
StartForm* g_startForm = nullptr;
class StartForm : public TForm {
 public:
  explicit StartForm(TComponent* AOwner) : TForm(AOwner) {
    OnCreate = [this](TObject*) {
      referenceSetAtCreate = g_startForm == this;
      throw Exception("作成エラー"_sj);
    };
    OnActivate = [this](TObject*) {
      ++activations;
      Close();  // the main form's close ends the program
    };
  }
  bool referenceSetAtCreate = false;
  int activations = 0;
};
}  // namespace

TEST(FormsApplication, CreateFormSetsTheReferenceBeforeTheCreationStepAndRunEndsWithTheMainForm) {
  MessageBoxRecorder boxes;
  {
    TApplication app;
    app.CreateForm(g_startForm);
    ASSERT_NE(g_startForm, nullptr);
    EXPECT_TRUE(g_startForm->referenceSetAtCreate);
    EXPECT_EQ(app.MainForm(), g_startForm);
    ASSERT_EQ(boxes.Boxes.size(), 1u);  // the creation step's error was shown; the form exists
    EXPECT_EQ(boxes.Text(0), "作成エラー");
    app.Run();
    EXPECT_TRUE(app.Terminated());
    EXPECT_EQ(g_startForm->activations, 1);
  }
  EXPECT_NE(Application, nullptr);  // the shared application is back
}

TEST(FormsIcon, IconsReadFromIconFilesAndBitmaps) {
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(Qt::red);
  for (const char* format : {"ICO", "BMP", "PNG"}) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(img.save(&buf, format)) << format;
    TIcon icon;
    EXPECT_TRUE(icon.Empty());
    icon.LoadFromBytes(AnsiString(bytes.constData(), static_cast<size_t>(bytes.size())));
    EXPECT_FALSE(icon.Empty()) << format;
    EXPECT_EQ(icon.Width(), 32) << format;
  }
  TIcon icon;
  EXPECT_THROW(icon.LoadFromBytes("not a picture"), EInvalidGraphic);
  EXPECT_TRUE(icon.Empty());
  TForm form(nullptr);
  form.Show();
  EXPECT_TRUE(form.Handle()->windowIcon().isNull());
}
