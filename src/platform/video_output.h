// Where the graphics layer's frames go: the game window (or a hidden window of our own when
// no game window exists, as in tests), the OpenGL context, and the one present routine that
// both back ends share (aspect kept, integer scaling where it fits, desktop full screen).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/win_types.h"

struct PresentRect {
  int x = 0, y = 0, w = 0, h = 0;
};
// The rectangle of the window that shows a picture of the given size.
PresentRect ComputePresentRect(int windowW, int windowH, int imageW, int imageH);

// OpenGL 3.3 core context on the window, current on the calling thread; false when refused.
bool VideoOpenGl();
// The next VideoOpenGl fails as a refused context does, after its window is made (tests).
void VideoFailNextGlContext();
void VideoCloseGl();
bool VideoGlOpen();
// Context hand-over between the main thread and the drawing thread.
void VideoMakeCurrent();
void VideoReleaseCurrent();

// Software presentation through a streaming texture.
bool VideoOpenSoftware();
void VideoCloseSoftware();

// The shared present routine: exactly one of the two sources. xrgb rows are pitchPixels apart.
void VideoPresent(const std::uint32_t* xrgb, int pitchPixels, unsigned glTexture, int imageW, int imageH);
// The software present in one pass: fill writes the imageW x imageH frame straight into the
// streaming texture (0x00RRGGBB rows, pitchPixels apart, converting while it copies), then the
// shared present routine shows it. The window is cleared only where the picture leaves a border.
using VideoFrameFill = void (*)(void* context, std::uint32_t* rows, int pitchPixels);
void VideoPresentSoftware(int imageW, int imageH, VideoFrameFill fill, void* context);

// The next present also keeps what the window shows (0x00RRGGBB, top row first), so a test
// or a person can look at the real output.
void VideoCaptureNextPresent();
bool VideoTakeCapture(std::vector<std::uint32_t>& pixels, int& width, int& height);

// Full screen means the desktop at its own mode; the picture is scaled into it.
void VideoSetFullScreen(bool on);
bool VideoIsFullScreen();
// The window's client size in pixels and its top-left corner on the desktop.
void VideoClientRect(RECT& rect);
void VideoShowCursor(bool show);
void VideoMinimize();
void VideoRestoreWindow();
// The desktop's refresh rate in Hz, 0 when unknown.
int VideoRefreshRate();
