#pragma once
// Window messages as the controls see them: the message record and the layer's own
// notifications (the message numbers, flags and key codes are in platform/WinApi.h). Qt's events
// reach the controls in this form.
#include "platform/WinApi.h"

struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};

// The layer's own notifications (sent with Perform, never by the window system).
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_ENTER = CM_BASE + 10;
constexpr UINT CM_EXIT = CM_BASE + 11;
constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
constexpr UINT CM_FONTCHANGED = CM_BASE + 21;
constexpr UINT CM_COLORCHANGED = CM_BASE + 22;
constexpr UINT CM_TEXTCHANGED = CM_BASE + 24;
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 27;
constexpr UINT CM_VISIBLECHANGED = CM_BASE + 43;
