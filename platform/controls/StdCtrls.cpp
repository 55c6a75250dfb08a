/*
 * Puts the standard controls (label, edit, combo box, check box, button, list box, group box) on
 * Qt widgets while the component's own fields (FText, FList, FItemIndex, FChecked and the list
 * model's items) stay the record of state. CreateWidget makes the widget, WidgetCreated copies
 * those fields into it and connects its signals, and setters later push changes into it when one
 * exists. Widget signals come back through lambdas run inside Guarded that update the fields and
 * raise Change or Click; the FSyncing and FSelecting flags and QSignalBlocker keep updates made by
 * code from raising those events. Text crosses between Shift-JIS AnsiString and QString, and
 * one-line editors take SjisValidator. The list box runs every item operation through LB_*
 * messages in Dispatch over a QAbstractListModel, and while a sorted box's strings are in an
 * update it collects added lines in sorted blocks and places them all at once.
 */
#include "platform/controls/StdCtrls.h"

#include <QAbstractListModel>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QValidator>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/controls/ListBoxTextCache.h"
#include "platform/forms/QtBridge.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

using forms_detail::Guarded;
using forms_detail::SetBaseColor;

namespace {
// Takes CR and LF out of a one-line edit's text (typed, pasted or set); refuses text that CP932
// cannot hold or that is longer than the limit in bytes.
class SjisValidator : public QValidator {
 public:
  // The limit is read through the pointer at each validation, so a later SetMaxLength on the
  // owning control takes effect without replacing the validator.
  SjisValidator(QObject* parent, const int* maxLength) : QValidator(parent), maxLength_(maxLength) {}
  State validate(QString& input, int& pos) const override {
    // Walks backwards so removing a character never shifts an index still to be checked; the
    // cursor moves left once for each removed character before it, e.g. "a\nb" with pos 3 becomes
    // "ab" with pos 2.
    for (qsizetype i = input.size(); i-- > 0;)
      if (input[i] == u'\r' || input[i] == u'\n') {
        input.remove(i, 1);
        if (i < pos) --pos;
      }
    AnsiString s;
    try {
      // A conversion that throws is taken as text CP932 cannot hold, and Invalid makes the widget
      // refuse the edit.
      s = QStringToSjis(input);
    } catch (const Exception&) {
      return Invalid;
    }
    // The limit counts Shift-JIS bytes, not characters, and 0 means no limit: with a limit of 4,
    // "ab" followed by two double-byte characters is 6 bytes and is refused.
    if (*maxLength_ > 0 && static_cast<int>(s.size()) > *maxLength_) return Invalid;
    return Acceptable;
  }

 private:
  const int* maxLength_;
};
// The text without CR and LF (in Shift-JIS neither is ever a second byte).
AnsiString WithoutLineBreaks(AnsiString s) {
  // Takes the string by value, so the caller's text is left as it was.
  std::erase_if(s, [](char c) { return c == '\r' || c == '\n'; });
  return s;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// TCustomLabel

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle = FControlStyle + csReplicatable;
  // Default size of a new label, replaced by AdjustBounds once AutoSize measures a caption.
  FWidth = 65;
  FHeight = 17;
}

void TCustomLabel::SetAlignment(TAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  Invalidate();
}

void TCustomLabel::SetAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  FAutoSize = Value;
  // Turning AutoSize on measures at once; turning it off keeps the current size, since
  // AdjustBounds returns early without FAutoSize.
  AdjustBounds();
}

void TCustomLabel::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  // Dropping csOpaque lets the parent show behind the label, and Paint then skips the background
  // fill.
  if (Value)
    FControlStyle = FControlStyle - csOpaque;
  else
    FControlStyle = FControlStyle + csOpaque;
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
  if (Value == FShowAccelChar) return;
  FShowAccelChar = Value;
  // Whether "&" is shown or taken as a prefix changes the measured width, so bounds are recomputed
  // as well as repainted.
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  // AdjustBounds does nothing while csLoading is set, so the size is measured once here, after all
  // properties have been read.
  AdjustBounds();
}

void TCustomLabel::CMTextChanged(TMessage& Message) {
  TGraphicControl::CMTextChanged(Message);
  AdjustBounds();
}

void TCustomLabel::CMFontChanged(TMessage& Message) {
  TGraphicControl::CMFontChanged(Message);
  AdjustBounds();
}

void TCustomLabel::AdjustBounds() {
  // Measures the caption with DT_CALCRECT from a zero rectangle, so r.Right and r.Bottom come back
  // as the text's width and height.
  if (!FAutoSize || ComponentState().Contains(csLoading)) return;
  TCanvas* c = Canvas();
  c->SetFont(Font());
  AnsiString text = Caption();
  // An empty caption, or a lone "&" that is taken as a prefix, would measure as no visible text;
  // the added space keeps a line's height.
  if (text.empty() || (FShowAccelChar && text == "&")) text += ' ';
  TRect r{0, 0, 0, 0};
  UINT flags = DT_CALCRECT | (FShowAccelChar ? 0 : DT_NOPREFIX);
  DrawText(c->Handle(), text, &r, flags);
  int x = FLeft;
  // Right-justified labels keep their right edge: left 10, width 65 and a new width of 40 give x =
  // 35, so the label still ends at 75.
  if (FAlignment == taRightJustify) x += FWidth - r.Right;
  SetBounds(x, FTop, r.Right, r.Bottom);
}

void TCustomLabel::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  // Opaque labels fill the client rectangle in the control colour; transparent ones draw only the
  // text.
  if (!FTransparent) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(r);
  }
  c->Brush()->SetStyle(bsClear);
  c->SetFont(Font());
  UINT flags = AlignmentFlag(FAlignment) | (FShowAccelChar ? 0 : DT_NOPREFIX);
  AnsiString text = Caption();
  // A disabled label draws the text once in highlight colour one pixel down and right, then again
  // in shadow colour at its place, giving an etched look.
  if (!Enabled()) {
    TRect shifted{r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
    c->Font()->SetColor(clBtnHighlight);
    DrawText(c->Handle(), text, &shifted, flags);
    c->Font()->SetColor(clBtnShadow);
  }
  DrawText(c->Handle(), text, &r, flags);
}

// ---------------------------------------------------------------------------------------------
// TCustomEdit

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  FWidth = 121;
  FHeight = 21;
  FTabStop = true;
  FColor = clWindow;
  FParentColor = false;
  FControlStyle = {csClickEvents, csSetCaption, csDoubleClicks};
}

// FHandle holds the widget made by CreateWidget and is null before that, so each caller below
// checks the result.
QLineEdit* TCustomEdit::Edit() const { return static_cast<QLineEdit*>(FHandle); }

QWidget* TCustomEdit::CreateWidget(QWidget* ParentWidget, const TCreateParams&) {
  auto* e = new QLineEdit(ParentWidget);
  // The validator is parented to the line edit and is given the address of FMaxLength, so it lives
  // as long as the widget and sees later limit changes.
  e->setValidator(new SjisValidator(e, &FMaxLength));
  return e;
}

void TCustomEdit::WidgetCreated() {
  QLineEdit* e = Edit();
  e->setFrame(FBorderStyle == bsSingle);
  e->setReadOnly(FReadOnly);
  // Text set before the widget existed is copied in here; it is set before textChanged is
  // connected, so this copy raises no Change.
  e->setText(SjisToQString(FText));
  // textChanged fires for user edits and for setText alike; FSyncing marks the copies SetText
  // makes, so only user edits rewrite FText and raise Change here.
  QObject::connect(e, &QLineEdit::textChanged, [this](const QString& t) {
    if (FSyncing) return;
    Guarded([&] {
      FText = QStringToSjisLossy(t);
      Change();
    });
  });
}

void TCustomEdit::ApplyColorToWidget() { SetBaseColor(FHandle, Color()); }

AnsiString TCustomEdit::GetText() const { return FText; }

void TCustomEdit::SetText(const AnsiString& Value) {
  // Line breaks are stripped before comparing, so setting "a\nb" while FText is "ab" counts as no
  // change and raises nothing.
  AnsiString text = WithoutLineBreaks(Value);
  if (text == FText) return;
  FText = std::move(text);
  if (QLineEdit* e = Edit()) {
    // FSyncing keeps the textChanged handler from raising a second Change; Change is raised once
    // below, not while loading, and only when a widget exists.
    FSyncing = true;
    e->setText(SjisToQString(FText));
    FSyncing = false;
    if (!ComponentState().Contains(csLoading)) Change();
  }
}

void TCustomEdit::SetReadOnly(bool Value) {
  FReadOnly = Value;
  if (QLineEdit* e = Edit()) e->setReadOnly(Value);
}

// A negative limit is stored as 0, no limit; the validator checks the new limit only on the next
// edit, so text already in the control is not cut.
void TCustomEdit::SetMaxLength(int Value) { FMaxLength = std::max(0, Value); }

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
  FBorderStyle = Value;
  if (QLineEdit* e = Edit()) e->setFrame(Value == bsSingle);
}

void TCustomEdit::SelectAll() {
  if (QLineEdit* e = Edit()) e->selectAll();
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomEdit::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_GETDLGCODE) {
    // Claims arrow keys and characters so dialog key handling leaves them to the editor instead of
    // moving focus.
    Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
    return;
  }
  TWinControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------------------------
// TCustomComboBox

int TComboBoxStrings::Count() const { return static_cast<int>(combo_->FList.size()); }

AnsiString TComboBoxStrings::Get(int Index) const {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  return combo_->FList[static_cast<size_t>(Index)];
}

void TComboBoxStrings::Put(int Index, const AnsiString& S) {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  combo_->FList[static_cast<size_t>(Index)] = S;
  if (QComboBox* c = combo_->Combo()) {
    // Blocked so replacing an item's text raises no widget signal; FItemIndex does not change.
    QSignalBlocker b(c);
    c->setItemText(Index, SjisToQString(S));
  }
}

void TComboBoxStrings::Insert(int Index, const AnsiString& S) {
  // Index == Count is allowed and appends.
  if (Index < 0 || Index > Count()) ListIndexError(Index);
  combo_->FList.insert(combo_->FList.begin() + Index, S);
  int& sel = combo_->FItemIndex;
  // Keeps the same item selected: with sel 2, inserting at 1 makes it 3, while inserting at 3
  // leaves it 2. The whole widget list is then rebuilt from FList.
  if (sel >= Index) ++sel;
  combo_->SyncWidgetItems();
}

void TComboBoxStrings::Delete(int Index) {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  combo_->FList.erase(combo_->FList.begin() + Index);
  int& sel = combo_->FItemIndex;
  // Deleting the selected item leaves nothing selected; a later selected item moves up one, e.g.
  // sel 4 and Delete(1) give 3.
  if (sel == Index)
    sel = -1;
  else if (sel > Index)
    --sel;
  combo_->SyncWidgetItems();
}

void TComboBoxStrings::Clear() {
  combo_->FList.clear();
  // An emptied list has no selection.
  combo_->FItemIndex = -1;
  combo_->SyncWidgetItems();
}

TCustomComboBox::TCustomComboBox(TComponent* AOwner)
    : TWinControl(AOwner), FItems(std::make_unique<TComboBoxStrings>(this)) {
  FWidth = 145;
  FHeight = 21;
  FTabStop = true;
  FColor = clWindow;
  FParentColor = false;
  FControlStyle = {csSetCaption, csDoubleClicks};
}

TCustomComboBox::~TCustomComboBox() = default;

QComboBox* TCustomComboBox::Combo() const { return static_cast<QComboBox*>(FHandle); }

QWidget* TCustomComboBox::CreateWidget(QWidget* ParentWidget, const TCreateParams&) {
  return new QComboBox(ParentWidget);
}

void TCustomComboBox::WidgetCreated() {
  QComboBox* c = Combo();
  // csDropDownList alone is read-only; every other style gets a line editor.
  bool editable = FStyle != csDropDownList;
  c->setEditable(editable);
  // NoInsert keeps Enter in the editor from adding the typed text as a widget item, so the
  // widget's items stay a copy of FList.
  c->setInsertPolicy(QComboBox::NoInsert);
  // FDropDownCount is stored as given, but the widget is always asked to show at least one item.
  c->setMaxVisibleItems(std::max(1, FDropDownCount));
  if (editable) {
    // With no completer, typed text is not completed from the items.
    c->setCompleter(nullptr);
    c->lineEdit()->setValidator(new SjisValidator(c->lineEdit(), &FMaxLength));
    WatchWidget(c->lineEdit());
  }
  // Items are filled before the signals below are connected, and SyncWidgetItems blocks signals as
  // well.
  SyncWidgetItems();
  if (editable) {
    // textEdited is emitted only for user edits, not for setEditText, and FSyncing guards it the
    // same way as the other handlers.
    QObject::connect(c->lineEdit(), &QLineEdit::textEdited, [this](const QString& t) {
      if (FSyncing) return;
      Guarded([&] {
        FText = QStringToSjisLossy(t);
        Change();
      });
    });
  }
  // activated comes from a user choice. FText takes the chosen item's text only for an index
  // inside FList; Change runs only if the component still exists after Click, whose handler may
  // have destroyed it.
  QObject::connect(c, qOverload<int>(&QComboBox::activated), [this](int i) {
    if (FSyncing) return;
    Guarded([&] {
      FItemIndex = i;
      if (i >= 0 && i < static_cast<int>(FList.size())) FText = FList[static_cast<size_t>(i)];
      Click();
      if (TComponent::Exists(this)) Change();
    });
  });
}

// Rebuilds the widget's items from FList, sets the current item and then puts FText back into the
// editor, because clearing the widget and choosing a current item both replace the edit text; with
// FSyncing and the blocker no handler runs meanwhile.
void TCustomComboBox::SyncWidgetItems() {
  QComboBox* c = Combo();
  if (!c) return;
  FSyncing = true;
  QSignalBlocker b(c);
  QString text = FStyle != csDropDownList ? SjisToQString(FText) : QString();
  c->clear();
  for (const AnsiString& s : FList) c->addItem(SjisToQString(s));
  // FItemIndex -1 leaves the widget with no current item.
  c->setCurrentIndex(FItemIndex);
  if (FStyle != csDropDownList) c->setEditText(text);
  FSyncing = false;
}

void TCustomComboBox::ApplyColorToWidget() {
  SetBaseColor(FHandle, Color());
  // The editor of an editable combo box is a separate widget, so it is coloured too.
  if (Combo() && Combo()->lineEdit()) SetBaseColor(Combo()->lineEdit(), Color());
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value) {
  FStyle = Value;
  if (QComboBox* c = Combo()) {
    // Switching style changes editability and then rebuilds the items so the editor shows FText
    // again.
    c->setEditable(Value != csDropDownList);
    SyncWidgetItems();
  }
}

void TCustomComboBox::SetItems(const TStrings* Value) {
  if (Value) FItems->Assign(*Value);
}

int TCustomComboBox::ItemIndex() const { return FItemIndex; }

void TCustomComboBox::SetItemIndex(int Value) {
  // Any index outside the list becomes -1, no selection: with 3 items, 5 gives -1. No Click or
  // Change is raised.
  if (Value < -1 || Value >= static_cast<int>(FList.size())) Value = -1;
  FItemIndex = Value;
  // Editable styles copy the chosen item's text into FText; a drop-down list reads its text from
  // FList in GetText instead. With -1, FText is kept and put back into the editor.
  if (Value >= 0 && FStyle != csDropDownList) FText = FList[static_cast<size_t>(Value)];
  if (QComboBox* c = Combo()) {
    FSyncing = true;
    QSignalBlocker b(c);
    c->setCurrentIndex(Value);
    if (FStyle != csDropDownList) c->setEditText(SjisToQString(FText));
    FSyncing = false;
  }
}

AnsiString TCustomComboBox::GetText() const {
  // A drop-down list's text is its selected item's text, or empty when nothing is selected.
  if (FStyle == csDropDownList)
    return FItemIndex >= 0 && FItemIndex < static_cast<int>(FList.size()) ? FList[static_cast<size_t>(FItemIndex)]
                                                                          : AnsiString();
  return FText;
}

void TCustomComboBox::SetText(const AnsiString& Value) {
  if (FStyle == csDropDownList) {
    // A text not in the list gives IndexOf -1, which clears the selection.
    int i = FItems->IndexOf(Value);
    SetItemIndex(i);
    return;
  }
  // Editable styles take any text, leave FItemIndex as it is and raise no Change.
  FText = Value;
  if (QComboBox* c = Combo()) {
    FSyncing = true;
    QSignalBlocker b(c);
    c->setEditText(SjisToQString(Value));
    FSyncing = false;
  }
}

void TCustomComboBox::SetMaxLength(int Value) { FMaxLength = std::max(0, Value); }

void TCustomComboBox::SetDropDownCount(int Value) {
  FDropDownCount = Value;
  if (QComboBox* c = Combo()) c->setMaxVisibleItems(std::max(1, Value));
}

void TCustomComboBox::SelectAll() {
  // Only editable styles have a line editor to select in; a drop-down list does nothing.
  if (QComboBox* c = Combo(); c && c->lineEdit()) c->lineEdit()->selectAll();
}

void TCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}

void TCustomComboBox::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_GETDLGCODE) {
    Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
    return;
  }
  TWinControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------------------------
// TCheckBox

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner) {
  FWidth = 97;
  FHeight = 17;
  FTabStop = true;
  FControlStyle = {csSetCaption, csDoubleClicks};
}

QCheckBox* TCheckBox::Box() const { return static_cast<QCheckBox*>(FHandle); }

QWidget* TCheckBox::CreateWidget(QWidget* ParentWidget, const TCreateParams&) {
  return new QCheckBox(ParentWidget);
}

void TCheckBox::WidgetCreated() {
  QCheckBox* b = Box();
  b->setText(SjisToQString(FText));
  b->setChecked(FChecked);
  // clicked comes only from user interaction; the check against FChecked means Click is raised
  // only when the state really changed.
  QObject::connect(b, &QCheckBox::clicked, [this](bool checked) {
    Guarded([&] {
      if (checked == FChecked) return;
      FChecked = checked;
      Click();
    });
  });
}

void TCheckBox::CMTextChanged(TMessage& Message) {
  // Pushes the current caption into the widget once it exists; before that WidgetCreated copies
  // it.
  if (QCheckBox* b = Box()) b->setText(SjisToQString(FText));
}

void TCheckBox::SetChecked(bool Value) {
  if (Value == FChecked) return;
  FChecked = Value;
  if (QCheckBox* b = Box()) {
    // The blocker keeps setChecked from emitting the widget's signals to any listener.
    QSignalBlocker block(b);
    b->setChecked(Value);
  }
  // Unlike a user click, a change made by code also raises Click, except while loading.
  if (!ComponentState().Contains(csLoading)) Click();
}

// ---------------------------------------------------------------------------------------------
// TButton

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
  FWidth = 75;
  FHeight = 25;
  FTabStop = true;
  FControlStyle = {csSetCaption, csDoubleClicks};
}

QWidget* TButton::CreateWidget(QWidget* ParentWidget, const TCreateParams&) {
  auto* b = new QPushButton(ParentWidget);
  // Keeps the push button from becoming a dialog's default button when it takes focus.
  b->setAutoDefault(false);
  return b;
}

void TButton::WidgetCreated() {
  auto* b = static_cast<QPushButton*>(FHandle);
  b->setText(SjisToQString(FText));
  // Every widget click becomes Click, run inside Guarded.
  QObject::connect(b, &QPushButton::clicked, [this] { Guarded([this] { Click(); }); });
}

void TButton::CMTextChanged(TMessage&) {
  if (FHandle) static_cast<QPushButton*>(FHandle)->setText(SjisToQString(FText));
}

// ---------------------------------------------------------------------------------------------
// TCustomListBox

namespace {
// Sort keys of the texts added to a sorted box in updates. An entry also keeps its rank among the
// lines of the last placing: two entries ranked in the same placing compare by their ranks.
struct SortKeyValue {
  // Built by AnsiTextSortKey the first time a text is seen, then reused for every line with that
  // text.
  AnsiTextSortKey key;
  std::uint32_t placing = 0;  // 0: never placed
  std::uint32_t rank = 0;     // the place of the first of its equal lines
};

// Hands out one cache entry per distinct text; SortedLines keeps pointers to these entries for the
// lines it holds.
class SortKeyCache {
 public:
  using Entry = TListBoxTextCache<SortKeyValue>::Entry;
  Entry& Get(std::string_view Text) {
    return cache_.Get(Text, [](std::string_view t) { return SortKeyValue{AnsiTextSortKey(AnsiString(t))}; });
  }
  // Called when the box is emptied, so the cache and the ranks it holds start over.
  void Cleared() { cache_.Cleared(); }

  // The number of the latest placing. An entry's rank counts only while its placing equals this,
  // so each new placing makes every older rank stale without touching the entries.
  std::uint32_t lastPlacing = 0;

 private:
  TListBoxTextCache<SortKeyValue> cache_;
};

// The lines of a sorted box during an update: the items that stood when collecting began
// (numbers below existing) and the lines added since (existing and up, in the order of adding),
// kept in their sorted order as blocks of line numbers.
struct SortedLines {
  // Blocks are split when they reach 2 * kBlock lines, so inserting a line moves at most about
  // that many line numbers.
  static constexpr size_t kBlock = 512;
  static constexpr std::uint32_t kNoRank = UINT32_MAX;

  // Line numbers below existing index the box's items; numbers from existing up index added.
  size_t existing = 0;
  std::vector<AnsiString> added;
  std::vector<SortKeyCache::Entry*> entries;  // by line number
  std::vector<std::uint32_t> ranks;           // by line number: from the last placing, or kNoRank
  // Read block by block, in order, the line numbers give the sorted order of all lines.
  std::vector<std::vector<std::uint32_t>> blocks;

  // Begin always leaves at least one block, even for an empty box, so an active collection always
  // has a block to add into.
  bool Active() const { return !blocks.empty(); }
  size_t Count() const { return existing + added.size(); }
  void Reset() { *this = SortedLines(); }

  // Two lines both ranked in the latest placing compare as integers without touching their keys;
  // equal lines share a rank and compare as 0. Otherwise the sort keys decide.
  int Compare(std::uint32_t a, std::uint32_t b) const {
    if (ranks[a] != kNoRank && ranks[b] != kNoRank) return ranks[a] < ranks[b] ? -1 : ranks[a] > ranks[b] ? 1 : 0;
    return entries[a]->value.key.Compare(entries[b]->value.key);
  }

  // Starts with the box's items; false when they are not in order (then each line must still be
  // added at its place by a binary search). Room is made for as many more lines as Expected.
  bool Begin(const std::vector<AnsiString>& items, SortKeyCache& cache, size_t expected) {
    // Clears any earlier collection, so a refused Begin leaves nothing active.
    Reset();
    added.reserve(expected);
    entries.reserve(items.size() + expected);
    ranks.reserve(items.size() + expected);
    for (const AnsiString& s : items) {
      Take(cache.Get(s), cache);
      auto n = static_cast<std::uint32_t>(entries.size());
      // Each item is compared with the one before it; one descending pair, e.g. "b" then "a",
      // drops everything and reports the box as unsorted.
      if (n > 1 && Compare(n - 2, n - 1) > 0) {
        Reset();
        return false;
      }
    }
    existing = items.size();
    // Existing items go in as consecutive blocks of kBlock: 1200 items give blocks of 512, 512 and
    // 176 lines.
    for (size_t i = 0; i < existing; i += kBlock) {
      std::vector<std::uint32_t>& b = blocks.emplace_back();
      for (size_t j = i; j < std::min(existing, i + kBlock); ++j) b.push_back(static_cast<std::uint32_t>(j));
    }
    // An empty box still needs one block for Add to insert into.
    if (blocks.empty()) blocks.emplace_back();
    return true;
  }

  // Puts a line after every line that does not sort after it; returns its place.
  size_t Add(AnsiString s, SortKeyCache& cache) {
    // The new line's number is the next free one, existing plus the lines added so far.
    auto line = static_cast<std::uint32_t>(Count());
    Take(cache.Get(s), cache);
    added.push_back(std::move(s));
    auto after = [&](std::uint32_t other) { return Compare(line, other) < 0; };
    // Finds the first block, among all but the last, whose last line sorts after the new line;
    // when none does, the last block is used.
    auto b = std::partition_point(blocks.begin(), blocks.end() - 1,
                                  [&](const std::vector<std::uint32_t>& v) { return !after(v.back()); });
    // Within that block the line goes before the first line that sorts after it, so it follows
    // every equal line, as upper_bound does in the one-by-one path.
    auto at = std::partition_point(b->begin(), b->end(), [&](std::uint32_t other) { return !after(other); });
    size_t place = static_cast<size_t>(at - b->begin());
    // The place counts every line in earlier blocks: blocks of 512 and 300 lines and a landing
    // point of 10 in the second give 522.
    for (auto i = blocks.begin(); i != b; ++i) place += i->size();
    b->insert(at, line);
    // A block that reaches 1024 lines keeps its first 512 and hands the rest to a new block after
    // it.
    if (b->size() >= 2 * kBlock) {
      std::vector<std::uint32_t> upper(b->begin() + kBlock, b->end());
      b->resize(kBlock);
      blocks.insert(b + 1, std::move(upper));
    }
    // The place is where the line stands now; later additions in front of it move it down.
    return place;
  }

  // Ranks the lines in their order as a new placing (equal lines share the first one's place).
  void Rank(SortKeyCache& cache) {
    // Each line gets the place of the first line in its run of equal lines: "a", "b", "b", "c" get
    // ranks 0, 1, 1, 3.
    std::uint32_t placing = ++cache.lastPlacing, place = 0, rank = 0, previous = 0;
    for (const auto& block : blocks)
      for (std::uint32_t line : block) {
        if (place == 0 || Compare(previous, line) != 0) rank = place;
        entries[line]->value.placing = placing;
        entries[line]->value.rank = rank;
        previous = line;
        ++place;
      }
  }

 private:
  void Take(SortKeyCache::Entry& e, const SortKeyCache& cache) {
    entries.push_back(&e);
    // A rank is taken only from the latest placing; any other entry gets kNoRank and is compared
    // by key.
    ranks.push_back(e.value.placing != 0 && e.value.placing == cache.lastPlacing ? e.value.rank : kNoRank);
  }
};
}  // namespace
// A flat list model over items that also owns the selection model, the sort-key cache and the
// state of the current update, so all of these outlive any one view.
struct TCustomListBox::Model : QAbstractListModel {
  explicit Model(TCustomListBox* box) : box_(box), selection(this) {}

  int rowCount(const QModelIndex& parent) const override {
    // A list has no children under a valid parent.
    return parent.isValid() ? 0 : static_cast<int>(items.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= static_cast<int>(items.size())) return {};
    if (role == Qt::DisplayRole) return SjisToQString(items[static_cast<size_t>(index.row())]);
    // Rows are FItemHeight high; their width is the horizontal extent (at least 1) when horizontal
    // scrolling is on, otherwise 1.
    if (role == Qt::SizeHintRole) return QSize(box_->FHorzScroll ? std::max(1, box_->FHorzExtent) : 1, box_->FItemHeight);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
  }

  // Tells views about the new row before and after the change; callers keep row between 0 and the
  // item count.
  int Insert(int row, const AnsiString& s) {
    beginInsertRows(QModelIndex(), row, row);
    items.insert(items.begin() + row, s);
    endInsertRows();
    return row;
  }
  void Remove(int row) {
    beginRemoveRows(QModelIndex(), row, row);
    items.erase(items.begin() + row);
    endRemoveRows();
  }
  // Gives back the lines it held.
  std::vector<AnsiString> Reset(std::vector<AnsiString> v) {
    beginResetModel();
    items.swap(v);
    endResetModel();
    return v;
  }
  // Emits the layout signals with no data change, so views read the size hints again.
  void Relayout() {
    emit layoutAboutToBeChanged();
    emit layoutChanged();
  }

  TCustomListBox* box_;
  std::vector<AnsiString> items;
  QItemSelectionModel selection;
  SortKeyCache keys;
  SortedLines collected;
  std::vector<AnsiString> spare;  // lines cleared in this update, whose storage the lines added take
  bool collectRefused = false;    // this update adds one by one
  // True while a timer to place collected lines is pending for the current view.
  bool placePosted = false;
};

void TCustomListBox::PlaceCollectedLines() {
  Model& m = *FModel;
  if (!m.collected.Active()) return;
  // The collection is moved out and reset first, so any call made during the rebuild finds nothing
  // collected and returns.
  SortedLines lines = std::move(m.collected);
  m.collected.Reset();
  // Ranking now lets the next update compare these texts by integer rank.
  lines.Rank(m.keys);
  QModelIndex cur = m.selection.currentIndex();
  // Only an existing line can be selected, since added lines are not yet in the model.
  int selected = cur.isValid() && m.selection.isSelected(cur) ? cur.row() : -1;
  int selectedAt = -1;
  std::vector<AnsiString> items;
  items.reserve(lines.Count());
  for (const auto& block : lines.blocks)
    for (std::uint32_t line : block) {
      if (line < lines.existing) {
        if (static_cast<int>(line) == selected) selectedAt = static_cast<int>(items.size());
        // Strings are moved out of the model's items, which Reset then replaces as a whole.
        items.push_back(std::move(m.items[line]));
      } else {
        items.push_back(std::move(lines.added[line - lines.existing]));
      }
    }
  QListView* v = View();
  // The scroll position is read before the reset and set again after it, so the view stays where
  // it was.
  int top = v ? v->verticalScrollBar()->value() : 0;
  // FSelecting keeps the reset and reselection from raising Click.
  FSelecting = true;
  m.Reset(std::move(items));
  if (selectedAt >= 0) m.selection.setCurrentIndex(m.index(selectedAt), QItemSelectionModel::ClearAndSelect);
  if (v) v->verticalScrollBar()->setValue(top);
  FSelecting = false;
}

void TListBoxStrings::SetUpdateState(bool Updating) {
  // Starting an update does nothing; collecting starts with the first LB_ADDSTRING inside it.
  if (Updating) return;
  box_->FModel->collectRefused = false;
  box_->FModel->spare = {};
  box_->PlaceCollectedLines();
}

// LB_GETCOUNT counts collected lines without placing them.
int TListBoxStrings::Count() const { return static_cast<int>(box_->Perform(LB_GETCOUNT, 0, 0)); }

AnsiString TListBoxStrings::Get(int Index) const {
  // Reading needs the final order, so collected lines are placed first.
  box_->PlaceCollectedLines();
  const auto& items = box_->FModel->items;
  if (Index < 0 || Index >= static_cast<int>(items.size())) ListIndexError(Index);
  return items[static_cast<size_t>(Index)];
}

void TListBoxStrings::Put(int Index, const AnsiString& S) {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  int selected = box_->ItemIndex();
  // Delete clears the selection when it removes the selected row, so the same index is selected
  // again after Insert, which puts the text at Index even in a sorted box.
  Delete(Index);
  Insert(Index, S);
  if (selected == Index) box_->SetItemIndex(Index);
}

int TListBoxStrings::Add(const AnsiString& S) {
  // The result is the row the text was given, or during a collection the place it holds at that
  // moment.
  LRESULT r = box_->Perform(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(S.c_str()));
  if (r < 0) throw EListError("ﾘｽﾄに項目を追加できません"_sj);
  return static_cast<int>(r);
}

void TListBoxStrings::Insert(int Index, const AnsiString& S) {
  LRESULT r = box_->Perform(LB_INSERTSTRING, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(S.c_str()));
  // LB_INSERTSTRING answers LB_ERR for a row outside 0..Count, turned here into a list index
  // error.
  if (r < 0) ListIndexError(Index);
}

void TListBoxStrings::Delete(int Index) { box_->Perform(LB_DELETESTRING, static_cast<WPARAM>(Index), 0); }

void TListBoxStrings::Clear() { box_->Perform(LB_RESETCONTENT, 0, 0); }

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
  // Connected to the model's selection model, so the box works before it has a view; selections
  // made by code set FSelecting, so only user moves raise Click.
  QObject::connect(&FModel->selection, &QItemSelectionModel::currentChanged,
                   [this](const QModelIndex&, const QModelIndex&) {
                     if (FSelecting) return;
                     Guarded([this] { Click(); });
                   });
}

TCustomListBox::~TCustomListBox() = default;

QListView* TCustomListBox::View() const { return static_cast<QListView*>(FHandle); }

void TCustomListBox::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  // The box always asks for a vertical scroll bar.
  Params.Style |= WS_VSCROLL;
}

QWidget* TCustomListBox::CreateWidget(QWidget* ParentWidget, const TCreateParams& Params) {
  // Horizontal scrolling is taken from WS_HSCROLL in the creation parameters and used for the size
  // hint and the scroll bar policy.
  FHorzScroll = (Params.Style & WS_HSCROLL) != 0;
  FModel->placePosted = false;  // a placing posted for an earlier view went with it
  auto* v = new QListView(ParentWidget);
  v->setModel(FModel.get());
  // The view uses the model's own selection model, so the selection is kept in the model and not
  // in the widget.
  v->setSelectionModel(&FModel->selection);
  return v;
}

void TCustomListBox::WidgetCreated() {
  QListView* v = View();
  v->setSelectionMode(QAbstractItemView::SingleSelection);
  v->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // With uniform sizes the view takes one row's size hint for every row.
  v->setUniformItemSizes(true);
  v->setTextElideMode(Qt::ElideNone);
  v->setWordWrap(false);
  // Scrolling per item makes the vertical scroll bar's value a row number, which is why the top
  // index is read and written through it.
  v->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  v->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  v->setHorizontalScrollBarPolicy(FHorzScroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  v->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  v->setFrameShape(FBorderStyle == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
  v->setContextMenuPolicy(Qt::PreventContextMenu);
  WatchWidget(v->viewport());
  // A top index set before the widget existed is applied here.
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
  // The timer has the view as context, and the check skips a box that no longer exists or has a
  // different view; several changes before it fires make one layout.
  QTimer::singleShot(0, v, [this, v] {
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
  // Collected lines are placed under the old setting first.
  PlaceCollectedLines();
  FSorted = Value;
  // Turning sorting off keeps the current order.
  if (!Value) return;
  std::vector<AnsiString> v = FModel->items;
  // The stable sort keeps equal texts in their current order.
  std::stable_sort(v.begin(), v.end(), [](const AnsiString& a, const AnsiString& b) { return AnsiCompareText(a, b) < 0; });
  FSelecting = true;
  FModel->Reset(std::move(v));
  FSelecting = false;
}

void TCustomListBox::SetItemHeight(int Value) {
  // Non-positive heights are ignored here; others go to LB_SETITEMHEIGHT.
  if (Value <= 0) return;
  Perform(LB_SETITEMHEIGHT, 0, Value);
}

// Perform is not const, so the const reader casts it away to send the message.
int TCustomListBox::ItemIndex() const { return static_cast<int>(const_cast<TCustomListBox*>(this)->Perform(LB_GETCURSEL, 0, 0)); }

void TCustomListBox::SetItemIndex(int Value) { Perform(LB_SETCURSEL, static_cast<WPARAM>(Value), 0); }

int TCustomListBox::TopIndex() const { return static_cast<int>(const_cast<TCustomListBox*>(this)->Perform(LB_GETTOPINDEX, 0, 0)); }

void TCustomListBox::SetTopIndex(int Value) { Perform(LB_SETTOPINDEX, static_cast<WPARAM>(Value), 0); }

// Counts through the strings, which include collected lines.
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
  // Taken after placing, so it is the model's current row count.
  int count = static_cast<int>(m.items.size());
  auto text = [&Message] {
    const char* p = reinterpret_cast<const char*>(Message.LParam);
    // A null LParam reads as empty text.
    return p ? AnsiString(p) : AnsiString();
  };
  switch (Message.Msg) {
    case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case WM_LBUTTONDBLCLK:
      TWinControl::Dispatch(Message);
      // The base handler may destroy the box, so DblClick runs only if it still exists.
      if (TComponent::Exists(this)) DblClick();
      return;
    case LB_ADDSTRING: {
      if (FSorted && FItems->UpdateCount() > 0 && !m.collectRefused) {
        // Expects as many lines as the update cleared. When the existing items are out of order,
        // collecting is refused for the rest of the update and each line is inserted as it comes.
        if (!m.collected.Active() && !m.collected.Begin(m.items, m.keys, m.spare.size())) m.collectRefused = true;
        if (m.collected.Active()) {
          AnsiString s;
          if (!m.spare.empty()) {
            // Assigning into a spare string reuses the storage of a line cleared in this update.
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
      // Outside a collection, a sorted box inserts after every equal text: items "a" and "c" with
      // "b" added give row 1; an unsorted box appends.
      AnsiString s = text();
      int row = count;
      if (FSorted)
        row = static_cast<int>(std::upper_bound(m.items.begin(), m.items.end(), s,
                                                [](const AnsiString& a, const AnsiString& b) { return AnsiCompareText(a, b) < 0; }) -
                               m.items.begin());
      // Inserting can move the current index, and FSelecting keeps that from raising Click.
      FSelecting = true;
      Message.Result = m.Insert(row, s);
      FSelecting = false;
      return;
    }
    case LB_INSERTSTRING: {
      // WParam is read as signed so -1 means append: with 3 items, -1 gives row 3 and 4 gives
      // LB_ERR.
      int row = static_cast<int>(static_cast<std::intptr_t>(Message.WParam));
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
      // Deleting the current row clears the selection; the result is the new count.
      if (m.selection.currentIndex().row() == row) m.selection.clear();
      m.Remove(row);
      FSelecting = false;
      Message.Result = count - 1;
      return;
    }
    case LB_RESETCONTENT:
      // Emptying drops any collection, its refusal and the cached keys and ranks.
      m.collected.Reset();
      m.collectRefused = false;
      m.keys.Cleared();
      FSelecting = true;
      m.selection.clear();
      // In an update of a sorted box the old strings are kept as spare storage for the lines to be
      // added.
      if (FSorted && FItems->UpdateCount() > 0)
        m.spare = m.Reset({});
      else
        m.Reset({});
      FSelecting = false;
      FTopIndex = 0;
      return;
    // During a collection the count is the existing items plus the lines added.
    case LB_GETCOUNT: Message.Result = m.collected.Active() ? static_cast<LRESULT>(m.collected.Count()) : count; return;
    case LB_GETTEXTLEN: {
      int row = static_cast<int>(static_cast<std::intptr_t>(Message.WParam));
      // The length is in Shift-JIS bytes.
      Message.Result = row >= 0 && row < count ? static_cast<LRESULT>(m.items[static_cast<size_t>(row)].size()) : LB_ERR;
      return;
    }
    case LB_GETCURSEL: {
      QModelIndex cur = m.selection.currentIndex();
      // The current row counts as selected only when it is also selected.
      Message.Result = cur.isValid() && m.selection.isSelected(cur) ? cur.row() : -1;
      return;
    }
    case LB_SETCURSEL: {
      int row = static_cast<int>(static_cast<std::intptr_t>(Message.WParam));
      FSelecting = true;
      // -1 clears the selection and returns 0; any other row out of range also clears it but
      // returns LB_ERR.
      if (row < 0 || row >= count) {
        m.selection.clear();
        Message.Result = row == -1 ? 0 : LB_ERR;
      } else {
        m.selection.setCurrentIndex(m.index(row), QItemSelectionModel::ClearAndSelect);
        // The chosen row is scrolled into view.
        if (QListView* v = View()) v->scrollTo(m.index(row));
        Message.Result = row;
      }
      FSelecting = false;
      return;
    }
    case LB_GETTOPINDEX:
      // Without a view the stored top index answers.
      Message.Result = View() ? View()->verticalScrollBar()->value() : FTopIndex;
      return;
    case LB_SETTOPINDEX: {
      int row = static_cast<int>(static_cast<std::intptr_t>(Message.WParam));
      // Any row from 0 is accepted on an empty list and is stored for later.
      if (row < 0 || (row >= count && count > 0)) {
        Message.Result = LB_ERR;
        return;
      }
      FTopIndex = row;
      if (QListView* v = View()) v->verticalScrollBar()->setValue(row);
      return;
    }
    case LB_SETHORIZONTALEXTENT: {
      // Only the low 16 bits of WParam are kept.
      int extent = static_cast<int>(Message.WParam & 0xFFFF);
      if (extent == FHorzExtent) return;  // an unchanged extent needs no new layout
      FHorzExtent = extent;
      ApplyGeometryHints();
      return;
    }
    case LB_GETHORIZONTALEXTENT: Message.Result = FHorzExtent; return;
    case LB_SETITEMHEIGHT:
      // Only the low 8 bits of LParam are kept, and a result of 0 becomes 1.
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

// ---------------------------------------------------------------------------------------------
// TCustomGroupBox

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
  FWidth = 185;
  FHeight = 105;
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csReplicatable};
}

// The client area starts below the caption's text height and is inset by 2 pixels on every side: a
// text height of 13 moves the top down by 15.
void TCustomGroupBox::AdjustClientRect(TRect& Rect) const {
  TCanvas* c = Canvas();
  c->SetFont(Font());
  Rect.Top += c->TextHeight("0");
  Rect.Left += 2;
  Rect.Top += 2;
  Rect.Right -= 2;
  Rect.Bottom -= 2;
}

void TCustomGroupBox::Paint() {
  TCanvas* c = Canvas();
  c->SetFont(Font());
  int h = c->TextHeight("0");
  TRect r = ClientRect();
  // The frame's top line runs through the middle of the caption line.
  int top = h / 2 - 1;
  c->Brush()->SetStyle(bsClear);
  c->Pen()->SetColor(clBtnHighlight);
  // A highlight rectangle one pixel down and right under a shadow rectangle gives an etched frame.
  c->Rectangle(r.Left + 1, top + 1, r.Right, r.Bottom);
  c->Pen()->SetColor(clBtnShadow);
  c->Rectangle(r.Left, top, r.Right - 1, r.Bottom - 1);
  AnsiString text = Caption();
  if (!text.empty()) {
    // The caption starts 8 pixels in; DT_CALCRECT widens tr to the text, which is then filled in
    // the control colour to hide the frame line behind the caption before the text is drawn.
    TRect tr{8, 0, 8, h};
    DrawText(c->Handle(), text, &tr, DT_CALCRECT | DT_SINGLELINE);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(tr);
    c->Brush()->SetStyle(bsClear);
    DrawText(c->Handle(), text, &tr, DT_LEFT | DT_SINGLELINE);
  }
}
