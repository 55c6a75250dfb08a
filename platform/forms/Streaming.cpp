#include "platform/forms/Streaming.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "platform/rtl/Sjis.h"

void RegisterFormsClasses();

// ---------------------------------------------------------------------------------------------
// Values.

namespace {
const char* KindName(TValueKind k) {
  switch (k) {
    case vaInteger: return "integer";
    case vaFloat: return "float";
    case vaString: return "string";
    case vaIdent: return "identifier";
    case vaSet: return "set";
    case vaList: return "list";
    case vaBinary: return "binary";
    case vaCollection: return "collection";
  }
  return "?";
}
}  // namespace

void streaming_detail::Fail(const TValue& Value, const AnsiString& Message) {
  throw EReadError(Format("%d 行: 値 %s が正しくありません"_sj, Value.Line, Message));
}

namespace {
int MemberIndex(const TValue& Value, const std::vector<const char*>& Names, const AnsiString& Id) {
  int i = -1;
  for (std::size_t k = 0; k < Names.size(); ++k)
    if (AnsiSameText(Id, Names[k])) i = static_cast<int>(k);
  if (i < 0) streaming_detail::Fail(Value, Id);
  return i;
}
}  // namespace

int streaming_detail::EnumIndex(const TValue& Value, const std::vector<const char*>& Names) {
  return MemberIndex(Value, Names, Value.AsIdent());
}

std::uint64_t streaming_detail::SetBits(const TValue& Value, const std::vector<const char*>& Names) {
  if (Value.Kind != vaSet) Fail(Value, "[…]");
  std::uint64_t bits = 0;
  for (const AnsiString& id : Value.Idents) bits |= std::uint64_t{1} << MemberIndex(Value, Names, id);
  return bits;
}

long long TValue::AsInteger() const {
  if (Kind == vaInteger) return Int;
  streaming_detail::Fail(*this, KindName(Kind));
}

double TValue::AsFloat() const {
  if (Kind == vaFloat) return Float;
  if (Kind == vaInteger) return static_cast<double>(Int);
  streaming_detail::Fail(*this, KindName(Kind));
}

bool TValue::AsBoolean() const {
  if (Kind == vaIdent) {
    if (AnsiSameText(Str, "True")) return true;
    if (AnsiSameText(Str, "False")) return false;
    streaming_detail::Fail(*this, Str);
  }
  streaming_detail::Fail(*this, KindName(Kind));
}

const AnsiString& TValue::AsString() const {
  if (Kind == vaString) return Str;
  streaming_detail::Fail(*this, KindName(Kind));
}

const AnsiString& TValue::AsIdent() const {
  if (Kind == vaIdent) return Str;
  streaming_detail::Fail(*this, KindName(Kind));
}

const AnsiString& TValue::AsBinary() const {
  if (Kind == vaBinary) return Str;
  streaming_detail::Fail(*this, KindName(Kind));
}

TColor TValue::AsColor() const {
  if (Kind == vaInteger) return static_cast<TColor>(static_cast<std::uint32_t>(Int));
  if (Kind == vaIdent) {
    TColor c;
    if (IdentToColor(Str, c)) return c;
    streaming_detail::Fail(*this, Str);
  }
  streaming_detail::Fail(*this, KindName(Kind));
}

void TFiler::DefineBinaryProperty(const AnsiString& Name, TBinaryReadProc ReadData,
                                  TBinaryWriteProc WriteData, bool HasData) {
  Entry e;
  e.Name = Name;
  e.Binary = true;
  e.ReadBinary = std::move(ReadData);
  e.WriteBinary = std::move(WriteData);
  e.HasData = HasData;
  entries_.push_back(std::move(e));
}

void TFiler::DefineProperty(const AnsiString& Name, TValueReadProc ReadData, bool HasData) {
  Entry e;
  e.Name = Name;
  e.ReadValue = std::move(ReadData);
  e.HasData = HasData;
  entries_.push_back(std::move(e));
}

const TFiler::Entry* TFiler::Find(const AnsiString& Name) const {
  for (const Entry& e : entries_)
    if (AnsiSameText(e.Name, Name)) return &e;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The registry.

namespace {
struct Registry {
  std::map<std::type_index, std::unique_ptr<TClassInfo>> byType;
  std::vector<TClassInfo*> byName;  // creatable classes
  std::unordered_map<std::type_index, const TClassInfo*> instanceCache;
};

Registry& TheRegistry() {
  static Registry r;
  return r;
}

bool basesStarted = false;
void EnsureBases() {
  if (basesStarted) return;
  basesStarted = true;
  RegisterFormsClasses();
}
}  // namespace

const TPropInfo* TClassInfo::FindProperty(const AnsiString& PropName) const {
  for (const TClassInfo* c = this; c; c = c->Parent)
    for (const TPropInfo& p : c->Properties)
      if (AnsiSameText(p.Name, PropName)) return &p;
  return nullptr;
}

bool TClassInfo::InheritsFrom(const TClassInfo* Other) const {
  for (const TClassInfo* c = this; c; c = c->Parent)
    if (c == Other) return true;
  return false;
}

void TClassInfo::AddProperty(TPropInfo Info) {
  for (TPropInfo& p : Properties)
    if (AnsiSameText(p.Name, Info.Name)) {
      p = std::move(Info);
      return;
    }
  Properties.push_back(std::move(Info));
}

TClassInfo& streaming_detail::Declare(std::type_index Type, const std::type_index* Base, const char* Name) {
  EnsureBases();
  Registry& r = TheRegistry();
  r.instanceCache.clear();
  auto it = r.byType.find(Type);
  if (it == r.byType.end()) {
    auto info = std::make_unique<TClassInfo>();
    info->Type = Type;
    it = r.byType.emplace(Type, std::move(info)).first;
  }
  TClassInfo& info = *it->second;
  info.Name = Name;
  if (Base) {
    auto b = r.byType.find(*Base);
    if (b == r.byType.end())
      throw EComponentError(Format("%s の基底クラスが宣言されていません"_sj, Name));
    info.Parent = b->second.get();
    info.Depth = info.Parent->Depth + 1;
  }
  return info;
}

void streaming_detail::Publish(TClassInfo& Info, const char* Name) {
  Registry& r = TheRegistry();
  Info.Name = Name;
  for (TClassInfo*& c : r.byName)
    if (AnsiSameText(c->Name, Name)) {
      c = &Info;
      return;
    }
  r.byName.push_back(&Info);
}

const TClassInfo* FindClassInfo(const AnsiString& Name) {
  EnsureBases();
  for (const TClassInfo* c : TheRegistry().byName)
    if (AnsiSameText(c->Name, Name)) return c;
  return nullptr;
}

const TClassInfo* ClassInfoOf(const TPersistent* Instance) {
  if (!Instance) return nullptr;
  EnsureBases();
  Registry& r = TheRegistry();
  std::type_index t(typeid(*Instance));
  auto cached = r.instanceCache.find(t);
  if (cached != r.instanceCache.end()) return cached->second;
  const TClassInfo* best = nullptr;
  for (auto& [type, info] : r.byType)
    if (info->IsInstance && info->IsInstance(Instance) && (!best || info->Depth > best->Depth)) best = info.get();
  r.instanceCache.emplace(t, best);
  return best;
}

// ---------------------------------------------------------------------------------------------
// Published tables.

std::any TPublishedTable::FindMethod(const AnsiString& Name) const {
  for (const MethodEntry& m : methods_)
    if (AnsiSameText(m.Name, Name)) return m.Fn;
  return {};
}

bool TPublishedTable::HasField(const AnsiString& Name) const {
  for (const FieldEntry& f : fields_)
    if (AnsiSameText(f.Name, Name)) return true;
  return false;
}

void TPublishedTable::ForEachField(const std::function<void(const AnsiString&, const TComponent*)>& Fn) const {
  for (const FieldEntry& f : fields_) Fn(f.Name, f.Get());
}

bool TPublishedTable::BindField(const AnsiString& Name, TComponent* Component) {
  for (FieldEntry& f : fields_)
    if (AnsiSameText(f.Name, Name)) {
      if (!f.Set(Component)) throw EReadError(Format("フィールド %s の型がコンポーネントに合いません"_sj, Name));
      return true;
    }
  return false;
}

void TPublishedTable::ClearReferences(const TComponent* Component) {
  for (FieldEntry& f : fields_)
    if (f.Get() == Component) f.Set(nullptr);
}

// ---------------------------------------------------------------------------------------------
// The parser.

namespace {
struct ObjectNode {
  AnsiString Name;
  AnsiString ClassName;
  int Line = 0;
  std::vector<TPropertyAssignment> Props;
  std::vector<ObjectNode> Children;
};

class Parser {
 public:
  Parser(const std::string& text, const TReader& reader) : s_(text), reader_(reader) {}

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
    node.Line = line_;
    if (!Keyword("object") && !Keyword("inherited") && !Keyword("inline")) Error("object がありません"_sj);
    AnsiString first = Ident(false);
    if (Take(':')) {
      node.Name = first;
      node.ClassName = Ident(false);
    } else {
      node.ClassName = first;
    }
    ParseBody(node.Props, &node.Children);
    return node;
  }

  // Properties (and, for objects, nested objects) up to "end".
  void ParseBody(std::vector<TPropertyAssignment>& props, std::vector<ObjectNode>* children) {
    for (;;) {
      SkipSpace();
      if (pos_ >= s_.size()) Error("end がありません"_sj);
      size_t save = pos_;
      int saveLine = line_;
      if (Keyword("end")) return;
      if (children && (Keyword("object") || Keyword("inherited") || Keyword("inline"))) {
        pos_ = save;
        line_ = saveLine;
        children->push_back(ParseObject());
        continue;
      }
      TPropertyAssignment a;
      a.Line = line_;
      a.Name = Ident(true);
      Expect('=');
      a.Value = ParseValue();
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
  size_t pos_ = 0;
  int line_ = 1;
  int depth_ = 0;
};
}  // namespace

// ---------------------------------------------------------------------------------------------
// The reader.

namespace {
// A file's or a compiled-in resource's (":/…") bytes.
AnsiString ReadFileOrResource(const AnsiString& Path) {
  QFile f(SjisToQString(Path));
  if (!f.open(QIODevice::ReadOnly)) throw EFOpenError(Format("%s を開けません"_sj, Path));
  QByteArray bytes = f.readAll();
  return AnsiString(bytes.constData(), static_cast<size_t>(bytes.size()));
}
}  // namespace

struct TReader::Impl {
  std::vector<std::function<void()>> fixups;
  std::vector<TComponent*> loaded;
  std::map<TComponent*, std::unique_ptr<TFiler>> filers;
  TPublishedTable* table = nullptr;
  int line = 0;

  void ReadObject(TReader& r, const ObjectNode& node, TComponent* parent) {
    line = node.Line;
    const TClassInfo* ci = FindClassInfo(node.ClassName);
    if (!ci || !ci->Create) r.Error(node.Line, Format("クラス %s が見つかりません"_sj, node.ClassName));
    // A named component binds the form's field of that name; in a form that publishes fields a
    // name without one is a mistake. A form without any finds its components by name only.
    if (!node.Name.empty() && table->FieldCount() > 0 && !table->HasField(node.Name))
      r.Error(node.Line, Format("フィールド %s がありません"_sj, node.Name));
    TComponent* c = ci->Create(r.root_);
    c->SetComponentStateItem(csLoading, true);
    loaded.push_back(c);
    if (!node.Name.empty()) c->SetName(node.Name);
    c->SetParentComponent(parent);
    r.ApplyProperties(c, node.Props);
    for (const ObjectNode& child : node.Children) ReadObject(r, child, c);
  }
};

TReader::TReader(TComponent* Root, AnsiString SourceName, AnsiString AssetFolder)
    : root_(Root), sourceName_(std::move(SourceName)), assetFolder_(std::move(AssetFolder)),
      impl_(std::make_unique<Impl>()) {}

TReader::~TReader() = default;

void TReader::Error(int Line, const AnsiString& Message) const {
  throw EReadError(Format("%s (%d 行): %s"_sj, sourceName_, Line, Message));
}

AnsiString TReader::AssetBytes(const AnsiString& FileName) const {
  AnsiString path = FileName;
  if (!path.empty() && path[0] != '/' && path[0] != ':') path = assetFolder_ + path;
  return ReadFileOrResource(path);
}

void TReader::ApplyProperties(TPersistent* Instance, const std::vector<TPropertyAssignment>& Props) {
  for (const TPropertyAssignment& a : Props) {
    impl_->line = a.Line;
    TPersistent* target = Instance;
    AnsiString rest = a.Name;
    size_t dot;
    while ((dot = rest.find('.')) != AnsiString::npos) {
      AnsiString seg = rest.substr(0, dot);
      const TClassInfo* info = ClassInfoOf(target);
      const TPropInfo* p = info ? info->FindProperty(seg) : nullptr;
      if (!p || !p->GetObject) Error(a.Line, Format("プロパティ %s がありません"_sj, a.Name));
      target = p->GetObject(target);
      if (!target) Error(a.Line, Format("プロパティ %s がありません"_sj, a.Name));
      rest = rest.substr(dot + 1);
    }
    const TClassInfo* info = ClassInfoOf(target);
    const TPropInfo* p = info ? info->FindProperty(rest) : nullptr;
    if (p && p->Write) {
      p->Write(target, a.Value, *this);
      continue;
    }
    if (auto* comp = dynamic_cast<TComponent*>(target)) {
      auto& filer = impl_->filers[comp];
      if (!filer) {
        filer = std::make_unique<TFiler>();
        comp->DefineProperties(filer.get());
      }
      if (const TFiler::Entry* e = filer->Find(rest)) {
        if (e->Binary) {
          if (e->ReadBinary) e->ReadBinary(a.Value.AsBinary());
        } else if (e->ReadValue) {
          e->ReadValue(a.Value);
        }
        continue;
      }
    }
    Error(a.Line, Format("プロパティ %s がありません"_sj, a.Name));
  }
}

std::any streaming_detail::FindMethod(TReader& Reader, const TValue& Value) {
  const AnsiString& name = Value.AsIdent();
  std::any m = Reader.impl_->table ? Reader.impl_->table->FindMethod(name) : std::any();
  if (!m.has_value()) Reader.Error(Value.Line, Format("メソッド %s がありません"_sj, name));
  return m;
}

TComponent* streaming_detail::FindReference(TReader& Reader, const AnsiString& Name) {
  TComponent* c = Reader.root_->FindComponent(Name);
  if (!c && AnsiSameText(Reader.root_->Name(), Name)) c = Reader.root_;
  if (!c) Reader.Error(Reader.impl_->line, Format("コンポーネント %s がありません"_sj, Name));
  return c;
}

void streaming_detail::AddFixup(TReader& Reader, std::function<void()> Fixup) {
  Reader.impl_->fixups.push_back(std::move(Fixup));
}

void streaming_detail::HandlerTypeMismatch(const TValue& Value, const char* Property) {
  throw EReadError(Format("%d 行: メソッド %s の型が %s に合いません"_sj, Value.Line, Value.Str, AnsiString(Property)));
}

void streaming_detail::ReferenceTypeMismatch(const TValue& Value, const char* Property) {
  throw EReadError(Format("%d 行: %s の型が %s に合いません"_sj, Value.Line, Value.Str, AnsiString(Property)));
}

void TReader::ReadText(const std::string& Utf8Text) {
  Parser parser(Utf8Text, *this);
  ObjectNode root = parser.ParseRoot();
  Impl& im = *impl_;
  root_->SetComponentStateItem(csLoading, true);
  auto clearLoading = [&] {
    for (TComponent* c : im.loaded)
      if (TComponent::Exists(c)) c->SetComponentStateItem(csLoading, false);
    root_->SetComponentStateItem(csLoading, false);
  };
  try {
    if (!root.Name.empty() && root.Name != root_->Name()) {
      // A second instance of a form gets a name of its own, as Name_1, Name_2 …
      AnsiString name = root.Name;
      for (int i = 1; root_->Owner() && root_->Owner()->FindComponent(name); ++i)
        name = root.Name + "_" + IntToStr(i);
      root_->SetName(name);
    }
    im.table = &root_->PublishedTable();
    ApplyProperties(root_, root.Props);
    for (const ObjectNode& child : root.Children) im.ReadObject(*this, child, root_);
    for (auto& f : im.fixups) f();
    im.fixups.clear();
    for (TComponent* c : im.loaded)
      if (TComponent::Exists(c)) c->Loaded();
    root_->Loaded();
  } catch (...) {
    clearLoading();
    throw;
  }
  clearLoading();
}

void ReadComponentText(TComponent* Root, const std::string& Utf8Text, const AnsiString& AssetFolder,
                       const AnsiString& SourceName) {
  AnsiString folder = AssetFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  TReader reader(Root, SourceName, folder);
  reader.ReadText(Utf8Text);
}

void ReadComponentResource(TComponent* Root, const AnsiString& Path) {
  std::string text = ReadFileOrResource(Path);
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  TReader reader(Root, Path, ExtractFilePath(Path));
  reader.ReadText(text);
}
