// The dialog tests' driver (real GTK dialogs under xvfb-run), built into this test program too.
#include "ui/dialog_driver.cpp"
