// SPDX-License-Identifier: MIT
// help.cpp: WinHelp, the program's help shown by the desktop's opener.
#include "user.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <unistd.h>

// NAME.HLP is shown as the document "name.html" (base name in lower case) from beside the
// program, from its installed documents (where its description says they lie), or from the
// working directory, through the desktop's opener. A document that is missing, or an opener that
// cannot be started or ends without success, is told in a message box naming the file.
BOOL WinHelp(HWND w, const char* file, UINT command, DWORD) {
    w16::trace({"WinHelp", file ? file : "", std::to_string(command)});
    if (command == HELP_QUIT) return TRUE;
    if (!file || !*file) return FALSE;
    std::string base = file;
    base = base.substr(base.rfind('/') + 1);
    base = base.substr(0, base.rfind('.'));
    for (char& c : base) c = char(std::tolower(static_cast<unsigned char>(c)));
    std::string doc;
    if (!base.empty()) {
        const std::string here = w16::program_dir();
        const w16::Program* prog = w16::current_program();
        const std::string installed = here.empty() || !prog || !prog->documents ? "" : here + prog->documents;
        for (const std::string& dir : {here, installed, std::string("./")}) {
            std::string p = w16::match_case(dir + base + ".html");
            if (!dir.empty() && ::access(p.c_str(), R_OK) == 0) {
                doc = p;
                break;
            }
        }
    }
    if (doc.empty()) {
        std::string text = std::string("Cannot find ") + file + ".";
        MessageBox(w, text.c_str(), "Help", MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (w16::headless()) return TRUE;
    // The page by its real path, as the opener gets it and the messages name it: not
    // "/usr/bin/../share/qor/qor.html" of the installed documents, nor one relative to here.
    if (char real[PATH_MAX]; ::realpath(doc.c_str(), real)) {
        doc = real;
    } else if (doc[0] != '/') {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) return FALSE;
        doc = std::string(cwd) + "/" + doc.substr(2);
    }
    std::string opener = w16::resolve_program("xdg-open", false);
    // An opener that ends without success (xdg-open without a browser says "no method
    // available" and exits non-zero) is told as one that cannot be started is, once reaped.
    auto unopened = [doc, w] {
        std::string text = "Cannot show the help file " + doc + ": the desktop's opener (xdg-open) could not open it.";
        MessageBox(IsWindow(w) ? w : 0, text.c_str(), "Help", MB_ICONEXCLAMATION);
    };
    if (opener.empty() || w16::spawn(opener, {"xdg-open", doc}, unopened) != 0) {
        std::string text = "Cannot show the help file " + doc + ": the desktop's opener (xdg-open) cannot be started.";
        MessageBox(w, text.c_str(), "Help", MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}
