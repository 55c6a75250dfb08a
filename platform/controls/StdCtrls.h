#pragma once
// The standard controls: label, edit box, combo box, check box, list box, push button, group
// box. Texts are Shift-JIS at this interface; what the user types that CP932 cannot hold is
// refused.
#include "platform/rtl/EnumNames.h"
#include <memory>
#include <vector>

#include "platform/forms/Controls.h"
#include "platform/rtl/Classes.h"

class QLineEdit;
class QComboBox;
class QCheckBox;
class QPushButton;
class QListView;

// ---------------------------------------------------------------------------------------------
// Label: windowless text on its parent.

class TCustomLabel : public TGraphicControl {
 public:
  explicit TCustomLabel(TComponent* AOwner);

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  // Size follows the caption (not while loading; the right edge stays for right-justified text).
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  // Without a background: the parent shows between the letters.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  // "&" marks an underlined accelerator ("&&" is one "&").
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool Value);

  void Loaded() override;

 protected:
  void Paint() override;
  void CMTextChanged(TMessage& Message) override;
  void CMFontChanged(TMessage& Message) override;
  void AdjustBounds();

 private:
  TAlignment FAlignment = taLeftJustify;
  bool FAutoSize = true;
  bool FTransparent = false;
  bool FShowAccelChar = true;
};

class TLabel : public TCustomLabel {
 public:
  explicit TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}
};

// ---------------------------------------------------------------------------------------------
// Edit box (one line).

class TCustomEdit : public TWinControl {
 public:
  explicit TCustomEdit(TComponent* AOwner);

  AnsiString GetText() const override;
  // The text holds no line break: CR and LF are taken out of a text set, typed or pasted.
  void SetText(const AnsiString& Value) override;
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  // At most this many bytes (of the Shift-JIS text) can be typed; 0: no limit.
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  void SelectAll();
  void Clear() { SetText(AnsiString()); }

  // After every change of the text (the user's and the program's, once the window exists).
  TNotifyEvent OnChange;
  virtual void Change();

 protected:
  QWidget* CreateWidget(QWidget* ParentWidget, const TCreateParams& Params) override;
  void WidgetCreated() override;
  void ApplyColorToWidget() override;
  void Dispatch(TMessage& Message) override;
  QLineEdit* Edit() const;

 private:
  bool FReadOnly = false;
  int FMaxLength = 0;
  TBorderStyle FBorderStyle = bsSingle;
  bool FSyncing = false;
};

class TEdit : public TCustomEdit {
 public:
  explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
};

// ---------------------------------------------------------------------------------------------
// Combo box.

KORINTA_ENUM(TComboBoxStyle, int,
             csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable);

class TCustomComboBox;

class TComboBoxStrings : public TStrings {
 public:
  explicit TComboBoxStrings(TCustomComboBox* ComboBox) : FCombo(ComboBox) {}
  int Count() const override;
  AnsiString Get(int Index) const override;
  void Put(int Index, const AnsiString& S) override;
  void Insert(int Index, const AnsiString& S) override;
  void Delete(int Index) override;
  // Empties the list; the edit text stays.
  void Clear() override;

 private:
  TCustomComboBox* FCombo;
};

class TCustomComboBox : public TWinControl {
 public:
  explicit TCustomComboBox(TComponent* AOwner);
  ~TCustomComboBox() override;

  TComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TComboBoxStyle Value);
  TStrings* Items() const { return FItems.get(); }
  void SetItems(const TStrings* Value);
  // The picked item, or -1.
  int ItemIndex() const;
  void SetItemIndex(int Value);
  // The edit text (csDropDown) or the picked item's text (csDropDownList).
  AnsiString GetText() const override;
  void SetText(const AnsiString& Value) override;
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int Value);
  int DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(int Value);
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int Value) { FItemHeight = Value; }
  void SelectAll();

  // OnClick: the user picked an item. OnChange: the user changed the text or picked an item.
  TNotifyEvent OnChange;
  virtual void Change();

 protected:
  QWidget* CreateWidget(QWidget* ParentWidget, const TCreateParams& Params) override;
  void WidgetCreated() override;
  void ApplyColorToWidget() override;
  void Dispatch(TMessage& Message) override;
  QComboBox* Combo() const;

 private:
  friend class TComboBoxStrings;
  // Gives the widget the edit of the style (none for csDropDownList).
  void SetWidgetEditable();
  void SyncWidgetItems();
  // The widget's current item and edit text become those of the control.
  void SyncWidgetSelection();
  std::unique_ptr<TComboBoxStrings> FItems;
  std::vector<AnsiString> FList;
  TComboBoxStyle FStyle = csDropDown;
  int FItemIndex = -1;
  int FMaxLength = 0;
  int FDropDownCount = 8;
  int FItemHeight = 16;
  bool FSyncing = false;
};

class TComboBox : public TCustomComboBox {
 public:
  explicit TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}
};

// ---------------------------------------------------------------------------------------------
// Check box.

class TCheckBox : public TWinControl {
 public:
  explicit TCheckBox(TComponent* AOwner);

  bool Checked() const { return FChecked; }
  // A real change fires OnClick, by the user or by code (not while loading).
  void SetChecked(bool Value);
  void Toggle() { SetChecked(!FChecked); }

 protected:
  QWidget* CreateWidget(QWidget* ParentWidget, const TCreateParams& Params) override;
  void WidgetCreated() override;
  void CMTextChanged(TMessage& Message) override;
  QCheckBox* Box() const;

 private:
  bool FChecked = false;
};

// ---------------------------------------------------------------------------------------------
// Push button.

class TButton : public TWinControl {
 public:
  explicit TButton(TComponent* AOwner);

 protected:
  QWidget* CreateWidget(QWidget* ParentWidget, const TCreateParams& Params) override;
  void WidgetCreated() override;
  void CMTextChanged(TMessage& Message) override;
};

// ---------------------------------------------------------------------------------------------
// List box. Its item operations are list-box messages (LB_ADDSTRING, LB_INSERTSTRING,
// LB_DELETESTRING, LB_RESETCONTENT, LB_SETHORIZONTALEXTENT …) that go through WndProc, so a
// derived class sees each before the list changes. A sorted box inserts each added line at
// its place by the locale's comparison with letter case ignored. While the items are in an
// update (Items()->BeginUpdate() … EndUpdate()), a sorted box collects the added lines and
// places them all at the end, in the order adding each at its place gives; reading the items
// meanwhile places them first.

class TCustomListBox;

class TListBoxStrings : public TStrings {
 public:
  explicit TListBoxStrings(TCustomListBox* ListBox) : FBox(ListBox) {}
  int Count() const override;
  // An index that holds no item raises the list-index error.
  AnsiString Get(int Index) const override;
  void Put(int Index, const AnsiString& S) override;
  int Add(const AnsiString& S) override;
  void Insert(int Index, const AnsiString& S) override;
  void Delete(int Index) override;
  void Clear() override;
  int IndexOf(const AnsiString& S) const override;

 protected:
  void SetUpdateState(bool Updating) override;

 private:
  TCustomListBox* FBox;
};

class TCustomListBox : public TWinControl {
 public:
  explicit TCustomListBox(TComponent* AOwner);
  ~TCustomListBox() override;

  TStrings* Items() const { return FItems.get(); }
  void SetItems(const TStrings* Value);
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int Value);
  // The selected item, or -1.
  int ItemIndex() const;
  void SetItemIndex(int Value);
  // The first visible item.
  int TopIndex() const;
  void SetTopIndex(int Value);
  int Count() const;
  void Clear() { FItems->Clear(); }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  // The canvas for measuring item texts (its font is set by the user of it).
  TCanvas* Canvas() const { return FCanvas.get(); }
  // The width the horizontal scroll bar covers.
  int HorizontalExtent() const { return FHorzExtent; }
  // Puts Lines after the items, in the order given, as one change of the view. A sorted box
  // takes them as they come: the caller gives lines that adding one by one would put there
  // (each sorting after the items and the lines before it, equal ones in their order).
  void AppendLines(std::vector<AnsiString> Lines);
  // The items as they stand, for reading many of them without copies.
  const std::vector<AnsiString>& ItemLines();

  // OnClick fires when the user selects another item (mouse or keys); OnDblClick on a double
  // click.

 protected:
  void CreateParams(TCreateParams& Params) override;
  QWidget* CreateWidget(QWidget* ParentWidget, const TCreateParams& Params) override;
  void WidgetCreated() override;
  void ApplyColorToWidget() override;
  void Dispatch(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;
  QListView* View() const;
  // Told after AppendLines put Count lines from item From on.
  virtual void LinesAppended(int From, int Count) {}

 private:
  friend class TListBoxStrings;
  struct Model;
  void ApplyGeometryHints();
  // Places the lines collected in an update, if any.
  void PlaceCollectedLines();
  std::unique_ptr<TListBoxStrings> FItems;
  std::unique_ptr<Model> FModel;
  std::unique_ptr<TCanvas> FCanvas;
  bool FSorted = false;
  bool FHorzScroll = false;
  int FItemHeight = 13;
  int FItemIndex = -1;
  int FTopIndex = 0;
  int FHorzExtent = 0;
  TBorderStyle FBorderStyle = bsSingle;
  bool FSelecting = false;
  bool FLayoutPending = false;
};

class TListBox : public TCustomListBox {
 public:
  explicit TListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}
};

// ---------------------------------------------------------------------------------------------
// Group box: a frame with a caption around other controls.

class TCustomGroupBox : public TCustomControl {
 public:
  explicit TCustomGroupBox(TComponent* AOwner);
  void AdjustClientRect(TRect& Rect) const override;

 protected:
  void Paint() override;
};

class TGroupBox : public TCustomGroupBox {
 public:
  explicit TGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {}
};
