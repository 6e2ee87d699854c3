// Start-up's use of the SDL window (kept apart because start-up also sees the dialog
// framework, whose key names the SDL window's header defines once more).
#pragma once

void ShowMainWindow(bool maximised);
void SetMainWindowTitle(const char* sjisTitle);
