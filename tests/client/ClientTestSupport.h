#pragma once
// The client's five windows in a test: made as the program makes them, in a temporary program
// folder, with the shell and the message boxes answered by stand-ins. A box a test did not
// announce with ExpectBoxes fails it.
#include <gtest/gtest.h>

#include <QTimer>
#include <QTemporaryDir>

#include <functional>
#include <string>
#include <vector>

#include "client/ScheduleStore.h"
#include "client/Unit1.h"
#include "client/Unit2.h"
#include "client/Unit3.h"
#include "client/Unit4.h"
#include "client/Unit5.h"
#include "platform/rtl/Guard.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"
#include "platform/shell/ShellSeam.h"
#include "tests/support/FormsTestUtil.h"

namespace clienttest {

using namespace korinta;
using korinta::test::SpinUntil;

inline std::string Utf8(const AnsiString& S) { return SjisToUtf8(S); }
inline AnsiString Sj(const std::string& Utf8Text) { return Utf8ToSjis(Utf8Text); }

inline std::vector<std::string> Lines(const TStrings* S) {
  std::vector<std::string> v;
  for (int i = 0; i < S->Count(); ++i) v.push_back(Utf8(S->Get(i)));
  return v;
}

class ClientWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterClientClasses();
    ASSERT_TRUE(FDir.isValid());
    FFolder = FromSystemPath(FDir.path().toStdString()) + "/";
    SetProgramFileNameForTesting(FFolder + "Korinta");
  }
  void TearDown() override {
    FreeWindows();
    SetProgramFileNameForTesting(AnsiString());
    std::string texts;
    for (size_t i = 0; i < FBoxes.Boxes.size(); ++i) texts += "\n  " + FBoxes.Caption(i) + ": " + FBoxes.Text(i);
    EXPECT_EQ(FBoxes.Boxes.size(), FExpectedBoxes) << "message boxes:" << texts;
  }

  // Runs Action once Form is shown modally (from inside its modal loop). A form that never
  // comes runs nothing; the watch ends with the windows.
  QTimer* WhenModal(TCustomForm* Form, std::function<void()> Action) {
    auto* timer = new QTimer;
    FWatches.push_back(timer);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, Form, Action] {
      if (!Form->Modal() || !Form->Visible()) return;
      timer->stop();
      // As an event handler runs: an error is shown in the error box and ends only this action.
      RunGuarded(Action);
    });
    timer->start();
    return timer;
  }

  // Frees the five windows, the dialogs first.
  void FreeWindows() {
    for (QTimer* t : FWatches) delete t;
    FWatches.clear();
    for (TForm* f : {static_cast<TForm*>(Form5), static_cast<TForm*>(Form4), static_cast<TForm*>(Form3),
                     static_cast<TForm*>(Form2), static_cast<TForm*>(Form1)})
      if (f) f->Free();
    Form1 = nullptr;
    Form2 = nullptr;
    Form3 = nullptr;
    Form4 = nullptr;
    Form5 = nullptr;
    korinta::test::ProcessEvents();
  }

  // The test expects Count more message boxes than announced so far.
  void ExpectBoxes(size_t Count) { FExpectedBoxes += Count; }

  AnsiString Path(const char* Name) const { return FFolder + Name; }
  void Write(const char* Name, const std::string& Utf8Text) { SaveFileBytes(Path(Name), Sj(Utf8Text)); }
  std::string Read(const char* Name) const { return Utf8(LoadFileBytes(Path(Name))); }
  bool Exists(const char* Name) const { return FileExists(Path(Name)); }
  void WriteIni(const std::string& Utf8Text) { Write("Korinta.ini", Utf8Text); }
  void WriteLocalIni() { WriteIni("[NetWork]\r\nLocal=1\r\n"); }

  // The five windows made in the program's order, each global set before its creation step.
  void Create() {
    Make(Form1);
    Make(Form2);
    Make(Form3);
    Make(Form4);
    Make(Form5);
  }
  // Shows the main window; a settings dialog coming meanwhile fails the test (and is closed, so
  // that the start goes on).
  void ShowMain() {
    QTimer* unexpected = WhenModal(Form5, [] {
      ADD_FAILURE() << "the settings dialog came at the start";
      Form5->Close();
    });
    Form1->Show();
    std::erase(FWatches, unexpected);
    delete unexpected;
  }
  // Made and shown: the main window's first activation runs its activation step.
  void Start() {
    Create();
    ShowMain();
    korinta::test::ProcessEvents();
  }

  std::string Status() const { return Utf8(Form1->StatusBar1->Panels()->Items(0)->Text()); }
  std::vector<std::string> ListLines() const { return Lines(Form1->ListBox1->Items()); }
  std::vector<std::string> StoreLines() const { return Lines(Form1->MonthlyCalendar1->SpecialDayList()); }

  QTemporaryDir FDir;
  AnsiString FFolder;
  TShellSeam FSeam;
  korinta::test::MessageBoxRecorder FBoxes;
  size_t FExpectedBoxes = 0;
  std::vector<QTimer*> FWatches;

 private:
  template <class T>
  static void Make(T*& Reference) {
    T* form = new T(nullptr);
    Reference = form;
    form->AfterConstruction();
  }
};

}  // namespace clienttest
