// win16.h: the whole API that the programs see, with the 16-bit semantics they were written
// for. Types, constants and functions of KERNEL, USER, GDI, COMMDLG and LZEXPAND, and the few
// entry points of the layer itself (program description, resources, start-up for tests).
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
//              cross-process bus, fnsplit, files, trust (trust.cpp: the one rule of
//              what is the user's), the handle table, UTF-8, the trace
//
// Handles are 16-bit indices into a table of live objects; 0 is the null handle. A stale,
// foreign or null handle makes a call fail the way the API reports failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct stat;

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
    HCURSOR, HICON, HINSTANCE, HFILE_UNUSED;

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

// ---- the layer itself --------------------------------------------------------------------

namespace w16 {

// Resources of a program: C++ tables looked up by name.
struct MenuItemDef {
    std::string text;                 // "&File"; empty for a separator
    UINT id = 0;                      // command number of an item
    std::vector<MenuItemDef> popup;   // non-empty for a pop-up
};
struct MenuDef { std::vector<MenuItemDef> items; };

struct DialogItemDef {
    std::string cls;   // "button", "static", "edit", "combobox", "listbox"
    int16_t id;
    std::string text;
    int16_t x, y, cx, cy;  // dialog units
    DWORD style;
};
struct DialogDef {
    std::string caption;
    DWORD style;
    int16_t x, y, cx, cy;  // dialog units
    std::vector<DialogItemDef> items;
};

struct Resources {
    std::vector<std::pair<std::string, MenuDef>> menus;
    std::vector<std::pair<std::string, DialogDef>> dialogs;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> bitmaps;  // BMP file bytes
    std::vector<std::pair<std::string, std::vector<uint8_t>>> icons;    // ICO file bytes
};

// What a program tells the layer about itself: its name (the instance lock and shared class
// descriptions are kept under it), its resources, the window procedures it exports by name
// so that a later copy can use a class that the first copy registered, where its installed
// documents lie relative to its own directory (WinHelp looks there; none when null), and the
// name of its desktop entry, which its windows on the real screen carry as their class so
// that the desktop's docks and task bars match them to the entry and its icon (null: the
// host's own choice).
//
// A program with a command line of its own (`usage` set) is started by main() only with the
// options below; any other argument is refused with a line on standard error (status 2):
//   --help      prints `usage` on standard output and ends
//   --version   prints `version` on standard output and ends
//   --desktop   starts it in the directory `home_dir` of the user's home, made if missing,
//               as its desktop entry does (status 1 when that cannot be done)
// A program without `usage` gets its arguments as WINMAIN's command line.
struct ExportedProc { const char* name; WindowProc proc; };
struct Program {
    const char* name;
    const Resources* resources;
    std::vector<ExportedProc> exports;
    const char* documents = nullptr;      // e.g. "../share/name/"
    const char* usage = nullptr;
    const char* version = nullptr;
    const char* home_dir = nullptr;       // e.g. "NAME": ~/NAME
    const char* desktop_entry = nullptr;  // e.g. "vendor-name" for vendor-name.desktop
};

// Pointers in 32-bit message parameters. A message that carries a pointer in lParam (the
// creation record of WM_CREATE, the text of CB_ADDSTRING, CB_DIR, CB_SELECTSTRING,
// WM_SETTEXT, WM_GETTEXT, ...) carries a 32-bit key for it, made by pointer_key() and turned
// back by ptr(). Keys name the most recent 4096 pointers given to pointer_key(), enough for
// any message that is being sent or waits in the queue; ptr() of 0, or of a key that no
// longer names its pointer, is null.
LPARAM pointer_key(const void* p);
void* ptr(LPARAM key);
template <class T> T* ptr_as(LPARAM key) { return static_cast<T*>(ptr(key)); }

// Text is UTF-8, a character one whole sequence. The length of the longest start of
// text[0..n) that is at most `max` bytes and ends where a character ends: where a text is
// cut to a buffer, so that no character is cut in half.
size_t utf8_fit(const char* text, size_t n, size_t max);

// The reader of every binary format from outside (bitmaps, icons, datagrams, compressed files,
// the programs' own files): little-endian fields of a block at checked offsets. A read that would pass the
// end gives 0 (or no bytes), moves nowhere and clears ok(), which stays cleared.
class LeReader {
public:
    LeReader(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
    bool ok() const { return ok_; }
    size_t pos() const { return pos_; }
    size_t left() const { return pos_ < size_ ? size_ - pos_ : 0; }
    void seek(size_t pos) { pos_ = pos; }
    uint8_t u8() { return has(1) ? data_[pos_++] : 0; }
    uint16_t u16() {
        if (!has(2)) return 0;
        uint16_t v = uint16_t(data_[pos_] | data_[pos_ + 1] << 8);
        pos_ += 2;
        return v;
    }
    uint32_t u32() {
        if (!has(4)) return 0;
        uint32_t lo = u16();
        return lo | uint32_t(u16()) << 16;
    }
    int16_t i16() { return int16_t(u16()); }
    int32_t i32() { return int32_t(u32()); }
    std::string bytes(size_t n) {
        if (!has(n)) return {};
        std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return s;
    }

private:
    bool has(size_t n) {
        if (left() < n) ok_ = false;
        return left() >= n;
    }
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Host files for names of the case-insensitive platform the kit comes from.
// match_case: the path itself when it exists, else the entry of its directory whose name
// matches the last component without regard to case (letters beyond ASCII folded too; the
// first in byte order when several do), else the path unchanged.
std::string match_case(const std::string& path);
// Reads at most `limit` bytes from the start of the file (found by match_case) into `bytes`;
// false, with `bytes` untouched, when the file cannot be opened or is not a regular file (a
// FIFO or a device is never opened so as to wait, and counts as missing).
bool read_host_file(const char* path, size_t limit, std::string& bytes);
// The same for a file that another program leaves in a shared place, where another user may
// have put one first: a final symbolic link is not followed, and in a directory that group
// or others may write to only a file of this user is taken. `why` is empty for a missing file
// and else names the file found and says why it was passed over.
bool read_placed_file(const char* path, size_t limit, std::string& bytes, std::string* why);
// A program's start file (the tools or the project it was last on) read the same way, except
// that a link is followed where only the user may write; a file passed over counts as missing,
// with one line on standard error, headed by `program`, naming it and saying why.
bool read_start_file(const char* path, size_t limit, std::string& bytes, const char* program);
// The one rule of trust: a file or directory is the user's when it is owned by the user or by
// root and no one else may write it: not writable by everyone, and writable by its group only
// where the group has no member but the user (in the group database: no other account listed
// in it, none with it as primary group). Empty when `st` is the user's, else why not: "is
// owned by NAME", "is writable by the group NAME", "is writable by everyone".
std::string not_users(const struct stat& st);
// Opens `path` (absolute from "/", relative from the working directory) with `flags` for its
// last component, walking it one directory at a time through descriptors, each opened without
// following a link and judged by the rule; a symbolic link on the way (or at the end, unless
// `flags` hold O_NOFOLLOW) is read and its target walked the same way, the link itself being
// the user's or root's. In a sticky directory others may write, an entry of the user's or
// root's is taken (no one else may rename or replace it); anything else that fails the rule, or is missing, refuses the path.
// The descriptor of what the path names, the user's by the rule (its kind is the caller's to
// check); -1 with errno set (ENOENT for a missing component, EPERM for one that is not the
// user's) and `why` (when given) naming the component and the reason.
// With `parent`, a path that ends in an entry of a directory also gives that directory's
// descriptor (O_PATH; the caller closes it) and the entry's name in `entry`.
int open_users(const std::string& path, int flags, std::string* why, int* parent = nullptr,
               std::string* entry = nullptr);
// Opens the entry `name` of the open directory `dir` with `flags` (never a link, never
// anything but a regular file unless `flags` hold O_DIRECTORY) and judges it by the rule; -1
// when it is not taken, with `why` naming it and saying why (left empty when it is missing)
// and errno: ENOENT missing, ELOOP a link, ENXIO not a regular file, EPERM not the user's,
// else the system's reason.
int open_users_at(int dir, const char* name, int flags, std::string* why);
// Why the last WinExec that answered 5 did not start its program: names the program or the
// directory above it that is not the user's by the trust rule, and the reason.
const char* exec_refusal();
// Reads at most `limit` bytes of an open regular file as read_host_file does (and closes fd).
bool read_open_host_file(int fd, size_t limit, std::string& bytes);
// Replaces the file at `path` (as given) with `size` bytes atomically: they go to a temporary
// file beside it, made afresh under a short random name (never a name somebody else planted,
// file or link) with `mode` less the umask, written only through the descriptor that made it
// (interrupted writes tried again), flushed to the disk and renamed over `path`, so the old
// file stays whole when anything fails and a symbolic link there is replaced, not followed.
// With `keep_mode` a replaced regular file lends its permission bits (set-id and sticky bits
// never); a link or anything else there is replaced with a file of `mode`. A file there that
// this user may not write is not replaced (EACCES). A hang-up, interrupt or termination during
// the rewrite removes the temporary file before the program ends, a write past the file-size
// limit fails with EFBIG, and the temporary files of writers killed outright are removed by
// the next rewrite in that directory. 0, or the errno of what failed (ENOENT for an empty
// path); nothing is left behind.
int replace_file(const char* path, const void* data, size_t size, unsigned mode, bool keep_mode);
// The same in two steps, for a writer that fills the temporary file itself. begin_replace
// makes it and returns its descriptor (-1 with errno set when it cannot), its name in *temp;
// end_replace takes the writer's result `err` (0, or the errno that stopped it) and, when that
// is 0, gives the mode, flushes, closes and renames; 0, or the errno of what failed, with the
// temporary file removed.
int begin_replace(const char* path, unsigned mode, std::string* temp);
int end_replace(int fd, const std::string& temp, const char* path, bool keep_mode, int err);
// A directory made whole or not at all, for a writer that fills it: begin_directory makes a
// hidden temporary directory beside `path` (".~qor" and 16 hex digits, locked while it is
// being filled, after removing this user's unlocked ones left there by writers killed
// outright) and returns its descriptor (-1 with errno set), its name in *temp; a hang-up,
// interrupt or termination meanwhile removes it before the program ends. end_directory
// takes the writer's result `err` and, when it is 0, renames the directory to `path`, never
// over anything there; else, or when that fails, removes it with what it holds. 0, or the
// errno of what failed. One such directory at a time.
int begin_directory(const char* path, std::string* temp);
int end_directory(int fd, const std::string& temp, const char* path, int err);
// An LZ handle for a copy of the open descriptor fd (the caller keeps fd), so that LZ copies
// can write into a temporary file without opening it again by name; -1 when every handle is
// in use or fd cannot be copied. LZClose closes the copy only.
int16_t lz_handle(int fd);
// replace_file for the file found by match_case, with the usual mode for a new file and its
// own for a replaced one. False when the file was not replaced (an empty path is refused).
bool replace_host_file(const char* path, const std::string& bytes);

// The directory of the running program, ending in '/'; empty when it cannot be told.
std::string program_dir();

// Defined by each program; the layer's main() (target win16_main) passes it to start().
const Program& program();

// Starts the layer for a program: picks and opens the backend (W16_VIDEO), reads W16_SCRIPT
// and W16_TRACE, joins the bus, takes the instance lock. Returns the previous instance
// (non-zero while another process of the same program runs) through *previous. Tests call it
// themselves with their own Program; main() calls it and then WINMAIN.
HINSTANCE start(const Program& prog, HINSTANCE* previous);

// The creation record behind WM_CREATE's lParam; null for any other value or once WM_CREATE
// has returned.
const CREATESTRUCT* create_struct(LPARAM lp);

// Ends the layer: leaves the bus, releases the instance lock, closes the backend.
void finish();

}  // namespace w16

// The program's entry, defined by each program.
int16_t WINMAIN(HINSTANCE inst, HINSTANCE prev, const char* cmdline, int16_t show);
