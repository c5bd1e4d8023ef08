// main.cpp: the process entry of every program built on the layer. Starts the layer for the
// program, calls its WINMAIN with the previous instance and the command line, and ends.
#include "win16.h"

#include <string>

int main(int argc, char** argv) {
    HINSTANCE previous = 0;
    HINSTANCE instance = w16::start(w16::program(), &previous);
    std::string cmdline;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) cmdline += ' ';
        cmdline += argv[i];
    }
    int16_t code = WINMAIN(instance, previous, cmdline.c_str(), SW_SHOWNORMAL);
    w16::finish();
    return code;
}
