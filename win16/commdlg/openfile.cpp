// SPDX-License-Identifier: MIT
// openfile.cpp: GetOpenFileName, the layer's own Open dialog in the look of the platform's:
//
//   File Name:            Directories:
//   [edit          ]      /current/dir          [  OK  ]
//   [files list    ]      [directories list]    [Cancel]
//   List Files of Type:
//   [filters combo                          v]
//
// The file list holds the ordinary files of the current directory that match the chosen
// filter's patterns (';' between patterns, '*' and '?', case-insensitive); the directory list
// holds "[..]" and "[name]" for the subdirectories. The host has no drives, so there is no
// drive list. The dialog is built on the dialog manager (dialog_create, dialog_run), so Tab,
// Enter, Escape, the close box and scripts work on it as on any dialog.
//
// Browsing changes the process's current directory: a double click (or Enter) on a
// directory entry, a directory's name typed into the edit field, or a typed name with a
// directory part and a pattern. The directory is left where browsing left it, on Cancel
// too; the callers restore it when they need to.
//
// OK with a name: "~" and "~/" in front stand for the home directory; '*' or '?' make it the
// new pattern; a directory is changed into; anything else becomes a path (a name beginning
// with '/' is one already, others are taken from the current directory). Each component of
// that path is found without regard to case, as the names come from a case-insensitive
// platform. The default extension is added to a name without one that does not exist as
// typed; OFN_PATHMUSTEXIST and OFN_FILEMUSTEXIST refuse a missing directory or file with a
// message box and keep the dialog open.
//
// On success the record gets the full path, the file title, the offsets of the name and of
// the extension in the path, and the chosen filter's 1-based index. A path or title longer
// than its buffer makes the call fail with nothing written: a cut path would name another
// file.
#include "user.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace w16 {
namespace {

// Control ids.
enum : int16_t { kNameLabel = 100, kName, kFiles, kDirsLabel, kPath, kDirs, kTypesLabel, kTypes };

// Layout in dialog units: x, y, width, height (a combo box's height includes its list).
struct Item {
    const char* cls;
    int16_t id;
    const char* text;
    int16_t x, y, cx, cy;
    DWORD style;
};
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kList = kChild | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_SORT | LBS_NOTIFY;
const Item kItems[] = {
    {"static", kNameLabel, "File Name:", 6, 6, 90, 9, kChild | SS_LEFT},
    {"edit", kName, "", 6, 16, 90, 12, kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {"listbox", kFiles, "", 6, 32, 90, 68, kList},
    {"static", kDirsLabel, "Directories:", 110, 6, 92, 9, kChild | SS_LEFT},
    {"static", kPath, "", 110, 18, 92, 9, kChild | SS_LEFT},
    {"listbox", kDirs, "", 110, 32, 92, 68, kList},
    {"static", kTypesLabel, "List Files of Type:", 6, 104, 90, 9, kChild | SS_LEFT},
    // The type list takes the room of the drive list the host has not, so that long filter
    // texts show whole.
    {"combobox", kTypes, "", 6, 114, 196, 60, kChild | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST},
    {"button", IDOK, "OK", 208, 6, 50, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {"button", IDCANCEL, "Cancel", 208, 24, 50, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON},
};
constexpr int16_t kDialogX = 36, kDialogY = 24, kDialogCx = 264, kDialogCy = 134;

struct Filter {
    std::string description, patterns;
};

struct FileDialog {
    const OPENFILENAME* ofn;
    std::vector<Filter> filters;
    size_t filter = 0;                  // the chosen one, while there are any
    std::string pattern = "*.*";        // what the file list shows, ';' between patterns
    std::string path, title;            // the answer, on OK
};
std::map<HWND, FileDialog*> open_dialogs;

// ---- paths ----------------------------------------------------------------------------------

std::string current_dir() {
    std::vector<char> buf(4096);
    if (!getcwd(buf.data(), buf.size())) return "/";
    return buf.data();
}

bool is_dir(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

bool is_file(const std::string& p) { return exists(p) && !is_dir(p); }

bool enter(const std::string& dir) { return chdir(dir.c_str()) == 0; }

// An absolute path for a typed name: '.', '..' and repeated separators are resolved in the
// text, and each component is taken as it exists on the disk, whatever its case.
std::string resolve(const std::string& name) {
    std::string full = !name.empty() && name[0] == '/' ? name : current_dir() + "/" + name;
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= full.size()) {
        size_t slash = full.find('/', at);
        if (slash == std::string::npos) slash = full.size();
        std::string part = full.substr(at, slash - at);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = slash + 1;
    }
    std::string out;
    for (const std::string& p : parts) out = match_case(out + "/" + p);
    return out.empty() ? "/" : out;
}

std::string dir_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool has_wildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// The user's home directory: $HOME when it is an absolute path, else the user's entry in the
// password database; empty when neither names one.
std::string home_dir() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    passwd pw, *found = nullptr;
    char buf[4096];
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

// "~" and "~/..." name the home directory, as the desktop's file choosers take them; any
// other name, "~name" among them, stays as typed.
std::string expand_home(const std::string& typed) {
    if (typed.empty() || typed[0] != '~' || (typed.size() > 1 && typed[1] != '/')) return typed;
    const std::string home = home_dir();
    return home.empty() ? typed : home + typed.substr(1);
}

// ---- filters --------------------------------------------------------------------------------

// The filter list: pairs of NUL-ended texts, a description and its patterns, ended by an
// empty text.
std::vector<Filter> parse_filters(const char* list) {
    std::vector<Filter> out;
    while (list && *list) {
        Filter f;
        f.description = list;
        list += f.description.size() + 1;
        if (!*list) break;
        f.patterns = list;
        list += f.patterns.size() + 1;
        out.push_back(f);
    }
    return out;
}

std::vector<std::string> split_patterns(const std::string& patterns) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at <= patterns.size()) {
        size_t semi = std::min(patterns.find(';', at), patterns.size());
        std::string p = patterns.substr(at, semi - at);
        p.erase(0, p.find_first_not_of(' '));
        p.erase(p.find_last_not_of(' ') + 1);
        if (!p.empty()) out.push_back(p);
        at = semi + 1;
    }
    return out;
}

// ---- the dialog -----------------------------------------------------------------------------

HWND item(HWND dlg, int16_t id) { return GetDlgItem(dlg, id); }

std::string text_of(HWND w) {
    std::string s(size_t(std::max<int16_t>(GetWindowTextLength(w), 0)) + 1, '\0');
    s.resize(size_t(std::max<int16_t>(GetWindowText(w, s.data(), int16_t(s.size())), 0)));
    return s;
}

// The current directory as the label shows it: when the whole path is too wide, its leading
// directories give way to "...".
std::string shown_dir(HWND label) {
    std::string dir = current_dir();
    Window* w = window(label);
    int width = w ? client_rect(w).right : 0;
    std::string shown = dir;
    for (size_t slash = dir.find('/', 1); label_width(shown) > width && slash != std::string::npos;
         slash = dir.find('/', slash + 1))
        shown = "..." + dir.substr(slash);
    return shown;
}

void fill_lists(HWND dlg, FileDialog& d) {
    HWND files = item(dlg, kFiles), dirs = item(dlg, kDirs);
    SendMessage(files, LB_RESETCONTENT, 0, 0);
    std::vector<std::string> names;
    for (const std::string& p : split_patterns(d.pattern)) {
        std::vector<std::string> found;
        if (dir_list(p.c_str(), DDL_READWRITE, found)) names.insert(names.end(), found.begin(), found.end());
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& n : names) SendMessage(files, LB_ADDSTRING, 0, pointer_key(n.c_str()));
    SendMessage(dirs, LB_RESETCONTENT, 0, 0);
    SendMessage(dirs, LB_DIR, DDL_DIRECTORY | DDL_EXCLUSIVE, pointer_key("*.*"));
    SetWindowText(item(dlg, kPath), shown_dir(item(dlg, kPath)).c_str());
}

void show_pattern(HWND dlg, FileDialog& d) {
    SetWindowText(item(dlg, kName), d.pattern.c_str());
    SendMessage(item(dlg, kName), EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
}

// The name field gets the focus back with its text selected, ready to be typed over.
void back_to_name(HWND dlg) {
    HWND name = item(dlg, kName);
    SetFocus(name);
    SendMessage(name, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
}

const char* caption_of(const FileDialog& d) {
    return d.ofn->lpstrTitle && *d.ofn->lpstrTitle ? d.ofn->lpstrTitle : "Open";
}

void refuse(HWND dlg, const FileDialog& d, const std::string& name, const char* what) {
    std::string text = name + "\n" + what;
    MessageBox(dlg, text.c_str(), caption_of(d), MB_OK | MB_ICONEXCLAMATION);
    back_to_name(dlg);
}

constexpr const char* kNoPath = "Path does not exist.\nPlease verify the correct path was given.";
constexpr const char* kNoFile = "File not found.\nPlease verify the correct filename was given.";

// Changes into a directory and refills the lists; false (and a message box) when that fails.
bool change_dir(HWND dlg, FileDialog& d, const std::string& dir, const std::string& typed) {
    if (!enter(dir)) {
        refuse(dlg, d, typed, kNoPath);
        return false;
    }
    fill_lists(dlg, d);
    show_pattern(dlg, d);
    return true;
}

void enter_selected_dir(HWND dlg, FileDialog& d) {
    HWND dirs = item(dlg, kDirs);
    LRESULT sel = SendMessage(dirs, LB_GETCURSEL, 0, 0);
    if (sel < 0) return;
    std::string entry(size_t(SendMessage(dirs, LB_GETTEXTLEN, WPARAM(sel), 0)), '\0');
    SendMessage(dirs, LB_GETTEXT, WPARAM(sel), pointer_key(entry.data()));
    if (entry.size() < 2 || entry.front() != '[' || entry.back() != ']') return;
    std::string name = entry.substr(1, entry.size() - 2);
    change_dir(dlg, d, name, name);
}

void ok(HWND dlg, FileDialog& d) {
    std::string typed = text_of(item(dlg, kName));
    typed.erase(0, typed.find_first_not_of(' '));
    typed.erase(typed.find_last_not_of(' ') + 1);
    if (typed.empty()) return;
    typed = expand_home(typed);

    if (has_wildcard(typed)) {
        // A pattern, perhaps after a directory to look in.
        size_t slash = typed.rfind('/');
        d.pattern = typed.substr(slash == std::string::npos ? 0 : slash + 1);
        if (slash != std::string::npos) {
            std::string dir = resolve(typed.substr(0, slash + 1));
            if (!is_dir(dir)) {
                refuse(dlg, d, typed, kNoPath);
                return;
            }
            change_dir(dlg, d, dir, typed);
            return;
        }
        fill_lists(dlg, d);
        show_pattern(dlg, d);
        return;
    }

    std::string full = resolve(typed);
    if (is_dir(full)) {
        change_dir(dlg, d, full, typed);
        return;
    }
    if ((d.ofn->Flags & OFN_PATHMUSTEXIST) && !is_dir(dir_of(full))) {
        refuse(dlg, d, typed, kNoPath);
        return;
    }
    std::string shown = typed;
    const char* ext = d.ofn->lpstrDefExt;
    if (ext && *ext && name_of(full).find('.') == std::string::npos && !exists(full)) {
        full = match_case(full + "." + ext);
        shown += std::string(".") + ext;
    }
    if ((d.ofn->Flags & OFN_FILEMUSTEXIST) && !is_file(full)) {
        refuse(dlg, d, shown, kNoFile);
        return;
    }
    d.path = full;
    d.title = name_of(full);
    EndDialog(dlg, IDOK);
}

BOOL file_dialog_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lparam) {
    if (msg == WM_INITDIALOG) {
        FileDialog* d = pointer_of_key_as<FileDialog>(lparam);
        if (!d) return FALSE;
        open_dialogs[dlg] = d;
        HWND types = item(dlg, kTypes);
        for (const Filter& f : d->filters) SendMessage(types, CB_ADDSTRING, 0, pointer_key(f.description.c_str()));
        if (!d->filters.empty()) SendMessage(types, CB_SETCURSEL, WPARAM(d->filter), 0);
        fill_lists(dlg, *d);
        const OPENFILENAME* ofn = d->ofn;
        std::string initial(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
        if (initial.empty()) show_pattern(dlg, *d);
        else SetWindowText(item(dlg, kName), initial.c_str());
        return TRUE;  // the focus to the name field
    }
    auto it = open_dialogs.find(dlg);
    if (it == open_dialogs.end()) return FALSE;
    FileDialog& d = *it->second;
    switch (msg) {
    case WM_COMMAND: {
        WORD code = HIWORD(DWORD(lparam));
        switch (int16_t(wp)) {
        case IDOK:
            // Enter on the directory list opens the directory chosen there.
            if (GetFocus() == item(dlg, kDirs)) enter_selected_dir(dlg, d);
            else ok(dlg, d);
            return TRUE;
        case IDCANCEL:
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        case kFiles: {
            HWND files = item(dlg, kFiles);
            LRESULT sel = SendMessage(files, LB_GETCURSEL, 0, 0);
            if (sel < 0) return TRUE;
            if (code == LBN_SELCHANGE) {
                std::string name(size_t(SendMessage(files, LB_GETTEXTLEN, WPARAM(sel), 0)), '\0');
                SendMessage(files, LB_GETTEXT, WPARAM(sel), pointer_key(name.data()));
                SetWindowText(item(dlg, kName), name.c_str());
            } else if (code == LBN_DBLCLK) {
                ok(dlg, d);
            }
            return TRUE;
        }
        case kDirs:
            if (code == LBN_DBLCLK) enter_selected_dir(dlg, d);
            return TRUE;
        case kTypes:
            if (code == CBN_SELCHANGE) {
                LRESULT sel = SendMessage(item(dlg, kTypes), CB_GETCURSEL, 0, 0);
                if (sel < 0 || size_t(sel) >= d.filters.size()) return TRUE;
                d.filter = size_t(sel);
                d.pattern = d.filters[d.filter].patterns;
                fill_lists(dlg, d);
                show_pattern(dlg, d);
            }
            return TRUE;
        default:
            return FALSE;
        }
    }
    case WM_DESTROY:
        open_dialogs.erase(it);
        return FALSE;
    default:
        return FALSE;
    }
}

HWND make_dialog(const OPENFILENAME* ofn, const FileDialog& d) {
    Window* o = window(ofn->hwndOwner);
    HWND owner_top = o ? top_level(o)->self : 0;
    POINT origin = o ? client_origin_on_screen(o) : POINT{0, 0};
    int16_t x = int16_t(origin.x + dialog_x(kDialogX)), y = int16_t(origin.y + dialog_y(kDialogY));
    RECT client{x, y, int16_t(x + dialog_x(kDialogCx)), int16_t(y + dialog_y(kDialogCy))};
    HWND dlg = dialog_create(caption_of(d), WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, client, owner_top,
                             file_dialog_proc);
    if (!dlg) return 0;
    for (const Item& i : kItems) {
        if (!CreateWindow(i.cls, i.text, i.style, dialog_x(i.x), dialog_y(i.y), dialog_x(i.cx), dialog_y(i.cy), dlg,
                          UINT(uint16_t(i.id)), 0, nullptr)) {
            DestroyWindow(dlg);
            return 0;
        }
    }
    return dlg;
}

}  // namespace
}  // namespace w16

using namespace w16;

BOOL GetOpenFileName(OPENFILENAME* ofn) {
    if (!ofn || ofn->lStructSize != OPENFILENAME_SIZE || !ofn->lpstrFile || ofn->nMaxFile == 0) return FALSE;
    if (ofn->hwndOwner && !window(ofn->hwndOwner)) return FALSE;
    FileDialog d;
    d.ofn = ofn;
    d.filters = parse_filters(ofn->lpstrFilter);
    if (!d.filters.empty()) {
        d.filter = ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= d.filters.size() ? ofn->nFilterIndex - 1 : 0;
        d.pattern = d.filters[d.filter].patterns;
    }
    if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir) {
        // A directory that cannot be entered leaves the dialog where the process is.
        std::string dir = resolve(ofn->lpstrInitialDir);
        if (is_dir(dir)) enter(dir);
    }
    HWND dlg = make_dialog(ofn, d);
    if (!dlg) return FALSE;
    HWND owner_top = window(ofn->hwndOwner) ? top_level(window(ofn->hwndOwner))->self : 0;
    if (dialog_run(dlg, owner_top, pointer_key(&d), IDCANCEL) != IDOK) return FALSE;

    // Nothing is written unless all of it fits.
    if (d.path.size() + 1 > ofn->nMaxFile) return FALSE;
    if (ofn->lpstrFileTitle && d.title.size() + 1 > ofn->nMaxFileTitle) return FALSE;
    if (d.path.size() > 0xFFFF) return FALSE;  // the offsets are 16-bit
    std::memcpy(ofn->lpstrFile, d.path.c_str(), d.path.size() + 1);
    if (ofn->lpstrFileTitle) std::memcpy(ofn->lpstrFileTitle, d.title.c_str(), d.title.size() + 1);
    ofn->nFileOffset = WORD(d.path.size() - d.title.size());
    size_t dot = d.title.rfind('.');
    ofn->nFileExtension = dot == std::string::npos ? 0 : WORD(ofn->nFileOffset + dot + 1);
    if (!d.filters.empty()) ofn->nFilterIndex = DWORD(d.filter + 1);
    return TRUE;
}
