/*
 * Puts finished pictures into the program's window, either as an OpenGL texture or as pixels
 * through SDL's software renderer. VideoOpenGl or VideoOpenSoftware must succeed first; each takes
 * its window from Window(), and the matching close call gives it up. VideoPresent chooses the
 * path, ComputePresentRect places the picture, and a requested capture is read just before the
 * flip and fetched with VideoTakeCapture. The state sits in one VideoState; g_presentMutex covers
 * the presents alone, so opening and closing must not overlap with them.
 */
#include "platform/video_output.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/gl_device.h"
#include "platform/sdl_context.h"

namespace {

struct VideoState {
  SDL_Window* ownWindow = nullptr;  // hidden window made when the program has none (tests)
  SDL_GLContext gl = nullptr;
  SDL_Window* glWindow = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* streaming = nullptr;
  SDL_Window* softWindow = nullptr;
  int streamW = 0, streamH = 0;
  bool captureNext = false;
  std::vector<std::uint32_t> capture;
  int captureW = 0, captureH = 0;
};
// The window procedure may repaint while the drawing thread presents.
std::mutex g_presentMutex;
VideoState v;
bool g_failNextGlContext = false;

// Settles a deferred window as a plain one, so VideoOpenGl has to ask for the OpenGL kind before
// it comes here. Without a program window a hidden one is made, OpenGL-capable from the start so
// that either path can use it.
SDL_Window* Window() {
  if (SdlWindowDeferred()) MakeDeferredSdlWindow(false);
  if (g_SdlWindow) return g_SdlWindow;
  if (!v.ownWindow) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    v.ownWindow = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  }
  return v.ownWindow;
}

void DropOwnWindowIfUnused() {
  if (v.ownWindow && !v.gl && !v.renderer) {
    SDL_DestroyWindow(v.ownWindow);
    v.ownWindow = nullptr;
  }
}

// The software present with the present lock held: the frame written into the streaming
// texture in place, copied scaled into the window, the border cleared only where there is one.
void PresentSoftwareLocked(int imageW, int imageH, VideoFrameFill fill, void* context) {
  if (!v.renderer || !fill || imageW <= 0 || imageH <= 0) return;
  if (!v.streaming || v.streamW != imageW || v.streamH != imageH) {
    if (v.streaming) SDL_DestroyTexture(v.streaming);
    // No alpha channel: the texture replaces what it covers, whatever the top byte holds.
    v.streaming = SDL_CreateTexture(v.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, imageW, imageH);
    v.streamW = imageW, v.streamH = imageH;
    if (!v.streaming) return;
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(v.streaming, nullptr, &pixels, &pitch) != 0) return;
  // The pitch comes in bytes and a pixel has four, hence the division. SDL does not promise the
  // old contents in a locked texture, so fill has to write the whole picture.
  fill(context, static_cast<std::uint32_t*>(pixels), pitch / 4);
  SDL_UnlockTexture(v.streaming);
  int ww = 0, wh = 0;
  SDL_GetRendererOutputSize(v.renderer, &ww, &wh);
  PresentRect r = ComputePresentRect(ww, wh, imageW, imageH);
  if (r.x != 0 || r.y != 0 || r.w != ww || r.h != wh) {
    SDL_SetRenderDrawColor(v.renderer, 0, 0, 0, 255);
    SDL_RenderClear(v.renderer);
  }
  SDL_Rect dst{r.x, r.y, r.w, r.h};
  SDL_RenderCopy(v.renderer, v.streaming, nullptr, &dst);
  // Read before SDL_RenderPresent, after which the back buffer's contents are undefined. The
  // request is used up even when reading fails.
  if (v.captureNext) {
    v.captureNext = false;
    v.capture.resize(static_cast<size_t>(ww) * wh);
    if (SDL_RenderReadPixels(v.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, v.capture.data(), ww * 4) == 0) {
      for (auto& p : v.capture) p &= 0xFFFFFF;
      v.captureW = ww, v.captureH = wh;
    } else {
      v.capture.clear();
    }
  }
  SDL_RenderPresent(v.renderer);
}

}  // namespace

// Prefers whole-number scaling, centred: 640 by 480 in a 1920 by 1080 window gives k = min(3, 2) =
// 2, so 1280 by 960 at 320, 60. In 500 by 400 k is 0; 500 * 480 is below 400 * 640, so the width
// fills and the picture becomes 500 by 375 at 0, 12.
PresentRect ComputePresentRect(int windowW, int windowH, int imageW, int imageH) {
  PresentRect r;
  if (windowW <= 0 || windowH <= 0 || imageW <= 0 || imageH <= 0) return r;
  int k = std::min(windowW / imageW, windowH / imageH);
  if (k >= 1) {
    r.w = imageW * k;
    r.h = imageH * k;
  } else {
    // Smaller than the picture: scale down keeping the aspect ratio.
    if (static_cast<long long>(windowW) * imageH <= static_cast<long long>(windowH) * imageW) {
      r.w = windowW;
      r.h = static_cast<int>(static_cast<long long>(windowW) * imageH / imageW);
    } else {
      r.h = windowH;
      r.w = static_cast<int>(static_cast<long long>(windowH) * imageW / imageH);
    }
  }
  r.x = (windowW - r.w) / 2;
  r.y = (windowH - r.h) / 2;
  return r;
}

bool VideoOpenGl() {
  if (v.gl) return true;
  // A window still to be made is made OpenGL-capable at once; one made plain is made over.
  if (SdlWindowDeferred() && !MakeDeferredSdlWindow(true)) return false;
  if (g_SdlWindow && !MakeSdlWindowOpenGlCapable()) return false;
  SDL_Window* w = Window();
  if (!w) return false;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The forced failure comes after the window is settled, so the caller sees the same state as
  // after a real one.
  if (g_failNextGlContext) {
    g_failNextGlContext = false;
    DropOwnWindowIfUnused();
    return false;
  }
  v.gl = SDL_GL_CreateContext(w);
  if (!v.gl) {
    DropOwnWindowIfUnused();
    return false;
  }
  v.glWindow = w;
  SDL_GL_MakeCurrent(w, v.gl);
  SDL_GL_SetSwapInterval(0);  // frame pacing is the game's own; vsync would only cap the flips
  if (!gldev::Start()) {
    VideoCloseGl();
    return false;
  }
  return true;
}

void VideoFailNextGlContext() { g_failNextGlContext = true; }

void VideoCloseGl() {
  if (!v.gl) return;
  // Made current first so that gldev::Stop runs against this context, which is then released
  // before it is deleted.
  SDL_GL_MakeCurrent(v.glWindow, v.gl);
  gldev::Stop();
  SDL_GL_MakeCurrent(v.glWindow, nullptr);
  SDL_GL_DeleteContext(v.gl);
  v.gl = nullptr;
  v.glWindow = nullptr;
  DropOwnWindowIfUnused();
}

bool VideoGlOpen() { return v.gl != nullptr; }

void VideoMakeCurrent() {
  if (v.gl) SDL_GL_MakeCurrent(v.glWindow, v.gl);
}

// A context can be current in one thread at a time, so a thread lets go here before another calls
// VideoMakeCurrent.
void VideoReleaseCurrent() {
  if (v.gl) SDL_GL_MakeCurrent(v.glWindow, nullptr);
}

bool VideoOpenSoftware() {
  if (v.renderer) return true;
  SDL_Window* w = Window();
  if (!w) return false;
  // Picks nearest-pixel scaling, and must be set before the streaming texture is created, which is
  // when SDL reads it.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  v.renderer = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
  if (!v.renderer) {
    DropOwnWindowIfUnused();
    return false;
  }
  v.softWindow = w;
  return true;
}

void VideoCloseSoftware() {
  // The texture goes first, since destroying a renderer also frees its textures.
  if (v.streaming) SDL_DestroyTexture(v.streaming);
  if (v.renderer) SDL_DestroyRenderer(v.renderer);
  v.streaming = nullptr;
  v.renderer = nullptr;
  v.softWindow = nullptr;
  v.streamW = v.streamH = 0;
  DropOwnWindowIfUnused();
}

void VideoCaptureNextPresent() { v.captureNext = true; }

bool VideoTakeCapture(std::vector<std::uint32_t>& pixels, int& width, int& height) {
  if (v.capture.empty()) return false;
  pixels.swap(v.capture);
  v.capture.clear();
  width = v.captureW, height = v.captureH;
  return true;
}

void VideoPresent(const std::uint32_t* xrgb, int pitchPixels, unsigned glTexture, int imageW, int imageH) {
  std::lock_guard<std::mutex> lock(g_presentMutex);
  // A texture is used only while the context is open; otherwise the pixels in xrgb are shown, and
  // a null xrgb leaves the window untouched.
  if (glTexture && v.gl) {
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(v.glWindow, &ww, &wh);
    PresentRect r = ComputePresentRect(ww, wh, imageW, imageH);
    gldev::DrawToWindow(glTexture, imageW, imageH, ww, wh, r.x, r.y, r.w, r.h);
    if (v.captureNext) {
      v.captureNext = false;
      v.capture.resize(static_cast<size_t>(ww) * wh);
      gldev::ReadWindow(ww, wh, v.capture.data());
      v.captureW = ww, v.captureH = wh;
    }
    SDL_GL_SwapWindow(v.glWindow);
    return;
  }
  if (!xrgb) return;
  // Carries the arguments through the context pointer, because the lambda captures nothing. Rows
  // are copied singly as source and texture may have different pitches.
  struct Rows {
    const std::uint32_t* xrgb;
    int pitch, w, h;
  } rows{xrgb, pitchPixels, imageW, imageH};
  PresentSoftwareLocked(
      imageW, imageH,
      [](void* context, std::uint32_t* out, int outPitch) {
        const Rows& r = *static_cast<const Rows*>(context);
        for (int y = 0; y < r.h; ++y)
          std::memcpy(out + static_cast<size_t>(y) * outPitch, r.xrgb + static_cast<size_t>(y) * r.pitch,
                      static_cast<size_t>(r.w) * 4);
      },
      &rows);
}

void VideoPresentSoftware(int imageW, int imageH, VideoFrameFill fill, void* context) {
  std::lock_guard<std::mutex> lock(g_presentMutex);
  PresentSoftwareLocked(imageW, imageH, fill, context);
}

void VideoSetFullScreen(bool on) {
  SDL_Window* w = Window();
  if (w) SDL_SetWindowFullscreen(w, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool VideoIsFullScreen() {
  SDL_Window* w = Window();
  // The desktop flag includes the plain full-screen bit, so the whole mask is compared; a test for
  // nonzero would also accept exclusive full screen.
  return w && (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void VideoClientRect(RECT& rect) {
  rect = RECT{};
  SDL_Window* w = Window();
  if (!w) return;
  int x = 0, y = 0, cw = 0, ch = 0;
  SDL_GetWindowPosition(w, &x, &y);
  SDL_GetWindowSize(w, &cw, &ch);
  rect.left = x, rect.top = y, rect.right = x + cw, rect.bottom = y + ch;
}

void VideoShowCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

void VideoMinimize() {
  if (SDL_Window* w = Window()) SDL_MinimizeWindow(w);
}

void VideoRestoreWindow() {
  if (SDL_Window* w = Window()) SDL_RestoreWindow(w);
}

int VideoRefreshRate() {
  SDL_DisplayMode mode;
  SDL_Window* w = SdlWindowDeferred() ? nullptr : Window();  // asking makes no window
  int index = w ? SDL_GetWindowDisplayIndex(w) : 0;
  // Without a window the first display is asked; 0 stands for a rate that could not be read.
  if (index < 0 || SDL_GetDesktopDisplayMode(index, &mode) != 0) return 0;
  return mode.refresh_rate;
}
