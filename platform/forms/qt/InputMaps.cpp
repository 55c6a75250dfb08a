// The maps from Qt's keys, modifiers and buttons to the window layer's, and from cursor values
// to Qt's cursors.
#include "platform/forms/qt/QtBridge.h"

namespace forms_detail {

// Only Shift, Ctrl and Alt, and the left, right and middle buttons, are mapped; other modifiers
// and buttons are dropped.
TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons) {
  TShiftState s;
  if (Modifiers & Qt::ShiftModifier) s << ssShift;
  if (Modifiers & Qt::ControlModifier) s << ssCtrl;
  if (Modifiers & Qt::AltModifier) s << ssAlt;
  if (Buttons & Qt::LeftButton) s << ssLeft;
  if (Buttons & Qt::RightButton) s << ssRight;
  if (Buttons & Qt::MiddleButton) s << ssMiddle;
  return s;
}

WORD VirtualKeyOf(int QtKey, Qt::KeyboardModifiers Modifiers) {
  // Qt's letter and digit codes equal the virtual-key codes (Qt::Key_A is 0x41, as 'A' is), so
  // they pass unchanged.
  if (QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z) return static_cast<WORD>(QtKey);
  if (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9) {
    // A keypad digit maps to the numpad codes: keypad 3 gives VK_NUMPAD0 + 3.
    if (Modifiers & Qt::KeypadModifier) return static_cast<WORD>(VK_NUMPAD0 + (QtKey - Qt::Key_0));
    return static_cast<WORD>(QtKey);
  }
  // Function keys map by offset: F5 gives VK_F1 + 4.
  if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F24) return static_cast<WORD>(VK_F1 + (QtKey - Qt::Key_F1));
  // Qt reports a shifted key as its character, so such characters are mapped back to the key that
  // types them on the layout these codes assume: '!' gives '1' and '(' gives '8'. Any key not
  // listed yields 0.
  switch (QtKey) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    // The keys found both on the keypad and on the main keyboard are told apart by KeypadModifier.
    case Qt::Key_Asterisk: return (Modifiers & Qt::KeypadModifier) ? VK_MULTIPLY : 0xBA;
    case Qt::Key_Plus: return (Modifiers & Qt::KeypadModifier) ? VK_ADD : 0xBB;
    case Qt::Key_Minus: return (Modifiers & Qt::KeypadModifier) ? VK_SUBTRACT : 0xBD;
    case Qt::Key_Period: return (Modifiers & Qt::KeypadModifier) ? VK_DECIMAL : 0xBE;
    case Qt::Key_Slash: return (Modifiers & Qt::KeypadModifier) ? VK_DIVIDE : 0xBF;
    case Qt::Key_Semicolon: return 0xBB;
    case Qt::Key_Colon: return 0xBA;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 0xBC;
    case Qt::Key_Greater: return 0xBE;
    case Qt::Key_Question: return 0xBF;
    case Qt::Key_At:
    case Qt::Key_QuoteLeft: return 0xC0;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 0xDB;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
    case Qt::Key_yen: return 0xDC;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 0xDD;
    case Qt::Key_AsciiCircum:
    case Qt::Key_Apostrophe: return 0xDE;
    case Qt::Key_Exclam: return '1';
    case Qt::Key_QuoteDbl: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_Ampersand: return '6';
    case Qt::Key_ParenLeft: return '8';
    case Qt::Key_ParenRight: return '9';
    case Qt::Key_Equal:
    case Qt::Key_AsciiTilde: return 0xBD;
    case Qt::Key_Underscore: return 0xE2;
    default: return 0;
  }
}

// crNoDrop and crNo both give the forbidden cursor. crDefault and any value not listed give the
// arrow; SetCursor unsets the cursor for crDefault rather than using this arrow.
Qt::CursorShape CursorShapeOf(TCursor Cursor) {
  switch (Cursor) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crDrag: return Qt::DragMoveCursor;
    case crNoDrop:
    case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
  }
}
}  // namespace forms_detail
