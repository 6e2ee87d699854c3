// The play harness of the stage-play tests, built into this test program too: the hero's
// flows are checked on stages played frame by frame.
#include "play/play_harness.cpp"
