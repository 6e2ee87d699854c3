// The open and save file dialogs, and the file requests the game thread sends the main window.
#pragma once
#include <string>
#include <list>

#include "platform/win_types.h"

// 1 when confirmed, 0 when cancelled. The filter is pairs of name and patterns, each
// NUL-terminated, closed by a second NUL. With a names list and a confirmed dialog, every
// chosen file is appended to it as a full path.
int OpenFileDialog(HWND owner, char* file, int size, const char* initialDir, const char* title, const char* filter,
                   const char* defaultExt, int multiSelect, std::list<std::string>* names = nullptr);
// file is a 260-byte buffer; with keepName its content is proposed as the name.
int SaveFileDialog(HWND owner, char* file, const char* initialDir, const char* title, const char* filter,
                   const char* defaultExt, int keepName);

// The stage-file request (WM_USER+2) and the replay-file request (WM_USER+3): dialog mode,
// the open dialog owned by the main window, dialog mode off. True with the chosen path.
bool AskStageFile(std::string& path, int english);
bool AskReplayFile(std::string& path, int english);
