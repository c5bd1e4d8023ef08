// SPDX-License-Identifier: MIT
// world_dialogs.cpp: the World menu's dialogs: the world's size in tiles, its colour file
// and the geographic origin. Each works on the project state directly; OK ends the dialog
// with 1 (the caller then rewrites the project description), Cancel with 0. A value out of
// its range is refused with a message saying the range, and the dialog stays open; a field
// with no number in it changes nothing, and OK still ends the dialog.
#include "dialogs.h"
#include "ids.h"

#include "win16_host.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kColourNameLimit = 256;  // room to see a name longer than qor.qpj keeps

int16_t origin_east, origin_north;  // hemisphere flags while the origin dialog is open

constexpr const char* kSizeCaption = "QOR World Size";
constexpr const char* kOriginCaption = "QOR World Origin";

// A value the dialog cannot take: the user is told what it may be, then the field gets the
// focus with its text selected, so that the dialog stays open for a correction.
void refuse(HWND dialog, int16_t id, const char* caption, const char* text) {
    MessageBox(dialog, text, caption, MB_ICONEXCLAMATION);
    HWND field = GetDlgItem(dialog, id);
    SetFocus(field);
    SendMessage(field, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
}

// A field's text is a whole number, however large: digits between blanks.
bool holds_digits(HWND dialog, int16_t id) {
    char text[64];
    GetDlgItemText(dialog, id, text, sizeof text);
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p < '0' || *p > '9') return false;
    while (*p >= '0' && *p <= '9') ++p;
    while (*p == ' ' || *p == '\t') ++p;
    return *p == '\0';
}

// What a field holds: a number the dialog takes; no number at all (empty, letters, a sign),
// which leaves every value as it was and still ends the dialog as accepted; or a number out
// of range, refused with a message saying the range.
enum class Field { Taken, NotANumber, Refused };

// Reads a field as a whole number from low to high.
Field read_field(HWND dialog, int16_t id, UINT low, UINT high, const char* what, const char* caption, UINT& out) {
    BOOL ok = FALSE;
    out = GetDlgItemInt(dialog, id, &ok, FALSE);
    if (ok && out >= low && out <= high) return Field::Taken;
    if (!ok && !holds_digits(dialog, id)) return Field::NotANumber;
    char text[96];
    std::snprintf(text, sizeof text, "%s must be a whole number from %u to %u.", what, low, high);
    refuse(dialog, id, caption, text);
    return Field::Refused;
}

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
        // Both fields must read as tile counts the map can lay out. A count out of range
        // keeps the dialog open; a field with no number leaves both values as they were.
        UINT w, h;
        Field f = read_field(dialog, kWidthField, 1, kMaxTiles, "The number of tiles wide", kSizeCaption, w);
        if (f == Field::Taken)
            f = read_field(dialog, kHeightField, 1, kMaxTiles, "The number of tiles high", kSizeCaption, h);
        if (f == Field::Refused) return TRUE;
        if (f == Field::Taken) {
            width = int16_t(w);
            height = int16_t(h);
        }
    }
    return end_on_ok_or_cancel(dialog, wParam);
}

BOOL colour_dlg_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        SendDlgItemMessage(dialog, kColourList, CB_DIR, DDL_READWRITE, w16::pointer_key(proj_filename("*.qcd")));
        SendDlgItemMessage(dialog, kColourList, CB_SELECTSTRING, WPARAM(-1), w16::pointer_key(colour_file));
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
            // Whole: unstorable_name refused a longer one.
            std::snprintf(colour_file, sizeof colour_file, "%.*s", int(sizeof colour_file - 1), name);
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
        // Degrees and minutes of a place on the globe, latitude first, each field in turn
        // until one holds no number: that one leaves the origin as it was and the dialog
        // ends as accepted. A number out of range met before it keeps the dialog open.
        UINT lon_deg, lon_min, lat_deg, lat_min;
        Field f = read_field(dialog, kLatDegrees, 0, 90, "The latitude's degrees", kOriginCaption, lat_deg);
        if (f == Field::Taken)
            f = read_field(dialog, kLatMinutes, 0, 59, "The latitude's minutes", kOriginCaption, lat_min);
        if (f == Field::Taken)
            f = read_field(dialog, kLonDegrees, 0, 180, "The longitude's degrees", kOriginCaption, lon_deg);
        if (f == Field::Taken)
            f = read_field(dialog, kLonMinutes, 0, 59, "The longitude's minutes", kOriginCaption, lon_min);
        if (f == Field::Refused) return TRUE;
        if (f == Field::NotANumber) {
            EndDialog(dialog, 1);
            return TRUE;
        }
        const int lon = int(lon_deg * 60 + lon_min), lat = int(lat_deg * 60 + lat_min);
        if (lat > 90 * 60) {
            refuse(dialog, kLatMinutes, kOriginCaption, "The latitude must be at most 90 degrees 0 minutes.");
            return TRUE;
        }
        if (lon > 180 * 60) {
            refuse(dialog, kLonMinutes, kOriginCaption, "The longitude must be at most 180 degrees 0 minutes.");
            return TRUE;
        }
        latitude = int16_t(origin_north ? lat : -lat);
        longitude = int16_t(origin_east ? lon : -lon);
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
