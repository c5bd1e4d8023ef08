// SPDX-License-Identifier: MIT
// file_dialogs.cpp: the three file dialogs of the Project Manager (Open Project, Create
// Project, Copy Item) over one shared dialog record, the making of a new project from the
// kit's templates, and the copy of one item file into the project.
#include "dialogs.h"

#include "win16_host.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

char open_title[kTitleSize], open_dir[PATH_SIZE];
char create_path[PATH_SIZE], create_dir[PATH_SIZE];
char copy_path[PATH_SIZE], copy_title[kTitleSize], copy_dir[PATH_SIZE];
char create_failure[2 * PATH_SIZE];
OPENFILENAME ofn;

namespace {

const char project_filter[] = "QOR Project Files (*.QPJ)\0*.qpj\0";
const char copy_filter[] =
    "Shape files (*.qsd)\0*.qsd\0"
    "Color files (*.qcd)\0*.qcd\0"
    "Cockpit files (*.qgd)\0*.qgd\0"
    "Model files (*.qmd)\0*.qmd\0"
    "Terrain data (*.qtd)\0*.qtd\0"
    "Bitmaps (*.pcx)\0*.pcx\0"
    "Sound Samples (*.wav)\0*.wav\0"
    "All Files (*.*)\0*.*\0";

// Removes one trailing separator, so that a directory names itself without it. The root
// keeps its separator: without it, it would name the current directory instead.
void remove_trailing_separator(char* dir) {
    size_t n = std::strlen(dir);
    if (n > 1 && dir[n - 1] == '/') dir[n - 1] = '\0';
}

// A template name is a file of the TEMPLATE directory and becomes a file of the new
// project: a name that would lead elsewhere is not copied.
bool plain_name(const char* name) {
    return name && *name && !std::strchr(name, '/') && std::strcmp(name, ".") != 0 &&
           std::strcmp(name, "..") != 0;
}

// True when both paths name one existing file, whatever names or links lead to it.
bool same_file(const char* a, const char* b) {
    struct stat sa, sb;
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Copies, expanding, from an open source into `destination` through a temporary file beside
// it that is renamed over the destination only when the whole copy succeeded: a truncated
// source or a full disk leaves the old file as it was, and no temporary file. The bytes
// written, or a negative LZ error.
LONG copy_replacing(int16_t source, const char* destination) {
    const std::string target = w16::match_case(destination);
    std::string temp;
    int fd = w16::begin_replace(target.c_str(), 0666, &temp);
    if (fd < 0) return LZERROR_BADOUTHANDLE;
    // The temporary file is written through the descriptor that made it: its name, in a
    // directory others may write to, could lead elsewhere by the time it was opened again.
    int16_t dest = w16::lz_handle(fd);
    LONG copied = dest == -1 ? LONG(LZERROR_BADOUTHANDLE) : CopyLZFile(source, dest);
    LZClose(dest);
    // A failed copy is not renamed over the old file; its temporary file goes.
    if (w16::end_replace(fd, temp, target.c_str(), true, copied < 0 ? EIO : 0) != 0 && copied >= 0)
        copied = LZERROR_WRITE;
    return copied;
}

// Copies one template from the TEMPLATE directory open on `templates` (-1: none) into the
// directory being made, `made`. A template that is missing, unreadable or no regular file
// gives an empty file of its name; one that is a link or not the user's fails the copy, with
// `why` saying so; false when the copy failed.
bool copy_template(int templates, const std::string& made, const char* name, std::string* why) {
    const std::string destination = made + name;
    int fd = templates < 0 ? -1 : open_template(templates, name, why);
    if (fd < 0 && (errno == ELOOP || errno == EPERM)) return false;
    why->clear();
    if (fd < 0) return w16::replace_host_file(destination.c_str(), "");
    int16_t source = w16::lz_handle(fd);
    close(fd);
    if (source == -1) return false;
    const LONG copied = copy_replacing(source, destination.c_str());
    LZClose(source);
    return copied >= 0;
}

}  // namespace

void FileInitialize(HWND owner) {
    std::memset(&ofn, 0, sizeof ofn);
    ofn.lStructSize = OPENFILENAME_SIZE;
    ofn.hwndOwner = owner;
    ofn.nMaxFile = PATH_SIZE;
    ofn.nMaxFileTitle = sizeof open_title;
}

BOOL FileOpenDlg(HWND owner, char* file, char* title) {
    std::snprintf(open_dir, sizeof open_dir, "%s", proj_dir);
    remove_trailing_separator(open_dir);
    ofn.lpstrFilter = project_filter;
    ofn.lpstrDefExt = "qpj";
    ofn.hwndOwner = owner;
    ofn.lpstrTitle = "Open Project";
    ofn.lpstrFile = file;
    ofn.lpstrFileTitle = title;
    ofn.lpstrInitialDir = open_dir;
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    return GetOpenFileName(&ofn);
}

BOOL FileCreateDlg(HWND owner) {
    const char* home = std::getenv("HOME");
    std::snprintf(create_dir, sizeof create_dir, "%s/QOR", home ? home : "");
    ofn.lpstrTitle = "Create Project";
    ofn.lpstrFilter = nullptr;
    ofn.lpstrDefExt = nullptr;
    ofn.hwndOwner = owner;
    ofn.lpstrFile = create_path;
    ofn.lpstrFileTitle = nullptr;
    ofn.lpstrInitialDir = create_dir;
    ofn.Flags = 0;
    return GetOpenFileName(&ofn);
}

BOOL FileCopyDlg(HWND owner, char* file, char* title) {
    if (file[0]) {
        // Start where the previous source came from, with an empty name.
        char drive[MAXDRIVE], dir[MAXDIR], name[MAXFILE], ext[MAXEXT];
        fnsplit(file, drive, dir, name, ext);
        if (std::snprintf(copy_dir, sizeof copy_dir, "%s%s", drive, dir) >= int(sizeof copy_dir))
            std::snprintf(copy_dir, sizeof copy_dir, "%s", proj_dir);  // never a cut directory
        file[0] = '\0';
    } else {
        std::snprintf(copy_dir, sizeof copy_dir, "%s", proj_dir);
    }
    remove_trailing_separator(copy_dir);
    ofn.lpstrFilter = copy_filter;
    ofn.lpstrDefExt = nullptr;
    ofn.lpstrTitle = "Copy File";
    ofn.hwndOwner = owner;
    ofn.lpstrFile = file;
    ofn.lpstrFileTitle = title;
    ofn.lpstrInitialDir = copy_dir;
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    return GetOpenFileName(&ofn);
}

// The project is made whole or not at all: in a hidden directory beside it, renamed into place
// once every template is in. A template that cannot be copied (a full disk, a damaged
// compressed file, a link) fails the whole project, and so does a TEMPLATE directory that is
// not the user's by the trust rule: then nothing is made and the current project stays. A
// signal that ends the program meanwhile takes the hidden directory with it; one left by a
// program killed outright goes with the next Create Project beside it.
int16_t create_new() {
    // "dir/" names the directory "dir": the hidden one is made beside it, not inside.
    for (size_t n = std::strlen(new_dir); n > 1 && new_dir[n - 1] == '/'; --n) new_dir[n - 1] = '\0';
    std::snprintf(create_failure, sizeof create_failure, "%s", new_dir);
    // Callers refuse a directory too long for its description (unstorable_dir); a path that
    // would still be cut is never made.
    char path[PATH_SIZE];
    if (std::snprintf(path, sizeof path, "%s/QOR.QPJ", new_dir) >= int(sizeof path)) return 0;
    std::string why;
    int templates = open_templates(&why);
    if (templates < 0 && errno != ENOENT) {
        std::snprintf(create_failure, sizeof create_failure,
                      "%s\n\nTemplates are taken only from a tools directory that is yours alone: %s.", new_dir,
                      why.c_str());
        return 0;
    }
    read_index();
    // As the system's mkdir would, an existing name is refused before anything is made.
    struct stat st;
    if (lstat(new_dir, &st) == 0 || errno != ENOENT) {
        if (templates >= 0) close(templates);
        return 0;
    }
    std::string temp;
    int made = w16::begin_directory(new_dir, &temp);
    if (made < 0) {
        if (templates >= 0) close(templates);
        return 0;
    }
    // Files go in through the directory's descriptor, whatever happens to its name meanwhile.
    const std::string inside = "/proc/self/fd/" + std::to_string(made) + "/";
    LZStart();
    int16_t done = 0;
    while (done < template_count &&
           (!plain_name(template_names[done]) || copy_template(templates, inside, template_names[done], &why)))
        done++;
    LZDone();
    if (templates >= 0) close(templates);
    const bool whole = done == template_count;
    if (w16::end_directory(made, temp, new_dir, whole ? 0 : EIO) != 0) {
        if (!whole)
            std::snprintf(create_failure, sizeof create_failure, "%s\n\nCannot copy %s%s%s", new_dir,
                          template_filename(template_names[done]), why.empty() ? "" : ": ", why.c_str());
        return 0;
    }
    std::snprintf(proj_path, sizeof proj_path, "%s", path);
    set_start();
    return 1;
}

int16_t copy_file(const char* source, const char* name) {
    LZStart();
    OFSTRUCT source_info;
    int16_t src = LZOpenFile(source, &source_info, OF_READ);
    if (src == -1) {
        LZDone();
        return 0;
    }
    // The source itself, under whatever name or link, is not copied onto itself. The
    // destination is built whole, so that any project directory kept can take any name.
    const std::string destination = std::string(proj_dir) + name;
    if (!*name || same_file(source, destination.c_str())) {
        LZClose(src);
        LZDone();
        return 0;
    }
    const LONG copied = copy_replacing(src, destination.c_str());
    LZClose(src);
    LZDone();
    return copied > 0 ? 1 : 0;
}
