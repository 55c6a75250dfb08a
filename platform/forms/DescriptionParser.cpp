#include "platform/forms/DescriptionParser.h"

#include <cmath>

#include "platform/rtl/Sjis.h"

using streaming_detail::ObjectNode;

namespace {
class Parser {
 public:
  Parser(const std::string& Text, const TReader& Reader, bool Utf8Strings)
      : s_(Text), reader_(Reader), utf8Strings_(Utf8Strings) {}

  ObjectNode ParseRoot() {
    SkipSpace();
    ObjectNode root = ParseObject();
    SkipSpace();
    if (pos_ < s_.size()) Error("end の後に記述があります"_sj);
    return root;
  }

 private:
  [[noreturn]] void Error(const AnsiString& message) const { reader_.Error(line_, message); }

  // One more level of objects, lists and collections while it lives.
  class Nest {
   public:
    explicit Nest(Parser& p) : p_(p) {
      if (p_.depth_ >= MaxNestingDepth) p_.Error("入れ子が深すぎます"_sj);
      ++p_.depth_;
    }
    ~Nest() { --p_.depth_; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;

   private:
    Parser& p_;
  };

  void SkipSpace() {
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c == '\n') {
        ++line_;
        ++pos_;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++pos_;
      } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
      } else {
        break;
      }
    }
  }

  static bool IdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
  static bool IdentChar(char c) { return IdentStart(c) || (c >= '0' && c <= '9'); }

  bool PeekIdent() {
    SkipSpace();
    return pos_ < s_.size() && IdentStart(s_[pos_]);
  }

  // An identifier, dots allowed between parts when Dotted.
  AnsiString Ident(bool dotted) {
    SkipSpace();
    if (pos_ >= s_.size() || !IdentStart(s_[pos_])) Error("識別子がありません"_sj);
    size_t start = pos_;
    for (;;) {
      while (pos_ < s_.size() && IdentChar(s_[pos_])) ++pos_;
      if (dotted && pos_ + 1 < s_.size() && s_[pos_] == '.' && IdentStart(s_[pos_ + 1])) {
        ++pos_;
        continue;
      }
      break;
    }
    return s_.substr(start, pos_ - start);
  }

  bool Keyword(const char* word) {
    SkipSpace();
    size_t n = std::char_traits<char>::length(word);
    if (s_.size() - pos_ < n) return false;
    for (size_t i = 0; i < n; ++i) {
      char a = s_[pos_ + i], b = word[i];
      if (a >= 'A' && a <= 'Z') a += 0x20;
      if (a != b) return false;
    }
    if (pos_ + n < s_.size() && IdentChar(s_[pos_ + n])) return false;
    pos_ += n;
    return true;
  }

  void Expect(char c) {
    SkipSpace();
    if (pos_ >= s_.size() || s_[pos_] != c) Error(Format("'%s' がありません"_sj, AnsiString(1, c)));
    ++pos_;
  }

  bool Take(char c) {
    SkipSpace();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  ObjectNode ParseObject() {
    Nest nest(*this);
    ObjectNode node;
    SkipSpace();
    node.Line = line_;
    node.Start = pos_;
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
    bool propsEnded = false;
    for (;;) {
      SkipSpace();
      if (pos_ >= s_.size()) Error("end がありません"_sj);
      size_t save = pos_;
      int saveLine = line_;
      if (Keyword("end")) {
        if (node && !propsEnded) node->PropsEnd = save;
        return;
      }
      if (node && (Keyword("object") || Keyword("inherited") || Keyword("inline"))) {
        pos_ = save;
        line_ = saveLine;
        if (!propsEnded) node->PropsEnd = save;
        propsEnded = true;
        node->Children.push_back(ParseObject());
        continue;
      }
      TPropertyAssignment a;
      a.Line = line_;
      a.Name = Ident(true);
      Expect('=');
      SkipSpace();
      size_t valueStart = pos_;
      a.Value = ParseValue();
      if (node) node->ValueSpans.emplace_back(valueStart, pos_);
      props.push_back(std::move(a));
    }
  }

  // A character code with one more digit; it stays above U+10FFFF once there, never wraps.
  static unsigned long CodeDigit(unsigned long Code, unsigned Base, int Digit) {
    return std::min(Code * Base + static_cast<unsigned long>(Digit), 0x110000UL);
  }

  // 'quoted' and #nnn parts, joined; then "+" and more parts.
  std::string StringParts() {
    std::string utf8;
    for (;;) {
      SkipSpace();
      bool any = false;
      while (pos_ < s_.size() && (s_[pos_] == '\'' || s_[pos_] == '#')) {
        any = true;
        if (s_[pos_] == '\'') {
          ++pos_;
          for (;;) {
            if (pos_ >= s_.size() || s_[pos_] == '\n') Error("文字列が閉じていません"_sj);
            if (s_[pos_] == '\'') {
              if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
                utf8 += '\'';
                pos_ += 2;
                continue;
              }
              ++pos_;
              break;
            }
            utf8 += s_[pos_++];
          }
        } else {
          ++pos_;
          unsigned long cp = 0;
          size_t start = pos_;
          if (pos_ < s_.size() && s_[pos_] == '$') {
            ++pos_;
            while (pos_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[pos_])))
              cp = CodeDigit(cp, 16, std::stoi(std::string(1, s_[pos_++]), nullptr, 16));
          } else {
            while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') cp = CodeDigit(cp, 10, s_[pos_++] - '0');
          }
          if (pos_ == start || cp > 0x10FFFF) Error("文字コードが正しくありません"_sj);
          AppendUtf8(utf8, static_cast<char32_t>(cp));
        }
      }
      if (!any) Error("文字列がありません"_sj);
      size_t save = pos_;
      int saveLine = line_;
      if (Take('+')) {
        SkipSpace();
        if (pos_ < s_.size() && (s_[pos_] == '\'' || s_[pos_] == '#')) continue;
      }
      pos_ = save;
      line_ = saveLine;
      return utf8;
    }
  }

  TValue ParseValue() {
    SkipSpace();
    TValue v;
    v.Line = line_;
    if (pos_ >= s_.size()) Error("値がありません"_sj);
    char c = s_[pos_];
    if (c == '\'' || c == '#') {
      v.Kind = vaString;
      std::string utf8 = StringParts();
      if (utf8Strings_) {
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
    if (c == '[') {
      ++pos_;
      v.Kind = vaSet;
      if (!Take(']')) {
        do v.Idents.push_back(Ident(false));
        while (Take(','));
        Expect(']');
      }
      return v;
    }
    if (c == '(') {
      Nest nest(*this);
      ++pos_;
      v.Kind = vaList;
      while (!Take(')')) {
        v.List.push_back(ParseValue());
        Take(',');
      }
      return v;
    }
    if (c == '{') {
      ++pos_;
      v.Kind = vaBinary;
      int nibble = -1;
      for (;;) {
        if (pos_ >= s_.size()) Error("} がありません"_sj);
        char h = s_[pos_++];
        if (h == '}') break;
        if (h == '\n') {
          ++line_;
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
      if (nibble >= 0) Error("16進数の桁が奇数です"_sj);
      return v;
    }
    if (c == '<') {
      Nest nest(*this);
      ++pos_;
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
    if (s_[pos_] == '-' || s_[pos_] == '+') {
      negative = s_[pos_] == '-';
      ++pos_;
    }
    if (pos_ < s_.size() && s_[pos_] == '$') {
      ++pos_;
      unsigned long long x = 0;
      size_t start = pos_;
      while (pos_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[pos_]))) {
        char h = s_[pos_++];
        int d = h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10;
        x = x * 16 + static_cast<unsigned>(d);
        if (x > 0xFFFFFFFFFFFFull) Error("数値が大きすぎます"_sj);
      }
      if (pos_ == start) Error("数値が正しくありません"_sj);
      v.Kind = vaInteger;
      v.Int = negative ? -static_cast<long long>(x) : static_cast<long long>(x);
      return v;
    }
    size_t start = pos_;
    bool isFloat = false;
    while (pos_ < s_.size()) {
      char d = s_[pos_];
      if (d >= '0' && d <= '9') {
        ++pos_;
      } else if (d == '.' && pos_ + 1 < s_.size() && s_[pos_ + 1] >= '0' && s_[pos_ + 1] <= '9') {
        isFloat = true;
        ++pos_;
      } else if ((d == 'e' || d == 'E') && pos_ > start) {
        isFloat = true;
        ++pos_;
        if (pos_ < s_.size() && (s_[pos_] == '-' || s_[pos_] == '+')) ++pos_;
      } else {
        break;
      }
    }
    if (pos_ == start) Error("数値が正しくありません"_sj);
    std::string text = s_.substr(start, pos_ - start);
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

  const std::string& s_;
  const TReader& reader_;
  bool utf8Strings_;
  size_t pos_ = 0;
  int line_ = 1;
  int depth_ = 0;
};
}  // namespace

ObjectNode streaming_detail::ParseDescription(const std::string& Utf8Text, const TReader& Reader,
                                              bool Utf8Strings) {
  return Parser(Utf8Text, Reader, Utf8Strings).ParseRoot();
}
