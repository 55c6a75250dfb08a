// The class registry and the published tables of the forms.
#include <algorithm>
#include <map>
#include <unordered_map>

#include "platform/forms/Streaming.h"

void RegisterFormsClasses();

namespace {
// byType owns every declared class, keyed by C++ type; byName holds only the published ones,
// searched by name; instanceCache keeps ClassInfoOf's answer for each dynamic type.
struct Registry {
  std::map<std::type_index, std::unique_ptr<TClassInfo>> byType;
  std::vector<TClassInfo*> byName;  // creatable classes
  std::unordered_map<std::type_index, const TClassInfo*> instanceCache;
};

Registry& TheRegistry() {
  static Registry r;
  return r;
}

// The flag is set before the call, so the Declare calls that RegisterFormsClasses makes do not
// start it a second time.
bool basesStarted = false;
void EnsureBases() {
  if (basesStarted) return;
  basesStarted = true;
  RegisterFormsClasses();
}
}  // namespace

// The search starts at this class and then goes to each ancestor, so a property redeclared lower
// down (letter case ignored) hides the base's.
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

// A property with the same name (letter case ignored) is overwritten in its place; any other is
// appended.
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
  // A new declaration can give some instance a deeper match, so every cached answer is dropped.
  r.instanceCache.clear();
  auto it = r.byType.find(Type);
  if (it == r.byType.end()) {
    auto info = std::make_unique<TClassInfo>();
    info->Type = Type;
    it = r.byType.emplace(Type, std::move(info)).first;
  }
  TClassInfo& info = *it->second;
  info.Name = Name;
  // The base must be declared first, or EComponentError is raised; Depth is one more than the
  // base's (a base at depth 2 gives 3).
  if (Base) {
    auto b = r.byType.find(*Base);
    if (b == r.byType.end())
      throw EComponentError(Format("%s の基底クラスが宣言されていません"_sj, Name));
    info.Parent = b->second.get();
    info.Depth = info.Parent->Depth + 1;
  }
  return info;
}

// A class published under a name already present (letter case ignored) takes over that entry, so
// the last publish wins.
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
  // Among the classes whose IsInstance accepts the object, the deepest one wins: matches at depths
  // 0, 1 and 2 give the one at 2. On equal depth the first in byType's order stays. The answer,
  // nullptr included, is cached for the dynamic type.
  const TClassInfo* best = nullptr;
  for (auto& [type, info] : r.byType)
    if (info->IsInstance && info->IsInstance(Instance) && (!best || info->Depth > best->Depth)) best = info.get();
  r.instanceCache.emplace(t, best);
  return best;
}

// ---------------------------------------------------------------------------------------------
// Published tables.

std::any TPublishedTable::FindMethod(const AnsiString& Name) const {
  // An empty std::any means no method has that name.
  for (const MethodEntry& m : FMethods)
    if (AnsiSameText(m.Name, Name)) return m.Fn;
  return {};
}

bool TPublishedTable::HasField(const AnsiString& Name) const {
  for (const FieldEntry& f : FFields)
    if (AnsiSameText(f.Name, Name)) return true;
  return false;
}

void TPublishedTable::ForEachField(const std::function<void(const AnsiString&, const TComponent*)>& Fn) const {
  for (const FieldEntry& f : FFields) Fn(f.Name, f.Get());
}

// The result is false when no field has the name; a field whose setter refuses the component
// raises EReadError.
bool TPublishedTable::BindField(const AnsiString& Name, TComponent* Component) {
  for (FieldEntry& f : FFields)
    if (AnsiSameText(f.Name, Name)) {
      if (!f.Set(Component)) throw EReadError(Format("フィールド %s の型がコンポーネントに合いません"_sj, Name));
      return true;
    }
  return false;
}

// Each field that points at Component is set to null.
void TPublishedTable::ClearReferences(const TComponent* Component) {
  for (FieldEntry& f : FFields)
    if (f.Get() == Component) f.Set(nullptr);
}
