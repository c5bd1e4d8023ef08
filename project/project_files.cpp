// SPDX-License-Identifier: MIT
// project_files.cpp: the project state and the files it persists in.
//
//   romtools.dat  start directory   one token: the tools directory (read only)
//   project.dat   start directory   one line: the project directory, ending in '/'
//   qor.qpj       project directory world name / width height / colour file / latitude longitude
//   index.dat     tools TEMPLATE/   a count, then that many template file names (read only)
//
// All are text, written with CR LF and read with the layer's scanner (w16::Scanner), so any
// white space separates values and values hold no blanks. proj_dir is empty (the current
// directory) or ends in '/', so project files are proj_dir followed directly by the name;
// start-directory and tools files are "%s/%s", template files "%s/TEMPLATE/%s". A path that
// does not fit its buffer is refused (left empty, so nothing is opened); a name that does not
// fit is cut at its buffer.
#include "project.h"

#include "tile.h"
#include "win16_host.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

int16_t width = 1, height = 1, latitude = 0, longitude = 0, template_count = 0;
char start_dir[PATH_SIZE], tools_dir[PATH_SIZE], proj_dir[PATH_SIZE], proj_path[PATH_SIZE];
char world_name[kNameSize] = "Noname", colour_file[kNameSize] = "cols.qcd";
char new_dir[PATH_SIZE];
char* template_names[128];
HWND main_window = 0;
HDC panel_dc = 0;

constexpr size_t kTextLimit = 64 * 1024;  // far beyond any text file of this kit

// ---- formatted reading
//
// The layer's scanner (w16::Scanner) reads these files by the C library's scanf rules: "%s"
// skips white space (CR too, so CR LF and LF files read alike) and takes the next token of
// non-blank characters; "%d" skips white space and reads an optionally signed decimal into
// 16 bits, and consumes nothing when no number follows, leaving that token to the next read.
// A path too long for its buffer would name another file, so it is refused
// (w16::scan_whole_token); a name too long is cut (w16::scan_cut_token).

static bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads a whole text file for scanning; false when it cannot be opened.
static bool open_text(const char* path, std::string& text) {
    return w16::read_host_file(path, kTextLimit, text);
}

// The same for a file of the start directory, which others may be able to write to: there
// only the user's own file is taken (a stranger's would choose the tools run, or the project).
static bool open_start_text(const char* path, std::string& text) {
    return w16::read_start_file(path, kTextLimit, text, "project");
}

// A name of qor.qpj as the file holds it and as the buffer keeps it: one too long for its
// buffer is cut in memory, and written back whole while the user leaves it as it is.
struct read_name {
    std::string whole, kept;
};
static read_name world_name_read, colour_file_read;

static void scan_name(w16::Scanner& s, char* out, size_t size, read_name& read) {
    const char* start = s.p;
    if (!w16::scan_cut_token(s, out, size)) return;
    while (is_space(*start)) start++;
    read.whole.assign(start, s.p);
    read.kept = out;
}

static const char* name_to_write(const char* name, const read_name& read) {
    return read.kept == name ? read.whole.c_str() : name;
}

// ---- paths

// Formats into `out`; when the result does not fit, `out` is left empty.
template <size_t N, class... Args>
static const char* path_format(char (&out)[N], const char* format, Args... args) {
    int n = snprintf(out, N, format, args...);
    if (n < 0 || size_t(n) >= N) out[0] = '\0';
    return out;
}

const char* proj_filename(const char* name) {
    static char path[PATH_SIZE];
    return path_format(path, "%s%s", proj_dir, name);
}

const char* template_filename(const char* name) {
    static char path[PATH_SIZE];
    return path_format(path, "%s/TEMPLATE/%s", tools_dir, name);
}

const char* new_filename(const char* name) {
    static char path[PATH_SIZE];
    return path_format(path, "%s/%s", new_dir, name);
}

static const char* start_filename(const char* name) {
    static char path[PATH_SIZE];
    return path_format(path, "%s/%s", start_dir, name);
}

// ---- the project

// Rewrites a project file; when that fails (a full disk, a file or directory that cannot be
// written) the old file stays whole and the user is told, and the program goes on with what
// it holds.
static void save(const char* path, const std::string& text) {
    if (!w16::replace_host_file(path, text))
        MessageBox(main_window, *path ? path : "(a path too long)", "Failed to Save", MB_ICONEXCLAMATION);
}

// Without romtools.dat a program may use the kit's tools that came with it, found from its
// own directory: installed, ../libexec/qor/tools; run from the build tree (bin/ beside kit/),
// ../kit/tools. The first of them that is a directory is taken.
static bool own_kit_tools(char (&out)[PATH_SIZE]) {
    const std::string dir = w16::program_dir();
    if (dir.empty()) return false;
    for (const char* relative : {"../libexec/qor/tools", "../kit/tools"}) {
        char real[PATH_MAX];
        struct stat st;
        if (!realpath((dir + relative).c_str(), real) || strlen(real) >= sizeof out || stat(real, &st) != 0 ||
            !S_ISDIR(st.st_mode))
            continue;
        snprintf(out, sizeof out, "%s", real);
        return true;
    }
    return false;
}

// What of a tools directory the start directory holds: the names of the editors it has
// (found as the tools are started, without regard to case) and whether it has a TEMPLATE
// folder, blank-separated; empty when it holds none of them.
static std::string tools_in_start_dir() {
    std::string found;
    for (const char* editor : {"world", "shape", "colours", "cockpit", "model"}) {
        struct stat st;
        if (stat(w16::match_case(start_filename(editor)).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            found += std::string(found.empty() ? "" : " ") + editor;
    }
    struct stat st;
    if (stat(start_filename("TEMPLATE"), &st) == 0 && S_ISDIR(st.st_mode))
        found += std::string(found.empty() ? "" : " ") + "TEMPLATE";
    return found;
}

// Without romtools.dat the start directory is the tools directory, unless it holds nothing
// of one: then the kit beside the program is taken, when there is one. What a start
// directory that is not the user's by the trust rule holds may be a stranger's, so there the
// kit is taken too.
// One line on standard error says which directory is used and why.
static void choose_tools_without_romtools() {
    const std::string held = tools_in_start_dir();
    std::string why;
    const int judged = held.empty() ? -1 : w16::open_users(start_dir, O_PATH | O_DIRECTORY, &why);
    const bool shared = !held.empty() && judged < 0;
    if (judged >= 0) close(judged);
    char kit[PATH_SIZE];
    std::string because;
    if (!held.empty() && !shared) {
        snprintf(tools_dir, sizeof tools_dir, "%s", start_dir);
        because = "the start directory, which holds " + held;
    } else if (own_kit_tools(kit)) {
        snprintf(tools_dir, sizeof tools_dir, "%s", kit);
        because = held.empty() ? "the kit beside the program; the start directory holds no editor and no TEMPLATE"
                               : "the kit beside the program; the start directory holds " + held +
                                     ", but it is not yours alone: " + why;
    } else {
        snprintf(tools_dir, sizeof tools_dir, "%s", start_dir);
        because = held.empty() ? "the start directory; there is no kit beside the program"
                               : "the start directory, which holds " + held;
    }
    fprintf(stderr, "project: no romtools.dat, tools directory %s: %s\n", tools_dir, because.c_str());
}

static int16_t clamp_tiles(int16_t n) { return n < 1 ? 1 : n > kMaxTiles ? kMaxTiles : n; }

int16_t setup_start() {
    width = height = 1;
    if (!getcwd(start_dir, sizeof start_dir)) snprintf(start_dir, sizeof start_dir, ".");

    std::string text;
    if (open_start_text(start_filename("project.dat"), text)) {
        w16::Scanner s(text);
        // A directory written without its '/' gets one, so names still append directly;
        // one that leaves no room for it is refused. A token that starts with a NUL byte
        // reads as an empty name: no directory, the current one stays.
        size_t n = w16::scan_whole_token(s, proj_dir, sizeof proj_dir) ? strlen(proj_dir) : 0;
        if (n > 0 && proj_dir[n - 1] != '/') {
            if (n + 1 < sizeof proj_dir)
                snprintf(proj_dir + n, sizeof proj_dir - n, "/");
            else
                proj_dir[0] = '\0';
        }
    }
    if (open_start_text(start_filename("romtools.dat"), text)) {
        // A relative tools directory lies in the start directory, wherever the program is
        // when it starts a tool or reads a template.
        w16::Scanner s(text);
        if (w16::scan_whole_token(s, tools_dir, sizeof tools_dir) && tools_dir[0] != '/') {
            char relative[PATH_SIZE];
            snprintf(relative, sizeof relative, "%s", tools_dir);
            path_format(tools_dir, "%s/%s", start_dir, relative);
        }
    } else {
        choose_tools_without_romtools();
    }
    return read_qor_qpj();
}

const char* unstorable_dir(const char* dir) {
    for (const char* p = dir; *p; p++) {
        if (is_space(*p))
            return "A project directory cannot have blanks in its name: project.dat and qor.qpj "
                   "keep names without blanks, and this one would be read back as another.";
    }
    // proj_dir is the directory and a '/', and must leave room for the description's name.
    if (strlen(dir) + 1 + strlen("qor.qpj") >= size_t(PATH_SIZE))
        return "The path of this project directory is too long to be kept.";
    return nullptr;
}

const char* unstorable_name(const char* name) {
    for (const char* p = name; *p; p++) {
        if (is_space(*p))
            return "A name with blanks cannot be kept in qor.qpj, which keeps names without blanks.";
    }
    if (strlen(name) >= sizeof colour_file) return "qor.qpj keeps names of at most 31 characters.";
    return nullptr;
}

void set_start() {
    // Whatever file of a directory was chosen, the project is the directory itself.
    const char* slash = strrchr(proj_path, '/');
    size_t n = slash ? size_t(slash - proj_path) + 1 : 0;
    snprintf(proj_dir, sizeof proj_dir, "%.*s", int(n), proj_path);

    save(start_filename("project.dat"), std::string(proj_dir) + "\r\n");
    read_qor_qpj();
    set_title();
}

// The four lines are read as "%s", "%d %d", "%s\n", "%d %d\n": a number read that meets
// something else stores nothing more and leaves it to the next read, and the end of the
// file leaves the remaining fields as they were.
int16_t read_qor_qpj() {
    snprintf(proj_path, sizeof proj_path, "%s", proj_filename("qor.qpj"));
    std::string text;
    if (!open_text(proj_path, text)) return 0;
    w16::Scanner s(text);
    scan_name(s, world_name, sizeof world_name, world_name_read);
    if (w16::scan_int16(s, width)) w16::scan_int16(s, height);
    scan_name(s, colour_file, sizeof colour_file, colour_file_read);
    if (w16::scan_int16(s, latitude)) w16::scan_int16(s, longitude);
    width = clamp_tiles(width);
    height = clamp_tiles(height);
    resize();
    return 1;
}

void write_qor_qpj() {
    char numbers[2][16];
    snprintf(numbers[0], sizeof numbers[0], "%d %d", width, height);
    snprintf(numbers[1], sizeof numbers[1], "%d %d", latitude, longitude);
    save(proj_filename("qor.qpj"), std::string(name_to_write(world_name, world_name_read)) + "\r\n" + numbers[0] +
                                       "\r\n" + name_to_write(colour_file, colour_file_read) + "\r\n" +
                                       numbers[1] + "\r\n");
    set_title();
}

int open_templates(std::string* why) {
    const char* dir = template_filename("");
    if (!*dir) {
        if (why) why->clear();
        errno = ENOENT;
        return -1;
    }
    return w16::open_users(w16::match_case(std::string(dir, strlen(dir) - 1)), O_PATH | O_DIRECTORY, why);
}

int open_template(int templates, const char* name, std::string* why) {
    // The name as index.dat gives it, else its entry in another case.
    const std::string found = w16::match_case("/proc/self/fd/" + std::to_string(templates) + "/" + name);
    return w16::open_users_at(templates, found.substr(found.rfind('/') + 1).c_str(), O_RDONLY | O_NONBLOCK, why);
}

// The template list is read once per run; while index.dat cannot be opened or names nothing,
// the next call tries again. Names beyond the 128 of the table are ignored, and the count
// is that of the names actually read. It is read only from a TEMPLATE directory that is the
// user's by the trust rule, and only when it is itself.
void read_index() {
    if (template_count > 0) return;
    std::string text;
    int templates = open_templates(nullptr);
    int fd = templates < 0 ? -1 : open_template(templates, "index.dat", nullptr);
    if (templates >= 0) close(templates);
    if (fd < 0 || !w16::read_open_host_file(fd, kTextLimit, text)) return;
    w16::Scanner s(text);
    int16_t count;
    if (!w16::scan_int16(s, count)) return;
    const int16_t slots = int16_t(sizeof template_names / sizeof *template_names);
    int16_t n = 0;
    while (n < count && n < slots) {
        char name[kNameSize];
        if (!w16::scan_cut_token(s, name, sizeof name)) break;
        if (!(template_names[n] = static_cast<char*>(malloc(kNameSize)))) break;
        snprintf(template_names[n], kNameSize, "%s", name);
        n++;
    }
    template_count = n;
}

void set_title() {
    char title[PATH_SIZE + 8];
    snprintf(title, sizeof title, "QOR - %s", proj_dir);
    SetWindowText(main_window, title);
}

void restore_dir() {
    // When the start directory has gone there is nowhere to go back to.
    [[maybe_unused]] int gone = chdir(start_dir);
}
