/*
 * Converts text between UTF-8, QString and CP932 bytes through iconv. Converter wraps one iconv
 * descriptor for each direction and thread. Run converts in 4096-byte chunks and hands each
 * unconvertible sequence to a callback, which either gives up or appends a replacement and skips
 * bytes. Encoding to CP932 is either strict, throwing EConvertError, or lossy, with one "?" per
 * UTF-8 character. Decoding puts U+FFFD in place of each bad byte.
 */
#include "platform/rtl/Sjis.h"

#include <iconv.h>

#include <QString>
#include <cerrno>
#include <stdexcept>

#include "platform/rtl/SysUtils.h"

namespace {

class Converter {
 public:
  Converter(const char* to, const char* from) : FHandle(iconv_open(to, from)) {
    if (FHandle == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
  }
  ~Converter() { iconv_close(FHandle); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts In into Out. At a sequence that cannot be converted, OnBad(rest, out) appends a
  // replacement and returns how many input bytes to skip, or 0 to give up (Run returns false).
  template <class Bad>
  bool Run(std::string_view in, std::string& out, Bad onBad) {
    // Resets the shift state, so a conversion that stopped half way earlier leaves no state for
    // this one.
    iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
    out.clear();
    out.reserve(in.size() + in.size() / 2);
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    char buf[4096];
    while (left > 0) {
      char* dst = buf;
      size_t room = sizeof buf;
      size_t r = iconv(FHandle, &src, &left, &dst, &room);
      out.append(buf, static_cast<size_t>(dst - buf));
      // A result other than -1 means all input was converted and left is 0, which ends the loop.
      if (r != static_cast<size_t>(-1)) continue;
      // The buffer filled up: after its bytes were appended, the loop goes on with the remaining
      // input.
      if (errno == E2BIG) continue;
      size_t skip = onBad(std::string_view(src, left), out);
      if (skip == 0) return false;
      // A skip longer than the rest is clamped, so src never passes the end of the input.
      if (skip > left) skip = left;
      src += skip;
      left -= skip;
      iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
    }
    return true;
  }

 private:
  iconv_t FHandle;
};

Converter& ToSjis() {
  // An iconv descriptor carries conversion state, so each thread gets its own, opened on first
  // use.
  thread_local Converter c("CP932", "UTF-8");
  return c;
}
Converter& FromSjis() {
  thread_local Converter c("UTF-8", "CP932");
  return c;
}

size_t Utf8SequenceLength(std::string_view rest) {
  unsigned char b = static_cast<unsigned char>(rest.front());
  // The lead byte gives the length: 0xE3 gives 3 and 0xF0 gives 4, while a stray continuation byte
  // such as 0x81 counts as 1.
  size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
  return std::min(n, rest.size());
}

}  // namespace

AnsiString Utf8ToSjis(std::string_view utf8) {
  AnsiString out;
  if (!ToSjis().Run(utf8, out, [](std::string_view, std::string&) -> size_t { return 0; }))
    throw EConvertError(Format("'%s' には Shift-JIS (CP932) で表せない文字があります"_sj,
                               QStringToSjisLossy(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())))));
  return out;
}

AnsiString QStringToSjis(const QString& text) {
  QByteArray u = text.toUtf8();
  return Utf8ToSjis(std::string_view(u.constData(), static_cast<size_t>(u.size())));
}

AnsiString QStringToSjisLossy(const QString& text) {
  QByteArray u = text.toUtf8();
  AnsiString out;
  ToSjis().Run(std::string_view(u.constData(), static_cast<size_t>(u.size())), out,
               [](std::string_view rest, std::string& o) -> size_t {
                 o += '?';
                 return Utf8SequenceLength(rest);
               });
  return out;
}

bool IsSjisLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// For example, U+3042 takes the three-byte branch and gives E3 81 82.
void AppendUtf8(std::string& Out, char32_t Cp) {
  if (Cp < 0x80) {
    Out += static_cast<char>(Cp);
  } else if (Cp < 0x800) {
    Out += static_cast<char>(0xC0 | (Cp >> 6));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  } else if (Cp < 0x10000) {
    Out += static_cast<char>(0xE0 | (Cp >> 12));
    Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (Cp >> 18));
    Out += static_cast<char>(0x80 | ((Cp >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  }
}

std::string SjisToUtf8(std::string_view sjis) {
  std::string out;
  FromSjis().Run(sjis, out, [](std::string_view, std::string& o) -> size_t {
    // U+FFFD in UTF-8. Skipping one byte lets decoding start again at the next byte.
    o += "\xEF\xBF\xBD";
    return 1;
  });
  return out;
}

QString SjisToQString(std::string_view sjis) {
  std::string u = SjisToUtf8(sjis);
  return QString::fromUtf8(u.data(), static_cast<qsizetype>(u.size()));
}
