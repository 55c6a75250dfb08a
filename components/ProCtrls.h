#pragma once
// TProListBox: a list box whose horizontal scroll range covers its widest item. The extent is
// HorzScrollExtent plus, with AutoHorzScroll, the width of the widest item's text followed by
// "I", in the box's font. It follows the list-box messages, so every way of changing the items
// keeps it current: the widest width grows as items come, drops to 0 when the list is cleared,
// and is measured afresh only when a widest item goes, the font changes or a property changes.
// Widths and the extent count modulo 65536. Each text is measured once in a font: the widths
// are kept (from one clearing of the list to the next) for a refill with much the same lines.
//
// The box's window is made when the extent is first set (at the first item): the box must have
// a parent by then.
#include <cstdint>
#include <string_view>

#include "platform/controls/ListBoxTextCache.h"
#include "platform/controls/StdCtrls.h"

class TProCustomListBox : public TCustomListBox {
 public:
  explicit TProCustomListBox(TComponent* AOwner);

  bool AutoHorzScroll() const { return FAutoHorzScroll; }
  void SetAutoHorzScroll(bool Value);
  std::uint32_t HorzScrollExtent() const { return FHorzScrollExtent; }
  void SetHorzScrollExtent(std::uint32_t Value);

  // Sends the current extent to the box's window (made first when there is none).
  void UpdateExtent();
  // Measures every item again, then UpdateExtent.
  void RecalcMaxWidth();

 protected:
  void WndProc(TMessage& Message) override;
  void CreateParams(TCreateParams& Params) override;

 private:
  std::uint16_t ItemWidth(std::string_view Text);

  bool FAutoHorzScroll = true;
  std::uint32_t FHorzScrollExtent = 0;
  std::uint16_t FMaxWidth = 0;
  // Widths measured, in the measuring font named by the three fields after it.
  TListBoxTextCache<std::uint16_t> FWidths;
  AnsiString FWidthsFontName;
  int FWidthsFontHeight = 0;
  TFontStyles FWidthsFontStyle;
};

class TProListBox : public TProCustomListBox {
 public:
  explicit TProListBox(TComponent* AOwner) : TProCustomListBox(AOwner) {}
};

// Makes TProListBox creatable from stored descriptions (once at program start, after the
// standard controls).
void RegisterProListBoxClasses();
