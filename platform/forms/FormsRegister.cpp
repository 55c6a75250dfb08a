// The published tables of the layer's own classes, declared at the registry's first use.
#include "platform/forms/Forms.h"
#include "platform/forms/Menus.h"
#include "platform/forms/Streaming.h"
#include "platform/forms/Timers.h"

namespace {
// Pairs a cursor's identifier, as written in a form description, with its value so that CursorOf
// can look it up.
struct CursorName {
  const char* name;
  TCursor value;
};
constexpr CursorName kCursors[] = {
    {"crDefault", crDefault}, {"crNone", crNone},       {"crArrow", crArrow},         {"crCross", crCross},
    {"crIBeam", crIBeam},     {"crSizeNESW", crSizeNESW}, {"crSizeNS", crSizeNS},     {"crSizeNWSE", crSizeNWSE},
    {"crSizeWE", crSizeWE},   {"crUpArrow", crUpArrow}, {"crHourGlass", crHourGlass}, {"crDrag", crDrag},
    {"crNoDrop", crNoDrop},   {"crHSplit", crHSplit},   {"crVSplit", crVSplit},       {"crNo", crNo},
    {"crHelp", crHelp},       {"crHandPoint", crHandPoint}, {"crSizeAll", crSizeAll},
};

// Reads a cursor: an integer value is cast straight to TCursor; otherwise the identifier is
// compared with each kCursors entry without regard to case, so "crhourglass" gives crHourGlass,
// and any other identifier goes to Fail.
TCursor CursorOf(const TValue& v) {
  if (v.Kind == vaInteger) return static_cast<TCursor>(v.Int);
  for (const CursorName& c : kCursors)
    if (AnsiSameText(v.AsIdent(), c.name)) return c.value;
  streaming_detail::Fail(v, v.Str);
}

// Reads a font style set written as [fsBold, fsItalic]. Any value that is not a set, or any
// identifier outside the four styles, goes to Fail. An empty set gives no styles, and a repeated
// identifier adds nothing new.
TFontStyles StylesOf(const TValue& v) {
  if (v.Kind != vaSet) streaming_detail::Fail(v, "[…]");
  TFontStyles s;
  for (const AnsiString& id : v.Idents) {
    if (AnsiSameText(id, "fsBold")) s << fsBold;
    else if (AnsiSameText(id, "fsItalic")) s << fsItalic;
    else if (AnsiSameText(id, "fsUnderline")) s << fsUnderline;
    else if (AnsiSameText(id, "fsStrikeOut")) s << fsStrikeOut;
    else streaming_detail::Fail(v, id);
  }
  return s;
}

// Reads a charset: an integer passes through as a number, and only the three listed identifiers
// are recognised, compared without regard to case.
TFontCharset CharsetOf(const TValue& v) {
  if (v.Kind == vaInteger) return static_cast<TFontCharset>(v.Int);
  const AnsiString& id = v.AsIdent();
  if (AnsiSameText(id, "SHIFTJIS_CHARSET")) return SHIFTJIS_CHARSET;
  if (AnsiSameText(id, "DEFAULT_CHARSET")) return DEFAULT_CHARSET;
  if (AnsiSameText(id, "ANSI_CHARSET")) return ANSI_CHARSET;
  streaming_detail::Fail(v, id);
}
}  // namespace

// Fills the registry with the layer's classes and the properties a description may set on each.
// Each class comes after its base, from TPersistent down, and a derived class lists only the
// properties it adds.
void RegisterFormsClasses() {
  DeclareClass<TPersistent, TPersistent>("TPersistent");

  DeclareClass<TStrings, TPersistent>("TStrings")
      .Custom("Strings", [](TStrings* s, const TValue& v, TReader& r) {
        if (v.Kind != vaList) streaming_detail::Fail(v, "( … )");
        try {
          InBatch(*s, [&] {
            s->Clear();
            for (const TValue& item : v.List) s->Add(item.AsString());
          });
        } catch (const EReadError&) {
          throw;
        } catch (const Exception& e) {
          r.Error(v.Line, e.Message());  // the list refused its lines
        }
      });

  // Charset and Style go through the converters above instead of plain properties, because they
  // take identifiers or a set.
  DeclareClass<TFont, TPersistent>("TFont")
      .Custom("Charset", [](TFont* f, const TValue& v, TReader&) { f->SetCharset(CharsetOf(v)); })
      .Color("Color", &TFont::SetColor)
      .Property("Height", &TFont::SetHeight)
      .Property("Name", &TFont::SetName)
      .Property("Size", &TFont::SetSize)
      .Custom("Style", [](TFont* f, const TValue& v, TReader&) { f->SetStyle(StylesOf(v)); });

  // For TBitmap, TPicture and TIcon, FileName loads the bytes r.AssetBytes returns for that name.
  // In a picture the bytes go into its Bitmap, which a description can also give as a nested
  // object.
  DeclareClass<TBitmap, TPersistent>("TBitmap")
      .Custom("FileName", [](TBitmap* b, const TValue& v, TReader& r) { b->LoadFromBytes(r.AssetBytes(v.AsString())); })
      .Property("Transparent", &TBitmap::SetTransparent);

  DeclareClass<TPicture, TPersistent>("TPicture")
      .Custom("FileName",
              [](TPicture* p, const TValue& v, TReader& r) { p->Bitmap()->LoadFromBytes(r.AssetBytes(v.AsString())); })
      .Object("Bitmap", &TPicture::Bitmap);

  DeclareClass<TIcon, TPersistent>("TIcon").Custom(
      "FileName", [](TIcon* i, const TValue& v, TReader& r) { i->LoadFromBytes(r.AssetBytes(v.AsString())); });

  DeclareClass<TComponent, TPersistent>("TComponent").Property("Tag", &TComponent::SetTag);

  // Cursor and DragCursor take either a number or a cursor identifier through CursorOf.
  DeclareClass<TControl, TComponent>("TControl")
      .Property("Left", &TControl::SetLeft)
      .Property("Top", &TControl::SetTop)
      .Property("Width", &TControl::SetWidth)
      .Property("Height", &TControl::SetHeight)
      .Property("ClientWidth", &TControl::SetClientWidth)
      .Property("ClientHeight", &TControl::SetClientHeight)
      .Enum("Align", &TControl::SetAlign)
      .Property("Caption", &TControl::SetCaption)
      .Color("Color", &TControl::SetColor)
      .Property("ParentColor", &TControl::SetParentColor)
      .Object("Font", &TControl::Font)
      .Property("ParentFont", &TControl::SetParentFont)
      .Property("Enabled", &TControl::SetEnabled)
      .Property("Visible", &TControl::SetVisible)
      .Property("Hint", &TControl::SetHint)
      .Property("ShowHint", &TControl::SetShowHint)
      .Property("ParentShowHint", &TControl::SetParentShowHint)
      .Property("PopupMenu", &TControl::SetPopupMenu)
      .Custom("Cursor", [](TControl* c, const TValue& v, TReader&) { c->SetCursor(CursorOf(v)); })
      .Enum("DragMode", &TControl::SetDragMode)
      .Custom("DragCursor", [](TControl* c, const TValue& v, TReader&) { c->SetDragCursor(CursorOf(v)); })
      .Property("OnClick", &TControl::OnClick)
      .Property("OnDblClick", &TControl::OnDblClick)
      .Property("OnMouseDown", &TControl::OnMouseDown)
      .Property("OnMouseMove", &TControl::OnMouseMove)
      .Property("OnMouseUp", &TControl::OnMouseUp)
      .Property("OnResize", &TControl::OnResize)
      .Property("OnDragOver", &TControl::OnDragOver)
      .Property("OnDragDrop", &TControl::OnDragDrop)
      .Property("OnEndDrag", &TControl::OnEndDrag)
      .Property("OnStartDrag", &TControl::OnStartDrag);

  DeclareClass<TGraphicControl, TControl>("TGraphicControl");

  DeclareClass<TWinControl, TControl>("TWinControl")
      .Property("TabStop", &TWinControl::SetTabStop)
      .Property("TabOrder", &TWinControl::SetTabOrder)
      .Property("OnEnter", &TWinControl::OnEnter)
      .Property("OnExit", &TWinControl::OnExit)
      .Property("OnKeyDown", &TWinControl::OnKeyDown)
      .Property("OnKeyPress", &TWinControl::OnKeyPress)
      .Property("OnKeyUp", &TWinControl::OnKeyUp);

  DeclareClass<TCustomControl, TWinControl>("TCustomControl");

  DeclareClass<TCustomForm, TCustomControl>("TCustomForm")
      .Enum("BorderStyle", &TCustomForm::SetBorderStyle)
      .Set("BorderIcons", &TCustomForm::SetBorderIcons)
      .Enum("Position", &TCustomForm::SetPosition)
      .Enum("WindowState", &TCustomForm::SetWindowState)
      .Object("Icon", &TCustomForm::Icon)
      .Property("KeyPreview", &TCustomForm::SetKeyPreview)
      .Property("ActiveControl", &TCustomForm::SetActiveControl)
      .Property("OnCreate", &TCustomForm::OnCreate)
      .Property("OnDestroy", &TCustomForm::OnDestroy)
      .Property("OnActivate", &TCustomForm::OnActivate)
      .Property("OnClose", &TCustomForm::OnClose);

  // TForm adds no properties of its own, so a description's TForm gets only those of TCustomForm
  // and its bases.
  RegisterClass<TForm, TCustomForm>("TForm");

  // TTimer and TMenuItem derive straight from TComponent, so of the properties above they get only
  // Tag.
  RegisterClass<TTimer, TComponent>("TTimer")
      .Property("Enabled", &TTimer::SetEnabled)
      .Property("Interval", &TTimer::SetInterval)
      .Property("OnTimer", &TTimer::OnTimer);

  RegisterClass<TMenuItem, TComponent>("TMenuItem")
      .Property("Caption", &TMenuItem::SetCaption)
      .Property("Visible", &TMenuItem::SetVisible)
      .Property("Enabled", &TMenuItem::SetEnabled)
      .Property("Checked", &TMenuItem::SetChecked)
      .Property("OnClick", &TMenuItem::OnClick);

  DeclareClass<TMenu, TComponent>("TMenu");

  // TMenu is only declared, while TPopupMenu is registered with AutoPopup as its one property of
  // its own.
  RegisterClass<TPopupMenu, TMenu>("TPopupMenu").Property("AutoPopup", &TPopupMenu::SetAutoPopup);
}
