#include "platform/controls/StdCtrls.h"

#include <QComboBox>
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

int TComboBoxStrings::Count() const { return static_cast<int>(FCombo->FList.size()); }

AnsiString TComboBoxStrings::Get(int Index) const {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  return FCombo->FList[static_cast<size_t>(Index)];
}

void TComboBoxStrings::Put(int Index, const AnsiString& S) {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  FCombo->FList[static_cast<size_t>(Index)] = S;
  if (QComboBox* c = FCombo->Combo()) {
    QSignalBlocker b(c);
    c->setItemText(Index, SjisToQString(S));
  }
}

void TComboBoxStrings::Insert(int Index, const AnsiString& S) {
  if (Index < 0 || Index > Count()) ListIndexError(Index);
  FCombo->FList.insert(FCombo->FList.begin() + Index, S);
  int& sel = FCombo->FItemIndex;
  if (sel >= Index) ++sel;
  FCombo->SyncWidgetItems();
}

void TComboBoxStrings::Delete(int Index) {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
  FCombo->FList.erase(FCombo->FList.begin() + Index);
  int& sel = FCombo->FItemIndex;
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

QComboBox* TCustomComboBox::Combo() const { return static_cast<QComboBox*>(FHandle); }

QWidget* TCustomComboBox::CreateWidget(QWidget* ParentWidget, const TCreateParams&) {
  return new QComboBox(ParentWidget);
}

void TCustomComboBox::WidgetCreated() {
  QComboBox* c = Combo();
  bool editable = FStyle != csDropDownList;
  c->setEditable(editable);
  c->setInsertPolicy(QComboBox::NoInsert);
  c->setMaxVisibleItems(std::max(1, FDropDownCount));
  if (editable) {
    c->setCompleter(nullptr);
    c->lineEdit()->setValidator(new SjisValidator(c->lineEdit(), &FMaxLength));
    WatchWidget(c->lineEdit());
  }
  SyncWidgetItems();
  if (editable) {
    QObject::connect(c->lineEdit(), &QLineEdit::textEdited, [this](const QString& t) {
      if (FSyncing) return;
      Guarded([&] {
        FText = QStringToSjisLossy(t);
        Change();
      });
    });
  }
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

void TCustomComboBox::SyncWidgetItems() {
  QComboBox* c = Combo();
  if (!c) return;
  FSyncing = true;
  QSignalBlocker b(c);
  QString text = FStyle != csDropDownList ? SjisToQString(FText) : QString();
  c->clear();
  for (const AnsiString& s : FList) c->addItem(SjisToQString(s));
  c->setCurrentIndex(FItemIndex);
  if (FStyle != csDropDownList) c->setEditText(text);
  FSyncing = false;
}

void TCustomComboBox::ApplyColorToWidget() {
  SetBaseColor(FHandle, Color());
  if (Combo() && Combo()->lineEdit()) SetBaseColor(Combo()->lineEdit(), Color());
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value) {
  FStyle = Value;
  if (QComboBox* c = Combo()) {
    c->setEditable(Value != csDropDownList);
    SyncWidgetItems();
  }
}

void TCustomComboBox::SetItems(const TStrings* Value) {
  if (Value) FItems->Assign(*Value);
}

int TCustomComboBox::ItemIndex() const { return FItemIndex; }

void TCustomComboBox::SetItemIndex(int Value) {
  if (Value < -1 || Value >= static_cast<int>(FList.size())) Value = -1;
  FItemIndex = Value;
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
  if (FStyle == csDropDownList)
    return FItemIndex >= 0 && FItemIndex < static_cast<int>(FList.size()) ? FList[static_cast<size_t>(FItemIndex)]
                                                                          : AnsiString();
  return FText;
}

void TCustomComboBox::SetText(const AnsiString& Value) {
  if (FStyle == csDropDownList) {
    int i = FItems->IndexOf(Value);
    SetItemIndex(i);
    return;
  }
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
