// SPDX-License-Identifier: MIT
// standin.cpp: the kit's stand-in for an outside editor that this kit does not include.
// Built once per editor with STANDIN_PROGRAM (the program's name, as the Project Manager
// starts it) and STANDIN_TITLE (the editor's name, as its button shows it); it says what it
// is and ends.
#include "win16.h"
#include "win16_host.h"
#include "layout.h"

namespace {
const w16::Resources no_resources;
}

const w16::Program& w16::program() {
    static const Program standin{.name = STANDIN_PROGRAM, .resources = &no_resources, .layout = &kit_layout};
    return standin;
}

int16_t WINMAIN(HINSTANCE, HINSTANCE, const char*, int16_t) {
    MessageBox(0, STANDIN_TITLE " Editor: this editor is not part of this kit.",
               "QOR " STANDIN_TITLE " Editor", MB_ICONINFORMATION);
    return 0;
}
