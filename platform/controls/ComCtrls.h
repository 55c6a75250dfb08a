#pragma once
// The status bar and the date picker.
#include "platform/rtl/EnumNames.h"
#include <memory>
#include <vector>

#include "platform/forms/Controls.h"
#include "platform/rtl/DateTime.h"

class QDateEdit;
class TStatusBar;

KORINTA_ENUM(TStatusPanelBevel, int, pbNone, pbLowered, pbRaised);

class TStatusPanel : public TPersistent {
 public:
  explicit TStatusPanel(TStatusBar* Owner) : FOwner(Owner) {}
  const AnsiString& Text() const { return FText; }
  void SetText(const AnsiString& Value);
  int Width() const { return FWidth; }
  void SetWidth(int Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TStatusPanelBevel Bevel() const { return FBevel; }
  void SetBevel(TStatusPanelBevel Value);

 private:
  TStatusBar* FOwner;
  AnsiString FText;
  int FWidth = 50;
  TAlignment FAlignment = taLeftJustify;
  TStatusPanelBevel FBevel = pbLowered;
};

class TStatusPanels : public TPersistent {
 public:
  explicit TStatusPanels(TStatusBar* Owner) : FOwner(Owner) {}
  int Count() const { return static_cast<int>(FItems.size()); }
  // An index that holds no panel raises the list-index error.
  TStatusPanel* Items(int Index) const;
  TStatusPanel* operator[](int Index) const { return Items(Index); }
  TStatusPanel* Add();
  void Delete(int Index);
  void Clear();

 private:
  TStatusBar* FOwner;
  std::vector<std::unique_ptr<TStatusPanel>> FItems;
};

// Panels side by side along the bottom; the last one runs to the right edge. With SimplePanel
// one panel across the whole bar shows SimpleText.
class TStatusBar : public TCustomControl {
 public:
  explicit TStatusBar(TComponent* AOwner);
  ~TStatusBar() override;

  TStatusPanels* Panels() const { return FPanels.get(); }
  bool SimplePanel() const { return FSimplePanel; }
  void SetSimplePanel(bool Value);
  const AnsiString& SimpleText() const { return FSimpleText; }
  void SetSimpleText(const AnsiString& Value);
  bool SizeGrip() const { return FSizeGrip; }
  void SetSizeGrip(bool Value);

 protected:
  void Paint() override;

 private:
  friend class TStatusPanel;
  friend class TStatusPanels;
  std::unique_ptr<TStatusPanels> FPanels;
  bool FSimplePanel = false;
  AnsiString FSimpleText;
  bool FSizeGrip = true;
};

// ---------------------------------------------------------------------------------------------

KORINTA_ENUM(TDateTimeKind, int, dtkDate, dtkTime);
KORINTA_ENUM(TDTDateFormat, int, dfShort, dfLong);
KORINTA_ENUM(TDTDateMode, int, dmComboBox, dmUpDown);

// A date box in the user's short date format with a drop-down month calendar. It shows dates
// from 1601-01-01 to 9999-12-31; a date outside that is kept but shown at the nearest end.
class TDateTimePicker : public TWinControl {
 public:
  explicit TDateTimePicker(TComponent* AOwner);

  // The date (the time part is 0).
  TDateTime Date() const { return FDate; }
  void SetDate(TDateTime Value);
  TDateTimeKind Kind() const { return FKind; }
  void SetKind(TDateTimeKind Value) { FKind = Value; }
  TDTDateFormat DateFormat() const { return FDateFormat; }
  void SetDateFormat(TDTDateFormat Value);
  TDTDateMode DateMode() const { return FDateMode; }
  void SetDateMode(TDTDateMode Value);

  // The user changed the date.
  TNotifyEvent OnChange;
  virtual void Change();

 protected:
  QWidget* CreateWidget(QWidget* ParentWidget, const TCreateParams& Params) override;
  void WidgetCreated() override;
  void ApplyColorToWidget() override;
  void Dispatch(TMessage& Message) override;
  QDateEdit* Picker() const;

 private:
  void ShowDate();
  TDateTime FDate;
  TDateTimeKind FKind = dtkDate;
  TDTDateFormat FDateFormat = dfShort;
  TDTDateMode FDateMode = dmComboBox;
  bool FSyncing = false;
};
