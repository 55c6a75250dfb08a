/*
 * Gives a windowless control its own canvas, and paints it only when a WM_PAINT message arrives
 * with a nonzero WParam.
 */
#include "platform/forms/Controls.h"

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_PAINT) {
    if (Message.WParam) Paint();
    return;
  }
  TControl::Dispatch(Message);
}
