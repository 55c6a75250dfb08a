/*
 * Turns description text into an ObjectNode tree by recursive descent over one cursor. ParseRoot
 * reads a single object and rejects anything after it. ParseObject reads the header and hands the
 * body to ParseBody, which mixes property assignments and nested objects until "end". ParseValue
 * picks strings, sets, lists, binary data, collections, numbers or identifiers from the first
 * character. FPos and FLine always move together, and each look-ahead that backs off restores
 * both; Nest bounds recursion by MaxNestingDepth, and every failure goes through the reader's
 * Error, which does not return.
 */
#include "platform/forms/DescriptionParser.h"

#include <cmath>

#include "platform/rtl/Sjis.h"

using streaming_detail::ObjectNode;

namespace {
class Parser {
 public:
  // Keeps references to Text and Reader, so both must outlive the parser; ParseDescription uses it
  // as a temporary within one expression.
  Parser(const std::string& Text, const TReader& Reader, bool Utf8Strings)
      : FText(Text), FReader(Reader), FUtf8Strings(Utf8Strings) {}

  // Blank lines and // comments may surround the root object, but any other trailing text is an
  // error.
  ObjectNode ParseRoot() {
    SkipSpace();
    ObjectNode root = ParseObject();
    SkipSpace();
    if (FPos < FText.size()) Error("end の後に記述があります"_sj);
    return root;
  }

 private:
  // Reports FLine, the cursor's line at the moment of failure, which may lie after the start of
  // the construct being read.
  [[noreturn]] void Error(const AnsiString& message) const { FReader.Error(FLine, message); }

  // One more level of objects, lists and collections while it lives.
  class Nest {
   public:
    // The depth is checked before it is raised, so at most MaxNestingDepth levels are ever live.
    explicit Nest(Parser& p) : FParser(p) {
      if (FParser.FDepth >= MaxNestingDepth) FParser.Error("入れ子が深すぎます"_sj);
      ++FParser.FDepth;
    }
    ~Nest() { --FParser.FDepth; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;

   private:
    Parser& FParser;
  };

  // Only '\n' advances FLine, so CR LF counts once and a lone CR not at all; a // comment stops at
  // its newline and leaves it for the next pass to count.
  void SkipSpace() {
    while (FPos < FText.size()) {
      char c = FText[FPos];
      if (c == '\n') {
        ++FLine;
        ++FPos;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++FPos;
      } else if (c == '/' && FPos + 1 < FText.size() && FText[FPos + 1] == '/') {
        while (FPos < FText.size() && FText[FPos] != '\n') ++FPos;
      } else {
        break;
      }
    }
  }

  // ASCII only: bytes of 0x80 and above never start or continue an identifier.
  static bool IdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
  static bool IdentChar(char c) { return IdentStart(c) || (c >= '0' && c <= '9'); }

  bool PeekIdent() {
    SkipSpace();
    return FPos < FText.size() && IdentStart(FText[FPos]);
  }

  // An identifier, dots allowed between parts when Dotted.
  AnsiString Ident(bool dotted) {
    // A dot joins parts only when a letter or underscore follows it, so "Font.Name" is one
    // identifier while "A." and "A.1" stop before the dot.
    SkipSpace();
    if (FPos >= FText.size() || !IdentStart(FText[FPos])) Error("識別子がありません"_sj);
    size_t start = FPos;
    for (;;) {
      while (FPos < FText.size() && IdentChar(FText[FPos])) ++FPos;
      if (dotted && FPos + 1 < FText.size() && FText[FPos] == '.' && IdentStart(FText[FPos + 1])) {
        ++FPos;
        continue;
      }
      break;
    }
    return FText.substr(start, FPos - start);
  }

  // Only the text's A–Z are folded to lower case, so word must be given in lower case; on failure
  // FPos stays at the token, past the skipped space.
  bool Keyword(const char* word) {
    SkipSpace();
    size_t n = std::char_traits<char>::length(word);
    if (FText.size() - FPos < n) return false;
    for (size_t i = 0; i < n; ++i) {
      char a = FText[FPos + i], b = word[i];
      if (a >= 'A' && a <= 'Z') a += 0x20;
      if (a != b) return false;
    }
    // A match that is only the prefix of a longer identifier fails, e.g. "object" against
    // "objects".
    if (FPos + n < FText.size() && IdentChar(FText[FPos + n])) return false;
    FPos += n;
    return true;
  }

  void Expect(char c) {
    SkipSpace();
    if (FPos >= FText.size() || FText[FPos] != c) Error(Format("'%s' がありません"_sj, AnsiString(1, c)));
    ++FPos;
  }

  bool Take(char c) {
    SkipSpace();
    if (FPos < FText.size() && FText[FPos] == c) {
      ++FPos;
      return true;
    }
    return false;
  }

  ObjectNode ParseObject() {
    Nest nest(*this);
    ObjectNode node;
    SkipSpace();
    // Line and Start are taken after skipping space, so Start is the offset of the keyword itself;
    // "object A: TB" gives Name A and ClassName TB, while "object TB" gives only ClassName.
    node.Line = FLine;
    node.Start = FPos;
    // Any of the three keywords opens an object; the node does not record which one was used.
    if (!Keyword("object") && !Keyword("inherited") && !Keyword("inline")) Error("object がありません"_sj);
    AnsiString first = Ident(false);
    if (Take(':')) {
      node.Name = first;
      node.ClassName = Ident(false);
    } else {
      node.ClassName = first;
    }
    ParseBody(node.Props, &node);
    return node;
  }

  // Properties (and, for an object, nested objects) up to "end".
  void ParseBody(std::vector<TPropertyAssignment>& props, ObjectNode* node) {
    // propsEnded flips at the first nested object, so PropsEnd is that object's keyword offset, or
    // the offset of "end" when there is none; properties after a nested object still go into
    // Props.
    bool propsEnded = false;
    for (;;) {
      SkipSpace();
      if (FPos >= FText.size()) Error("end がありません"_sj);
      size_t save = FPos;
      int saveLine = FLine;
      if (Keyword("end")) {
        if (node && !propsEnded) node->PropsEnd = save;
        return;
      }
      // For collection items node is null, so a keyword here is read as a property name instead
      // and must be followed by '='.
      if (node && (Keyword("object") || Keyword("inherited") || Keyword("inline"))) {
        // Keyword has consumed the word; rewinding lets ParseObject read it again and record its
        // own Start.
        FPos = save;
        FLine = saveLine;
        if (!propsEnded) node->PropsEnd = save;
        propsEnded = true;
        node->Children.push_back(ParseObject());
        continue;
      }
      TPropertyAssignment a;
      a.Line = FLine;
      a.Name = Ident(true);
      Expect('=');
      SkipSpace();
      // The span starts at the value's first character and ends where ParseValue left FPos, so
      // ValueSpans stays parallel to Props for object bodies.
      size_t valueStart = FPos;
      a.Value = ParseValue();
      if (node) node->ValueSpans.emplace_back(valueStart, FPos);
      props.push_back(std::move(a));
    }
  }

  // A character code with one more digit; it stays above U+10FFFF once there, never wraps.
  static unsigned long CodeDigit(unsigned long Code, unsigned Base, int Digit) {
    // E.g. #99999999999 reaches 0x110000 after seven digits, stays there for the rest, and is then
    // rejected by the caller's range check.
    return std::min(Code * Base + static_cast<unsigned long>(Digit), 0x110000UL);
  }

  // 'quoted' and #nnn parts, joined; then "+" and more parts.
  std::string StringParts() {
    // Quoted bytes are copied as they stand in the text and a doubled quote gives one quote, so
    // 'it''s' yields it's; #codes are appended as UTF-8.
    std::string utf8;
    for (;;) {
      SkipSpace();
      bool any = false;
      while (FPos < FText.size() && (FText[FPos] == '\'' || FText[FPos] == '#')) {
        any = true;
        if (FText[FPos] == '\'') {
          ++FPos;
          for (;;) {
            // A quoted run may not cross a line break.
            if (FPos >= FText.size() || FText[FPos] == '\n') Error("文字列が閉じていません"_sj);
            if (FText[FPos] == '\'') {
              if (FPos + 1 < FText.size() && FText[FPos + 1] == '\'') {
                utf8 += '\'';
                FPos += 2;
                continue;
              }
              ++FPos;
              break;
            }
            utf8 += FText[FPos++];
          }
        } else {
          ++FPos;
          unsigned long cp = 0;
          size_t start = FPos;
          // #$41 reads the digits as hexadecimal and #65 as decimal, and both give the same code;
          // a bare # with no digits fails below.
          if (FPos < FText.size() && FText[FPos] == '$') {
            ++FPos;
            while (FPos < FText.size() && std::isxdigit(static_cast<unsigned char>(FText[FPos])))
              cp = CodeDigit(cp, 16, std::stoi(std::string(1, FText[FPos++]), nullptr, 16));
          } else {
            while (FPos < FText.size() && FText[FPos] >= '0' && FText[FPos] <= '9') cp = CodeDigit(cp, 10, FText[FPos++] - '0');
          }
          if (FPos == start || cp > 0x10FFFF) Error("文字コードが正しくありません"_sj);
          AppendUtf8(utf8, static_cast<char32_t>(cp));
        }
      }
      if (!any) Error("文字列がありません"_sj);
      size_t save = FPos;
      int saveLine = FLine;
      // "+" joins only when another quoted part or #code follows; otherwise cursor and line go
      // back before the "+", so the caller meets it as the next token. E.g. 'a' + #66 yields aB.
      if (Take('+')) {
        SkipSpace();
        if (FPos < FText.size() && (FText[FPos] == '\'' || FText[FPos] == '#')) continue;
      }
      FPos = save;
      FLine = saveLine;
      return utf8;
    }
  }

  TValue ParseValue() {
    SkipSpace();
    TValue v;
    // The value's line is taken after skipping space, so it is the line of its first character.
    v.Line = FLine;
    if (FPos >= FText.size()) Error("値がありません"_sj);
    char c = FText[FPos];
    if (c == '\'' || c == '#') {
      v.Kind = vaString;
      std::string utf8 = StringParts();
      // With Utf8Strings the UTF-8 is kept; otherwise it becomes Shift-JIS, and a conversion
      // Exception is reported through Error so it carries the line.
      if (FUtf8Strings) {
        v.Str = std::move(utf8);
        return v;
      }
      try {
        v.Str = Utf8ToSjis(utf8);
      } catch (const Exception& e) {
        Error(e.Message());
      }
      return v;
    }
    // "[]" is an empty set; otherwise plain identifiers separated by commas, with no trailing
    // comma allowed.
    if (c == '[') {
      ++FPos;
      v.Kind = vaSet;
      if (!Take(']')) {
        do v.Idents.push_back(Ident(false));
        while (Take(','));
        Expect(']');
      }
      return v;
    }
    // The comma after each item is optional, so "(1 2)" and "(1, 2,)" both give two items, but
    // "(,)" fails.
    if (c == '(') {
      Nest nest(*this);
      ++FPos;
      v.Kind = vaList;
      while (!Take(')')) {
        v.List.push_back(ParseValue());
        Take(',');
      }
      return v;
    }
    // Hex digits pair into bytes in Str, high digit first, with whitespace allowed anywhere, even
    // inside a pair: "{4 1}" gives one byte 0x41. Newlines are counted here because SkipSpace is
    // not used, so // is not a comment inside braces.
    if (c == '{') {
      ++FPos;
      v.Kind = vaBinary;
      int nibble = -1;
      for (;;) {
        if (FPos >= FText.size()) Error("} がありません"_sj);
        char h = FText[FPos++];
        if (h == '}') break;
        if (h == '\n') {
          ++FLine;
          continue;
        }
        if (h == ' ' || h == '\t' || h == '\r') continue;
        int d;
        if (h >= '0' && h <= '9') d = h - '0';
        else if (h >= 'A' && h <= 'F') d = h - 'A' + 10;
        else if (h >= 'a' && h <= 'f') d = h - 'a' + 10;
        else Error("16進数の値が正しくありません"_sj);
        if (nibble < 0) {
          nibble = d;
        } else {
          v.Str += static_cast<char>((nibble << 4) | d);
          nibble = -1;
        }
      }
      // A digit left without its partner fails rather than being dropped.
      if (nibble >= 0) Error("16進数の桁が奇数です"_sj);
      return v;
    }
    // Each "item … end" body is parsed without a node, so items hold only properties and record no
    // spans.
    if (c == '<') {
      Nest nest(*this);
      ++FPos;
      v.Kind = vaCollection;
      while (!Take('>')) {
        if (!Keyword("item")) Error("item がありません"_sj);
        std::vector<TPropertyAssignment> item;
        ParseBody(item, nullptr);
        v.Items.push_back(std::move(item));
      }
      return v;
    }
    if (c == '-' || c == '+' || c == '$' || (c >= '0' && c <= '9')) return Number(v);
    if (IdentStart(c)) {
      v.Kind = vaIdent;
      v.Str = Ident(true);
      return v;
    }
    Error("値が正しくありません"_sj);
  }

  TValue Number(TValue v) {
    bool negative = false;
    if (FText[FPos] == '-' || FText[FPos] == '+') {
      negative = FText[FPos] == '-';
      ++FPos;
    }
    // Hex values are limited to 48 bits, checked after each digit so x cannot wrap: $1000000000000
    // (13 digits) fails. The sign applies afterwards, so -$FF gives -255.
    if (FPos < FText.size() && FText[FPos] == '$') {
      ++FPos;
      unsigned long long x = 0;
      size_t start = FPos;
      while (FPos < FText.size() && std::isxdigit(static_cast<unsigned char>(FText[FPos]))) {
        char h = FText[FPos++];
        int d = h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10;
        x = x * 16 + static_cast<unsigned>(d);
        if (x > 0xFFFFFFFFFFFFull) Error("数値が大きすぎます"_sj);
      }
      if (FPos == start) Error("数値が正しくありません"_sj);
      v.Kind = vaInteger;
      v.Int = negative ? -static_cast<long long>(x) : static_cast<long long>(x);
      return v;
    }
    // A '.' counts only when a digit follows, so "1." stops at the dot; e or E counts after at
    // least one digit and may take one sign. E.g. "-2.5e3" gives vaFloat -2500 and "12" gives
    // vaInteger 12.
    size_t start = FPos;
    bool isFloat = false;
    while (FPos < FText.size()) {
      char d = FText[FPos];
      if (d >= '0' && d <= '9') {
        ++FPos;
      } else if (d == '.' && FPos + 1 < FText.size() && FText[FPos + 1] >= '0' && FText[FPos + 1] <= '9') {
        isFloat = true;
        ++FPos;
      } else if ((d == 'e' || d == 'E') && FPos > start) {
        isFloat = true;
        ++FPos;
        if (FPos < FText.size() && (FText[FPos] == '-' || FText[FPos] == '+')) ++FPos;
      } else {
        break;
      }
    }
    if (FPos == start) Error("数値が正しくありません"_sj);
    // Out-of-range or malformed text makes stod or stoll throw, and that becomes a parse error
    // with the current line.
    std::string text = FText.substr(start, FPos - start);
    try {
      if (isFloat) {
        v.Kind = vaFloat;
        v.Float = std::stod(text);
        if (negative) v.Float = -v.Float;
      } else {
        v.Kind = vaInteger;
        v.Int = std::stoll(text);
        if (negative) v.Int = -v.Int;
      }
    } catch (const std::exception&) {
      Error("数値が正しくありません"_sj);
    }
    return v;
  }

  // FPos is a byte offset into FText, never past its end; FLine starts at 1; FDepth counts the
  // live Nest objects.
  const std::string& FText;
  const TReader& FReader;
  bool FUtf8Strings;
  size_t FPos = 0;
  int FLine = 1;
  int FDepth = 0;
};
}  // namespace

ObjectNode streaming_detail::ParseDescription(const std::string& Utf8Text, const TReader& Reader,
                                              bool Utf8Strings) {
  return Parser(Utf8Text, Reader, Utf8Strings).ParseRoot();
}
