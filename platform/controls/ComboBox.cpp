/*
 * Wraps a QComboBox so that the item strings, selected index and edit text live in the component
 * (FList, FItemIndex, FText), and the widget only mirrors them. TComboBoxStrings edits FList
 * directly and keeps the selected index pointing at the same item. It then rebuilds the widget's
 * items through SyncWidgetItems, which reapplies index and text through SyncWidgetSelection.
 * Widget signals are acted on only while FSyncing is false: an activation sets index and text and
 * raises Click, then Change, and typing sets FText and raises Change. The editable style uses a
 * TComboEdit so that activations Qt makes while the edit finishes are undone rather than reported.
 */
#include "platform/controls/StdCtrls.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>

#include "platform/controls/TextInput.h"
#include "platform/forms/qt/QtBridge.h"
#include "platform/rtl/Sjis.h"
#include "platform/rtl/SysUtils.h"

using forms_detail::Guarded;
using forms_detail::SetBaseColor;
using controls_detail::SjisValidator;
using controls_detail::WithoutLineBreaks;

namespace {
// The edit of an editable combo box. Qt's combo box selects the item that matches the typed
// text, and reports it as activated, when its edit loses the focus or takes Enter; while this
// edit handles either, an activation is none of the user's.
class TComboEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
  // True only while focusOutEvent or an Enter/Return key press is inside the base handler;
  // EditFinishing reads it from the activated handler.
  bool Finishing() const { return FFinishing > 0; }

 protected:
  void focusOutEvent(QFocusEvent* Event) override {
    // The guard keeps FFinishing raised for the whole base call, so an activation emitted from
    // inside it sees Finishing() as true.
    Finish finish(FFinishing);
    QLineEdit::focusOutEvent(Event);
  }
  void keyPressEvent(QKeyEvent* Event) override {
    // Every other key goes straight to the base handler with Finishing() left false.
    if (Event->key() != Qt::Key_Return && Event->key() != Qt::Key_Enter) return QLineEdit::keyPressEvent(Event);
    Finish finish(FFinishing);
    QLineEdit::keyPressEvent(Event);
  }

 private:
  // Scoped counter: the destructor lowers Depth again even when the base handler throws, and
  // nested uses stay balanced.
  struct Finish {
    int& Depth;
    explicit Finish(int& D) : Depth(D) { ++Depth; }
    ~Finish() { --Depth; }
  };
  int FFinishing = 0;
};

// False for a box without an edit (csDropDownList) or whose edit is not a TComboEdit.
bool EditFinishing(const QComboBox* Combo) {
  auto* edit = dynamic_cast<const TComboEdit*>(Combo->lineEdit());
  return edit && edit->Finishing();
}
}  // namespace

int TComboBoxStrings::Count() const { return static_cast<int>(FCombo->FList.size()); }

AnsiString TComboBoxStrings::Get(int Index) const {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  return FCombo->FList[static_cast<size_t>(Index)];
}

void TComboBoxStrings::Put(int Index, const AnsiString& S) {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  FCombo->FList[static_cast<size_t>(Index)] = S;
  // Only one row changes, so its text is replaced in place instead of rebuilding all items;
  // blocking the widget's signals keeps the change from reaching the handlers.
  if (QComboBox* c = FCombo->Combo()) {
    QSignalBlocker b(c);
    c->setItemText(Index, SjisToQString(S));
  }
}

void TComboBoxStrings::Insert(int Index, const AnsiString& S) {
  // Index may equal Count(), which appends.
  if (Index < 0 || Index > Count()) ListIndexError(Index);
  FCombo->FList.insert(FCombo->FList.begin() + Index, S);
  int& sel = FCombo->FItemIndex;
  // The selection follows its item: with FItemIndex 2, inserting at 1 or 2 makes it 3, inserting
  // at 3 leaves it at 2, and -1 stays -1.
  if (sel >= Index) ++sel;
  FCombo->SyncWidgetItems();
}

void TComboBoxStrings::Delete(int Index) {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  FCombo->FList.erase(FCombo->FList.begin() + Index);
  int& sel = FCombo->FItemIndex;
  // Deleting the selected item leaves nothing selected (FText is kept); deleting above it shifts
  // it up, so with FItemIndex 3 deleting row 1 gives 2.
  if (sel == Index)
    sel = -1;
  else if (sel > Index)
    --sel;
  FCombo->SyncWidgetItems();
}

void TComboBoxStrings::Clear() {
  FCombo->FList.clear();
  FCombo->FItemIndex = -1;
  FCombo->SyncWidgetItems();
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

// FHandle is the widget made by CreateWidget; the methods below treat a null Combo() as no widget
// yet and only update the fields.
QComboBox* TCustomComboBox::Combo() const { return static_cast<QComboBox*>(FHandle); }

QWidget* TCustomComboBox::CreateWidget(QWidget* ParentWidget, const TCreateParams&) {
  return new QComboBox(ParentWidget);
}

void TCustomComboBox::WidgetCreated() {
  QComboBox* c = Combo();
  // NoInsert stops Enter from adding the typed text as a widget item, so the widget's rows stay
  // equal to FList.
  c->setInsertPolicy(QComboBox::NoInsert);
  // The clamp keeps a zero or negative FDropDownCount from reaching Qt; the stored value itself is
  // not clamped.
  c->setMaxVisibleItems(std::max(1, FDropDownCount));
  SetWidgetEditable();
  SyncWidgetItems();
  QObject::connect(c, qOverload<int>(&QComboBox::activated), [this, c](int i) {
    // FSyncing is set while this code changes the widget, so only the user's picks get past here.
    if (FSyncing) return;
    if (EditFinishing(c)) {
      // Leaving the box or Enter picks nothing: the box shows what it held.
      SyncWidgetSelection();
      return;
    }
    Guarded([&] {
      FItemIndex = i;
      // Click runs before Change, and Change only if the component still exists, since the Click
      // handler may free it; an index outside FList leaves FText as it was.
      if (i >= 0 && i < static_cast<int>(FList.size())) FText = FList[static_cast<size_t>(i)];
      Click();
      if (TComponent::Exists(this)) Change();
    });
  });
}

void TCustomComboBox::SetWidgetEditable() {
  QComboBox* c = Combo();
  if (FStyle == csDropDownList) {
    c->setEditable(false);
    return;
  }
  // A TComboEdit already installed by an earlier call (SetStyle calls this again) is kept, so the
  // connections below are not made twice.
  if (dynamic_cast<TComboEdit*>(c->lineEdit())) return;
  auto* edit = new TComboEdit(c);
  c->setLineEdit(edit);
  c->setCompleter(nullptr);
  // The validator gets the address of FMaxLength rather than its value, so later SetMaxLength
  // calls reach it without a new validator.
  edit->setValidator(new SjisValidator(edit, &FMaxLength));
  WatchWidget(edit);
  // textEdited is raised only for the user's typing, not for setEditText, so programmatic text
  // never raises Change from here.
  QObject::connect(edit, &QLineEdit::textEdited, [this](const QString& t) {
    if (FSyncing) return;
    Guarded([&] {
      FText = QStringToSjisLossy(t);
      Change();
    });
  });
}

void TCustomComboBox::SyncWidgetItems() {
  QComboBox* c = Combo();
  if (!c) return;
  {
    // Clearing and refilling moves Qt's current index; FSyncing and the blocker keep that from
    // reaching the handlers, and both end before SyncWidgetSelection sets its own.
    FSyncing = true;
    QSignalBlocker b(c);
    c->clear();
    for (const AnsiString& s : FList) c->addItem(SjisToQString(s));
    FSyncing = false;
  }
  SyncWidgetSelection();
}

void TCustomComboBox::ApplyColorToWidget() {
  SetBaseColor(FHandle, Color());
  // The edit of an editable box is coloured as well.
  if (Combo() && Combo()->lineEdit()) SetBaseColor(Combo()->lineEdit(), Color());
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value) {
  // On a live widget the edit is installed or removed and the items rebuilt, which reapplies index
  // and text; before the widget exists WidgetCreated does this.
  FStyle = Value;
  if (Combo()) {
    SetWidgetEditable();
    SyncWidgetItems();
  }
}

void TCustomComboBox::SetItems(const TStrings* Value) {
  // A null Value leaves the items unchanged.
  if (Value) FItems->Assign(*Value);
}

int TCustomComboBox::ItemIndex() const { return FItemIndex; }

void TCustomComboBox::SetItemIndex(int Value) {
  // Any value outside -1..Count-1 becomes -1: with 3 items, SetItemIndex(3) or SetItemIndex(-5)
  // selects nothing.
  if (Value < -1 || Value >= static_cast<int>(FList.size())) Value = -1;
  FItemIndex = Value;
  // In editable styles the edit text follows the chosen item; a drop-down list derives its text
  // from the index in GetText, and -1 leaves FText untouched.
  if (Value >= 0 && FStyle != csDropDownList) FText = FList[static_cast<size_t>(Value)];
  SyncWidgetSelection();
}

void TCustomComboBox::SyncWidgetSelection() {
  QComboBox* c = Combo();
  if (!c) return;
  FSyncing = true;
  QSignalBlocker b(c);
  c->setCurrentIndex(FItemIndex);
  // Set after the index, because setCurrentIndex on an editable box also replaces the edit text;
  // this puts FText back.
  if (FStyle != csDropDownList) c->setEditText(SjisToQString(FText));
  FSyncing = false;
}

AnsiString TCustomComboBox::GetText() const {
  // A drop-down list has no text of its own: it is the selected item, or empty with no valid
  // selection.
  if (FStyle == csDropDownList)
    return FItemIndex >= 0 && FItemIndex < static_cast<int>(FList.size()) ? FList[static_cast<size_t>(FItemIndex)]
                                                                          : AnsiString();
  return FText;
}

void TCustomComboBox::SetText(const AnsiString& Value) {
  if (FStyle == csDropDownList) {
    // A drop-down list can only show its items, so the text selects the matching item; a text not
    // in the list gives -1 and clears the selection.
    int i = FItems->IndexOf(Value);
    SetItemIndex(i);
    return;
  }
  // Editable styles keep the text as typed: the index is not changed and no Change is raised.
  FText = Value;
  if (QComboBox* c = Combo()) {
    FSyncing = true;
    QSignalBlocker b(c);
    c->setEditText(SjisToQString(Value));
    FSyncing = false;
  }
}

// Negative lengths are stored as 0.
void TCustomComboBox::SetMaxLength(int Value) { FMaxLength = std::max(0, Value); }

void TCustomComboBox::SetDropDownCount(int Value) {
  FDropDownCount = Value;
  // Same clamp as in WidgetCreated.
  if (QComboBox* c = Combo()) c->setMaxVisibleItems(std::max(1, Value));
}

void TCustomComboBox::SelectAll() {
  // Only the editable styles have an edit; otherwise nothing happens.
  if (QComboBox* c = Combo(); c && c->lineEdit()) c->lineEdit()->selectAll();
}

void TCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}

void TCustomComboBox::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_GETDLGCODE) {
    // Asking for arrow keys and characters keeps those keys with the combo box instead of dialog
    // navigation.
    Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
    return;
  }
  TWinControl::Dispatch(Message);
}
