#pragma once
// The Windows calls, constants, handles and records the layer emulates, declared in one place
// for every layer above it. Declarations only: the drawing calls are implemented in
// platform/graphics, the window calls in platform/forms, the shell calls in platform/shell.
#include <cstdint>

#include "platform/graphics/Types.h"
#include "platform/rtl/AnsiString.h"

class QWidget;
class TCanvas;
class TIcon;
struct BitmapObject;
struct RegionObject;

// Handles and message values; keep this alphabetical.
using HBITMAP = BitmapObject*;
using HDC = TCanvas*;
using HGDIOBJ = void*;
// An icon as the shell takes it: the picture is read at the call.
using HICON = const TIcon*;
using HRGN = RegionObject*;
// A window handle: the control's Qt widget.
using HWND = QWidget*;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using WORD = Word;
using WPARAM = std::uintptr_t;

// Constants; keep this alphabetical. Families: BLACKNESS … WHITENESS the raster operations
// (any ternary code works, these are named); DLGC_ the answers to WM_GETDLGCODE; DT_ DrawText
// formats; LB_ list-box messages, where LParam of LB_ADDSTRING and LB_INSERTSTRING points to the
// zero-terminated Shift-JIS text and WParam is the index where one is needed; MK_ WParam of the
// mouse messages; NIF_, NIM_ Shell_NotifyIcon; RGN_ CombineRgn modes; SC_ WParam of
// WM_SYSCOMMAND (the low four bits carry the hit-test code); SIZE_ WParam of WM_SIZE; SW_
// ShellExecute; TRANSPARENT, OPAQUE SetBkMode; VK_ virtual-key codes (letters and digits are
// their upper-case ASCII codes, 'A' … 'Z', '0' … '9'); WM_ window messages; WS_ window styles,
// as CreateParams names them.
constexpr DWORD BLACKNESS = 0x00000042;
constexpr TColor CLR_INVALID = static_cast<TColor>(0xFFFFFFFFu);
constexpr int COMPLEXREGION = 3;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr DWORD DSna = 0x00220326;  // destination AND NOT source
constexpr DWORD DSTINVERT = 0x00550009;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_VCENTER = 0x0004;
constexpr int ERROR = 0;  // region kinds returned by CombineRgn, GetRgnBox
constexpr WPARAM HTCAPTION = 2;
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr LRESULT LB_ERR = -1;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETHORIZONTALEXTENT = 0x0193;
constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_SETHORIZONTALEXTENT = 0x0194;
constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_MBUTTON = 0x0010;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr UINT NIF_ICON = 0x2;
constexpr UINT NIF_MESSAGE = 0x1;
constexpr UINT NIF_TIP = 0x4;
constexpr DWORD NIM_ADD = 0;
constexpr DWORD NIM_DELETE = 2;
constexpr DWORD NIM_MODIFY = 1;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr int NULLREGION = 1;  // (as are SIMPLEREGION and COMPLEXREGION)
constexpr int OPAQUE = 2;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD RDH_RECTANGLES = 1;
constexpr int RGN_AND = 1;
constexpr int RGN_COPY = 5;
constexpr int RGN_DIFF = 4;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_SIZE = 0xF000;
constexpr int SIMPLEREGION = 2;
constexpr WPARAM SIZE_RESTORED = 0;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWNORMAL = 1;
constexpr int TRANSPARENT = 1;
constexpr WORD VK_ADD = 0x6B;
constexpr WORD VK_BACK = 0x08;
constexpr WORD VK_CAPITAL = 0x14;
constexpr WORD VK_CONTROL = 0x11;
constexpr WORD VK_DECIMAL = 0x6E;
constexpr WORD VK_DELETE = 0x2E;
constexpr WORD VK_DIVIDE = 0x6F;
constexpr WORD VK_DOWN = 0x28;
constexpr WORD VK_END = 0x23;
constexpr WORD VK_ESCAPE = 0x1B;
constexpr WORD VK_F1 = 0x70;
constexpr WORD VK_F12 = 0x7B;
constexpr WORD VK_F24 = 0x87;
constexpr WORD VK_HOME = 0x24;
constexpr WORD VK_INSERT = 0x2D;
constexpr WORD VK_LBUTTON = 0x01;
constexpr WORD VK_LEFT = 0x25;
constexpr WORD VK_MBUTTON = 0x04;
constexpr WORD VK_MENU = 0x12;
constexpr WORD VK_MULTIPLY = 0x6A;
constexpr WORD VK_NEXT = 0x22;
constexpr WORD VK_NUMLOCK = 0x90;
constexpr WORD VK_NUMPAD0 = 0x60;
constexpr WORD VK_PAUSE = 0x13;
constexpr WORD VK_PRIOR = 0x21;
constexpr WORD VK_RBUTTON = 0x02;
constexpr WORD VK_RETURN = 0x0D;
constexpr WORD VK_RIGHT = 0x27;
constexpr WORD VK_SCROLL = 0x91;
constexpr WORD VK_SHIFT = 0x10;
constexpr WORD VK_SPACE = 0x20;
constexpr WORD VK_SUBTRACT = 0x6D;
constexpr WORD VK_TAB = 0x09;
constexpr WORD VK_UP = 0x26;
constexpr DWORD WHITENESS = 0x00FF0062;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MOUSEFIRST = 0x0200;  // the mouse messages run from here
constexpr UINT WM_MOUSELAST = 0x0209;  // to here
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_VSCROLL = 0x00200000;

// Records; keep this alphabetical (a record after the one it holds).
struct NOTIFYICONDATA {
  DWORD cbSize = 0;
  HWND hWnd = nullptr;
  UINT uID = 0;
  UINT uFlags = 0;
  UINT uCallbackMessage = 0;
  HICON hIcon = nullptr;
  char szTip[64] = {};  // Shift-JIS, zero-terminated
};

// Little-endian 32-bit fields, 32 bytes in all.
struct RGNDATAHEADER {
  DWORD dwSize;    // 32
  DWORD iType;     // RDH_RECTANGLES
  DWORD nCount;    // number of rectangles
  DWORD nRgnSize;  // bytes of the rectangles
  TRect rcBound;
};
static_assert(sizeof(RGNDATAHEADER) == 32);

// The region data layout: the header and the rectangles in y-x bands.
struct RGNDATA {
  RGNDATAHEADER rdh;
  char Buffer[16];  // the rectangles (TRect each), nCount of them
};

struct XFORM {
  float eM11;
  float eM12;
  float eM21;
  float eM22;
  float eDx;
  float eDy;
};

// Value macros; keep this alphabetical.
constexpr int GET_X_LPARAM(LPARAM L) { return static_cast<std::int16_t>(L & 0xFFFF); }  // signed
constexpr int GET_Y_LPARAM(LPARAM L) { return static_cast<std::int16_t>((L >> 16) & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t V) { return static_cast<WORD>((V >> 16) & 0xFFFF); }
constexpr WORD LOWORD(std::uintptr_t V) { return static_cast<WORD>(V & 0xFFFF); }
constexpr LPARAM MAKELPARAM(int Low, int High) {
  return static_cast<LPARAM>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(Low)) |
                             (static_cast<std::uint32_t>(static_cast<std::uint16_t>(High)) << 16));
}

// Calls; keep this alphabetical. Every call is one the programs make, except the few marked
// "(tests)", which the tests and fuzz targets use to build, compare or read what the others
// give.

// Copies a W x H block from Src (SX, SY) to Dst (X, Y) by the raster operation. Between a
// monochrome and a colour picture: colour to monochrome makes the source's background colour 1
// and every other colour 0; monochrome to colour makes 0 the destination's text colour and 1
// its background colour.
BOOL BitBlt(HDC Dst, int X, int Y, int W, int H, HDC Src, int SX, int SY, DWORD Rop);
// Dest := Src1 <mode> Src2 (Src2 unused for RGN_COPY). Returns the kind of the result, or
// ERROR when a handle is not a live region. (tests: regions joined from rectangles, to compare
// with the region data the shaped controls build.)
int CombineRgn(HRGN Dest, HRGN Src1, HRGN Src2, int Mode);
// A bitmap object of Planes planes and BitsPerPixel bits; only 1 plane of 1 bit is made.
// Bits (rows of 16-bit words, top row first) may be null, giving all 0.
HBITMAP CreateBitmap(int Width, int Height, UINT Planes, UINT BitsPerPixel, const void* Bits);
// A new rectangular region; an empty or inverted rectangle gives an empty region. (tests)
HRGN CreateRectRgn(int Left, int Top, int Right, int Bottom);
// Frees a region or a bitmap object. An unknown or already deleted handle gives FALSE.
BOOL DeleteObject(HGDIOBJ Object);
// Count < 0: the text up to its NUL. Returns the height of the text drawn (0 on failure).
// DT_CALCRECT sets Rect's right and bottom to the text's extent and draws nothing.
int DrawText(HDC DC, const char* Text, int Count, TRect* Rect, UINT Format);
int DrawText(HDC DC, const AnsiString& Text, TRect* Rect, UINT Format);
// (tests: the region fuzz target compares the region read back from its own data.)
BOOL EqualRgn(HRGN A, HRGN B);
// Builds a region from region data of Count bytes, every rectangle mapped by the transform
// (null: identity) with its edges rounded to the nearest pixel, halves upward. The rectangles
// may come in any order and overlap; the region is their union, in the band layout above.
// Returns null for data that is not a rectangle list of that length, or for a transform that
// shears or turns.
HRGN ExtCreateRegion(const XFORM* Transform, DWORD Count, const RGNDATA* Data);
// The colour calls return the previous value; an invalid context gives CLR_INVALID (the mode
// calls 0). The two readers: (tests: what the brush and SetBkMode leave for the drawing calls.)
TColor GetBkColor(HDC DC);
int GetBkMode(HDC DC);
BOOL GetCursorPos(TPoint* Point);
// Negative while the key (VK_SHIFT, VK_CONTROL, VK_MENU, VK_LBUTTON, VK_RBUTTON, VK_MBUTTON)
// is down.
short GetKeyState(int VirtKey);
// With Data null: the number of bytes the region's data needs. Otherwise fills Data when Count
// is large enough and returns Count; returns 0 when it is too small or the handle is bad.
DWORD GetRegionData(HRGN Region, DWORD Count, RGNDATA* Data);
// (tests: the box and kind of a region.)
int GetRgnBox(HRGN Region, TRect* Box);
BOOL PtInRegion(HRGN Region, int X, int Y);
// Ends a mouse capture.
BOOL ReleaseCapture();
// Delivers a message to the control of a window at once and returns its result (0 when the
// window is not a control's).
LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
TColor SetBkColor(HDC DC, TColor Color);
int SetBkMode(HDC DC, int Mode);
TColor SetTextColor(HDC DC, TColor Color);
// Gives the window the shape of the region, measured from its top-left corner. The window owns
// the region from then on and deletes it when another region comes or the window goes; a null
// region makes it rectangular again. Returns 0 for a null window.
int SetWindowRgn(HWND Wnd, HRGN Rgn, BOOL Redraw);
// The about box: a modal box over Owner's window with the application text as its caption and
// first line, the extra text below it (CR LF ends lines) and the icon (none when null or empty).
// Returns when the user closes it.
void ShellAbout(HWND Owner, const AnsiString& App, const AnsiString& OtherStuff, HICON Icon);
// Opens a document with the desktop's program for its kind. Operation must be "open"; a File
// without a folder is taken in Directory. Returns a value above 32 when the desktop took the
// document, 2 when the file does not exist, 31 when nothing opens it.
int ShellExecute(HWND Owner, const AnsiString& Operation, const AnsiString& File, const AnsiString& Parameters,
                 const AnsiString& Directory, int ShowCmd);
// Adds (NIM_ADD), changes (NIM_MODIFY) or removes (NIM_DELETE) a notification-area icon
// (platform/shell/ShellApi.h tells the rules).
BOOL Shell_NotifyIcon(DWORD Message, NOTIFYICONDATA* Data);
// As BitBlt, scaling the source block to the destination block by repeating or dropping whole
// pixels, rows and columns.
BOOL StretchBlt(HDC Dst, int X, int Y, int W, int H, HDC Src, int SX, int SY, int SW, int SH,
                DWORD Rop);
