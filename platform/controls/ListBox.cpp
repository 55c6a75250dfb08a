/*
 * Puts a QListView over Model, whose items, selection and top row are read and changed through
 * list-box messages in Dispatch; TListBoxStrings sends those messages rather than touching the
 * model. In a sorted list inside an update, added lines are collected instead of inserted one at a
 * time. PlaceCollectedLines merges them in one reset that keeps the selected line and the scroll
 * position. Every message that reads or changes items places collected lines first, and so do Get,
 * SetSorted, AppendLines, ItemLines and the end of an update. FSelecting brackets selection
 * changes made by code, so that only the user's choices raise Click.
 */
#include "platform/controls/StdCtrls.h"

#include <QItemSelectionModel>
#include <QListView>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

#include "platform/controls/ListBoxModel.h"
#include "platform/forms/qt/QtBridge.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

using forms_detail::Guarded;
using forms_detail::SetBaseColor;
using controls_detail::SortedLines;

void TCustomListBox::PlaceCollectedLines() {
  Model& m = *FModel;
  // Nothing was collected: the model is already up to date.
  if (!m.collected.Active()) return;
  // The collection is moved out and reset before the model changes, so a nested call finds nothing
  // to place.
  SortedLines lines = std::move(m.collected);
  m.collected.Reset();
  lines.Rank(m.keys);
  QModelIndex cur = m.selection.currentIndex();
  // The selected line is remembered by its old row and looked up in the new order.
  int selected = cur.isValid() && m.selection.isSelected(cur) ? cur.row() : -1;
  int selectedAt = -1;
  std::vector<AnsiString> items;
  items.reserve(lines.Count());
  for (const auto& block : lines.blocks)
    for (std::uint32_t line : block) {
      if (line < lines.existing) {
        if (static_cast<int>(line) == selected) selectedAt = static_cast<int>(items.size());
        items.push_back(std::move(m.items[line]));
      } else {
        items.push_back(std::move(lines.added[line - lines.existing]));
      }
    }
  QListView* v = View();
  // The scroll position is saved across the reset and put back afterwards.
  int top = v ? v->verticalScrollBar()->value() : 0;
  FSelecting = true;
  m.Reset(std::move(items));
  if (selectedAt >= 0) m.selection.setCurrentIndex(m.index(selectedAt), QItemSelectionModel::ClearAndSelect);
  if (v) v->verticalScrollBar()->setValue(top);
  FSelecting = false;
}

void TListBoxStrings::SetUpdateState(bool Updating) {
  // Starting an update needs nothing; ending it lifts a refusal, drops the spare strings and
  // places the collected lines.
  if (Updating) return;
  FBox->FModel->collectRefused = false;
  FBox->FModel->spare = {};
  FBox->PlaceCollectedLines();
}

// LB_GETCOUNT counts collected lines without placing them.
int TListBoxStrings::Count() const { return static_cast<int>(FBox->Perform(LB_GETCOUNT, 0, 0)); }

AnsiString TListBoxStrings::Get(int Index) const {
  // Lines are placed first, so Index refers to the sorted order.
  FBox->PlaceCollectedLines();
  const auto& items = FBox->FModel->items;
  if (Index < 0 || Index >= static_cast<int>(items.size())) ListIndexError(Index);
  return items[static_cast<size_t>(Index)];
}

void TListBoxStrings::Put(int Index, const AnsiString& S) {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  int selected = FBox->ItemIndex();
  // Done as a delete and an insert at the same row, so the line stays at Index even in a sorted
  // list; its selection is restored afterwards.
  Delete(Index);
  Insert(Index, S);
  if (selected == Index) FBox->SetItemIndex(Index);
}

int TListBoxStrings::Add(const AnsiString& S) {
  LRESULT r = FBox->Perform(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(S.c_str()));
  // A negative result from LB_ADDSTRING is raised as an EListError.
  if (r < 0) throw EListError("ﾘｽﾄに項目を追加できません"_sj);
  return static_cast<int>(r);
}

void TListBoxStrings::Insert(int Index, const AnsiString& S) {
  LRESULT r = FBox->Perform(LB_INSERTSTRING, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(S.c_str()));
  // An insert row outside 0..Count (other than -1) comes back as LB_ERR and becomes a list index
  // error.
  if (r < 0) ListIndexError(Index);
}

// An out-of-range delete gives LB_ERR, which is not checked here.
void TListBoxStrings::Delete(int Index) { FBox->Perform(LB_DELETESTRING, static_cast<WPARAM>(Index), 0); }

void TListBoxStrings::Clear() { FBox->Perform(LB_RESETCONTENT, 0, 0); }

int TListBoxStrings::IndexOf(const AnsiString& S) const { return TStrings::IndexOf(S); }

TCustomListBox::TCustomListBox(TComponent* AOwner)
    : TWinControl(AOwner),
      FItems(std::make_unique<TListBoxStrings>(this)),
      FModel(std::make_unique<Model>(this)),
      FCanvas(std::make_unique<TCanvas>()) {
  FWidth = 121;
  FHeight = 97;
  FTabStop = true;
  FColor = clWindow;
  FParentColor = false;
  FControlStyle = {csSetCaption, csDoubleClicks, csOpaque};
  // The user's choice of a line: a mouse press moves the current row before it selects it, so
  // the click is raised once the line is selected.
  QObject::connect(&FModel->selection, &QItemSelectionModel::selectionChanged,
                   [this](const QItemSelection& Selected, const QItemSelection&) {
                     // Changes made by code and deselections raise no Click.
                     if (FSelecting || Selected.isEmpty()) return;
                     Guarded([this] { Click(); });
                   });
}

TCustomListBox::~TCustomListBox() = default;

QListView* TCustomListBox::View() const { return static_cast<QListView*>(FHandle); }

void TCustomListBox::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.Style |= WS_VSCROLL;
}

QWidget* TCustomListBox::CreateWidget(QWidget* ParentWidget, const TCreateParams& Params) {
  // The horizontal scroll bar is shown only when the create parameters ask for WS_HSCROLL.
  FHorzScroll = (Params.Style & WS_HSCROLL) != 0;
  FModel->placePosted = false;  // a placing posted for an earlier view went with it
  auto* v = new QListView(ParentWidget);
  v->setModel(FModel.get());
  // The selection model belongs to Model, not to the view, so the selection is kept when the view
  // is made again.
  v->setSelectionModel(&FModel->selection);
  return v;
}

void TCustomListBox::WidgetCreated() {
  QListView* v = View();
  v->setSelectionMode(QAbstractItemView::SingleSelection);
  v->setEditTriggers(QAbstractItemView::NoEditTriggers);
  v->setUniformItemSizes(true);
  v->setTextElideMode(Qt::ElideNone);
  v->setWordWrap(false);
  v->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  v->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  v->setHorizontalScrollBarPolicy(FHorzScroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  v->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  v->setFrameShape(FBorderStyle == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
  v->setContextMenuPolicy(Qt::PreventContextMenu);
  WatchWidget(v->viewport());
  // With per-item vertical scrolling the scroll bar's value is a row number, so the stored top row
  // can be applied directly.
  v->verticalScrollBar()->setValue(FTopIndex);
}

void TCustomListBox::ApplyColorToWidget() {
  SetBaseColor(FHandle, Color());
  if (View()) SetBaseColor(View()->viewport(), Color());
}

void TCustomListBox::ApplyGeometryHints() {
  // The items' size is read from the control when the view lays them out: without a view
  // there is nothing to do, and changes in a row are laid out once, from the event loop.
  QListView* v = View();
  if (!v || FLayoutPending) return;
  FLayoutPending = true;
  QTimer::singleShot(0, v, [this, v] {
    // The box may be gone or its view replaced before the event loop runs; then the relayout is
    // skipped.
    if (!TComponent::Exists(this) || View() != v) return;
    FLayoutPending = false;
    FModel->Relayout();
    v->doItemsLayout();
    v->viewport()->update();
  });
}

void TCustomListBox::SetItems(const TStrings* Value) {
  if (Value) FItems->Assign(*Value);
}

void TCustomListBox::SetSorted(bool Value) {
  if (Value == FSorted) return;
  // Collected lines are placed before the flag changes.
  PlaceCollectedLines();
  FSorted = Value;
  // Turning sorting off keeps the present order.
  if (!Value) return;
  std::vector<AnsiString> v = FModel->items;
  // stable_sort keeps lines that compare equal in their present order.
  std::stable_sort(v.begin(), v.end(), [](const AnsiString& a, const AnsiString& b) { return AnsiCompareText(a, b) < 0; });
  FSelecting = true;
  FModel->Reset(std::move(v));
  FSelecting = false;
}

void TCustomListBox::AppendLines(std::vector<AnsiString> Lines) {
  PlaceCollectedLines();
  if (Lines.empty()) return;
  Model& m = *FModel;
  const int from = static_cast<int>(m.items.size());
  const int count = static_cast<int>(Lines.size());
  FSelecting = true;
  // An empty model is reset with the lines, otherwise they are appended; LinesAppended then gets
  // the first new row and the count.
  if (from == 0) {
    m.Reset(std::move(Lines));
  } else {
    m.Append(std::move(Lines));
  }
  FSelecting = false;
  LinesAppended(from, count);
}

const std::vector<AnsiString>& TCustomListBox::ItemLines() {
  PlaceCollectedLines();
  // The reference holds the placed lines until the next change to the items.
  return FModel->items;
}

void TCustomListBox::SetItemHeight(int Value) {
  // Non-positive heights are ignored here; Dispatch also keeps only the low 8 bits.
  if (Value <= 0) return;
  Perform(LB_SETITEMHEIGHT, 0, Value);
}

// Perform is not const, hence the cast.
int TCustomListBox::ItemIndex() const { return static_cast<int>(const_cast<TCustomListBox*>(this)->Perform(LB_GETCURSEL, 0, 0)); }

void TCustomListBox::SetItemIndex(int Value) { Perform(LB_SETCURSEL, static_cast<WPARAM>(Value), 0); }

int TCustomListBox::TopIndex() const { return static_cast<int>(const_cast<TCustomListBox*>(this)->Perform(LB_GETTOPINDEX, 0, 0)); }

void TCustomListBox::SetTopIndex(int Value) { Perform(LB_SETTOPINDEX, static_cast<WPARAM>(Value), 0); }

int TCustomListBox::Count() const { return FItems->Count(); }

void TCustomListBox::SetBorderStyle(TBorderStyle Value) {
  FBorderStyle = Value;
  if (QListView* v = View()) v->setFrameShape(Value == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
}

void TCustomListBox::Dispatch(TMessage& Message) {
  Model& m = *FModel;
  switch (Message.Msg) {
    // These neither read nor change the items: collected lines may wait.
    case LB_ADDSTRING:
    case LB_RESETCONTENT:
    case LB_GETCOUNT:
    case LB_SETHORIZONTALEXTENT:
    case LB_GETHORIZONTALEXTENT:
    case LB_SETITEMHEIGHT:
    case LB_GETITEMHEIGHT: break;
    default: PlaceCollectedLines();
  }
  // The count is taken after any placing above.
  int count = static_cast<int>(m.items.size());
  auto text = [&Message] {
    const char* p = reinterpret_cast<const char*>(Message.LParam);
    return p ? AnsiString(p) : AnsiString();
  };
  switch (Message.Msg) {
    case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case WM_LBUTTONDBLCLK:
      TWinControl::Dispatch(Message);
      // DblClick is raised only if the box survived the base handling.
      if (TComponent::Exists(this)) DblClick();
      return;
    case LB_ADDSTRING: {
      // Lines are collected only in a sorted list inside an update, and only if collecting was not
      // refused earlier in that update.
      if (FSorted && FItems->UpdateCount() > 0 && !m.collectRefused) {
        // When Begin refuses, the rest of this update inserts one line at a time, until the update
        // ends or the list is reset.
        if (!m.collected.Active() && !m.collected.Begin(m.items, m.keys, m.spare.size())) m.collectRefused = true;
        if (m.collected.Active()) {
          AnsiString s;
          // A string freed by LB_RESETCONTENT earlier in the update is reused, so assign can keep
          // its storage.
          if (!m.spare.empty()) {
            s = std::move(m.spare.back());
            m.spare.pop_back();
          }
          const char* p = reinterpret_cast<const char*>(Message.LParam);
          s.assign(p ? p : "");
          Message.Result = static_cast<LRESULT>(m.collected.Add(std::move(s), m.keys));
          // Lines left collected by an update that never ends are shown once the event loop runs.
          if (QListView* v = View(); v && !m.placePosted) {
            m.placePosted = true;
            QTimer::singleShot(0, v, [this, v] {
              if (!TComponent::Exists(this) || View() != v) return;
              FModel->placePosted = false;
              PlaceCollectedLines();
            });
          }
          return;
        }
      }
      AnsiString s = text();
      int row = count;
      // A sorted list inserts after lines that compare equal: adding "b" to "a", "b", "b", "c"
      // puts it at row 3.
      if (FSorted)
        row = static_cast<int>(std::upper_bound(m.items.begin(), m.items.end(), s,
                                                [](const AnsiString& a, const AnsiString& b) { return AnsiCompareText(a, b) < 0; }) -
                               m.items.begin());
      FSelecting = true;
      Message.Result = m.Insert(row, s);
      FSelecting = false;
      return;
    }
    case LB_INSERTSTRING: {
      int row = static_cast<int>(static_cast<std::intptr_t>(Message.WParam));
      // Row -1 appends: with 5 lines it inserts at row 5.
      if (row == -1) row = count;
      if (row < 0 || row > count) {
        Message.Result = LB_ERR;
        return;
      }
      FSelecting = true;
      Message.Result = m.Insert(row, text());
      FSelecting = false;
      return;
    }
    case LB_DELETESTRING: {
      int row = static_cast<int>(static_cast<std::intptr_t>(Message.WParam));
      if (row < 0 || row >= count) {
        Message.Result = LB_ERR;
        return;
      }
      FSelecting = true;
      // Deleting the current row clears the selection first.
      if (m.selection.currentIndex().row() == row) m.selection.clear();
      m.Remove(row);
      FSelecting = false;
      // The result is the number of lines left.
      Message.Result = count - 1;
      return;
    }
    case LB_RESETCONTENT:
      m.collected.Reset();
      m.collectRefused = false;
      m.keys.Cleared();
      FSelecting = true;
      m.selection.clear();
      // Inside a sorted update the strings removed by the reset are kept as spare for the
      // LB_ADDSTRING calls that follow.
      if (FSorted && FItems->UpdateCount() > 0)
        m.spare = m.Reset({});
      else
        m.Reset({});
      FSelecting = false;
      FTopIndex = 0;
      return;
    // While collecting, the count includes the collected lines that are not yet placed.
    case LB_GETCOUNT: Message.Result = m.collected.Active() ? static_cast<LRESULT>(m.collected.Count()) : count; return;
    case LB_GETTEXTLEN: {
      int row = static_cast<int>(static_cast<std::intptr_t>(Message.WParam));
      // The length is the line's size in bytes; a row outside the list gives LB_ERR.
      Message.Result = row >= 0 && row < count ? static_cast<LRESULT>(m.items[static_cast<size_t>(row)].size()) : LB_ERR;
      return;
    }
    case LB_GETCURSEL: {
      QModelIndex cur = m.selection.currentIndex();
      // A current row that is not selected counts as no selection.
      Message.Result = cur.isValid() && m.selection.isSelected(cur) ? cur.row() : -1;
      return;
    }
    case LB_SETCURSEL: {
      int row = static_cast<int>(static_cast<std::intptr_t>(Message.WParam));
      FSelecting = true;
      if (row < 0 || row >= count) {
        m.selection.clear();
        // Any out-of-range row clears the selection; only -1 reports success, with 0.
        Message.Result = row == -1 ? 0 : LB_ERR;
      } else {
        m.selection.setCurrentIndex(m.index(row), QItemSelectionModel::ClearAndSelect);
        // The new selection is scrolled into view.
        if (QListView* v = View()) v->scrollTo(m.index(row));
        Message.Result = row;
      }
      FSelecting = false;
      return;
    }
    case LB_GETTOPINDEX:
      // Without a view the stored top row is returned.
      Message.Result = View() ? View()->verticalScrollBar()->value() : FTopIndex;
      return;
    case LB_SETTOPINDEX: {
      int row = static_cast<int>(static_cast<std::intptr_t>(Message.WParam));
      // Row 0 is accepted for an empty list; it is stored so a later view starts there.
      if (row < 0 || (row >= count && count > 0)) {
        Message.Result = LB_ERR;
        return;
      }
      FTopIndex = row;
      if (QListView* v = View()) v->verticalScrollBar()->setValue(row);
      return;
    }
    case LB_SETHORIZONTALEXTENT: {
      // Only the low 16 bits of WParam are used as the extent.
      int extent = static_cast<int>(Message.WParam & 0xFFFF);
      if (extent == FHorzExtent) return;  // an unchanged extent needs no new layout
      FHorzExtent = extent;
      ApplyGeometryHints();
      return;
    }
    case LB_GETHORIZONTALEXTENT: Message.Result = FHorzExtent; return;
    case LB_SETITEMHEIGHT:
      // Only the low 8 bits of LParam are used, and 0 becomes 1: LParam 256 gives height 1.
      FItemHeight = static_cast<int>(Message.LParam & 0xFF);
      if (FItemHeight <= 0) FItemHeight = 1;
      ApplyGeometryHints();
      return;
    case LB_GETITEMHEIGHT: Message.Result = FItemHeight; return;
    default: TWinControl::Dispatch(Message);
  }
}

void TCustomListBox::DefaultHandler(TMessage& Message) {
  // A right press does not move the selection, as in the platform's list box.
  if (Message.Msg == WM_RBUTTONDOWN || Message.Msg == WM_RBUTTONUP || Message.Msg == WM_RBUTTONDBLCLK) return;
  TWinControl::DefaultHandler(Message);
}
