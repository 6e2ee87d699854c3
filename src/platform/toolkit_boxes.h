// The toolkit side of the message boxes (only src/platform/ includes this).
#pragma once
#include "platform/win_types.h"

// A box through SDL's own message box; 0 when it cannot be shown.
int ShowSdlMessageBox(const char* sjisText, const char* sjisCaption, UINT type);
