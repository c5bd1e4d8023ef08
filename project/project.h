// SPDX-License-Identifier: MIT
// project.h: the Project Manager's project state and files, world arithmetic, status line,
// file dialogs, new projects and item copies.
//
// Map of the Project Manager's files (project/):
//   project.cpp        the shell: WINMAIN, the main window and its panel of tool buttons, the
//                      menu commands, the About box, the start of the kit's editors
//   project_files.cpp  the project state and its files (romtools.dat, qor.qpj, index.dat, ...)
//   world.cpp          the world's extent, the start tile, its geographic position, the texts
//                      of the status line
//   status.cpp         the panel picture and the status line under the map
//   tile.h             the start-tile map window (tile.cpp: scale, view, scroll bars;
//                      tile_window.cpp: drawing, mouse and keys)
//   dialogs.h          the file dialogs (file_dialogs.cpp: Open, Create, Copy Item, new
//                      projects from templates) and the World dialogs (world_dialogs.cpp)
//   resources.cpp      the menu, the dialogs, the panel picture and icon (art.h, made at build
//                      time from art/ by gen/), the program's description for the layer
//   ids.h              the names of the resources, menu commands and dialog controls
//
// World positions are metres relative to the world origin, x east and z north; a tile is
// 50 000 m square. Geographic angles are signed 16-bit counts of minutes, positive north and
// east. proj_dir is empty (the current directory) or ends in '/', so a file name is appended
// directly.
#pragma once

#include "win16.h"

#include <cstdint>

constexpr int16_t kMaxTiles = 99;  // the world map is made for 1 .. 99 tiles a side
extern int16_t width, height, latitude, longitude, template_count;
extern int32_t x_sel, z_sel;
constexpr int PATH_SIZE = 1024;  // host path buffers
constexpr int kNameSize = 32;    // a name in qor.qpj or index.dat: 31 characters and the end
extern char start_dir[PATH_SIZE], tools_dir[PATH_SIZE], proj_dir[PATH_SIZE], proj_path[PATH_SIZE];
extern char world_name[kNameSize], colour_file[kNameSize];
extern char new_dir[PATH_SIZE];
extern char* template_names[128];
extern HINSTANCE hInst;
extern HWND main_window;
extern HDC panel_dc;

int16_t setup_start();
void set_start();
int16_t read_qor_qpj();
void write_qor_qpj();
const char* proj_filename(const char* name);
const char* template_filename(const char* name);
const char* new_filename(const char* name);
void read_index();
// The tools directory's TEMPLATE directory, opened by the trust rule (-1 with errno ENOENT
// when it is missing, EPERM when it is not the user's, and `why` naming what and why), and
// one template in it by name (open_users_at's results; the name matched without regard to case).
int open_templates(std::string* why);
int open_template(int templates, const char* name, std::string* why);
void set_title();
void restore_dir();
// project.dat and qor.qpj keep white-space-free tokens (and names of at most 31 characters):
// why a project directory (without its final '/') or a name given by the user cannot be kept
// there, or null when it can.
const char* unstorable_dir(const char* dir);
const char* unstorable_name(const char* name);

// ---- world extent, start tile and status line (world.cpp)
// Tile boundary indices of a world `tiles` tiles across: lower_edge is the west (south) edge,
// upper_edge the east (north) one; an odd extra tile lies east (north) of the origin.
int16_t lower_edge(int16_t tiles);
int16_t upper_edge(int16_t tiles);
void calc_latlong(int32_t x, int32_t z, int16_t& lat_out, int16_t& lon_out);
void clamp_selection();
// The status line's texts: the start tile in kilometres ("x = 50 Km, z = 100 Km", with
// `padded` followed by 13 blanks that overwrite a longer earlier text) and its longitude and
// latitude ("0 37 E, 52 23 N" and six blanks). Each returns its length, blanks included.
constexpr int kStatusSize = 80;
int16_t position_text(char (&out)[kStatusSize], bool padded);
int16_t geographic_text(char (&out)[kStatusSize]);
void draw_status();
void paint_panel(HDC dc, const RECT& client);

int16_t create_new();
int16_t copy_file(const char* source, const char* name);
