#pragma once
// Stored form descriptions, the class registry and the published tables.
//
// A description is UTF-8 text (a Qt resource of the program) in the object-tree form:
//
//   object Form1: TForm1
//     Caption = 'Korinta'#65281        strings in single quotes, '' for a quote, #nnn code points
//     ClientWidth = 640                integers (also $1F), floats, identifiers (True, clRed, alTop)
//     BorderIcons = [biSystemMenu]     sets
//     Font.Color = clRed               properties of sub-objects
//     OnCreate = FormCreate            handlers, by name, from the form's published methods
//     object ListBox1: TListBox        owned by the form, child of the object around it
//       Items.Strings = ('a' 'b')      string lists
//       PopupMenu = PopupMenu1         references to other components of the form
//     end
//     object Rgn1: TRgn
//       RgnBitmap.FileName = 'caption.bmp'   a picture: an asset file beside the description
//       RgnData = {20000000 01000000}        a binary block, read through DefineProperties
//     end
//     object StatusBar1: TStatusBar
//       Panels = <item Width = 50 end>       collections
//     end
//   end
//
// Registering a class (once at program start; registering again replaces the entries):
//
//   RegisterClass<TRgnBtn, TGraphicControl>("TRgnBtn")        // creatable by name; base first
//       .Object("Glyph1", [](TRgnBtn* b) { return b->GetGlyph(1); })
//       .Property("AutoSize", &TRgnBtn::SetAutoSize);          // int, bool, string, float,
//                                                              // events and references by type
//   DeclareClass<TCalExFonts, TPersistent>()                   // a table only (sub-objects,
//       .Object("Sunday", &TCalExFonts::Sunday);               // abstract bases)
//
// Other entries: .Color(name, setter), .Enum(name, setter) (the stored names from the
// enumeration's table, EnumNames(TAlign) beside the enumeration; or given: {"alNone", …}, in the
// order of the values), .Set(name, setter) (likewise), .Collection(name, getter) (an object with Clear()
// and Add() returning the new item), .Custom(name, fn). A setter is a member function taking
// the value, a data member, or a callable (T*, value). The base class's entries come first.
// Properties the table does not hold (such as "RgnData") come from the component's
// DefineProperties.
//
// A form class declares its component fields and handlers and reads its description in its
// constructor:
//
//   class TForm1 : public TForm {
//    public:
//     TPanel* Panel1 = nullptr;
//     explicit TForm1(TComponent* AOwner) : TForm(AOwner) {
//       ReadComponentResource(this, ":/client/Unit1.desc");
//     }
//     void Button1Click(TObject* Sender);
//    protected:
//     void DeclarePublished(TPublishedTable& P) override {
//       TForm::DeclarePublished(P);
//       P.Field("Panel1", Panel1);
//       P.Method("Button1Click", &TForm1::Button1Click);
//     }
//   };
//
// Reading: each object is created through the registry with the root as owner, named (which
// binds the root's field of that name; when the root publishes fields, a name that is none of
// them is a read error), given its parent, then its properties are set in stored order.
// References are resolved after the whole tree is read; then every component gets Loaded once
// (the children in creation order, the root last). All are csLoading meanwhile.
#include <any>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/forms/Components.h"
#include "platform/forms/Sets.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

KORINTA_EXCEPTION(EReadError, EStreamError);
KORINTA_EXCEPTION(EClassNotFound, EReadError);

class TReader;
struct TPropertyAssignment;

// The deepest nesting of objects, lists and collections a description may hold; a deeper one
// is refused with a read error.
constexpr int MaxNestingDepth = 100;

enum TValueKind { vaInteger, vaFloat, vaString, vaIdent, vaSet, vaList, vaBinary, vaCollection };

// One stored value.
struct TValue {
  TValueKind Kind = vaInteger;
  long long Int = 0;
  double Float = 0;
  AnsiString Str;                                        // string (Shift-JIS), identifier, bytes
  std::vector<AnsiString> Idents;                        // members of a set
  std::vector<TValue> List;                              // ( … )
  std::vector<std::vector<TPropertyAssignment>> Items;   // < item … end >
  int Line = 0;

  // Typed views; a value of another kind raises EReadError.
  long long AsInteger() const;
  double AsFloat() const;
  bool AsBoolean() const;
  const AnsiString& AsString() const;
  const AnsiString& AsIdent() const;
  const AnsiString& AsBinary() const;
  TColor AsColor() const;
};

struct TPropertyAssignment {
  AnsiString Name;  // may be a path: Font.Color
  TValue Value;
  int Line = 0;
};

// Where a component declares properties that its class table does not hold.
class TFiler {
 public:
  using TBinaryReadProc = std::function<void(const AnsiString& Data)>;
  using TBinaryWriteProc = std::function<AnsiString()>;
  using TValueReadProc = std::function<void(const TValue& Value)>;

  // Read receives the bytes of the stored {…} block (empty for an empty block). Write and
  // HasData are what a writer of descriptions would use; the reader uses Read.
  void DefineBinaryProperty(const AnsiString& Name, TBinaryReadProc ReadData,
                            TBinaryWriteProc WriteData, bool HasData);
  void DefineProperty(const AnsiString& Name, TValueReadProc ReadData, bool HasData);

  struct Entry {
    AnsiString Name;
    bool Binary = false;
    TBinaryReadProc ReadBinary;
    TBinaryWriteProc WriteBinary;
    TValueReadProc ReadValue;
    bool HasData = false;
  };
  const Entry* Find(const AnsiString& Name) const;

 private:
  std::vector<Entry> FEntries;
};

// ---------------------------------------------------------------------------------------------
// The registry.

struct TPropInfo {
  AnsiString Name;
  // Sets the property from a stored value.
  std::function<void(TPersistent* Instance, const TValue& Value, TReader& Reader)> Write;
  // For sub-object properties: the object, whose own properties a path reaches (Font.Color).
  std::function<TPersistent*(TPersistent* Instance)> GetObject;
};

class TClassInfo {
 public:
  AnsiString Name;
  const TClassInfo* Parent = nullptr;
  std::type_index Type = typeid(void);
  int Depth = 0;
  std::vector<TPropInfo> Properties;  // own entries, in published order
  std::function<TComponent*(TComponent* Owner)> Create;  // empty: not creatable by name
  std::function<bool(const TPersistent*)> IsInstance;

  // The entry of this class or of a base (letter case ignored), or nullptr.
  const TPropInfo* FindProperty(const AnsiString& PropName) const;
  bool InheritsFrom(const TClassInfo* Other) const;
  void AddProperty(TPropInfo Info);
};

namespace streaming_detail {
TClassInfo& Declare(std::type_index Type, const std::type_index* Base, const char* Name);
void Publish(TClassInfo& Info, const char* Name);  // creatable by this name
[[noreturn]] void Fail(const TValue& Value, const AnsiString& Message);
// The member an identifier names, and the members of a set ([a, b]): indexes into Names, whose
// entries are compared case-blind; a name that is none of them fails the read.
int EnumIndex(const TValue& Value, const std::vector<const char*>& Names);
std::uint64_t SetBits(const TValue& Value, const std::vector<const char*>& Names);
std::any FindMethod(TReader& Reader, const TValue& Value);
TComponent* FindReference(TReader& Reader, const AnsiString& Name);
void AddFixup(TReader& Reader, std::function<void()> Fixup);
[[noreturn]] void HandlerTypeMismatch(const TValue& Value, const char* Property);
[[noreturn]] void ReferenceTypeMismatch(const TValue& Value, const char* Property);

template <class S, class = void>
struct SetterTraits;
template <class C, class R, class A>
struct SetterTraits<R (C::*)(A)> {
  using Arg = std::decay_t<A>;
};
template <class C, class A>
struct SetterTraits<A C::*, std::enable_if_t<!std::is_function_v<A>>> {
  using Arg = A;
};
template <class L, class R, class T, class A>
struct SetterTraits<R (L::*)(T, A) const> {
  using Arg = std::decay_t<A>;
};
template <class L, class R, class T, class A>
struct SetterTraits<R (L::*)(T, A)> {
  using Arg = std::decay_t<A>;
};
template <class F>
struct SetterTraits<F, std::void_t<decltype(&F::operator())>> : SetterTraits<decltype(&F::operator())> {};

template <class S>
using ArgOf = typename SetterTraits<std::decay_t<S>>::Arg;

// Stores a value through a setter, a data member or a callable.
template <class T, class S, class V>
void Store(const S& Setter, T* Object, V&& Value) {
  if constexpr (std::is_member_object_pointer_v<S>)
    std::invoke(Setter, Object) = std::forward<V>(Value);
  else
    std::invoke(Setter, Object, std::forward<V>(Value));
}

template <class F>
struct IsStdFunction : std::false_type {};
template <class Sig>
struct IsStdFunction<std::function<Sig>> : std::true_type {};

template <class T>
std::type_index TypeOf() {
  return std::type_index(typeid(T));
}
}  // namespace streaming_detail

template <class T>
class TClassBuilder {
 public:
  explicit TClassBuilder(TClassInfo& Info) : FInfo(&Info) {}
  TClassInfo& Info() const { return *FInfo; }

  // The kind follows the setter's argument: integers, bool, AnsiString, double, events
  // (std::function) and references to components (pointers).
  template <class S>
  TClassBuilder& Property(const char* Name, S Setter) {
    using A = streaming_detail::ArgOf<S>;
    TPropInfo p;
    p.Name = Name;
    if constexpr (streaming_detail::IsStdFunction<A>::value) {
      p.Write = [Setter, Name](TPersistent* o, const TValue& v, TReader& r) {
        std::any m = streaming_detail::FindMethod(r, v);
        const A* f = std::any_cast<A>(&m);
        if (!f) streaming_detail::HandlerTypeMismatch(v, Name);
        streaming_detail::Store(Setter, static_cast<T*>(o), *f);
      };
    } else if constexpr (std::is_pointer_v<A>) {
      using C = std::remove_pointer_t<A>;
      static_assert(std::is_base_of_v<TComponent, C>, "a reference property names a component");
      p.Write = [Setter, Name](TPersistent* o, const TValue& v, TReader& r) {
        T* self = static_cast<T*>(o);
        if (v.Kind == vaIdent && v.Str == "nil") {
          streaming_detail::Store(Setter, self, static_cast<A>(nullptr));
          return;
        }
        AnsiString target = v.AsIdent();
        TValue copy = v;
        streaming_detail::AddFixup(r, [Setter, Name, self, target, copy, &r] {
          TComponent* c = streaming_detail::FindReference(r, target);
          A typed = dynamic_cast<A>(c);
          if (!typed) streaming_detail::ReferenceTypeMismatch(copy, Name);
          streaming_detail::Store(Setter, self, typed);
        });
      };
    } else if constexpr (std::is_same_v<A, bool>) {
      p.Write = [Setter](TPersistent* o, const TValue& v, TReader&) {
        streaming_detail::Store(Setter, static_cast<T*>(o), v.AsBoolean());
      };
    } else if constexpr (std::is_integral_v<A>) {
      p.Write = [Setter](TPersistent* o, const TValue& v, TReader&) {
        streaming_detail::Store(Setter, static_cast<T*>(o), static_cast<A>(v.AsInteger()));
      };
    } else if constexpr (std::is_floating_point_v<A>) {
      p.Write = [Setter](TPersistent* o, const TValue& v, TReader&) {
        streaming_detail::Store(Setter, static_cast<T*>(o), static_cast<A>(v.AsFloat()));
      };
    } else if constexpr (std::is_same_v<A, AnsiString>) {
      p.Write = [Setter](TPersistent* o, const TValue& v, TReader&) {
        streaming_detail::Store(Setter, static_cast<T*>(o), v.AsString());
      };
    } else {
      static_assert(sizeof(A) == 0, "use Color, Enum, Set, Object, Collection or Custom");
    }
    FInfo->AddProperty(std::move(p));
    return *this;
  }

  // A colour: a name (clRed, clWindow) or an integer.
  template <class S>
  TClassBuilder& Color(const char* Name, S Setter) {
    TPropInfo p;
    p.Name = Name;
    p.Write = [Setter](TPersistent* o, const TValue& v, TReader&) {
      streaming_detail::Store(Setter, static_cast<T*>(o), v.AsColor());
    };
    FInfo->AddProperty(std::move(p));
    return *this;
  }

  // An enumeration; Names are the members in the order of their values. Without Names they
  // come from the enumeration's table, EnumNames(E).
  template <class S>
  TClassBuilder& Enum(const char* Name, S Setter) {
    return Enum(Name, Setter, EnumNames(streaming_detail::ArgOf<S>{}));
  }
  template <class S>
  TClassBuilder& Enum(const char* Name, S Setter, std::initializer_list<const char*> Names) {
    return Enum(Name, Setter, std::span<const char* const>(Names.begin(), Names.size()));
  }
  template <class S>
  TClassBuilder& Enum(const char* Name, S Setter, std::span<const char* const> Names) {
    using A = streaming_detail::ArgOf<S>;
    std::vector<const char*> names(Names.begin(), Names.end());
    TPropInfo p;
    p.Name = Name;
    p.Write = [Setter, names](TPersistent* o, const TValue& v, TReader&) {
      streaming_detail::Store(Setter, static_cast<T*>(o), static_cast<A>(streaming_detail::EnumIndex(v, names)));
    };
    FInfo->AddProperty(std::move(p));
    return *this;
  }

  // A set (TSet) of an enumeration's members, [a, b]; Names as for Enum.
  template <class S>
  TClassBuilder& Set(const char* Name, S Setter) {
    return Set(Name, Setter, EnumNames(typename streaming_detail::ArgOf<S>::Element{}));
  }
  template <class S>
  TClassBuilder& Set(const char* Name, S Setter, std::initializer_list<const char*> Names) {
    return Set(Name, Setter, std::span<const char* const>(Names.begin(), Names.size()));
  }
  template <class S>
  TClassBuilder& Set(const char* Name, S Setter, std::span<const char* const> Names) {
    using A = streaming_detail::ArgOf<S>;
    std::vector<const char*> names(Names.begin(), Names.end());
    TPropInfo p;
    p.Name = Name;
    p.Write = [Setter, names](TPersistent* o, const TValue& v, TReader&) {
      streaming_detail::Store(Setter, static_cast<T*>(o), A::FromBits(streaming_detail::SetBits(v, names)));
    };
    FInfo->AddProperty(std::move(p));
    return *this;
  }

  // A sub-object that the component owns (a font, a string list, a bitmap): the getter returns
  // it, and stored paths set its own properties in place.
  template <class G>
  TClassBuilder& Object(const char* Name, G Getter) {
    TPropInfo p;
    p.Name = Name;
    p.GetObject = [Getter](TPersistent* o) -> TPersistent* {
      return static_cast<TPersistent*>(std::invoke(Getter, static_cast<T*>(o)));
    };
    FInfo->AddProperty(std::move(p));
    return *this;
  }

  // A collection stored as <item … end>: Getter returns an object with Clear() and Add(), Add
  // returning the new item, whose class table holds the item's properties.
  template <class G>
  TClassBuilder& Collection(const char* Name, G Getter);

  TClassBuilder& Custom(const char* Name,
                        std::function<void(T* Instance, const TValue& Value, TReader& Reader)> Fn) {
    TPropInfo p;
    p.Name = Name;
    p.Write = [Fn](TPersistent* o, const TValue& v, TReader& r) { Fn(static_cast<T*>(o), v, r); };
    FInfo->AddProperty(std::move(p));
    return *this;
  }

 private:
  TClassInfo* FInfo;
};

// Declares T's published table, after its base's, without making it creatable by name.
template <class T, class Base>
TClassBuilder<T> DeclareClass(const char* Name = nullptr) {
  static_assert(std::is_base_of_v<Base, T> || std::is_same_v<Base, T>);
  std::type_index base = streaming_detail::TypeOf<Base>();
  TClassInfo& info = streaming_detail::Declare(streaming_detail::TypeOf<T>(),
                                               std::is_same_v<Base, T> ? nullptr : &base,
                                               Name ? Name : typeid(T).name());
  info.IsInstance = [](const TPersistent* p) { return dynamic_cast<const T*>(p) != nullptr; };
  return TClassBuilder<T>(info);
}

// Declares T and makes it creatable from descriptions under Name.
template <class T, class Base>
TClassBuilder<T> RegisterClass(const char* Name) {
  static_assert(std::is_base_of_v<TComponent, T>);
  TClassBuilder<T> b = DeclareClass<T, Base>(Name);
  if constexpr (std::is_constructible_v<T, TComponent*>)
    b.Info().Create = [](TComponent* Owner) -> TComponent* { return new T(Owner); };
  streaming_detail::Publish(b.Info(), Name);
  return b;
}

// The creatable class of that name, or nullptr.
const TClassInfo* FindClassInfo(const AnsiString& Name);
// The table of the most derived declared class that Instance belongs to.
const TClassInfo* ClassInfoOf(const TPersistent* Instance);

// ---------------------------------------------------------------------------------------------
// The published fields and methods of a root component.

class TPublishedTable {
 public:
  explicit TPublishedTable(TComponent* Root) : FRoot(Root) {}

  // A component field bound when a component of that name is read or named.
  template <class C>
  TPublishedTable& Field(const char* Name, C*& Ref) {
    static_assert(std::is_base_of_v<TComponent, C>);
    C** ptr = &Ref;
    FFields.push_back({Name,
                       [ptr](TComponent* c) -> bool {
                         if (!c) {
                           *ptr = nullptr;
                           return true;
                         }
                         C* typed = dynamic_cast<C*>(c);
                         if (!typed) return false;
                         *ptr = typed;
                         return true;
                       },
                       [ptr]() -> const TComponent* { return *ptr; }});
    return *this;
  }

  // A handler, bound by name to events of the matching type.
  template <class C, class R, class... A>
  TPublishedTable& Method(const char* Name, R (C::*M)(A...)) {
    C* self = dynamic_cast<C*>(FRoot);
    FMethods.push_back({Name, std::any(std::function<R(A...)>(
                                  [self, M](A... a) -> R { return (self->*M)(std::forward<A>(a)...); }))});
    return *this;
  }

  // The handler of that name as a std::function of its own signature, or an empty any.
  std::any FindMethod(const AnsiString& Name) const;
  bool HasField(const AnsiString& Name) const;
  int FieldCount() const { return static_cast<int>(FFields.size()); }
  // Each field's name and the component it holds (null when none), in declared order.
  void ForEachField(const std::function<void(const AnsiString& Name, const TComponent* Value)>& Fn) const;
  // Sets the field of that name; false when there is none. Raises EReadError when the
  // component is not of the field's type.
  bool BindField(const AnsiString& Name, TComponent* Component);
  // Clears every field that holds Component.
  void ClearReferences(const TComponent* Component);

 private:
  struct FieldEntry {
    AnsiString Name;
    std::function<bool(TComponent*)> Set;
    std::function<const TComponent*()> Get;
  };
  struct MethodEntry {
    AnsiString Name;
    std::any Fn;
  };
  TComponent* FRoot;
  std::vector<FieldEntry> FFields;
  std::vector<MethodEntry> FMethods;
};

// ---------------------------------------------------------------------------------------------
// Reading.

class TReader {
 public:
  TReader(TComponent* Root, AnsiString SourceName, AnsiString AssetFolder);
  ~TReader();

  TComponent* Root() const { return FRoot; }
  const AnsiString& SourceName() const { return FSourceName; }
  // The bytes of an asset file named in the description (beside it, or below its folder).
  AnsiString AssetBytes(const AnsiString& FileName) const;
  // Sets stored properties on an object, by its class table (and DefineProperties for a
  // component).
  void ApplyProperties(TPersistent* Instance, const std::vector<TPropertyAssignment>& Props);
  // Raises EReadError naming the source and the line.
  [[noreturn]] void Error(int Line, const AnsiString& Message) const;

  // Reads a whole description (UTF-8) into Root.
  void ReadText(const std::string& Utf8Text);

 private:
  struct Impl;
  friend std::any streaming_detail::FindMethod(TReader&, const TValue&);
  friend TComponent* streaming_detail::FindReference(TReader&, const AnsiString&);
  friend void streaming_detail::AddFixup(TReader&, std::function<void()>);
  TComponent* FRoot;
  AnsiString FSourceName;
  AnsiString FAssetFolder;
  std::unique_ptr<Impl> FImpl;
};

// Reads the description held in a Qt resource (":/client/Unit1.desc") or a file into Root;
// assets are looked up in the same folder.
void ReadComponentResource(TComponent* Root, const AnsiString& Path);
// Reads a description given as UTF-8 text; assets are looked up in AssetFolder (a resource
// folder such as ":/tests/" or a file-system folder).
void ReadComponentText(TComponent* Root, const std::string& Utf8Text, const AnsiString& AssetFolder,
                       const AnsiString& SourceName = "text");

// ---------------------------------------------------------------------------------------------

template <class T>
template <class G>
TClassBuilder<T>& TClassBuilder<T>::Collection(const char* Name, G Getter) {
  TPropInfo p;
  p.Name = Name;
  p.Write = [Getter](TPersistent* o, const TValue& v, TReader& r) {
    if (v.Kind != vaCollection) streaming_detail::Fail(v, "<…>");
    auto* coll = std::invoke(Getter, static_cast<T*>(o));
    coll->Clear();
    for (const auto& item : v.Items) r.ApplyProperties(coll->Add(), item);
  };
  FInfo->AddProperty(std::move(p));
  return *this;
}
