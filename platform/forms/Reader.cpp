/*
 * Builds a component tree from a parsed description. ReadText parses the text, renames the root
 * when needed, applies the root's properties, and lets Impl::ReadObject create each child object
 * through the class registry; it then runs the queued reference fixups and calls Loaded. Impl
 * holds the state of one read: the components created so far, the deferred fixups, one TFiler per
 * component for DefineProperties, the root's published table and the line last reached.
 * ApplyProperties resolves dotted paths through sub-objects and falls back to DefineProperties
 * entries. Every failure raises EReadError through Error.
 */
#include <QFile>

#include <map>

#include "platform/forms/DescriptionParser.h"
#include "platform/forms/Streaming.h"
#include "platform/rtl/Sjis.h"

using streaming_detail::ObjectNode;
using streaming_detail::ParseDescription;

namespace {
// A file's or a compiled-in resource's (":/…") bytes.
AnsiString ReadFileOrResource(const AnsiString& Path) {
  // QFile also opens Qt resource paths beginning with ":/", so files and compiled-in resources
  // share this path; the name is converted from Shift-JIS first.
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
  // The line last reached; FindReference reports it, since it has no value of its own to take a
  // line from.
  int line = 0;

  void ReadObject(TReader& r, const ObjectNode& node, TComponent* parent) {
    line = node.Line;
    // Needs table, which ReadText sets before any child is read; both checks come before creation,
    // so a bad class or name creates nothing.
    const TClassInfo* ci = FindClassInfo(node.ClassName);
    if (!ci || !ci->Create) r.Error(node.Line, Format("クラス %s が見つかりません"_sj, node.ClassName));
    // A named component binds the form's field of that name; in a form that publishes fields a
    // name without one is a mistake. A form without any finds its components by name only.
    if (!node.Name.empty() && table->FieldCount() > 0 && !table->HasField(node.Name))
      r.Error(node.Line, Format("フィールド %s がありません"_sj, node.Name));
    // The owner is always the root, however deep the nesting; the tree position comes from
    // SetParentComponent.
    TComponent* c = ci->Create(r.FRoot);
    c->SetComponentStateItem(csLoading, true);
    // Recorded before naming and properties, so that if a later step throws, ReadText can still
    // clear csLoading on it.
    loaded.push_back(c);
    if (!node.Name.empty()) c->SetName(node.Name);
    // The parent is set before the properties, so setters see the component already placed in the
    // tree.
    c->SetParentComponent(parent);
    r.ApplyProperties(c, node.Props);
    for (const ObjectNode& child : node.Children) ReadObject(r, child, c);
  }
};

TReader::TReader(TComponent* Root, AnsiString SourceName, AnsiString AssetFolder)
    : FRoot(Root), FSourceName(std::move(SourceName)), FAssetFolder(std::move(AssetFolder)),
      FImpl(std::make_unique<Impl>()) {}

TReader::~TReader() = default;

void TReader::Error(int Line, const AnsiString& Message) const {
  throw EReadError(Format("%s (%d 行): %s"_sj, FSourceName, Line, Message));
}

AnsiString TReader::AssetBytes(const AnsiString& FileName) const {
  AnsiString path = FileName;
  // Relative names get the folder prefix, e.g. ":/client/" + "caption.bmp" gives
  // ":/client/caption.bmp"; names starting with '/' or ':' are used as given.
  if (!path.empty() && path[0] != '/' && path[0] != ':') path = FAssetFolder + path;
  return ReadFileOrResource(path);
}

void TReader::ApplyProperties(TPersistent* Instance, const std::vector<TPropertyAssignment>& Props) {
  for (const TPropertyAssignment& a : Props) {
    FImpl->line = a.Line;
    TPersistent* target = Instance;
    AnsiString rest = a.Name;
    size_t dot;
    // For "Font.Color", "Font" must be an Object entry whose getter returns non-null; target
    // becomes that object and rest becomes "Color".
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
      auto& filer = FImpl->filers[comp];
      // The filer is built on first need by calling DefineProperties once per component for this
      // reader, then reused for later names.
      if (!filer) {
        filer = std::make_unique<TFiler>();
        comp->DefineProperties(filer.get());
      }
      if (const TFiler::Entry* e = filer->Find(rest)) {
        // A binary entry takes the {…} bytes, and AsBinary fails for any other value kind; an
        // entry without a read procedure accepts the value and ignores it.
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
  // Without a table no method is found, so the lookup fails with the read error.
  std::any m = Reader.FImpl->table ? Reader.FImpl->table->FindMethod(name) : std::any();
  if (!m.has_value()) Reader.Error(Value.Line, Format("メソッド %s がありません"_sj, name));
  return m;
}

TComponent* streaming_detail::FindReference(TReader& Reader, const AnsiString& Name) {
  TComponent* c = Reader.FRoot->FindComponent(Name);
  // The root is not among its own components, so its name is checked separately, ignoring letter
  // case.
  if (!c && AnsiSameText(Reader.FRoot->Name(), Name)) c = Reader.FRoot;
  if (!c) Reader.Error(Reader.FImpl->line, Format("コンポーネント %s がありません"_sj, Name));
  return c;
}

void streaming_detail::AddFixup(TReader& Reader, std::function<void()> Fixup) {
  Reader.FImpl->fixups.push_back(std::move(Fixup));
}

void streaming_detail::HandlerTypeMismatch(const TValue& Value, const char* Property) {
  throw EReadError(Format("%d 行: メソッド %s の型が %s に合いません"_sj, Value.Line, Value.Str, AnsiString(Property)));
}

void streaming_detail::ReferenceTypeMismatch(const TValue& Value, const char* Property) {
  throw EReadError(Format("%d 行: %s の型が %s に合いません"_sj, Value.Line, Value.Str, AnsiString(Property)));
}

void TReader::ReadText(const std::string& Utf8Text) {
  // Parsing comes first, so a parse error is raised before any component state changes.
  ObjectNode root = ParseDescription(Utf8Text, *this);
  Impl& im = *FImpl;
  FRoot->SetComponentStateItem(csLoading, true);
  auto clearLoading = [&] {
    for (TComponent* c : im.loaded)
      if (TComponent::Exists(c)) c->SetComponentStateItem(csLoading, false);
    FRoot->SetComponentStateItem(csLoading, false);
  };
  try {
    if (!root.Name.empty() && root.Name != FRoot->Name()) {
      // A second instance of a form gets a name of its own, as Name_1, Name_2 …
      AnsiString name = root.Name;
      // If the owner already holds Form1 and Form1_1, the loop tries Form1, then Form1_1, and
      // settles on Form1_2; a root without an owner takes the stored name as is.
      for (int i = 1; FRoot->Owner() && FRoot->Owner()->FindComponent(name); ++i)
        name = root.Name + "_" + IntToStr(i);
      FRoot->SetName(name);
    }
    im.table = &FRoot->PublishedTable();
    ApplyProperties(FRoot, root.Props);
    for (const ObjectNode& child : root.Children) im.ReadObject(*this, child, FRoot);
    // Fixups run once the whole tree exists, so a reference may name a component that appears
    // later in the text.
    for (auto& f : im.fixups) f();
    im.fixups.clear();
    for (TComponent* c : im.loaded)
      if (TComponent::Exists(c)) c->Loaded();
    FRoot->Loaded();
  } catch (...) {
    clearLoading();
    throw;
  }
  clearLoading();
}

void ReadComponentText(TComponent* Root, const std::string& Utf8Text, const AnsiString& AssetFolder,
                       const AnsiString& SourceName) {
  AnsiString folder = AssetFolder;
  // Adds the trailing slash that AssetBytes relies on when it concatenates, e.g. ":/tests" becomes
  // ":/tests/".
  if (!folder.empty() && folder.back() != '/') folder += '/';
  TReader reader(Root, SourceName, folder);
  reader.ReadText(Utf8Text);
}

void ReadComponentResource(TComponent* Root, const AnsiString& Path) {
  std::string text = ReadFileOrResource(Path);
  // Drops a leading UTF-8 byte order mark so the parser starts at the first character of the
  // description.
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  TReader reader(Root, Path, ExtractFilePath(Path));
  reader.ReadText(text);
}
