// Stand-in for the file dialogs of the dialog framework until they land: the signature the main
// window calls. The dialog framework replaces this file (and dialogs.cpp).
#pragma once
#include <list>
#include <string>

#include "platform/win_types.h"

// filter: pairs of display name and pattern, each closed by a NUL, the list by a second NUL.
// 1 when a file was chosen (its path in buffer), 0 when cancelled.
int OpenFileDialog(HWND owner, char* buffer, int bufferSize, const char* initialFolder, const char* title,
                   const char* filter, const char* defaultExtension, int multiSelect,
                   std::list<std::string>* names = nullptr);
