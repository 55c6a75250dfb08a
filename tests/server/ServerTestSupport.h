#pragma once
// The server window in a test: a temporary program folder, the shell and the message boxes
// answered by stand-ins, and plain TCP clients on 127.0.0.x.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"
#include "platform/shell/ShellSeam.h"
#include "server/Unit1.h"
#include "tests/support/FormsTestUtil.h"

namespace servertest {

using korinhub::TForm1;
using korinta::test::SpinUntil;

// A plain client connected to 127.0.0.1:Port from the loopback address From; a receive buffer
// size other than 0 is set before the connect (a small one keeps the window it offers small).
class RawClient {
 public:
  RawClient(int Port, const char* From = "127.0.0.1", int ReceiveBuffer = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (ReceiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &ReceiveBuffer, sizeof ReceiveBuffer);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, From, &local.sin_addr);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(Port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  }
  ~RawClient() { Close(); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool Connected() const { return connected_; }
  bool Send(const std::string& Bytes) {
    return ::send(fd_, Bytes.data(), Bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(Bytes.size());
  }
  // What has come once at least Count bytes are there (or the time is up); all of it, so that a
  // test sees bytes beyond those it waited for.
  std::string Read(size_t Count) {
    std::string got;
    SpinUntil([&] {
      Drain(got);
      return got.size() >= Count || eof_;
    });
    return got;
  }
  // Runs the event loop until the server has closed the connection; true for an orderly close
  // with nothing unread before it.
  bool WaitClosed() {
    std::string rest;
    SpinUntil([&] {
      Drain(rest);
      return eof_ || error_ != 0;
    });
    return eof_ && error_ == 0 && rest.empty();
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  void Drain(std::string& Into) {
    char buf[4096];
    for (;;) {
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n > 0) {
        Into.append(buf, static_cast<size_t>(n));
        continue;
      }
      if (n == 0) eof_ = true;
      else if (errno != EAGAIN && errno != EWOULDBLOCK) error_ = errno;
      return;
    }
  }

  int fd_ = -1;
  bool connected_ = false;
  bool eof_ = false;
  int error_ = 0;
};

// The own address as the socket component finds it.
inline std::string HostAddress() {
  TTCPServer probe(nullptr);
  return probe.LocalHostAddress();
}

inline std::string ListeningText(const std::string& Port) {
  return HostAddress() + "  port: " + Port + " 番で待機中です";
}

class ServerWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    korinhub::RegisterServerClasses();
    ASSERT_TRUE(dir_.isValid());
    folder_ = FromSystemPath(dir_.path().toStdString()) + "/";
    SetProgramFileNameForTesting(folder_ + "Korinhub");
  }
  void TearDown() override {
    if (form_) form_->Free();
    form_ = nullptr;
    korinta::test::ProcessEvents();
    SetProgramFileNameForTesting(AnsiString());
  }

  AnsiString IniPath() const { return folder_ + "Korinta.ini"; }
  void WriteIni() { SaveFileBytes(IniPath(), "[NetWork]\r\nServer=127.0.0.1\r\n"); }

  // A window as the program creates it (not shown yet: its start step has not run).
  TForm1* NewForm() {
    form_ = new TForm1(nullptr);
    form_->AfterConstruction();
    return form_;
  }
  // A window shown with Port typed into Edit1: its first activation runs the start step. "0"
  // lets the system pick a free port.
  TForm1* Start(const char* Port = "0") {
    NewForm();
    form_->Edit1->SetText(Port);
    form_->Show();
    return form_;
  }
  // A started window whose timer will not hide it.
  TForm1* StartKeptVisible(const char* Port = "0") {
    NewForm();
    form_->HiddenOnce = true;
    form_->Edit1->SetText(Port);
    form_->Show();
    return form_;
  }

  int Port() const { return StrToInt(form_->TCPServer1->LocalPort(form_->TCPServer1->SocketHandle())); }
  std::string Status() const { return SjisToUtf8(form_->StatusBar1->SimpleText()); }
  std::vector<std::string> Lines() const {
    std::vector<std::string> v;
    for (int i = 0; i < form_->ListBox1->Items()->Count(); ++i) v.push_back(form_->ListBox1->Items()->Strings(i));
    return v;
  }
  bool Listening() const { return form_->TCPServer1->SocketState() == ssListening; }

  // A client accepted by the window (its line is in the list).
  std::unique_ptr<RawClient> Connect(const char* From = "127.0.0.1", int ReceiveBuffer = 0) {
    const int before = form_->ListBox1->Items()->Count();
    auto c = std::make_unique<RawClient>(Port(), From, ReceiveBuffer);
    EXPECT_TRUE(c->Connected());
    EXPECT_TRUE(SpinUntil([&] { return form_->ListBox1->Items()->Count() == before + 1; }));
    return c;
  }
  // Closes a client and waits until the window has handled it.
  void Leave(std::unique_ptr<RawClient>& Client) {
    const int before = form_->TCPServer1->Clients().Count();
    Client.reset();
    EXPECT_TRUE(SpinUntil([&] { return form_->TCPServer1->Clients().Count() == before - 1; }));
  }

  QTemporaryDir dir_;
  AnsiString folder_;
  TShellSeam seam_;
  korinta::test::MessageBoxRecorder boxes_;
  TForm1* form_ = nullptr;
};

}  // namespace servertest
