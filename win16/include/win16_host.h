// SPDX-License-Identifier: MIT
// win16_host.h: what the layer offers the programs beyond the API of win16.h, on the host it
// runs on: the program's description and resources, pointer keys for message parameters,
// UTF-8 cuts, the bounds-checked reader of outside bytes, host files, atomic rewrites and the
// one rule of trust, and the start and end of the layer.
#pragma once

#include "win16.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct stat;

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
//
// Its `layout` names what the layer would otherwise have to know of the program's family:
// where its files lie under the prefix of an install, or of a build tree laid out the same,
// and how the layer names the temporary files it makes for it. Without one the layer's
// temporary files are named ".~w16" and 16 hex digits and the real screen is not looked for.
struct Layout {
    // The start of the names of the hidden temporary files and directories made beside a
    // file or directory being replaced, which 16 hex digits follow: e.g. ".~name".
    const char* temp_prefix;
    // The directory, under the prefix, of the real screen's module (win16_sdl.so): e.g.
    // "libexec/name".
    const char* module_dir;
    // The directories, under the prefix, that the program may lie in; the prefix is what
    // comes before the one the program's own file lies in: e.g. "bin", "libexec/name/tools".
    std::vector<const char*> program_dirs;
};
struct ExportedProc { const char* name; WindowProc proc; };
struct Program {
    const char* name;
    const Resources* resources;
    std::vector<ExportedProc> exports = {};
    const char* documents = nullptr;      // e.g. "../share/name/"
    const char* usage = nullptr;
    const char* version = nullptr;
    const char* home_dir = nullptr;       // e.g. "NAME": ~/NAME
    const char* desktop_entry = nullptr;  // e.g. "vendor-name" for vendor-name.desktop
    const Layout* layout = nullptr;
};

// Pointers in 32-bit message parameters. A message that carries a pointer in lParam (the
// creation record of WM_CREATE, the text of CB_ADDSTRING, CB_DIR, CB_SELECTSTRING,
// WM_SETTEXT, WM_GETTEXT, ...) carries a 32-bit key for it, made by pointer_key() and turned
// back into the pointer by pointer_of_key() (pointer_of_key_as<T>: the same as a T*). Keys
// name the most recent 4096 pointers given to pointer_key(), enough for any message that is
// being sent or waits in the queue; the pointer of key 0, or of a key that no longer names
// its pointer, is null.
LPARAM pointer_key(const void* p);
void* pointer_of_key(LPARAM key);
template <class T> T* pointer_of_key_as(LPARAM key) { return static_cast<T*>(pointer_of_key(key)); }

// Text is UTF-8, a character one whole sequence. The length of the longest start of
// text[0..n) that is at most `max` bytes and ends where a character ends: where a text is
// cut to a buffer, so that no character is cut in half.
size_t utf8_fit(const char* text, size_t n, size_t max);

// Formatted reading of text files, after the C library's scanf rules: every conversion but a
// literal character skips white space first (CR too, so CR LF and LF files read alike), and a
// conversion that finds nothing of its kind consumes nothing. A NUL byte of the text is a
// character like any other. (kernel/text_scan.cpp)
struct Scanner {
    const char* p;
    const char* end;
    explicit Scanner(const std::string& text) : p(text.data()), end(text.data() + text.size()) {}
};
// "%d" into 32 bits: an optionally signed decimal, saturated.
bool scan_int(Scanner& s, int32_t& out);
// "%d" into 16 bits: an optionally signed decimal of which the low 16 bits are kept, however
// many digits it has (40000 is -25536).
bool scan_int16(Scanner& s, int16_t& out);
// "%x": an optionally signed hexadecimal with an optional 0x; the value wraps in 32 bits,
// which keeps its low bits exact.
bool scan_hex(Scanner& s, uint32_t& out);
// A literal character of the format, with no white space before it.
bool scan_char(Scanner& s, char c);
// "%s" into a buffer of `size` (at least 1) bytes: the next token of non-blank characters,
// consumed whole. The two differ only in a token too long for the buffer:
//   scan_whole_token refuses it (false, `out` empty), for a token whose cut would name
//                    something else (a path, a file name that is looked for);
//   scan_cut_token   keeps its start, cut where a character ends, and is true.
// Both are false at the end of the text, with `out` untouched.
bool scan_whole_token(Scanner& s, char* out, size_t size);
bool scan_cut_token(Scanner& s, char* out, size_t size);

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
// hidden temporary directory beside `path` (named as a temporary file is: the layout's
// `temp_prefix` and 16 hex digits), locked while it is being filled, after removing this
// user's unlocked ones left there by writers killed outright, and returns its descriptor (-1
// with errno set), its name in *temp; a hang-up, interrupt or termination meanwhile removes
// it before the program ends. end_directory takes the writer's result `err` and, when it is
// 0, renames the directory to `path`, never over anything there; else, or when that fails,
// removes it with what it holds. 0, or the errno of what failed. One such directory at a
// time.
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
