#include "tools/RgnDataSync.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "platform/forms/Streaming.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

namespace rgndata {
namespace {

struct Prop {
  std::string Name;
  std::size_t ValueStart = 0;
  std::size_t ValueEnd = 0;
};

struct Obj {
  std::string Name;
  std::string ClassName;
  int Line = 0;
  std::string Indent;          // what stands before the header's keyword on its line
  std::vector<Prop> Props;
  std::size_t PropsEnd = 0;    // where the object's own properties end
  bool PropsEndAtLineStart = true;
  std::vector<Obj> Children;
};

[[noreturn]] void Fail(int Line, const std::string& What) {
  throw std::runtime_error("line " + std::to_string(Line) + ": " + What);
}

// Walks the object-tree text far enough to know where objects, their properties and their
// values lie.
class Scanner {
 public:
  explicit Scanner(const std::string& Text) : s_(Text) {}

  Obj Root() {
    SkipSpace();
    Obj root = Object();
    SkipSpace();
    if (pos_ < s_.size()) Fail(line_, "text after the last end");
    return root;
  }

  int Line() const { return line_; }

 private:
  static bool IdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
  static bool IdentChar(char c) { return IdentStart(c) || std::isdigit(static_cast<unsigned char>(c)); }

  void SkipSpace() {
    while (pos_ < s_.size()) {
      const char c = s_[pos_];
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

  bool Keyword(const char* Word) {
    const std::size_t n = std::char_traits<char>::length(Word);
    if (s_.size() - pos_ < n) return false;
    for (std::size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(s_[pos_ + i])) != Word[i]) return false;
    if (pos_ + n < s_.size() && IdentChar(s_[pos_ + n])) return false;
    pos_ += n;
    return true;
  }

  std::string Ident(bool Dotted) {
    if (pos_ >= s_.size() || !IdentStart(s_[pos_])) Fail(line_, "identifier expected");
    const std::size_t start = pos_;
    for (;;) {
      while (pos_ < s_.size() && IdentChar(s_[pos_])) ++pos_;
      if (Dotted && pos_ + 1 < s_.size() && s_[pos_] == '.' && IdentStart(s_[pos_ + 1])) {
        ++pos_;
        continue;
      }
      return s_.substr(start, pos_ - start);
    }
  }

  std::size_t LineStart(std::size_t At) const {
    const std::size_t nl = s_.rfind('\n', At == 0 ? 0 : At - 1);
    return At == 0 || nl == std::string::npos ? 0 : nl + 1;
  }

  bool OnlyBlanksBefore(std::size_t At) const {
    for (std::size_t i = LineStart(At); i < At; ++i)
      if (s_[i] != ' ' && s_[i] != '\t') return false;
    return true;
  }

  Obj Object() {
    // As deep as the reader takes it, no deeper.
    if (depth_ >= MaxNestingDepth) Fail(line_, "objects nested too deeply");
    ++depth_;
    Obj o = ObjectBody();
    --depth_;
    return o;
  }

  Obj ObjectBody() {
    Obj o;
    o.Line = line_;
    const std::size_t at = pos_;
    if (!Keyword("object") && !Keyword("inherited") && !Keyword("inline")) Fail(line_, "object expected");
    o.Indent = OnlyBlanksBefore(at) ? s_.substr(LineStart(at), at - LineStart(at)) : std::string();
    SkipSpace();
    std::string first = Ident(false);
    SkipSpace();
    if (pos_ < s_.size() && s_[pos_] == ':') {
      ++pos_;
      SkipSpace();
      o.Name = first;
      o.ClassName = Ident(false);
    } else {
      o.ClassName = first;
    }
    bool propsEnded = false;
    auto endProps = [&](std::size_t At) {
      if (propsEnded) return;
      propsEnded = true;
      o.PropsEndAtLineStart = OnlyBlanksBefore(At);
      o.PropsEnd = o.PropsEndAtLineStart ? LineStart(At) : At;
    };
    for (;;) {
      SkipSpace();
      if (pos_ >= s_.size()) Fail(line_, "end expected");
      const std::size_t here = pos_;
      const int hereLine = line_;
      if (Keyword("end")) {
        endProps(here);
        return o;
      }
      if (Keyword("object") || Keyword("inherited") || Keyword("inline")) {
        pos_ = here;
        line_ = hereLine;
        endProps(here);
        o.Children.push_back(Object());
        continue;
      }
      if (propsEnded) Fail(line_, "property after a nested object");
      Prop p;
      p.Name = Ident(true);
      SkipSpace();
      if (pos_ >= s_.size() || s_[pos_] != '=') Fail(line_, "'=' expected");
      ++pos_;
      SkipSpace();
      p.ValueStart = pos_;
      Value();
      p.ValueEnd = pos_;
      o.Props.push_back(std::move(p));
    }
  }

  void QuotedOrCode() {
    if (s_[pos_] == '\'') {
      ++pos_;
      for (;;) {
        if (pos_ >= s_.size() || s_[pos_] == '\n') Fail(line_, "string not closed");
        if (s_[pos_] == '\'') {
          if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
            pos_ += 2;
            continue;
          }
          ++pos_;
          return;
        }
        ++pos_;
      }
    }
    ++pos_;  // '#'
    if (pos_ < s_.size() && s_[pos_] == '$') ++pos_;
    while (pos_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
  }

  void StringParts() {
    for (;;) {
      while (pos_ < s_.size() && (s_[pos_] == '\'' || s_[pos_] == '#')) QuotedOrCode();
      const std::size_t save = pos_;
      const int saveLine = line_;
      SkipSpace();
      if (pos_ < s_.size() && s_[pos_] == '+') {
        ++pos_;
        SkipSpace();
        if (pos_ < s_.size() && (s_[pos_] == '\'' || s_[pos_] == '#')) continue;
      }
      pos_ = save;
      line_ = saveLine;
      return;
    }
  }

  void Bracketed() {
    std::string closers;
    const int startLine = line_;
    while (pos_ < s_.size()) {
      const char c = s_[pos_];
      if (c == '\'') {
        QuotedOrCode();
        continue;
      }
      if (c == '\n') ++line_;
      if (c == '(') closers.push_back(')');
      else if (c == '[') closers.push_back(']');
      else if (c == '{') closers.push_back('}');
      else if (c == '<') closers.push_back('>');
      else if (!closers.empty() && c == closers.back()) {
        closers.pop_back();
        if (closers.empty()) {
          ++pos_;
          return;
        }
      }
      ++pos_;
    }
    Fail(startLine, "value not closed");
  }

  void Value() {
    if (pos_ >= s_.size()) Fail(line_, "value expected");
    const char c = s_[pos_];
    if (c == '\'' || c == '#') return StringParts();
    if (c == '(' || c == '[' || c == '{' || c == '<') return Bracketed();
    const std::size_t start = pos_;
    while (pos_ < s_.size() && !std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    if (pos_ == start) Fail(line_, "value expected");
  }

  const std::string& s_;
  std::size_t pos_ = 0;
  int line_ = 1;
  int depth_ = 0;
};

// The text of a string value: quoted parts, #nnn and #$hh codes, joined with "+".
std::string StringValue(const std::string& Raw, int Line) {
  std::string out;
  std::size_t i = 0;
  while (i < Raw.size()) {
    const char c = Raw[i];
    if (c == '\'') {
      ++i;
      while (i < Raw.size()) {
        if (Raw[i] == '\'') {
          if (i + 1 < Raw.size() && Raw[i + 1] == '\'') {
            out += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        out += Raw[i++];
      }
    } else if (c == '#') {
      ++i;
      unsigned long cp = 0;
      if (i < Raw.size() && Raw[i] == '$') {
        ++i;
        while (i < Raw.size() && std::isxdigit(static_cast<unsigned char>(Raw[i])))
          cp = std::min(cp * 16 + std::stoul(std::string(1, Raw[i++]), nullptr, 16), 0x110000UL);
      } else {
        while (i < Raw.size() && std::isdigit(static_cast<unsigned char>(Raw[i])))
          cp = std::min(cp * 10 + static_cast<unsigned long>(Raw[i++] - '0'), 0x110000UL);
      }
      if (cp > 0x10FFFF) Fail(Line, "character code out of range");
      AppendUtf8(out, static_cast<char32_t>(cp));
    } else if (c == '+' || std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else {
      Fail(Line, "a string value expected");
    }
  }
  return out;
}

bool BinaryValue(const std::string& Raw, TRgnDataBlock& Out) {
  Out.clear();
  if (Raw.size() < 2 || Raw.front() != '{' || Raw.back() != '}') return false;
  int nibble = -1;
  for (std::size_t i = 1; i + 1 < Raw.size(); ++i) {
    const char h = Raw[i];
    if (std::isspace(static_cast<unsigned char>(h))) continue;
    if (!std::isxdigit(static_cast<unsigned char>(h))) return false;
    const int d = std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (std::tolower(h) - 'a' + 10);
    if (nibble < 0) {
      nibble = d;
    } else {
      Out.push_back(static_cast<Byte>((nibble << 4) | d));
      nibble = -1;
    }
  }
  return nibble < 0;
}

const char* PictureProperty(const std::string& ClassName) {
  if (SameText(ClassName, "TRgn")) return "RgnBitmap.FileName";
  if (SameText(ClassName, "TRgnBtn")) return "Glyph1.FileName";
  return nullptr;
}

struct Found {
  const Obj* Object;
  TShapeEntry Entry;
};

void Collect(const std::string& Text, const Obj& O, std::vector<Found>& Out) {
  if (const char* picture = PictureProperty(O.ClassName)) {
    Found f{&O, {}};
    f.Entry.Name = O.Name;
    f.Entry.ClassName = O.ClassName;
    f.Entry.Line = O.Line;
    for (const Prop& p : O.Props) {
      const std::string raw = Text.substr(p.ValueStart, p.ValueEnd - p.ValueStart);
      if (SameText(p.Name, picture)) {
        f.Entry.Picture = StringValue(raw, O.Line);
      } else if (SameText(p.Name, "RgnData") && !f.Entry.HasStored) {
        f.Entry.HasStored = true;
        if (!BinaryValue(raw, f.Entry.Stored)) f.Entry.Stored.clear();
      }
    }
    Out.push_back(std::move(f));
  }
  for (const Obj& child : O.Children) Collect(Text, child, Out);
}

std::vector<Found> FindShapes(const std::string& Text, const Obj& Root) {
  std::vector<Found> found;
  Collect(Text, Root, found);
  return found;
}

std::string FormatBlock(const TRgnDataBlock& Block, const std::string& Indent, const std::string& Eol) {
  if (Block.empty()) return "{}";
  static const char* hex = "0123456789ABCDEF";
  std::string out = "{";
  for (std::size_t i = 0; i < Block.size(); ++i) {
    if (i % 32 == 0) out += Eol + Indent;
    out += hex[Block[i] >> 4];
    out += hex[Block[i] & 0x0F];
  }
  return out + "}";
}

std::string FolderOf(const std::string& Path) {
  const std::size_t slash = Path.rfind('/');
  return slash == std::string::npos ? std::string(".") : Path.substr(0, slash == 0 ? 1 : slash);
}

std::string ReadText(const std::string& Path) {
  try {
    return LoadFileBytes(FromSystemPath(Path));
  } catch (const std::exception& e) {
    throw std::runtime_error(Path + ": " + e.what());
  }
}

}  // namespace

std::vector<TShapeEntry> ScanDescription(const std::string& Utf8Text) {
  Scanner scanner(Utf8Text);
  const Obj root = scanner.Root();
  std::vector<TShapeEntry> entries;
  for (Found& f : FindShapes(Utf8Text, root)) entries.push_back(std::move(f.Entry));
  return entries;
}

TRgnDataBlock ConvertPicture(const std::string& ClassName, const std::string& Folder,
                             const std::string& Picture) {
  if (Picture.empty()) return {};
  const std::string path = Picture[0] == '/' ? Picture : Folder + "/" + Picture;
  try {
    TBitmap picture;
    picture.LoadFromBytes(LoadFileBytes(FromSystemPath(path)));
    if (SameText(ClassName, "TRgnBtn")) {
      TRgnBtn button(nullptr);
      button.SetGlyph(1, &picture);
      return button.RgnData();
    }
    TRgn shape(nullptr);
    shape.SetRgnBitmap(&picture);
    return shape.RgnData();
  } catch (const std::exception& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
}

std::string RefreshDescription(const std::string& Utf8Text, const std::string& Folder) {
  Scanner scanner(Utf8Text);
  const Obj root = scanner.Root();
  const std::string eol = Utf8Text.find("\r\n") != std::string::npos ? "\r\n" : "\n";

  struct Edit {
    std::size_t At;
    std::size_t Length;
    std::string Text;
  };
  std::vector<Edit> edits;
  for (const Found& f : FindShapes(Utf8Text, root)) {
    TRgnDataBlock block;
    try {
      block = ConvertPicture(f.Entry.ClassName, Folder, f.Entry.Picture);
    } catch (const std::exception& e) {
      throw std::runtime_error(f.Entry.Name + " (line " + std::to_string(f.Entry.Line) + "): " + e.what());
    }
    const Obj& o = *f.Object;
    const std::string propIndent = o.Indent + "  ";
    const std::string value = FormatBlock(block, propIndent + "  ", eol);
    bool replaced = false;
    for (const Prop& p : o.Props)
      if (SameText(p.Name, "RgnData")) {
        edits.push_back({p.ValueStart, p.ValueEnd - p.ValueStart, value});
        replaced = true;
      }
    if (!replaced) {
      std::string line = propIndent + "RgnData = " + value + eol;
      if (!o.PropsEndAtLineStart) line = eol + line;
      edits.push_back({o.PropsEnd, 0, line});
    }
  }
  std::string out = Utf8Text;
  for (auto it = edits.rbegin(); it != edits.rend(); ++it) out.replace(it->At, it->Length, it->Text);
  return out;
}

bool RefreshDescriptionFile(const std::string& Path) {
  const std::string text = ReadText(Path);
  std::string updated;
  try {
    updated = RefreshDescription(text, FolderOf(Path));
  } catch (const std::exception& e) {
    throw std::runtime_error(Path + ": " + e.what());
  }
  if (updated == text) return false;
  try {
    SaveFileBytes(FromSystemPath(Path), updated);
  } catch (const std::exception& e) {
    throw std::runtime_error(Path + ": " + e.what());
  }
  return true;
}

std::string CheckDescriptionFile(const std::string& Path) {
  std::string text;
  std::vector<TShapeEntry> entries;
  try {
    text = ReadText(Path);
    entries = ScanDescription(text);
  } catch (const std::exception& e) {
    return std::string(e.what()) + "\n";
  }
  std::string report;
  for (const TShapeEntry& e : entries) {
    const std::string who = Path + ": " + e.Name + " (line " + std::to_string(e.Line) + ")";
    try {
      const TRgnDataBlock computed = ConvertPicture(e.ClassName, FolderOf(Path), e.Picture);
      if (!e.HasStored)
        report += who + ": no RgnData stored\n";
      else if (e.Stored != computed)
        report += who + ": RgnData is not what " + (e.Picture.empty() ? "an empty picture" : e.Picture) +
                  " gives\n";
    } catch (const std::exception& x) {
      report += who + ": " + x.what() + "\n";
    }
  }
  return report;
}

}  // namespace rgndata
