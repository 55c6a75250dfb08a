#include "platform/controls/Register.h"

#include "platform/controls/ComCtrls.h"
#include "platform/controls/CommonDialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/forms/Streaming.h"

namespace {
const std::initializer_list<const char*> kAlignments = {"taLeftJustify", "taRightJustify", "taCenter"};
const std::initializer_list<const char*> kBorderStyles = {"bsNone", "bsSingle"};
const std::initializer_list<const char*> kBevels = {"bvNone", "bvLowered", "bvRaised", "bvSpace"};
}  // namespace

void RegisterStandardControls() {
  DeclareClass<TCustomLabel, TGraphicControl>("TCustomLabel")
      .Enum("Alignment", &TCustomLabel::SetAlignment, kAlignments)
      .Property("AutoSize", &TCustomLabel::SetAutoSize)
      .Property("Transparent", &TCustomLabel::SetTransparent)
      .Property("ShowAccelChar", &TCustomLabel::SetShowAccelChar);
  RegisterClass<TLabel, TCustomLabel>("TLabel");

  DeclareClass<TCustomEdit, TWinControl>("TCustomEdit")
      .Property("Text", &TCustomEdit::SetText)
      .Property("ReadOnly", &TCustomEdit::SetReadOnly)
      .Property("MaxLength", &TCustomEdit::SetMaxLength)
      .Enum("BorderStyle", &TCustomEdit::SetBorderStyle, kBorderStyles)
      .Property("OnChange", &TCustomEdit::OnChange);
  RegisterClass<TEdit, TCustomEdit>("TEdit");

  DeclareClass<TCustomComboBox, TWinControl>("TCustomComboBox")
      .Enum("Style", &TCustomComboBox::SetStyle,
            {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"})
      .Object("Items", &TCustomComboBox::Items)
      .Property("ItemIndex", &TCustomComboBox::SetItemIndex)
      .Property("Text", &TCustomComboBox::SetText)
      .Property("MaxLength", &TCustomComboBox::SetMaxLength)
      .Property("DropDownCount", &TCustomComboBox::SetDropDownCount)
      .Property("ItemHeight", &TCustomComboBox::SetItemHeight)
      .Property("OnChange", &TCustomComboBox::OnChange);
  RegisterClass<TComboBox, TCustomComboBox>("TComboBox");

  RegisterClass<TCheckBox, TWinControl>("TCheckBox").Property("Checked", &TCheckBox::SetChecked);

  RegisterClass<TButton, TWinControl>("TButton");

  DeclareClass<TCustomListBox, TWinControl>("TCustomListBox")
      .Object("Items", &TCustomListBox::Items)
      .Property("Sorted", &TCustomListBox::SetSorted)
      .Property("ItemHeight", &TCustomListBox::SetItemHeight)
      .Property("ItemIndex", &TCustomListBox::SetItemIndex)
      .Enum("BorderStyle", &TCustomListBox::SetBorderStyle, kBorderStyles);
  RegisterClass<TListBox, TCustomListBox>("TListBox");

  DeclareClass<TCustomGroupBox, TCustomControl>("TCustomGroupBox");
  RegisterClass<TGroupBox, TCustomGroupBox>("TGroupBox");

  DeclareClass<TCustomPanel, TCustomControl>("TCustomPanel")
      .Enum("BevelInner", &TCustomPanel::SetBevelInner, kBevels)
      .Enum("BevelOuter", &TCustomPanel::SetBevelOuter, kBevels)
      .Property("BevelWidth", &TCustomPanel::SetBevelWidth)
      .Property("BorderWidth", &TCustomPanel::SetBorderWidth)
      .Enum("BorderStyle", &TCustomPanel::SetBorderStyle, kBorderStyles)
      .Enum("Alignment", &TCustomPanel::SetAlignment, kAlignments);
  RegisterClass<TPanel, TCustomPanel>("TPanel");

  RegisterClass<TImage, TGraphicControl>("TImage")
      .Object("Picture", &TImage::Picture)
      .Property("Transparent", &TImage::SetTransparent);

  DeclareClass<TStatusPanel, TPersistent>("TStatusPanel")
      .Property("Text", &TStatusPanel::SetText)
      .Property("Width", &TStatusPanel::SetWidth)
      .Enum("Alignment", &TStatusPanel::SetAlignment, kAlignments)
      .Enum("Bevel", &TStatusPanel::SetBevel, {"pbNone", "pbLowered", "pbRaised"});
  RegisterClass<TStatusBar, TCustomControl>("TStatusBar")
      .Collection("Panels", &TStatusBar::Panels)
      .Property("SimplePanel", &TStatusBar::SetSimplePanel)
      .Property("SimpleText", &TStatusBar::SetSimpleText)
      .Property("SizeGrip", &TStatusBar::SetSizeGrip);

  RegisterClass<TDateTimePicker, TWinControl>("TDateTimePicker")
      .Property("Date", &TDateTimePicker::SetDate)
      .Enum("Kind", &TDateTimePicker::SetKind, {"dtkDate", "dtkTime"})
      .Enum("DateFormat", &TDateTimePicker::SetDateFormat, {"dfShort", "dfLong"})
      .Enum("DateMode", &TDateTimePicker::SetDateMode, {"dmComboBox", "dmUpDown"})
      .Property("OnChange", &TDateTimePicker::OnChange);

  RegisterClass<TImageList, TComponent>("TImageList")
      .Property("Width", &TImageList::SetWidth)
      .Property("Height", &TImageList::SetHeight)
      .Object("Bitmap", &TImageList::Bitmap);

  RegisterClass<TColorDialog, TComponent>("TColorDialog").Color("Color", &TColorDialog::SetColor);
}
