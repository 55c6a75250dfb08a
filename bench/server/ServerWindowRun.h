#pragma once
// The real server window for a benchmark: its own program folder with a settings file (so no
// first-start question), listening on a port the system picks, shown but never hidden by its
// start-up timer. Freed with the run.
#include <QTemporaryDir>

#include "platform/net/WSocket.h"
#include "platform/rtl/SysUtils.h"
#include "server/Unit1.h"

namespace server_bench {

class TServerWindowRun {
 public:
  TServerWindowRun() {
    korinhub::RegisterServerClasses();
    const AnsiString folder = FromSystemPath(FDir.path().toStdString()) + "/";
    SaveFileBytes(folder + "Korinta.ini", "[NetWork]\r\nServer=127.0.0.1\r\n");
    SetProgramFileNameForTesting(folder + "Korinhub");
    FForm = new korinhub::TForm1(nullptr);
    FForm->AfterConstruction();
    FForm->HiddenOnce = true;
    FForm->Edit1->SetText("0");
    FForm->Show();
  }
  ~TServerWindowRun() {
    FForm->Free();
    SetProgramFileNameForTesting(AnsiString());
  }
  TServerWindowRun(const TServerWindowRun&) = delete;
  TServerWindowRun& operator=(const TServerWindowRun&) = delete;

  korinhub::TForm1* Form() const { return FForm; }
  TTCPServer* Server() const { return FForm->TCPServer1; }
  bool Listening() const { return Server()->SocketState() == ssListening; }

 private:
  QTemporaryDir FDir;
  korinhub::TForm1* FForm = nullptr;
};

}  // namespace server_bench
