// Tells an outside watcher (a start-up benchmark, a launcher) that the first frame is on screen:
// when VELMAROTH_FIRST_FRAME_FD names an open file descriptor, the first call writes one line
// to it and closes it. Without the variable nothing happens.
#pragma once

void NoteFramePresented();
