// SPDX-License-Identifier: MIT
// win16.h: the whole API that the programs see, with the 16-bit semantics they were written
// for: types, constants and functions of KERNEL, USER, GDI, COMMDLG and LZEXPAND, and the
// program's entry WINMAIN. What the layer offers beyond the API (the program's description,
// its resources, host files and the trust rule, start-up for tests) is in win16_host.h.
//
// Map of the layer (a library for each part; a part may use only those below it, and the
// build keeps that rule: docs/architecture.md):
//   commdlg/   GetOpenFileName                                        uses user, gdi, kernel
//   user/      classes, windows, queue and paint cycle, input, menus, scroll bars, dialogs,
//              controls, message boxes, WinHelp           uses gdi, the backends, kernel
//   gdi/       device contexts, objects, raster primitives, bitmaps and BMP, palettes, text,
//              PNG writing                                            uses kernel
//   backend/   sdl.cpp (a real screen), headless.cpp (tests, scripts, PNG shots); they
//              report to the HostEvents USER hands them               use kernel
//   lzexpand/  the LZ calls over libmspack                            uses kernel
//   kernel/    program entry and instances, WinExec, registered messages and the
//              cross-process bus, fnsplit, text scanning, files, trust (trust.cpp: the one rule of
//              what is the user's), the handle table, UTF-8, the trace
//
// Handles are 16-bit indices into a table of live objects; 0 is the null handle. A stale,
// foreign or null handle makes a call fail the way the API reports failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>


// ---- basic types -------------------------------------------------------------------------

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef int16_t BOOL;
typedef uint16_t UINT;
typedef uint16_t WPARAM;
typedef int32_t LPARAM;
typedef int32_t LRESULT;
typedef uint32_t COLORREF;

typedef uint16_t HANDLE;
typedef HANDLE HWND, HDC, HGDIOBJ, HPEN, HBRUSH, HFONT, HBITMAP, HRGN, HPALETTE, HMENU,
    HCURSOR, HICON, HINSTANCE;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

struct POINT { int16_t x, y; };
struct RECT { int16_t left, top, right, bottom; };  // right and bottom exclusive

constexpr WORD LOWORD(DWORD l) { return WORD(l & 0xFFFF); }
constexpr WORD HIWORD(DWORD l) { return WORD(l >> 16); }
constexpr LPARAM MAKELONG(WORD lo, WORD hi) { return LPARAM(DWORD(lo) | (DWORD(hi) << 16)); }
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return COLORREF(r) | COLORREF(g) << 8 | COLORREF(b) << 16; }
constexpr COLORREF PALETTEINDEX(WORD i) { return 0x01000000u | i; }

typedef LRESULT (*WindowProc)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL (*DialogProc)(HWND, UINT, WPARAM, LPARAM);

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

// ---- window messages ---------------------------------------------------------------------

enum : UINT {
    WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003,
    WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008,
    WM_ENABLE = 0x000A, WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D, WM_GETTEXTLENGTH = 0x000E,
    WM_PAINT = 0x000F, WM_CLOSE = 0x0010, WM_QUIT = 0x0012, WM_ERASEBKGND = 0x0014,
    WM_SHOWWINDOW = 0x0018, WM_SETCURSOR = 0x0020, WM_GETDLGCODE = 0x0087,
    WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104, WM_SYSKEYUP = 0x0105, WM_SYSCHAR = 0x0106,
    WM_INITDIALOG = 0x0110, WM_COMMAND = 0x0111, WM_SYSCOMMAND = 0x0112,
    WM_HSCROLL = 0x0114, WM_VSCROLL = 0x0115, WM_INITMENU = 0x0116,
    WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205,
    WM_MOUSEWHEEL = 0x020A,
    WM_USER = 0x0400,
};

// mouse message wParam flags
enum : WPARAM { MK_LBUTTON = 0x0001, MK_RBUTTON = 0x0002, MK_SHIFT = 0x0004, MK_CONTROL = 0x0008 };

// WM_MOUSEWHEEL: wParam the wheel's turn as a signed 16-bit number, WHEEL_DELTA per notch,
// positive away from the user; lParam = MAKELONG(x, y), the pointer on the screen. Sent to the
// window under the pointer when no scroll bar takes the turn; DefWindowProc hands it on to
// the parent.
constexpr int16_t WHEEL_DELTA = 120;

// WM_SIZE wParam
enum : WPARAM { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };

// WM_SYSCOMMAND wParam
enum : WPARAM { SC_CLOSE = 0xF060 };

// scroll codes (wParam of WM_HSCROLL / WM_VSCROLL; lParam = MAKELONG(position, control))
enum : WPARAM {
    SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3, SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5, SB_TOP = 6, SB_BOTTOM = 7, SB_ENDSCROLL = 8,
};
enum : int16_t { SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2 };

// virtual keys (wParam of WM_KEYDOWN)
enum : WPARAM {
    VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
    VK_MENU = 0x12, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22,
    VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27,
    VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_F1 = 0x70, VK_F4 = 0x73,
    VK_F10 = 0x79, VK_CLEAR = 0x0C, VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F, VK_PROCESSKEY = 0xE5,
};

// ---- classes and windows -----------------------------------------------------------------

enum : UINT {
    CS_VREDRAW = 0x0001, CS_HREDRAW = 0x0002, CS_DBLCLKS = 0x0008,
};

enum : DWORD {
    WS_OVERLAPPED = 0x00000000, WS_POPUP = 0x80000000, WS_CHILD = 0x40000000,
    WS_MINIMIZE = 0x20000000, WS_VISIBLE = 0x10000000, WS_DISABLED = 0x08000000,
    WS_CLIPSIBLINGS = 0x04000000, WS_CLIPCHILDREN = 0x02000000, WS_MAXIMIZE = 0x01000000,
    WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000, WS_DLGFRAME = 0x00400000,
    WS_VSCROLL = 0x00200000, WS_HSCROLL = 0x00100000, WS_SYSMENU = 0x00080000,
    WS_THICKFRAME = 0x00040000, WS_GROUP = 0x00020000, WS_TABSTOP = 0x00010000,
    WS_MINIMIZEBOX = 0x00020000, WS_MAXIMIZEBOX = 0x00010000,
    WS_OVERLAPPEDWINDOW = 0x00CF0000,
};

// dialog template style
enum : DWORD { DS_MODALFRAME = 0x0080, DS_SYSMODAL = 0x0002 };

// control styles
enum : DWORD {
    BS_PUSHBUTTON = 0x0000, BS_DEFPUSHBUTTON = 0x0001,
    SS_LEFT = 0x0000, SS_CENTER = 0x0001, SS_RIGHT = 0x0002,
    ES_LEFT = 0x0000, ES_AUTOHSCROLL = 0x0080,
    CBS_SIMPLE = 0x0001, CBS_DROPDOWN = 0x0002, CBS_DROPDOWNLIST = 0x0003, CBS_SORT = 0x0100,
    LBS_NOTIFY = 0x0001, LBS_SORT = 0x0002,
};

constexpr int16_t CW_USEDEFAULT = int16_t(0x8000);
constexpr HWND HWND_BROADCAST = 0xFFFF;

struct WNDCLASS {
    UINT style;
    WindowProc lpfnWndProc;
    int16_t cbClsExtra;
    int16_t cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const char* lpszMenuName;
    const char* lpszClassName;
};

// What WM_CREATE's lParam stands for. LPARAM is 32 bits and cannot hold a host pointer, so
// lParam is a key that w16::create_struct turns back into this record while WM_CREATE is
// being handled (and into null at any other time).
struct CREATESTRUCT {
    void* lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int16_t cy, cx, y, x;
    DWORD style;
    const char* lpszName;
    const char* lpszClass;
};

enum : int16_t { GCW_HBRBACKGROUND = -10, GCW_HCURSOR = -12, GCW_HICON = -14 };

enum : int16_t {
    SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_NORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3,
    SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_MINIMIZE = 6, SW_RESTORE = 9,
};

enum : int16_t {
    SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3, SM_CYCAPTION = 4,
    SM_CXBORDER = 5, SM_CYBORDER = 6, SM_CXDLGFRAME = 7, SM_CYDLGFRAME = 8,
    SM_CYVTHUMB = 9, SM_CXHTHUMB = 10, SM_CXICON = 11, SM_CYICON = 12, SM_CXCURSOR = 13,
    SM_CYCURSOR = 14, SM_CYMENU = 15, SM_CXFULLSCREEN = 16, SM_CYFULLSCREEN = 17,
    SM_CYVSCROLL = 20, SM_CXHSCROLL = 21, SM_CXFRAME = 32, SM_CYFRAME = 33,
};

BOOL RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(const char* name, HINSTANCE inst);
HWND CreateWindow(const char* cls, const char* title, DWORD style, int16_t x, int16_t y,
                  int16_t w, int16_t h, HWND parent, HMENU menu_or_id, HINSTANCE inst,
                  void* create_data);
BOOL DestroyWindow(HWND w);
BOOL ShowWindow(HWND w, int16_t show);
void UpdateWindow(HWND w);
void InvalidateRect(HWND w, const RECT* r, BOOL erase);
void GetClientRect(HWND w, RECT* r);
void GetWindowRect(HWND w, RECT* r);  // screen coordinates of the outer rectangle
BOOL MoveWindow(HWND w, int16_t x, int16_t y, int16_t cx, int16_t cy, BOOL repaint);
void SetWindowText(HWND w, const char* text);
int16_t GetWindowText(HWND w, char* buf, int16_t max);
int16_t GetWindowTextLength(HWND w);
void BringWindowToTop(HWND w);
WORD SetClassWord(HWND w, int16_t index, WORD value);
int16_t GetSystemMetrics(int16_t index);
BOOL IsWindow(HWND w);
BOOL IsWindowVisible(HWND w);
BOOL IsWindowEnabled(HWND w);
BOOL EnableWindow(HWND w, BOOL enable);  // returns TRUE when the window was disabled before
HWND SetFocus(HWND w);
HWND GetFocus();
HWND SetCapture(HWND w);
void ReleaseCapture();
// Shift, Ctrl or Alt (VK_SHIFT, VK_CONTROL, VK_MENU) as they were when the input message
// last taken from the queue was made: negative when held, 0 when not, and 0 for other keys.
int16_t GetKeyState(int16_t vk);
void ClientToScreen(HWND w, POINT* p);
void ScreenToClient(HWND w, POINT* p);

// cursors and icons
#define IDC_ARROW ((const char*)32512)
#define IDC_WAIT ((const char*)32514)
#define IDI_APPLICATION ((const char*)32512)
HCURSOR LoadCursor(HINSTANCE inst, const char* name);
HCURSOR SetCursor(HCURSOR c);  // returns the previous cursor
HICON LoadIcon(HINSTANCE inst, const char* name);

// ---- messages ----------------------------------------------------------------------------

BOOL GetMessage(MSG* m, HWND w, UINT first, UINT last);  // 0 on WM_QUIT
enum : UINT { PM_NOREMOVE = 0, PM_REMOVE = 1 };
BOOL PeekMessage(MSG* m, HWND w, UINT first, UINT last, UINT flags);
BOOL TranslateMessage(const MSG* m);
LRESULT DispatchMessage(const MSG* m);
BOOL PostMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp);
LRESULT SendMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp);
void PostQuitMessage(int16_t code);
LRESULT DefWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);
UINT RegisterWindowMessage(const char* text);  // 0xC000 to 0xFFFF; 0 on failure

// ---- GDI ---------------------------------------------------------------------------------

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore, fIncUpdate;
    BYTE rgbReserved[16];
};

struct TEXTMETRIC {
    int16_t tmHeight, tmAscent, tmDescent, tmInternalLeading, tmExternalLeading;
    int16_t tmAveCharWidth, tmMaxCharWidth, tmWeight;
    BYTE tmItalic, tmUnderlined, tmStruckOut, tmFirstChar, tmLastChar, tmDefaultChar,
        tmBreakChar, tmPitchAndFamily, tmCharSet;
    int16_t tmOverhang, tmDigitizedAspectX, tmDigitizedAspectY;
};

struct PALETTEENTRY { BYTE peRed, peGreen, peBlue, peFlags; };
struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];  // palNumEntries entries follow, as on the platform
};

enum : int16_t {
    WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4,
    NULL_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8, SYSTEM_FONT = 13,
    DEFAULT_PALETTE = 15,
};
enum : int16_t { PS_SOLID = 0, PS_NULL = 5 };
enum : int16_t { R2_BLACK = 1, R2_NOT = 6, R2_XORPEN = 7, R2_NOP = 11, R2_COPYPEN = 13, R2_WHITE = 16 };
enum : int16_t { TRANSPARENT = 1, OPAQUE = 2 };
enum : DWORD { SRCCOPY = 0x00CC0020 };
enum : int16_t { ERROR_REGION = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };

HDC GetDC(HWND w);
int16_t ReleaseDC(HWND w, HDC dc);
HDC BeginPaint(HWND w, PAINTSTRUCT* ps);
void EndPaint(HWND w, const PAINTSTRUCT* ps);
HDC CreateCompatibleDC(HDC dc);  // dc 0: compatible with the screen
BOOL DeleteDC(HDC dc);
HBITMAP CreateCompatibleBitmap(HDC dc, int16_t w, int16_t h);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);  // returns the previous object, 0 on failure
BOOL DeleteObject(HGDIOBJ obj);             // fails for stock objects and selected objects
HGDIOBJ GetStockObject(int16_t which);
HPEN CreatePen(int16_t style, int16_t width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
HRGN CreateRectRgn(int16_t left, int16_t top, int16_t right, int16_t bottom);
int16_t SelectClipRgn(HDC dc, HRGN rgn);  // copies the region; 0 restores the default clip
HPALETTE CreatePalette(const LOGPALETTE* lp);
HPALETTE SelectPalette(HDC dc, HPALETTE pal, BOOL background);
UINT RealizePalette(HDC dc);
UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* out);
HBITMAP LoadBitmap(HINSTANCE inst, const char* name);

DWORD MoveTo(HDC dc, int16_t x, int16_t y);  // returns the previous position, MAKELONG(x, y)
BOOL LineTo(HDC dc, int16_t x, int16_t y);
BOOL Polygon(HDC dc, const POINT* pts, int16_t count);
int16_t FillRect(HDC dc, const RECT* r, HBRUSH brush);
// The focus frame: every other pixel of the rectangle's edge inverted (XOR), so drawing it
// twice removes it.
void DrawFocusRect(HDC dc, const RECT* r);
BOOL BitBlt(HDC dst, int16_t x, int16_t y, int16_t w, int16_t h, HDC src, int16_t sx,
            int16_t sy, DWORD rop);
BOOL TextOut(HDC dc, int16_t x, int16_t y, const char* text, int16_t len);
DWORD GetTextExtent(HDC dc, const char* text, int16_t len);  // MAKELONG(width, height)
COLORREF SetBkColor(HDC dc, COLORREF c);
COLORREF SetTextColor(HDC dc, COLORREF c);
int16_t SetBkMode(HDC dc, int16_t mode);
int16_t SetROP2(HDC dc, int16_t mode);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* tm);
COLORREF GetPixel(HDC dc, int16_t x, int16_t y);  // 0xFFFFFFFF outside the clip
COLORREF SetPixel(HDC dc, int16_t x, int16_t y, COLORREF c);

// ---- menus -------------------------------------------------------------------------------

HMENU LoadMenu(HINSTANCE inst, const char* name);

// ---- dialogs and controls ----------------------------------------------------------------

enum : int16_t { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

int16_t DialogBox(HINSTANCE inst, const char* name, HWND owner, DialogProc proc);
void EndDialog(HWND dlg, int16_t result);
DialogProc MakeProcInstance(DialogProc proc, HINSTANCE inst);
void FreeProcInstance(DialogProc proc);
HWND GetDlgItem(HWND dlg, int16_t id);
void SetDlgItemInt(HWND dlg, int16_t id, UINT value, BOOL is_signed);
UINT GetDlgItemInt(HWND dlg, int16_t id, BOOL* translated, BOOL is_signed);
void SetDlgItemText(HWND dlg, int16_t id, const char* text);
int16_t GetDlgItemText(HWND dlg, int16_t id, char* buf, int16_t max);
LRESULT SendDlgItemMessage(HWND dlg, int16_t id, UINT msg, WPARAM wp, LPARAM lp);

// button notifications and messages
enum : WORD { BN_CLICKED = 0 };
enum : UINT { BM_GETSTATE = WM_USER + 2, BM_SETSTATE = WM_USER + 3, BM_SETSTYLE = WM_USER + 4 };
enum : UINT { DM_GETDEFID = WM_USER + 0, DM_SETDEFID = WM_USER + 1 };
enum : LRESULT { DLGC_WANTARROWS = 0x0001, DLGC_WANTTAB = 0x0002, DLGC_WANTALLKEYS = 0x0004,
                 DLGC_HASSETSEL = 0x0008, DLGC_DEFPUSHBUTTON = 0x0010, DLGC_UNDEFPUSHBUTTON = 0x0020,
                 DLGC_WANTCHARS = 0x0080, DLGC_STATIC = 0x0100, DLGC_BUTTON = 0x2000 };

// edit messages and notifications
enum : UINT {
    EM_GETSEL = WM_USER + 0, EM_SETSEL = WM_USER + 1, EM_LIMITTEXT = WM_USER + 21,
    WM_CUT = 0x0300, WM_COPY = 0x0301, WM_PASTE = 0x0302, WM_CLEAR = 0x0303,
};
enum : WORD { EN_CHANGE = 0x0300 };

// combo box messages and notifications
enum : UINT {
    CB_GETEDITSEL = WM_USER + 0, CB_ADDSTRING = WM_USER + 3, CB_DELETESTRING = WM_USER + 4,
    CB_DIR = WM_USER + 5, CB_GETCOUNT = WM_USER + 6, CB_GETCURSEL = WM_USER + 7,
    CB_GETLBTEXT = WM_USER + 8, CB_GETLBTEXTLEN = WM_USER + 9, CB_INSERTSTRING = WM_USER + 10,
    CB_RESETCONTENT = WM_USER + 11, CB_FINDSTRING = WM_USER + 12,
    CB_SELECTSTRING = WM_USER + 13, CB_SETCURSEL = WM_USER + 14,
    CB_SHOWDROPDOWN = WM_USER + 15,
};
enum : WORD { CBN_SELCHANGE = 1, CBN_DROPDOWN = 7 };
enum : LRESULT { CB_OKAY = 0, CB_ERR = -1, CB_ERRSPACE = -2 };

// list box messages and notifications
enum : UINT {
    LB_ADDSTRING = WM_USER + 1, LB_INSERTSTRING = WM_USER + 2, LB_DELETESTRING = WM_USER + 3,
    LB_RESETCONTENT = WM_USER + 5, LB_SETCURSEL = WM_USER + 7, LB_GETCURSEL = WM_USER + 9,
    LB_GETTEXT = WM_USER + 10, LB_GETTEXTLEN = WM_USER + 11, LB_GETCOUNT = WM_USER + 12,
    LB_SELECTSTRING = WM_USER + 13, LB_DIR = WM_USER + 14, LB_FINDSTRING = WM_USER + 16,
};
enum : WORD { LBN_SELCHANGE = 1, LBN_DBLCLK = 2 };
enum : LRESULT { LB_OKAY = 0, LB_ERR = -1, LB_ERRSPACE = -2 };

// file attributes of CB_DIR / LB_DIR
enum : WPARAM { DDL_READWRITE = 0x0000, DDL_DIRECTORY = 0x0010, DDL_DRIVES = 0x4000, DDL_EXCLUSIVE = 0x8000 };

// ---- scroll bars -------------------------------------------------------------------------

void SetScrollRange(HWND w, int16_t bar, int16_t min, int16_t max, BOOL redraw);
int16_t SetScrollPos(HWND w, int16_t bar, int16_t pos, BOOL redraw);  // previous position

// ---- message boxes -----------------------------------------------------------------------

enum : UINT {
    MB_OK = 0x0000, MB_OKCANCEL = 0x0001, MB_YESNO = 0x0004, MB_ICONSTOP = 0x0010,
    MB_ICONHAND = 0x0010, MB_ICONQUESTION = 0x0020, MB_ICONEXCLAMATION = 0x0030,
    MB_ICONINFORMATION = 0x0040, MB_ICONASTERISK = 0x0040,
};
int16_t MessageBox(HWND owner, const char* text, const char* caption, UINT style);

enum : UINT { HELP_CONTEXT = 1, HELP_QUIT = 2, HELP_INDEX = 3 };
BOOL WinHelp(HWND w, const char* file, UINT command, DWORD data);

// ---- KERNEL ------------------------------------------------------------------------------

// WinExec: 33 or more on success; 2 when the file is missing; 5 when the program or a
// directory above it is not the user's by the trust rule (w16::exec_refusal says why); 0 when
// out of resources.
UINT WinExec(const char* cmdline, UINT show);

// The DOS runtime's path splitting, on host paths (separator '/'). fnsplit fills the parts it
// was given room for (each may be null) and returns the flags of the parts found.
constexpr int MAXPATH = 1024, MAXDRIVE = 3, MAXDIR = 1024, MAXFILE = 256, MAXEXT = 256;
enum : int { WILDCARDS = 0x01, EXTENSION = 0x02, FILENAME = 0x04, DIRECTORY = 0x08, DRIVE = 0x10 };
int fnsplit(const char* path, char* drive, char* dir, char* name, char* ext);

// ---- COMMDLG -----------------------------------------------------------------------------

// The record of the original platform; lStructSize must be 72, its size there.
struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    const char* lpstrFilter;
    char* lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    char* lpstrFile;
    DWORD nMaxFile;
    char* lpstrFileTitle;
    DWORD nMaxFileTitle;
    const char* lpstrInitialDir;
    const char* lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    const char* lpstrDefExt;
    LPARAM lCustData;
    void* lpfnHook;
    const char* lpTemplateName;
};
constexpr DWORD OPENFILENAME_SIZE = 72;
enum : DWORD {
    OFN_READONLY = 0x0001, OFN_OVERWRITEPROMPT = 0x0002, OFN_HIDEREADONLY = 0x0004,
    OFN_NOCHANGEDIR = 0x0008, OFN_PATHMUSTEXIST = 0x0800, OFN_FILEMUSTEXIST = 0x1000,
};
BOOL GetOpenFileName(OPENFILENAME* ofn);

// ---- LZEXPAND ----------------------------------------------------------------------------

struct OFSTRUCT {
    BYTE cBytes;
    BYTE fFixedDisk;
    WORD nErrCode;
    BYTE reserved[4];
    char szPathName[1024];
};
enum : UINT { OF_READ = 0x0000, OF_WRITE = 0x0001, OF_READWRITE = 0x0002, OF_CREATE = 0x1000 };
enum : LONG {
    LZERROR_BADINHANDLE = -1, LZERROR_BADOUTHANDLE = -2, LZERROR_READ = -3,
    LZERROR_WRITE = -4, LZERROR_GLOBALLOC = -5, LZERROR_GLOBLOCK = -6, LZERROR_BADVALUE = -7,
    LZERROR_UNKNOWNALG = -8,
};
int16_t LZStart();
void LZDone();
int16_t LZOpenFile(const char* name, OFSTRUCT* of, UINT style);  // -1 on failure
LONG CopyLZFile(int16_t src, int16_t dst);
void LZClose(int16_t h);

// The program's entry, defined by each program.
int16_t WINMAIN(HINSTANCE inst, HINSTANCE prev, const char* cmdline, int16_t show);
