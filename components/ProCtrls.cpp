#include "components/ProCtrls.h"

#include "platform/forms/Streaming.h"

TProCustomListBox::TProCustomListBox(TComponent* AOwner) : TCustomListBox(AOwner) { FAutoHorzScroll = true; }

void TProCustomListBox::SetAutoHorzScroll(bool Value) {
  if (Value == FAutoHorzScroll) return;
  FAutoHorzScroll = Value;
  RecalcMaxWidth();
}

void TProCustomListBox::SetHorzScrollExtent(std::uint32_t Value) {
  if (Value == FHorzScrollExtent) return;
  FHorzScrollExtent = Value;
  RecalcMaxWidth();
}

std::uint16_t TProCustomListBox::ItemWidth(std::string_view Text) {
  const TFont* font = Canvas()->Font();
  if (font->Name() != FWidthsFontName || font->Height() != FWidthsFontHeight || font->Style() != FWidthsFontStyle) {
    FWidths.Clear();
    FWidthsFontName = font->Name();
    FWidthsFontHeight = font->Height();
    FWidthsFontStyle = font->Style();
  }
  return FWidths
      .Get(Text,
           [this](std::string_view t) {
             return static_cast<std::uint16_t>(Canvas()->TextWidth(AnsiString(t) + "I") & 0xFFFF);
           })
      .value;
}

void TProCustomListBox::UpdateExtent() {
  HandleNeeded();
  auto extent = static_cast<std::uint16_t>((FHorzScrollExtent & 0xFFFF) + (FAutoHorzScroll ? FMaxWidth : 0));
  Perform(LB_SETHORIZONTALEXTENT, extent, 0);
}

void TProCustomListBox::RecalcMaxWidth() {
  FMaxWidth = 0;
  for (int i = 0, n = Items()->Count(); i < n; ++i) {
    std::uint16_t w = ItemWidth(Items()->Get(i));
    if (w > FMaxWidth) FMaxWidth = w;
  }
  UpdateExtent();
}

void TProCustomListBox::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SETFONT:
      TCustomListBox::WndProc(Message);
      Canvas()->SetFont(Font());
      RecalcMaxWidth();
      return;
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      // The window first, so that the measuring canvas has the box's font.
      HandleNeeded();
      const char* text = reinterpret_cast<const char*>(Message.LParam);
      std::uint16_t w = ItemWidth(text ? std::string_view(text) : std::string_view());
      if (w > FMaxWidth) FMaxWidth = w;
      UpdateExtent();
      break;
    }
    case LB_DELETESTRING: {
      // An index that holds no item raises the list-index error here, before anything changes.
      int index = static_cast<int>(static_cast<std::intptr_t>(Message.WParam));
      if (ItemWidth(Items()->Get(index)) == FMaxWidth) {
        TCustomListBox::WndProc(Message);
        RecalcMaxWidth();
        return;
      }
      break;
    }
    case LB_RESETCONTENT:
      FWidths.Cleared();
      FMaxWidth = 0;
      UpdateExtent();
      break;
    default: break;
  }
  TCustomListBox::WndProc(Message);
}

void TProCustomListBox::CreateParams(TCreateParams& Params) {
  TCustomListBox::CreateParams(Params);
  Params.Style |= WS_HSCROLL;
}

void RegisterProListBoxClasses() {
  DeclareClass<TProCustomListBox, TCustomListBox>("TProCustomListBox");
  RegisterClass<TProListBox, TProCustomListBox>("TProListBox")
      .Property("AutoHorzScroll", &TProCustomListBox::SetAutoHorzScroll)
      .Property("HorzScrollExtent", &TProCustomListBox::SetHorzScrollExtent);
}
