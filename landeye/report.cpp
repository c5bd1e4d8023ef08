// SPDX-License-Identifier: MIT
// report.cpp: the viewer's warning and fatal reports and the exit notice they share with the
// shell.
#include "landeye.h"

UINT exit_message = 0;

namespace {

const char kCaption[] = "QOR Terrain Viewer";

}  // namespace

int16_t warning(const char* text) {
    return MessageBox(0, text, kCaption, MB_ICONEXCLAMATION | MB_OK);
}

// The program does not end here: the quit request ends the message loop the next time it
// fetches a message, so the caller's remaining statements still run.
void stop(const char* text) {
    if (text) MessageBox(0, text, kCaption, MB_ICONSTOP | MB_OK);
    PostMessage(HWND_BROADCAST, exit_message, 0, 0);
    PostQuitMessage(0);
}
