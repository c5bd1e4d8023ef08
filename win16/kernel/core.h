// SPDX-License-Identifier: MIT
// core.h: what the parts of the layer share among themselves and never show the programs.
// Each declaration is defined in the part that may be used by those that call it (the kernel
// for most; GDI for write_png, the window DCs and the program's resources), never above them.
//   - Surface: a 32-bit 0x00RRGGBB pixel array (window contents, bitmaps, the headless screen)
//   - rectangles: intersect, empty, contains, offset, inset (rect.h)
//   - text: UTF-8 characters, their boundaries and their case folding (kernel/utf8.cpp)
//   - the handle table: every handle indexes a live Object of one Kind
//   - trace(): the W16_TRACE lines
//   - the window-DC hooks between USER and GDI
//   - the keys of the US layout and the clipboard hook, which USER and the backends share
//   - the KERNEL services that USER and the backends use: runtime directory, bus, instances,
//     starting programs
//
// Map of the kernel's files (win16/kernel/):
//   handles.cpp   the table of live objects behind every handle
//   atoms.cpp     registered window messages, numbered per process
//   bus.cpp       registered messages between processes: a datagram socket per process
//   wake.cpp      the one descriptor the message loop waits on besides the screen
//   runtime.cpp   the per-user runtime directory and the instance lock in it
//   exec.cpp      WinExec, the desktop's opener, reaping started programs
//   files.cpp     host files: names matched without regard to case, whole-file reads,
//                 atomic rewrites, start files and who may write them
//   dos.cpp       the DOS runtime's fnsplit on host paths
//   text_scan.cpp scanf-like reading of the programs' text files (w16::Scanner)
//   pointers.cpp  32-bit keys for pointers carried in message parameters
//   keys.cpp      the keys of the US layout and their characters
//   utf8.cpp      text as UTF-8: characters, boundaries, case folding
//   trace.cpp     the W16_TRACE lines
#pragma once

#include "rect.h"
#include "win16.h"
#include "win16_host.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace w16 {

// ---- surfaces ----------------------------------------------------------------------------

struct Surface {
    int w = 0, h = 0;
    std::vector<uint32_t> px;  // row-major, w * h pixels, 0x00RRGGBB

    void resize(int nw, int nh, uint32_t fill = 0xFFFFFF) {
        w = nw > 0 ? nw : 0;
        h = nh > 0 ? nh : 0;
        px.assign(size_t(w) * size_t(h), fill);
    }
    uint32_t* row(int y) { return px.data() + size_t(y) * size_t(w); }
    const uint32_t* row(int y) const { return px.data() + size_t(y) * size_t(w); }
};

inline RECT surface_rect(const Surface& s) { return RECT{0, 0, clamp16(s.w), clamp16(s.h)}; }

constexpr uint32_t to_pixel(COLORREF c) {  // an RGB() value as a surface pixel
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}
constexpr COLORREF to_colorref(uint32_t p) { return RGB(BYTE(p >> 16), BYTE(p >> 8), BYTE(p)); }

// Writes a surface as an 8-bit RGB PNG (gdi/png.cpp); false (with a message) when it cannot.
bool write_png(const Surface& s, const std::string& path);

// ---- text ----------------------------------------------------------------------------------

// Text is UTF-8 (utf8.cpp): a character is one whole sequence; a byte that begins no
// well-formed sequence is a character of its own, kNotChar, one byte long.
constexpr uint32_t kNotChar = 0xFFFFFFFF;
// The character at the start of text[0..n) and, in *len, its bytes (1 for kNotChar).
uint32_t utf8_decode(const char* text, size_t n, int* len);
size_t utf8_next(const std::string& s, size_t i);   // where the character at i ends
size_t utf8_prev(const std::string& s, size_t i);   // where the character before i starts
size_t utf8_start(const std::string& s, size_t i);  // i, moved back to its character's start
// The folded character at the start of text[0..n) with its bytes in *len; a byte that is no
// character gives 0x110000 + its value, so that it sorts after every character.
uint32_t utf8_folded(const char* text, size_t n, int* len);
// Compares by folded characters: <0, 0, >0.
int compare_folded(const std::string& a, const std::string& b);
bool prefix_folded(const std::string& prefix, const std::string& s);  // s begins with prefix

// ---- the handle table --------------------------------------------------------------------

enum class Kind : uint8_t {
    Pen, Brush, Font, Bitmap, Region, Palette, DC, Window, Menu, Cursor, Icon, Instance,
};

struct Object {
    virtual ~Object() = default;
    Kind kind;
    bool stock = false;      // stock objects are never deleted
    int16_t selected = 0;    // how many DCs hold it selected; selected objects are not deleted
    explicit Object(Kind k) : kind(k) {}
};

// Puts an object in the table and returns its handle, 0 when the table is full. Freed slots
// are reused only after every other slot has been used once, so a stale handle stays stale
// for as long as possible.
HANDLE handle_new(std::unique_ptr<Object> obj);
// The table itself (handles.cpp), here so that the lookups below inline: GDI looks up
// several handles for every figure it draws. Slot 0 is the null handle and 0xFFFF is
// HWND_BROADCAST; neither is ever given out, so handles run below kHandleSlots. The table
// has a slot for every HANDLE value all the same (the last always empty), so that a lookup
// needs no range test.
constexpr size_t kHandleSlots = 0xFFFF;
extern std::unique_ptr<Object> handle_slots[size_t(HANDLE(~0)) + 1];
// The live object behind a handle whatever its kind, or null for 0 and a freed handle.
inline Object* handle_object(HANDLE h) { return handle_slots[h].get(); }
// The live object of that kind behind a handle, or null for 0, a freed handle or another kind.
inline Object* handle_get(HANDLE h, Kind k) {
    Object* o = handle_object(h);
    return o && o->kind == k ? o : nullptr;
}
template <class T> T* get(HANDLE h) { return static_cast<T*>(handle_get(h, T::kKind)); }
// Destroys the object and frees its slot.
inline void handle_free(HANDLE h) {
    handle_slots[h].reset();  // slot 0 and the last are always empty
}

// ---- trace -------------------------------------------------------------------------------

// One tab-separated line per observable act, appended to $W16_TRACE when it is set:
//   trace({"TextOut", cls, "20", "235", text}).
// The kinds: TextOut, MessageBox, WinExec, WinHelp, Broadcast, Receive, Paint (a top-level
// window's EndPaint) and Present (a top-level window's picture handed to the host's screen).
// Tabs and line ends inside fields are written as blanks so that a line stays one line.
void trace(std::initializer_list<std::string> fields);
bool tracing();

// ---- USER and GDI ------------------------------------------------------------------------

// A device context that draws into a window's pixels. `origin` is where client (0, 0) lies on
// the surface and `clip` the surface rectangle it may touch; `window_class` names the window
// in the trace of what is drawn ("" for none). USER makes these for GetDC, BeginPaint and its
// own non-client drawing and frees them with dc_free.
HDC dc_for_surface(Surface* s, POINT origin, RECT clip, std::string window_class);
void dc_free(HDC dc);

// The resources of the running program, where LoadBitmap finds its bitmaps: set by start()
// (tests set their own), null before.
const Resources* program_resources();
void set_program_resources(const Resources* r);

// ---- keyboard and clipboard ---------------------------------------------------------------

enum : int { kShift = 1, kCtrl = 2, kAlt = 4 };  // modifiers held with a key or a wheel turn
// Keys of the US layout (kernel/keys.cpp): the character a key whose unshifted character is
// `base` gives with the modifiers held (0 for none), and the key and modifiers that type a
// character (key 0 for a character no key types).
char key_char(char base, int mods);
WPARAM key_for_char(char c, int* mods);

// The clipboard holds text, process-wide (user/clipboard.cpp). A backend that reaches the
// host's clipboard offers a hook (Backend::clipboard), and the text then goes to and comes
// from the host.
struct ClipboardHost {
    bool (*get)(std::string* text);  // false: the host has no text
    void (*set)(const std::string& text);
};

// ---- KERNEL services ---------------------------------------------------------------------

// The per-user runtime directory ($W16_RUNTIME_DIR, else $XDG_RUNTIME_DIR/w16, else
// /tmp/w16-<uid>), created 0700 (its parent must exist). Empty, with one message on standard
// error, when it cannot be made or is a symlink, not a directory, another user's or open to
// group or others.
const std::string& runtime_dir();

// The start of the names of the temporary files and directories that replace_file,
// begin_replace and begin_directory make (start() gives the program's Layout::temp_prefix;
// ".~w16" until then, and when it is null or empty).
void set_temp_prefix(const char* prefix);

// The instance lock: true when another process of the program holds it (the new process is a
// later copy). The lock is held until the process ends.
bool instance_lock(const char* program_name);

// The bus: one Unix datagram socket per process in the runtime directory.
bool bus_open();
void bus_close();
int bus_fd();  // -1 when the bus is not open; readable when datagrams wait
// Sends a registered message's text with its parameters to every other process on the bus.
void bus_send(const std::string& text, WPARAM wp, LPARAM lp);
// Reads the waiting datagrams and hands each well-formed one from our own user to `deliver`,
// tracing it as "Receive". Sending traces nothing.
void bus_receive(void (*deliver)(const std::string& text, WPARAM wp, LPARAM lp));
// Decodes one datagram of the bus's form; false, and nothing to deliver, for any other bytes.
bool bus_decode(const uint8_t* data, size_t size, std::string* text, WPARAM* wp, LPARAM* lp);

// Registered messages by text and back: the number this process gave the text (0 when it was
// never registered here), and the text of a registered number (empty for any other).
UINT registered_message(const std::string& text);
std::string registered_message_text(UINT msg);

// Starting programs (exec.cpp). The file a program name stands for: a name with '/' is a
// path (matched without regard to case), a bare one is looked for in the working directory
// (when `search_cwd`) and along PATH; empty when nothing of that name exists.
std::string resolve_program(const std::string& name, bool search_cwd);
// A command line as WinExec splits it: the program (a quoted first token, or the shortest part
// up to a blank that names an executable file, so a path may hold blanks), then its arguments.
std::vector<std::string> split_command_line(const char* line);
// Starts `file` with `args` as a child of ours, without a shell; 0 or the errno of the failure.
// `failed`, when given, is called from reap_children once the child has ended without
// success (killed, or an exit status other than 0).
int spawn(const std::string& file, const std::vector<std::string>& args, std::function<void()> failed = {});
// Starts the program open on `fd` (the entry `name` of the directory open on `dir`) with
// `args`, as spawn does, through the descriptor.
int spawn_fd(int fd, int dir, const std::string& name, const std::vector<std::string>& args);
std::string& exec_refusal_text();
// Whether a group holds no account but `user`: every listed member (by account number) and
// every account with it as primary group is the user. The trust rule's test of a group.
bool group_is_users_alone(const std::vector<uid_t>& members, const std::vector<uid_t>& primary, uid_t user);
// Whether the screen is to be headless: W16_VIDEO says so, or, without it, there is no display.
bool headless();
// Reaps finished children started by WinExec and WinHelp (no zombies).
void reap_children();

// The wake set: one descriptor, readable while the bus has a datagram waiting or a started
// child has ended; the message loop waits on it. wake_on adds a descriptor to it.
int wake_fd();
void wake_on(int fd);


}  // namespace w16
