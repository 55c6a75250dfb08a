/*
 * Keeps a list box's horizontal scroll extent equal to HorzScrollExtent plus its widest item's
 * measured width. FWidthCounts is a histogram of item widths, FMaxWidth is the widest width, and
 * UpdateExtent sends their sum to the window. WndProc watches add, insert, delete, reset and font
 * messages to keep these in step with the items. Long lists are measured in short slices by
 * MeasureSome, which a zero-interval single-shot timer posts again until every item is done.
 * FPendingFrom is the index of the next unmeasured item, or -1 when all are counted.
 */
#include "components/ProCtrls.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>

#include "platform/forms/Streaming.h"

TProCustomListBox::TProCustomListBox(TComponent* AOwner) : TCustomListBox(AOwner) { FAutoHorzScroll = true; }

TProCustomListBox::~TProCustomListBox() = default;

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
  // The trailing "I" adds a margin, and the result is truncated to 16 bits; for example, a text
  // width of 70000 becomes 4464.
  return static_cast<std::uint16_t>(Canvas()->TextWidth(AnsiString(Text) + "I") & 0xFFFF);
}

void TProCustomListBox::Count(std::uint16_t Width) { ++FWidthCounts[Width]; }

void TProCustomListBox::Uncount(std::uint16_t Width) {
  const auto it = FWidthCounts.find(Width);
  // A width is removed from the map only when its count reaches zero; uncounting a width that was
  // never counted changes nothing.
  if (it != FWidthCounts.end() && --it->second == 0) FWidthCounts.erase(it);
}

void TProCustomListBox::UpdateExtent() {
  HandleNeeded();
  // Only the low 16 bits of HorzScrollExtent are used, and the sum wraps at 65536.
  auto extent = static_cast<std::uint16_t>((FHorzScrollExtent & 0xFFFF) + (FAutoHorzScroll ? FMaxWidth : 0));
  Perform(LB_SETHORIZONTALEXTENT, extent, 0);
}

void TProCustomListBox::RecalcMaxWidth() {
  FWidthCounts.clear();
  // Clearing FPendingFrom makes an already posted MeasureSome return at once, unless MeasureLater
  // below sets it again.
  FPendingFrom = -1;
  FMaxWidth = 0;
  const int n = Items()->Count();
  if (n >= kMeasuredAtOnce) {
    MeasureLater(0);
    return;
  }
  for (int i = 0; i < n; ++i) {
    std::uint16_t w = ItemWidth(Items()->Get(i));
    Count(w);
    if (w > FMaxWidth) FMaxWidth = w;
  }
  UpdateExtent();
}

void TProCustomListBox::MeasureLater(int From) {
  FPendingFrom = From;
  if (!FMeasureTimer) {
    FMeasureTimer = std::make_unique<QTimer>();
    FMeasureTimer->setSingleShot(true);
    FMeasureTimer->setInterval(0);
    // The timer is made once and reused; the lambda captures this, and the timer is owned and
    // destroyed by the box.
    QObject::connect(FMeasureTimer.get(), &QTimer::timeout, [this] { MeasureSome(); });
  }
  // Restarting an active single-shot timer leaves only one shot queued, however often MeasureLater
  // is called.
  FMeasureTimer->start();
}

void TProCustomListBox::MeasureSome() {
  if (FPendingFrom < 0) return;
  TStrings* items = Items();
  // The count is re-read on every slice, so lines appended while measuring is pending are reached
  // too.
  const int n = items->Count();
  // The deadline is checked only between chunks of 64 items, so each slice measures at least one
  // chunk, or up to the end of the list, even if the 4 ms are already over.
  const QDeadlineTimer slice(4);
  std::uint16_t widest = FMaxWidth;
  while (FPendingFrom < n && !slice.hasExpired())
    for (int end = std::min(n, FPendingFrom + 64); FPendingFrom < end; ++FPendingFrom) {
      const std::uint16_t w = ItemWidth(items->Get(FPendingFrom));
      Count(w);
      widest = std::max(widest, w);
    }
  if (FPendingFrom < n) {
    // The extent grows with the widths measured so far.
    if (widest > FMaxWidth) {
      FMaxWidth = widest;
      UpdateExtent();
    }
    MeasureLater(FPendingFrom);
    return;
  }
  FPendingFrom = -1;
  // CountedMax gives the true widest width once every item is counted. It can be smaller than
  // FMaxWidth, which was raised by adds and deletes during measuring.
  FMaxWidth = CountedMax();
  UpdateExtent();
}

void TProCustomListBox::LinesAppended(int From, int Count) {
  if (MeasuringPending()) return;  // the lines come after the items waiting, measured with them
  if (Count >= kMeasuredAtOnce) {
    MeasureLater(From);
    return;
  }
  for (int i = From; i < From + Count; ++i) {
    std::uint16_t w = ItemWidth(Items()->Get(i));
    // The parameter Count hides the member function, so the call is qualified.
    TProCustomListBox::Count(w);
    if (w > FMaxWidth) FMaxWidth = w;
  }
  UpdateExtent();
}

void TProCustomListBox::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SETFONT:
      TCustomListBox::WndProc(Message);
      // The base handler applies the font first; the measuring canvas then takes it, and every
      // item is measured again.
      Canvas()->SetFont(Font());
      RecalcMaxWidth();
      return;
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      // The window first, so that the measuring canvas has the box's font.
      HandleNeeded();
      // While an update batch is open, on a long list or one already waiting, each add skips
      // measuring and restarts the measuring from item 0. The message still reaches the base
      // handler through the final call.
      if (Items()->UpdateCount() > 0 && (MeasuringPending() || Items()->Count() >= kMeasuredAtOnce)) {
        // A long batch: the items are measured afterwards, all of them.
        if (!MeasuringPending()) {
          FWidthCounts.clear();
          MeasureLater(0);
        } else if (FPendingFrom > 0) {
          FWidthCounts.clear();
          FPendingFrom = 0;
        }
        break;
      }
      const char* text = reinterpret_cast<const char*>(Message.LParam);
      // A null string is measured as empty text, which still has the width of the "I".
      std::uint16_t w = ItemWidth(text ? std::string_view(text) : std::string_view());
      // The extent is updated before the base handler adds the item.
      if (w > FMaxWidth) FMaxWidth = w;
      UpdateExtent();
      if (!MeasuringPending()) {
        Count(w);
        break;
      }
      // While a long list is measured, an item among those measured already is counted now; one
      // after them is measured with the rest.
      TCustomListBox::WndProc(Message);
      // The base handler inserts the item first, so Result holds its row; a negative Result counts
      // nothing.
      const auto row = static_cast<int>(Message.Result);
      if (row >= 0 && row < FPendingFrom) {
        Count(w);
        // Items already measured shift down by one, so the boundary moves with them.
        ++FPendingFrom;
      }
      return;
    }
    case LB_DELETESTRING: {
      // An index that holds no item raises the list-index error here, before anything changes.
      int index = static_cast<int>(static_cast<std::intptr_t>(Message.WParam));
      // The text is read before the base handler deletes the item.
      const AnsiString text = Items()->Get(index);
      if (MeasuringPending()) {
        // Items at or after FPendingFrom were never counted, so deleting them needs no uncounting.
        if (index < FPendingFrom) {
          Uncount(ItemWidth(text));
          --FPendingFrom;
        }
        break;
      }
      const std::uint16_t w = ItemWidth(text);
      Uncount(w);
      // Only deleting an item at the maximum width recomputes it, after the base handler has
      // deleted it. If another item has the same width, CountedMax still returns that width.
      if (w == FMaxWidth) {
        TCustomListBox::WndProc(Message);
        FMaxWidth = CountedMax();
        UpdateExtent();
        return;
      }
      break;
    }
    case LB_RESETCONTENT:
      FWidthCounts.clear();
      FPendingFrom = -1;
      FMaxWidth = 0;
      UpdateExtent();
      break;
    default: break;
  }
  TCustomListBox::WndProc(Message);
}

void TProCustomListBox::CreateParams(TCreateParams& Params) {
  TCustomListBox::CreateParams(Params);
  // A horizontal scroll bar is always requested, whatever the properties say.
  Params.Style |= WS_HSCROLL;
}

void RegisterProListBoxClasses() {
  DeclareClass<TProCustomListBox, TCustomListBox>("TProCustomListBox");
  RegisterClass<TProListBox, TProCustomListBox>("TProListBox")
      .Property("AutoHorzScroll", &TProCustomListBox::SetAutoHorzScroll)
      .Property("HorzScrollExtent", &TProCustomListBox::SetHorzScrollExtent);
}
