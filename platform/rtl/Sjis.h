#pragma once
// Conversion between the source's UTF-8, Qt's UTF-16 and the programs' Shift-JIS (CP932) bytes.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/rtl/AnsiString.h"

class QString;

// Strict: text that CP932 cannot hold raises EConvertError naming it.
AnsiString Utf8ToSjis(std::string_view utf8);
AnsiString QStringToSjis(const QString& text);
// Lenient: a character CP932 cannot hold becomes "?" (for text that must not fail, such as titles).
AnsiString QStringToSjisLossy(const QString& text);

// Decoding never fails: a byte sequence that is no CP932 character becomes U+FFFD.
std::string SjisToUtf8(std::string_view sjis);
QString SjisToQString(std::string_view sjis);

// True for a byte that opens a double-byte character.
bool IsSjisLeadByte(unsigned char b);

// Appends the UTF-8 bytes of a code point (at most U+10FFFF) to Out.
void AppendUtf8(std::string& Out, char32_t CodePoint);

namespace sjis_detail {
template <std::size_t N>
struct Utf8Literal {
  char text[N];
  constexpr Utf8Literal(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
  constexpr std::string_view view() const { return {text, N - 1}; }
};
}  // namespace sjis_detail

// "…"_sj: a system text written in the source, converted to CP932 once per literal.
template <sjis_detail::Utf8Literal L>
const AnsiString& operator""_sj() {
  static const AnsiString converted = Utf8ToSjis(L.view());
  return converted;
}
