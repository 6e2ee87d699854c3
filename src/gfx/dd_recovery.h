// Device and surface recovery, dialog mode and the full-screen message box.
#pragma once
#include "gfx/dd_types.h"

int DDSetDialogMode(int on);
// The box's own answer (IDOK, IDYES, ...); 0 when the dialog mode could not be entered.
int DDMesBox(const char* text, const char* caption, UINT type);
int DDRestoreSurface();
bool DDRestore();
bool DDIsPrimaryLost();

// Fonts rebuild their atlases after a recovery through this hook (set by the font module).
extern void (*DDRebuildFontAtlases)();

// Device state of the OpenGL back end. A real context is never lost on this platform; tests
// inject a loss to drive the recovery paths.
enum class DDDeviceState { Ok, Lost, NotReset };
bool DDDeviceLost();
DDDeviceState DDCurrentDeviceState();
void DDSimulateDeviceState(DDDeviceState state);
// Marks the software primary surface, back buffer and fixed-table surfaces lost, with their
// pixels scrambled, as a display change would leave them.
void DDSimulateSurfaceLoss();
// Makes the next dialog-mode switch fail (tests).
void DDFailNextDialogMode();
void DDResetRecoveryState();
