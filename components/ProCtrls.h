#pragma once
// TProListBox: a list box whose horizontal scroll range covers its widest item. The extent is
// HorzScrollExtent plus, with AutoHorzScroll, the width of the widest item's text followed by
// "I", in the box's font. It follows the list-box messages, so every way of changing the items
// keeps it current: the widest width grows as items come, drops to 0 when the list is cleared,
// and is measured afresh only when a font or a property changes (the items of each width are
// counted, so that a widest item's going needs no measuring). Widths and the extent count
// modulo 65536. Many items at once (a batch of adds, lines appended whole, a new measuring of a
// long list) are measured a part at a time while the event loop is idle, from the first item
// on: meanwhile the extent grows with the widths measured and the items added (it does not
// shrink), and once all are measured it is the widest item's.
//
// The box's window is made when the extent is first set (at the first item): the box must have
// a parent by then.
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

#include "platform/controls/StdCtrls.h"

class QTimer;

class TProCustomListBox : public TCustomListBox {
 public:
  explicit TProCustomListBox(TComponent* AOwner);
  ~TProCustomListBox() override;

  bool AutoHorzScroll() const { return FAutoHorzScroll; }
  void SetAutoHorzScroll(bool Value);
  std::uint32_t HorzScrollExtent() const { return FHorzScrollExtent; }
  void SetHorzScrollExtent(std::uint32_t Value);

  // Sends the current extent to the box's window (made first when there is none).
  void UpdateExtent();
  // Measures every item again, then UpdateExtent.
  void RecalcMaxWidth();
  // Whether items wait to be measured.
  bool MeasuringPending() const { return FPendingFrom >= 0; }

  // Lists of at least this many items are measured while the event loop is idle.
  static constexpr int kMeasuredAtOnce = 2000;

 protected:
  void WndProc(TMessage& Message) override;
  void CreateParams(TCreateParams& Params) override;
  void LinesAppended(int From, int Count) override;

 private:
  std::uint16_t ItemWidth(std::string_view Text);
  void Count(std::uint16_t Width);
  void Uncount(std::uint16_t Width);
  // The widest counted width (0 when none).
  std::uint16_t CountedMax() const { return FWidthCounts.empty() ? 0 : FWidthCounts.rbegin()->first; }
  // Items from From on wait to be measured; the measuring is posted.
  void MeasureLater(int From);
  // Measures waiting items for a few milliseconds; the rest is posted again.
  void MeasureSome();

  bool FAutoHorzScroll = true;
  std::uint32_t FHorzScrollExtent = 0;
  std::uint16_t FMaxWidth = 0;
  // How many measured items have each width: every item before FPendingFrom, or every item
  // when FPendingFrom is -1.
  std::map<std::uint16_t, int> FWidthCounts;
  int FPendingFrom = -1;
  std::unique_ptr<QTimer> FMeasureTimer;
};

class TProListBox : public TProCustomListBox {
 public:
  explicit TProListBox(TComponent* AOwner) : TProCustomListBox(AOwner) {}
};

// Makes TProListBox creatable from stored descriptions (once at program start, after the
// standard controls).
void RegisterProListBoxClasses();
