// SPDX-License-Identifier: MIT
// ground_colours.cpp: the colour file.
//
// A colour file is text: a decimal count N, then N records "INDEX R,G,B", the index decimal
// and the colours hexadecimal, no white space before a comma; any white space, line ends
// included, separates the rest. Record r (counting from 0 in file order) is the colour of
// colour_table entry r, whatever its index says; only the low 8 bits of a colour count.
#include "ground.h"

#include "win16_host.h"

#include <cstdint>

colour_entry colour_table[256];

constexpr size_t kTextLimit = 64 * 1024;  // far beyond any text file of this kit

// Reads a colour file into colour_table: 1 when it was read, 0 when it cannot be opened or
// does not start with a count (the table is then untouched). The table is made from this
// file alone: every entry its records do not give is black, whatever an earlier file gave
// (the viewer reads the colour file again on every reload). At most 256 records are taken; a
// record that cannot be read ends the reading.
// A record's index between 0 and 255 is entered in cols, the colour translation, as itself.
int16_t read_colour_file(const char* path) {
    std::string text;
    if (!w16::read_host_file(path, kTextLimit, text)) return 0;
    w16::Scanner s(text);
    int32_t count;
    if (!w16::scan_int(s, count)) return 0;
    if (count > 256) count = 256;
    for (colour_entry& e : colour_table) e = colour_entry{0, 0, 0, 0};
    for (int32_t r = 0; r < count; r++) {
        int32_t index;
        uint32_t red, green, blue;
        if (!w16::scan_int(s, index) || !w16::scan_hex(s, red) || !w16::scan_char(s, ',') ||
            !w16::scan_hex(s, green) || !w16::scan_char(s, ',') || !w16::scan_hex(s, blue))
            break;
        colour_table[r] = {uint8_t(red), uint8_t(green), uint8_t(blue), 0};
        if (index >= 0 && index <= 255) cols[index] = int16_t(index);
    }
    return 1;
}
