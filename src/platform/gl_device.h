// The OpenGL 3.3 core drawing device behind the graphics layer: textures, render targets,
// textured quads through one fragment shader that reproduces the texture-stage operations,
// clears and read-back. Rows of every texture are stored top row first, the way the layer
// addresses surfaces. Call only with the context current (video_output.h).
#pragma once
#include <cstdint>

namespace gldev {

enum class Format : int { RGB565, ARGB1555, ARGB8888 };

// One corner of a quad in surface pixels (already shifted by -0.5 like pre-transformed vertices).
struct Vertex {
  float x, y;
  std::uint32_t diffuse;  // ARGB
  float u, v;
};

// Stage-0 state: operations and arguments of colour and alpha, the texture factor.
struct StageState {
  int colorOp, colorArg1, colorArg2;
  int alphaOp, alphaArg1, alphaArg2;
  std::uint32_t textureFactor;  // ARGB
};

// Compiles the shader and the buffers; false when the context cannot run them.
bool Start();
void Stop();
bool Started();
int MaxTextureSize();

// Returns a handle (0 on failure). A render target can be drawn into and cleared.
unsigned CreateTexture(int width, int height, Format format, bool renderTarget);
void DeleteTexture(unsigned texture);
bool TextureSize(unsigned texture, int& width, int& height);
// Whole-texture transfers in the texture's own format, rows packed without padding.
void Upload(unsigned texture, const void* pixels);
void Download(unsigned texture, void* pixels);

// Fills a rectangle of a render target with a colour, ignoring blending.
void Clear(unsigned target, int x, int y, int w, int h, std::uint32_t argb);
// Draws quads (4 vertices each: left-top, left-bottom, right-top, right-bottom) into a render
// target with source-alpha blending; source 0 draws without a texture.
void DrawQuads(unsigned target, unsigned source, const Vertex* vertices, int quadCount, const StageState& state);
// Draws a texture's top-left w x h into the window's framebuffer at the given rectangle
// (window pixels, top-left origin) after clearing the window to black.
void DrawToWindow(unsigned source, int w, int h, int windowW, int windowH, int dx, int dy, int dw, int dh);
// Reads the window framebuffer's pixels as 0x00RRGGBB, top row first (window captures).
void ReadWindow(int windowW, int windowH, std::uint32_t* out);
// Waits until every queued command has run (benchmarks, read-back tests).
void Finish();

}  // namespace gldev
