#pragma once
// A docking toolbar: a dock along one edge of its parent holds toolbars of flat image buttons.
// The dock places its bars by row and position and takes the thickness of its rows; a bar takes
// the size of its buttons, laid out one after another in the order they were added. Bars do
// not float. The dock and its bars show their buttons' hints whatever their form says: their
// ShowHint is on and not taken from the parent.
#include <QPointer>

#include "platform/controls/ImgList.h"
#include "platform/forms/Controls.h"
#include "platform/rtl/EnumNames.h"

class TToolbar97;

KORINTA_ENUM(TDockPosition, int, dpTop, dpBottom, dpLeft, dpRight);
KORINTA_ENUM(TDockBoundLinesValues, int, blTop, blBottom, blLeft, blRight);
using TDockBoundLines = TSet<TDockBoundLinesValues>;

// The dock: aligned to the edge its Position names, its background that of its parent, with
// etched lines along the edges BoundLines names.
class TDock97 : public TCustomControl {
 public:
  explicit TDock97(TComponent* AOwner);
  ~TDock97() override;

  TDockPosition Position() const { return FPosition; }
  void SetPosition(TDockPosition Value);
  TDockBoundLines BoundLines() const { return FBoundLines; }
  void SetBoundLines(TDockBoundLines Value);
  // True for a dock along the left or right edge: its rows are columns.
  bool Vertical() const { return FPosition == dpLeft || FPosition == dpRight; }

  // Places the visible bars and sizes the dock: across its rows the dock is as thick as its
  // rows together plus its bound lines (only the lines when no bar shows).
  void ArrangeToolbars();

  // Width of one bound line.
  static constexpr int LineWidth = 2;

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void Loaded() override;

 protected:
  void Paint() override;

 private:
  // The dock's thickness across its rows, as the last arrangement found it.
  int FThickness = 0;
  TDockPosition FPosition = dpTop;
  TDockBoundLines FBoundLines;
  bool FArranging = false;
};

// A toolbar: a container of buttons, placed by its dock from DockRow and DockPos. Its caption
// is kept but not drawn while docked.
class TToolbar97 : public TCustomControl {
 public:
  explicit TToolbar97(TComponent* AOwner);
  ~TToolbar97() override;

  // Pixels from the dock's start along its row.
  int DockPos() const { return FDockPos; }
  void SetDockPos(int Value);
  // The row, 0 next to the dock's edge; rows are stacked in ascending order.
  int DockRow() const { return FDockRow; }
  void SetDockRow(int Value);
  // bsSingle draws a raised frame of one pixel around the buttons.
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  // The dock the bar lies in, or nullptr.
  TDock97* DockedTo() const;

  // Lays the visible buttons out and sizes the bar to them.
  void ArrangeControls();

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void SetVisible(bool Value) override;
  void SetParent(TWinControl* AParent) override;
  void Loaded() override;

  // For the buttons: the mouse left the bar, or moved over another button.
  void HotChanged(TControl* Hot);

 protected:
  void Paint() override;
  void WidgetCreated() override;

 private:
  friend class TDock97;
  // The size the buttons ask for.
  TPoint ContentSize() const;
  void DockChanged();
  int Margin() const { return FBorderStyle == bsNone ? 0 : 1; }

  int FDockPos = 0;
  int FDockRow = 0;
  TBorderStyle FBorderStyle = bsNone;
  bool FArranging = false;
  QPointer<QObject> FLeaveWatcher;
};

// A flat button showing one image of an image list: framed only while the mouse is over it or
// it is pressed; a disabled button shows its image in grey.
class TToolbarButton97 : public TGraphicControl {
 public:
  explicit TToolbarButton97(TComponent* AOwner);
  ~TToolbarButton97() override;

  TImageList* Images() const { return FImages; }
  void SetImages(TImageList* Value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);

  // The mouse is over the button (its frame shows).
  bool MouseInControl() const { return FMouseIn; }
  // Pressed with the mouse inside: drawn sunken.
  bool Down() const { return FPressed && FMouseIn; }

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void SetVisible(bool Value) override;
  void SetParent(TWinControl* AParent) override;
  void SetEnabled(bool Value) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 protected:
  void Paint() override;

 private:
  friend class TToolbar97;
  void SetMouseIn(bool Value);
  void BarChanged();

  TImageList* FImages = nullptr;
  int FImageIndex = -1;
  bool FMouseIn = false;
  bool FPressed = false;
};

// Makes TDock97, TToolbar97 and TToolbarButton97 creatable from stored descriptions. Call once
// at program start, after RegisterStandardControls(); calling again does no harm.
void RegisterToolbarClasses();
