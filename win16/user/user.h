// SPDX-License-Identifier: MIT
// user.h: what the files of USER share. Map of the files:
//   classes.cpp    RegisterClass/UnregisterClass, class words, class descriptions shared
//                  between copies of a program through the runtime directory
//   windows.cpp    the window tree: CreateWindow, DestroyWindow, geometry, texts, show state
//   metrics.cpp    GetSystemMetrics and the non-client layout of a window
//   chrome.cpp     the layer's own drawing straight onto surfaces, through GDI's raster
//                  primitives: non-client parts, menu bar strip, captions and frames of the
//                  desktop
//   scrollbar.cpp  scroll bars of windows: state, drawing, mouse tracking
//   menu.cpp       LoadMenu, the menu bar and its pop-ups, by mouse and keyboard
//   paint.cpp      update regions, WM_PAINT, BeginPaint/EndPaint, GetDC/ReleaseDC
//   queue.cpp      the message queue, GetMessage/PeekMessage, posting, sending, the idle step
//   defwnd.cpp     DefWindowProc
//   input.cpp      mouse and keyboard routing, focus, capture, TranslateMessage
//   cursor.cpp     cursors and icons
//   modal.cpp      the modal loop shared by message boxes and dialogs
//   msgbox.cpp     MessageBox, a dialog of the layer's own with an icon, text and buttons
//   help.cpp       WinHelp: the program's help page through the desktop's opener
//   dialog.cpp     DialogBox and EndDialog: templates, dialog units, the dialog window and its
//                  keyboard (Tab, Enter, Escape)
//   dlgitem.cpp    the calls on a dialog's items: GetDlgItem, Get/SetDlgItemInt and Text, ...
//   face.cpp       the 3D look of controls: raised faces, frames, focus rectangles
//   button.cpp     the "button" class (push buttons)
//   static.cpp     the "static" class (text), and word wrapping
//   script.cpp     W16_SCRIPT: parsing and running the steps
//   controls.cpp   registration of the layer's controls and what their painting shares
//   edit.cpp       the "edit" control (single line)
//   listbox.cpp    the "listbox" control, also the drop-down list of a combo box
//   combobox.cpp   the "combobox" control (drop-down list style)
//   dirlist.cpp    directory listings for LB_DIR / CB_DIR
//   clipboard.cpp  the layer's text clipboard
//   compose.cpp    the desktop picture: visible top-level windows with caption and frame
//   screen.cpp     the one bridge to the backend (backend/backend.h): picks it, tells it what
//                  to show, and turns what it reports into USER's input and window changes
//   start.cpp      w16::start and w16::finish
//
// Coordinates: a window's `rect` is its outer rectangle in its parent's client coordinates
// (screen coordinates for a top-level window). A top-level window owns a Surface that holds
// everything inside its host decoration (caption and frame, which the host or the headless
// compositor draws); child windows draw into their top-level window's surface.
#pragma once

#include "core.h"

#include <memory>
#include <string>
#include <vector>

namespace w16 {

// ---- the program and its instances --------------------------------------------------------

struct Instance : Object {
    static constexpr Kind kKind = Kind::Instance;
    bool other_process;  // the previous instance: another copy of the program
    explicit Instance(bool other) : Object(Kind::Instance), other_process(other) {}
};

HINSTANCE previous_instance();  // 0 when this is the first copy
const Program* current_program();  // the program start() was given, null before

// ---- classes ----------------------------------------------------------------------------------

struct WindowClass {
    std::string name;
    UINT style = 0;
    WindowProc proc = nullptr;
    HINSTANCE instance = 0;
    HICON icon = 0;
    HCURSOR cursor = 0;
    HBRUSH background = 0;
    std::string menu_name;
    int windows = 0;  // live windows of the class; a class in use is not unregistered
};

// One line of the shared class descriptions, as written: the fields are those of the file's
// description at the head of classes.cpp, the style already read as a number.
struct SharedClass {
    std::string name;
    UINT style = 0;
    std::string proc, background, cursor, icon, menu_name;
};
constexpr size_t kMaxSharedClasses = 1 << 16;  // the largest description file taken, in bytes
// The description of the class `name` (case folded) in the text of a description file; false
// when the file is larger than kMaxSharedClasses, has no line of 7 fields for that name, or
// the first such line's style is not a 16-bit hexadecimal number.
bool find_shared_class(const std::string& text, const char* name, SharedClass* out);

// The class of that name usable by `inst`: registered by it, or (in a later copy) found in the
// descriptions the first copy shared and taken in. Null when there is none.
WindowClass* find_class(const char* name, HINSTANCE inst);
// Classes the layer registers for its own windows (message boxes, later dialogs): never
// shared, usable by every instance.
WindowClass* layer_class(const char* name, WindowProc proc, HBRUSH background);

// ---- windows ----------------------------------------------------------------------------------

struct ScrollState {
    int16_t min = 0, max = 100, pos = 0;
};

struct Window : Object {
    static constexpr Kind kKind = Kind::Window;
    Window() : Object(Kind::Window) {}

    HWND self = 0;
    WindowClass* cls = nullptr;
    WindowProc proc = nullptr;
    DWORD style = 0;
    HWND parent = 0;  // child windows only
    HWND owner = 0;   // top-level windows owned by another
    UINT id = 0;      // child id
    HMENU menu = 0;
    HINSTANCE instance = 0;
    std::string title;
    RECT rect{};            // outer rectangle, parent client coordinates
    std::vector<HWND> children;  // bottom to top
    bool size_sent = false;  // WM_SIZE of the first showing sent
    bool destroying = false;
    bool never_active = false;  // a pop-up that is part of another window (a drop-down list)

    RECT update{};  // update region as a bounding rectangle, client coordinates
    bool has_update = false, update_erase = false;
    bool nc_dirty = true;  // non-client parts to be drawn before the next paint

    ScrollState hscroll, vscroll;

    std::unique_ptr<Surface> surface;  // top-level windows only
    bool dirty = true;                 // surface changed since it was last presented
};

Window* window(HWND w);                   // the live window, or null
std::string window_class_name(HWND w);    // its class's name, "" for none
Window* top_level(Window* w);              // the top-level window a window lies in
bool is_top_level(const Window* w);
bool shown(const Window* w);               // visible, and every ancestor visible
bool enabled_path(const Window* w);        // enabled, and every ancestor enabled
const std::vector<HWND>& top_windows();   // bottom to top
HWND find_top_window(const char* title_prefix);  // topmost visible window with that title

// Non-client layout, in window coordinates (0, 0 = outer top-left corner).
constexpr int16_t kMenuBar = 18;    // the strip, its bottom row the black line under the bar
constexpr int16_t kScrollBar = 17;  // a scroll bar's width
struct Insets { int16_t left = 0, top = 0, right = 0, bottom = 0; };
Insets host_decor(const Window* w);        // caption and frame drawn by the host
int16_t frame_width(const Window* w);      // the frame the layer draws (children, popups)
bool has_menu_bar(const Window* w);
RECT client_in_window(const Window* w);    // the client area
RECT surface_in_window(const Window* w);   // the part of a top-level window on its surface
// Where the window's outer rectangle lies on its top-level surface, and the part of the
// surface it may touch (inside every ancestor's client area).
RECT window_on_surface(const Window* w);
RECT visible_on_surface(const Window* w);
POINT client_origin_on_surface(const Window* w);
POINT client_origin_on_screen(const Window* w);
RECT client_rect(const Window* w);         // (0, 0, width, height) of the client

// ---- drawing by the layer itself ----------------------------------------------------------------

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kLightGrey = 0xC0C0C0,
                   kGrey = 0x808080, kDesktop = 0x008080, kActiveCaption = 0x000080;

// These clip to `clip` and to the surface, then draw through the raster primitives.
RECT on_surface(const Surface& s, const RECT& clip);  // the part of clip on the surface
void fill_rect(Surface& s, const RECT& clip, RECT r, uint32_t colour);
void frame_rect(Surface& s, const RECT& clip, RECT r, int width, uint32_t colour);
void draw_label(Surface& s, const RECT& clip, int x, int y, const std::string& text, uint32_t colour);
int label_width(const std::string& text);
void blit(Surface& dst, int x, int y, const Surface& src, const RECT& clip);
// Border, menu bar strip and scroll bars of a window, onto its top-level surface.
void draw_nonclient(Window* w);
void draw_scroll_bar(Surface& s, const RECT& clip, RECT bar, bool vertical, const ScrollState& st);
// A top-level window's caption and frame around its surface, with its top-left at (x, y).
void draw_decor(Surface& s, const RECT& clip, const Window* w, int x, int y, bool active);
// The whole screen: desktop colour and the visible top-level windows, bottom to top.
void compose_screen(Surface& out, int width, int height);
// One top-level window with its caption and frame.
bool compose_window(HWND w, Surface& out);

// ---- the screen (screen.cpp, over the backend) ------------------------------------------------

// Opens the backend W16_VIDEO picks (sdl or headless, sdl by default when a display is
// there), and closes it. The backend opens at its first use after screen_open, so that a
// program that never shows a window (a tool that writes a file and posts a notice) never
// connects to the display. Calls without screen_open (tests of other parts) see a default
// 640 x 480 headless screen.
void screen_open();
void screen_close();
int screen_width();
int screen_height();
RECT screen_work_area();  // the screen without the desktop's panels and docks
bool screen_headless();
// A top-level window appeared or changed (title, size, visibility, order), or went; the host
// brings it above every other window (BringWindowToTop).
void screen_window_changed(HWND w);
void screen_window_gone(HWND w);
void screen_raise(HWND w);
void screen_present(HWND w);  // shows what a top-level window's surface holds now
void screen_set_cursor(HCURSOR c);
// Takes the input that arrived; when `wait_ms` is not 0 and none has, first waits up to
// wait_ms milliseconds (-1: without limit) for input or for `fd` (-1: none) to be readable.
void screen_pump(int wait_ms, int fd);

// ---- menus ------------------------------------------------------------------------------------

// The menu bar strip of a top-level window with its items, onto its top-level surface.
void draw_menu_bar(Surface& s, const RECT& clip, const Window* w);
void menu_window_gone(Window* w);  // frees its menu; an open menu of it (or its pop-up) ends
bool menu_active();
// A person's input offered to the menus first: true when a menu took it (a press on a menu
// bar, anything while a menu is open, Alt alone, F10, Alt+mnemonic).
bool menu_mouse_move(int x, int y);
bool menu_mouse_button(int x, int y, bool left, bool down);
bool menu_key(WPARAM vk, char ch, int mods, bool down);
// The host moved the keyboard focus to or from a window: an Alt down now was pressed for
// another window (a window manager's switch) and is no "Alt alone"; when the focus left, a
// menu bar lit by an Alt alone with no input since (its release came as the focus went) is
// put out.
void menu_focus_moved(bool lost);
// For the script's menu step, screen points of items by their shown texts (without the &):
// a bar item of the window, an item of the open pop-up. False when there is no such item.
bool menu_bar_point(HWND w, const std::string& text, POINT* p);
bool menu_popup_point(const std::string& text, POINT* p);
bool menu_open_on(HWND w, const std::string& text);  // that bar item's pop-up is open

// ---- scroll bars --------------------------------------------------------------------------------

// A person's mouse on the scroll bar of a window (WS_HSCROLL / WS_VSCROLL): true when a bar
// took it (a press on a bar, and every move and the release until the button comes up).
// A bar's strip in window coordinates, beside (vertical) or under the client area.
RECT scroll_bar_in_window(const Window* w, bool vertical);
bool scroll_mouse_move(int x, int y);
bool scroll_mouse_button(int x, int y, bool left, bool down);

// ---- painting -----------------------------------------------------------------------------------

void invalidate(Window* w, const RECT* r, bool erase);  // r in client coordinates; null: all
void invalidate_tree(Window* w);  // the whole window and every descendant, erasing
HWND next_paint_window();  // the first window to be sent WM_PAINT, 0 when none
void repaint_nonclient(Window* w);
bool paint_pending();

// ---- the queue ----------------------------------------------------------------------------------

void post(HWND w, UINT msg, WPARAM wp, LPARAM lp);
// Puts a message where the next GetMessage takes it (the character of a translated key).
void post_next(HWND w, UINT msg, WPARAM wp, LPARAM lp);
void note_pointer(int x, int y);  // the screen position put into MSG.pt
void deliver_registered(const std::string& text, WPARAM wp, LPARAM lp);  // from the bus
// One idle round: presents, reaps, reads the bus and the backend, runs a due script step.
// Waits (without spinning) only when `may_wait` and nothing came in.
void idle(bool may_wait);

// ---- input ---------------------------------------------------------------------------------------

// Input of a person, from the backend (through screen.cpp) or a script, in screen
// coordinates. Keys and text carry no position and come as they are.
void input_mouse_move(int x, int y);
void input_mouse_button(int x, int y, bool left, bool down);
// A control's WM_CHAR bytes gathered into characters: `pending` holds the first bytes of one
// still arriving. True when byte `c` completed a character of several bytes, which is then
// in *out; a byte that fits no character being gathered is dropped, and so is a damaged
// sequence. ASCII bytes are the caller's (they clear `pending` first).
bool gather_char(std::string& pending, BYTE c, std::string* out);
// The wheel: `up` notches away from the person (negative: towards), `right` notches of a
// sideways wheel; held modifiers in `mods` (Shift turns the wheel sideways).
void input_mouse_wheel(int x, int y, int up, int right, int mods);
void input_key(WPARAM vk, char ch, int mods, bool down);
// Text the host's text input made (any layout, dead keys, compose, input methods), UTF-8: each
// character goes to the focus window as WM_CHARs, one for each of its bytes, in order; an
// open menu takes it as a mnemonic instead. Bytes that are no character are dropped.
void input_text(const std::string& text);
// The deepest visible window whose outer rectangle holds the screen point, null for none.
Window* window_under(int x, int y);
HWND active_window();
void note_taken(const MSG& m);  // the modifiers GetKeyState tells, from a message taken
void activate(HWND w);
void window_gone(HWND w);  // focus, capture and activation leave a destroyed window
// Key message lParam: bits 0-15 repeat count 1, bits 16-23 the character the key produces
// (0 for none; our stand-in for the scan code, read by TranslateMessage), bit 29 Alt held,
// bit 31 key released. Bits 25 and 26 (reserved on the platform) carry Shift and Ctrl as
// they were when the key went down, so that a control reads them with its key message
// rather than as they are when the message is handled.
LPARAM key_lparam(char ch, bool alt, bool up);
constexpr LPARAM kKeyShift = LPARAM(1) << 25, kKeyCtrl = LPARAM(1) << 26;

// ---- cursors ---------------------------------------------------------------------------------------

enum class CursorShape : uint8_t { Arrow, Wait };
struct Cursor : Object {
    static constexpr Kind kKind = Kind::Cursor;
    CursorShape shape;
    explicit Cursor(CursorShape s) : Object(Kind::Cursor), shape(s) { stock = true; }
};
struct Icon : Object {
    static constexpr Kind kKind = Kind::Icon;
    std::string name;  // "" for the application icon
    explicit Icon(std::string n) : Object(Kind::Icon), name(std::move(n)) { stock = true; }
};
CursorShape cursor_shape(HCURSOR c);
std::string cursor_name(HCURSOR c);         // "arrow", "wait", "" for none
HCURSOR cursor_by_name(const std::string& n);
std::string icon_name(HICON i);             // "application", "res:NAME", "" for none
HICON icon_by_name(const std::string& n);

// ---- modal loops ----------------------------------------------------------------------------------

// Runs messages until modal_end(w) is called or w is destroyed, with the owner (when there
// is one) disabled meanwhile, then enables the owner again and destroys w. Returns the result
// given to modal_end, or `gone` when w disappeared without one. `filter`, when given, sees
// each message first and returns true for one it has handled itself (a dialog's keyboard).
// WM_QUIT ends the loop and is posted again for the outer loop.
typedef bool (*ModalFilter)(HWND w, const MSG& m);
int16_t modal_run(HWND w, HWND owner, int16_t gone, ModalFilter filter = nullptr);
void modal_end(HWND w, int16_t result);
// The host asks the program to end (a signal: SIGTERM at logout). Every modal loop ends with
// its `gone` result (as if cancelled) and later ones end at once, every top-level window is
// asked to close, and WM_QUIT follows those requests, so the program ends even while a
// dialog is open or when a window refuses to close.
void quit_program();

// ---- dialogs ----------------------------------------------------------------------------------------

// Dialog units: horizontal = tmAveCharWidth / 4 and vertical = tmHeight / 8 of the system
// font, in pixels rounded to the nearest.
int16_t dialog_x(int16_t units);
int16_t dialog_y(int16_t units);
// A hidden dialog window of the layer's dialog class: a pop-up with `style`, owned by `owner`
// (a top-level window or 0), whose client area is `client` (screen coordinates, moved to lie
// inside the screen's work area where it fits), with `proc` as its dialog procedure. 0 on
// failure.
HWND dialog_create(const char* caption, DWORD style, RECT client, HWND owner, DialogProc proc);
// The outer rectangle of a dialog window of `style` whose client area is `client`.
RECT dialog_outer(DWORD style, RECT client);
// Sends WM_INITDIALOG (wParam: the first tab stop, lParam: `init`), puts the focus on that
// control when the procedure returns TRUE, shows the dialog and runs it modally with the
// owner disabled, until EndDialog. Returns the result, or `gone` when the dialog was
// destroyed or the program is quitting without one.
int16_t dialog_run(HWND dlg, HWND owner, LPARAM init, int16_t gone);
bool is_dialog(HWND w);

// The message box itself, without MessageBox's trace and headless shortcut (text and
// caption not null).
int16_t message_box(HWND owner, const char* text, const char* caption, UINT style);

// ---- buttons and statics ----------------------------------------------------------------------------

LRESULT button_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp);
LRESULT static_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp);

// The text of a static control or a message box split into lines no wider than `width`
// pixels: at line ends ('\n', CR LF) and, within a line, after the last blank that fits; a
// word longer than the width is broken where it has to be.
std::vector<std::string> wrap_text(const std::string& text, int width);

// A window's client area on its top-level surface while it paints: the surface, where client
// (0, 0) lies on it, and the clip (the visible part of `area`, surface coordinates).
struct Canvas {
    Surface* s = nullptr;
    POINT o{0, 0};
    RECT clip{0, 0, 0, 0};
    RECT at(const RECT& r) const { return offset(r, o.x, o.y); }  // client to surface
};
Canvas canvas(Window* w, const RECT& area);
// A raised button face filling r: 1-pixel black frame without its corner pixels, then white
// top and left and dark grey bottom and right bevels (`pressed`: a dark grey top and left
// line only), light grey inside. `thick` doubles the black frame (the default button).
// Returns the rectangle left for the label.
RECT draw_button_face(const Canvas& c, RECT r, bool pressed, bool thick);
// The focus rectangle of a push button: every other pixel of r's outline, black (the
// fields' focus rectangle, draw_focus_rect, inverts instead, to show on any colour).
void draw_focus_dots(const Canvas& c, RECT r);

// ---- controls ----------------------------------------------------------------------------------

// Registers the layer's control classes, "button", "static", "edit", "listbox" and
// "combobox", for every instance (start() calls it).
void register_controls();
LRESULT edit_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp);
LRESULT listbox_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp);
LRESULT combobox_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp);

constexpr uint32_t kHighlight = 0x000080;  // selected text and entries, white on dark blue

// WM_COMMAND to a child control's parent: wParam = id, lParam = MAKELONG(control, code).
void notify_parent(HWND control, WORD code);
// WM_GETTEXT's answer: copies at most max - 1 bytes, ending where a character ends, and a NUL
// into the buffer behind key `buf`; returns the bytes copied.
LRESULT text_out(const std::string& text, WPARAM max, LPARAM buf);

// A control's WM_PAINT: BeginPaint, and the canvas of its client area to draw on, with the
// client rectangle in surface coordinates; false when there is nothing to draw on.
struct ControlPaint {
    PAINTSTRUCT ps;
    Canvas canvas;
    RECT client{};
};
bool begin_control_paint(HWND w, ControlPaint& cp);
void end_control_paint(HWND w, ControlPaint& cp);
void draw_focus_rect(Surface& s, const RECT& clip, const RECT& r);  // dotted, inverting

// The drop-down list of a combo box is a pop-up list box that never takes the focus. The
// combo box keeps the capture while the list is open and hands it clicks through these.
void listbox_attach(HWND list, HWND combo);
int listbox_item_at(HWND list, int x, int y);  // entry under a client point, -1 for none
int listbox_item_height();
void combobox_list_gone(HWND combo);           // the list was destroyed before its combo box

// Directory listing of LB_DIR / CB_DIR. `wanted` is "dir/pattern" (no directory: the current
// one; no pattern: "*.*"); the pattern matches names without regard to case, '*' any run of
// characters, '?' any one, and "*.*" every name. Attribute 0 lists the ordinary files;
// DDL_DIRECTORY adds subdirectories as "[name]" ("[..]" included below the root);
// DDL_EXCLUSIVE leaves the ordinary files out. Names beginning with '.' are hidden and left
// out. Names come sorted (case-insensitive). False when the directory cannot be read.
bool dir_list(const char* wanted, WPARAM attrs, std::vector<std::string>& out);
bool wildcard_match(const char* pattern, const char* name);

// The clipboard; with a host hook (null: the layer's own only) its text is the host's.
void set_clipboard_host(const ClipboardHost* host);
void clipboard_put(const std::string& text);
std::string clipboard_get();

// ---- script -----------------------------------------------------------------------------------------

// Loads W16_SCRIPT; a malformed script stops the program (status 2) naming its line.
void script_load(const char* path);
// Reads a script's text into its steps; false, with the line and the reason, for a
// malformed step (the steps are then left as they were).
bool script_parse(const std::string& text, int* line, std::string* why);
bool script_running();
// Counts a registered message that has come in, for the script's wait steps.
void script_received(const std::string& text);
// Runs the next step when one is due; returns the milliseconds until one will be (-1: none
// pending, 0: a step ran or is ready).
int script_step();
void script_stop();

}  // namespace w16
