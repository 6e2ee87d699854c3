// The game thread's loop: one scene-manager frame after another.
#pragma once

// Thread routine of thGame: frames until WM_QUIT, or until a frame fails (then WM_CLOSE is
// posted to the main window). Returns 1.
unsigned GameLoop(void* argument);
