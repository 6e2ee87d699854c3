// Every test program runs headless, however it is started: no window shows, no sound plays;
// and every test is watched for undeclared faults (test_support.h).
#include <cstdlib>

#include "support/test_support.h"

namespace {
struct HeadlessEnvironment {
  HeadlessEnvironment() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    InstallFaultWatch();
  }
} const g_headless;
}  // namespace
