// Dialog mode of the graphics layer: in full screen, 1 makes our dialogs visible above the
// game picture and shows the cursor; 0 ends that state. Nothing changes in a window.
#pragma once

bool DDSetDialogMode(int on);
