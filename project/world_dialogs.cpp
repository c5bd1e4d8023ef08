// world_dialogs.cpp: the World menu's dialogs: the world's size in tiles, its colour file
// and the geographic origin. Each works on the project state directly; OK ends the dialog
// with 1 (the caller then rewrites the project description), Cancel with 0.
#include "dialogs.h"

#include <cstdio>
#include <cstdlib>

namespace {

enum : int16_t {
    kWidthField = 201, kHeightField = 202, kColourList = 1101,
    kLatDegrees = 201, kLatMinutes = 202, kLonDegrees = 203, kLonMinutes = 204,
    kEastWest = 2001, kNorthSouth = 2002,
};
constexpr UINT kMaxTiles = 99;
constexpr int kColourNameLimit = 256;  // room to see a name longer than qor.qpj keeps

int16_t origin_east, origin_north;  // hemisphere flags while the origin dialog is open

// Ends the dialog for OK (1) and Cancel (0); false for any other command.
bool end_on_ok_or_cancel(HWND dialog, WPARAM id) {
    if (id != IDOK && id != IDCANCEL) return false;
    EndDialog(dialog, id == IDOK ? 1 : 0);
    return true;
}

}  // namespace

BOOL size_dlg_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        SetDlgItemInt(dialog, kWidthField, UINT(width), FALSE);
        SetDlgItemInt(dialog, kHeightField, UINT(height), FALSE);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    if (wParam == IDOK) {
        // Both fields must read as tile counts the map can lay out, or neither value changes.
        BOOL ok = FALSE;
        UINT w = GetDlgItemInt(dialog, kWidthField, &ok, FALSE);
        if (ok && w >= 1 && w <= kMaxTiles) {
            UINT h = GetDlgItemInt(dialog, kHeightField, &ok, FALSE);
            if (ok && h >= 1 && h <= kMaxTiles) {
                width = int16_t(w);
                height = int16_t(h);
            }
        }
    }
    return end_on_ok_or_cancel(dialog, wParam);
}

BOOL colour_dlg_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        SendDlgItemMessage(dialog, kColourList, CB_DIR, DDL_READWRITE, w16::lp(proj_filename("*.qcd")));
        SendDlgItemMessage(dialog, kColourList, CB_SELECTSTRING, WPARAM(-1), w16::lp(colour_file));
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    if (wParam == IDOK) {
        // A name qor.qpj cannot keep whole and alone on its line is refused, never cut: a
        // cut name, or one with a blank, would be read back as another file.
        char name[kColourNameLimit];
        if (GetDlgItemText(dialog, kColourList, name, sizeof name) > 0) {
            if (const char* why = unstorable_name(name)) {
                char text[kColourNameLimit + 128];
                std::snprintf(text, sizeof text, "%s\n\n%s", name, why);
                MessageBox(dialog, text, "World Colors", MB_ICONEXCLAMATION);
                return TRUE;
            }
            std::snprintf(colour_file, sizeof colour_file, "%s", name);
        }
    }
    return end_on_ok_or_cancel(dialog, wParam);
}

BOOL origin_dlg_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        origin_east = longitude > 0;
        origin_north = latitude > 0;
        const int lat = std::abs(int(latitude)), lon = std::abs(int(longitude));
        SetDlgItemInt(dialog, kLatDegrees, UINT(lat / 60), FALSE);
        SetDlgItemInt(dialog, kLatMinutes, UINT(lat % 60), FALSE);
        SetDlgItemInt(dialog, kLonDegrees, UINT(lon / 60), FALSE);
        SetDlgItemInt(dialog, kLonMinutes, UINT(lon % 60), FALSE);
        SetDlgItemText(dialog, kEastWest, origin_east ? "E" : "W");
        SetDlgItemText(dialog, kNorthSouth, origin_north ? "N" : "S");
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    switch (wParam) {
    case kEastWest:
        origin_east = int16_t(1 - origin_east);
        SetDlgItemText(dialog, kEastWest, origin_east ? "E" : "W");
        return TRUE;
    case kNorthSouth:
        origin_north = int16_t(1 - origin_north);
        SetDlgItemText(dialog, kNorthSouth, origin_north ? "N" : "S");
        return TRUE;
    case IDOK: {
        const int16_t ids[4] = {kLatDegrees, kLatMinutes, kLonDegrees, kLonMinutes};
        UINT v[4];
        bool all = true;
        for (int i = 0; i < 4 && all; ++i) {
            BOOL ok = FALSE;
            v[i] = GetDlgItemInt(dialog, ids[i], &ok, FALSE);
            all = ok;
        }
        // Minutes beyond the 16-bit field would turn into another place: keep the old origin.
        if (all) {
            const long lat = long(v[0]) * 60 + v[1], lon = long(v[2]) * 60 + v[3];
            if (lat <= 32767 && lon <= 32767) {
                latitude = int16_t(origin_north ? lat : -lat);
                longitude = int16_t(origin_east ? lon : -lon);
            }
        }
        EndDialog(dialog, 1);
        return TRUE;
    }
    case IDCANCEL:
        EndDialog(dialog, 0);
        return TRUE;
    default:
        return FALSE;
    }
}
