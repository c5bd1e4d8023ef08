// SPDX-License-Identifier: MIT
// dialogs.h: the Project Manager's file dialogs and its World dialogs.
#pragma once

#include "project.h"

constexpr int kTitleSize = 256;  // the file name part the Open and Copy dialogs return
extern char open_title[kTitleSize], open_dir[PATH_SIZE];
extern char create_path[PATH_SIZE], create_dir[PATH_SIZE];
extern char copy_path[PATH_SIZE], copy_title[kTitleSize], copy_dir[PATH_SIZE];
extern OPENFILENAME ofn;
// The text of the "Failed to Create New Project" box after create_new failed: the new
// directory, and the template that could not be copied when that was the failure.
extern char create_failure[2 * PATH_SIZE];

void FileInitialize(HWND owner);
BOOL FileOpenDlg(HWND owner, char* file, char* title);
BOOL FileCreateDlg(HWND owner);
BOOL FileCopyDlg(HWND owner, char* file, char* title);

BOOL size_dlg_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL colour_dlg_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL origin_dlg_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
