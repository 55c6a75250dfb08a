/*
 * Enters each standard control into the streaming registry under its class name, binding every
 * stored property name to the setter, field or accessor it is read through. The TCustom classes
 * and TStatusPanel go in with DeclareClass, and the classes built on them go in with
 * RegisterClass; each names its base as the second template argument, and the property calls chain
 * on what these return.
 */
#include "platform/controls/Register.h"

#include "platform/controls/ComCtrls.h"
#include "platform/controls/CommonDialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/forms/Streaming.h"

void RegisterStandardControls() {
  // These strings are the names that stored descriptions carry, so a property is found only under
  // the exact name given here.
  DeclareClass<TCustomLabel, TGraphicControl>("TCustomLabel")
      .Enum("Alignment", &TCustomLabel::SetAlignment)
      .Property("AutoSize", &TCustomLabel::SetAutoSize)
      .Property("Transparent", &TCustomLabel::SetTransparent)
      .Property("ShowAccelChar", &TCustomLabel::SetShowAccelChar);
  // TLabel lists no properties of its own and names TCustomLabel as its base; TEdit, TComboBox,
  // TListBox, TGroupBox and TPanel follow the same pattern.
  RegisterClass<TLabel, TCustomLabel>("TLabel");

  // BorderStyle gets the shared ControlBorderStyleNames table, as it does for the list box and the
  // panel, while the other Enum calls pass no table. OnChange is bound to a member rather than to
  // a Set method.
  DeclareClass<TCustomEdit, TWinControl>("TCustomEdit")
      .Property("Text", &TCustomEdit::SetText)
      .Property("ReadOnly", &TCustomEdit::SetReadOnly)
      .Property("MaxLength", &TCustomEdit::SetMaxLength)
      .Enum("BorderStyle", &TCustomEdit::SetBorderStyle, ControlBorderStyleNames())
      .Property("OnChange", &TCustomEdit::OnChange);
  RegisterClass<TEdit, TCustomEdit>("TEdit");

  // Items goes through Object with an accessor instead of a setter, the same as the list box's
  // Items, the image's Picture and the image list's Bitmap.
  DeclareClass<TCustomComboBox, TWinControl>("TCustomComboBox")
      .Enum("Style", &TCustomComboBox::SetStyle)
      .Object("Items", &TCustomComboBox::Items)
      .Property("ItemIndex", &TCustomComboBox::SetItemIndex)
      .Property("Text", &TCustomComboBox::SetText)
      .Property("MaxLength", &TCustomComboBox::SetMaxLength)
      .Property("DropDownCount", &TCustomComboBox::SetDropDownCount)
      .Property("ItemHeight", &TCustomComboBox::SetItemHeight)
      .Property("OnChange", &TCustomComboBox::OnChange);
  RegisterClass<TComboBox, TCustomComboBox>("TComboBox");

  // TCheckBox and TButton sit directly on TWinControl, with no TCustom class between them.
  RegisterClass<TCheckBox, TWinControl>("TCheckBox").Property("Checked", &TCheckBox::SetChecked);

  RegisterClass<TButton, TWinControl>("TButton");

  // Sorted, ItemHeight and ItemIndex are bound to setters, so reading a description runs the same
  // code as setting these properties at run time.
  DeclareClass<TCustomListBox, TWinControl>("TCustomListBox")
      .Object("Items", &TCustomListBox::Items)
      .Property("Sorted", &TCustomListBox::SetSorted)
      .Property("ItemHeight", &TCustomListBox::SetItemHeight)
      .Property("ItemIndex", &TCustomListBox::SetItemIndex)
      .Enum("BorderStyle", &TCustomListBox::SetBorderStyle, ControlBorderStyleNames());
  RegisterClass<TListBox, TCustomListBox>("TListBox");

  DeclareClass<TCustomGroupBox, TCustomControl>("TCustomGroupBox");
  RegisterClass<TGroupBox, TCustomGroupBox>("TGroupBox");

  // Every panel property is bound to a setter that repaints, and all but Alignment realign or
  // change the frame too.
  DeclareClass<TCustomPanel, TCustomControl>("TCustomPanel")
      .Enum("BevelInner", &TCustomPanel::SetBevelInner)
      .Enum("BevelOuter", &TCustomPanel::SetBevelOuter)
      .Property("BevelWidth", &TCustomPanel::SetBevelWidth)
      .Property("BorderWidth", &TCustomPanel::SetBorderWidth)
      .Enum("BorderStyle", &TCustomPanel::SetBorderStyle, ControlBorderStyleNames())
      .Enum("Alignment", &TCustomPanel::SetAlignment);
  RegisterClass<TPanel, TCustomPanel>("TPanel");

  // TImage is registered on TGraphicControl, like the label, so it has no window of its own in the
  // class chain.
  RegisterClass<TImage, TGraphicControl>("TImage")
      .Object("Picture", &TImage::Picture)
      .Property("Transparent", &TImage::SetTransparent);

  // TStatusPanel is declared ahead of TStatusBar, whose Panels collection holds such panels.
  DeclareClass<TStatusPanel, TPersistent>("TStatusPanel")
      .Property("Text", &TStatusPanel::SetText)
      .Property("Width", &TStatusPanel::SetWidth)
      .Enum("Alignment", &TStatusPanel::SetAlignment)
      .Enum("Bevel", &TStatusPanel::SetBevel);
  // Panels is bound through Collection to the bar's TStatusPanels accessor instead of through a
  // setter.
  RegisterClass<TStatusBar, TCustomControl>("TStatusBar")
      .Collection("Panels", &TStatusBar::Panels)
      .Property("SimplePanel", &TStatusBar::SetSimplePanel)
      .Property("SimpleText", &TStatusBar::SetSimpleText)
      .Property("SizeGrip", &TStatusBar::SetSizeGrip);

  // Kind, DateFormat and DateMode are enums with no name table passed.
  RegisterClass<TDateTimePicker, TWinControl>("TDateTimePicker")
      .Property("Date", &TDateTimePicker::SetDate)
      .Enum("Kind", &TDateTimePicker::SetKind)
      .Enum("DateFormat", &TDateTimePicker::SetDateFormat)
      .Enum("DateMode", &TDateTimePicker::SetDateMode)
      .Property("OnChange", &TDateTimePicker::OnChange);

  RegisterClass<TImageList, TComponent>("TImageList")
      .Property("Width", &TImageList::SetWidth)
      .Property("Height", &TImageList::SetHeight)
      .Object("Bitmap", &TImageList::Bitmap);

  // Color goes through its own kind of entry instead of Property.
  RegisterClass<TColorDialog, TComponent>("TColorDialog").Color("Color", &TColorDialog::SetColor);
}
