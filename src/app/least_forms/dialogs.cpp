// Stand-in for the file dialogs (see dialogs.h): no dialog is shown and the request is
// answered as cancelled, as a file dialog does without a display.
#include "app/least_forms/dialogs.h"

int OpenFileDialog(HWND, char* buffer, int bufferSize, const char*, const char*, const char*, const char*, int,
                   std::list<std::string>*) {
  if (buffer && bufferSize > 0) buffer[0] = '\0';
  return 0;
}
