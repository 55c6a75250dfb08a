// The floor of the client's start-up: reads the store named by the first argument, decodes it
// from Shift-JIS with iconv, keeps the text and maps a frameless 640x423 window.
#include <QApplication>
#include <QWidget>

#include <iconv.h>

#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::string bytes;
  if (argc > 1) {
    std::ifstream in(argv[1], std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::string text(bytes.size() * 3 / 2 + 16, '\0');
  iconv_t cd = iconv_open("UTF-8", "CP932");
  char* from = bytes.data();
  size_t left = bytes.size();
  char* to = text.data();
  size_t room = text.size();
  iconv(cd, &from, &left, &to, &room);
  iconv_close(cd);
  text.resize(text.size() - room);
  QWidget w(nullptr, Qt::FramelessWindowHint);
  w.setWindowTitle("Korinta");
  w.resize(640, 423);
  w.show();
  return app.exec();
}
