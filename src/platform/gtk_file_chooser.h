// Open and save file dialogs on the GTK file chooser (main thread only).
// Names going in and out are the program's text (CP932); a chosen path comes back in the
// program's own form, with backslashes, and works through the path layer.
#pragma once
#include "platform/win_types.h"

constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_NONETWORKBUTTON = 0x00020000;
constexpr DWORD OFN_EXPLORER = 0x00080000;

struct FileDialogParams {
  HWND owner = nullptr;
  // Pairs of display name and ';'-separated patterns, each NUL-terminated, closed by a second NUL.
  const char* filter = nullptr;
  // In: a proposed name (save) or empty. Out: the full path; with multi-select and several
  // files the folder, then each name, NUL-separated and closed by a second NUL.
  char* file = nullptr;
  DWORD fileSize = 0;
  const char* initialDir = nullptr;
  const char* title = nullptr;
  const char* defaultExt = nullptr;  // added to a saved name that has no extension
  DWORD flags = 0;
};

// 1 when the user confirmed, 0 when cancelled, too small a buffer, or no display.
BOOL GetOpenFileNameA(FileDialogParams* params);
BOOL GetSaveFileNameA(FileDialogParams* params);
