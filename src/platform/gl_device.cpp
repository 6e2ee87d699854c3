/*
 * Keeps OpenGL textures in a table behind small integer handles and draws quads from them into
 * other textures or the window. Start must succeed before any texture can be created: it builds
 * the one shader program, vertex layout and buffers that both drawing functions share through g. A
 * draw looks its handles up, binds the target's framebuffer, sets the uniforms from the stage
 * state, streams the vertices and uses a shared index buffer that grows on demand. Row 0 of a
 * texture is the top of the picture, so only the window functions, DrawToWindow and ReadWindow,
 * turn rows over.
 */
#include "platform/gl_device.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>
#include <cstdio>
#include <vector>

namespace gldev {
namespace {

// One slot of the handle table. A slot that is not live is the reserved slot 0, a deleted texture
// or one retired by Stop. fbo stays 0 for a texture that is no render target, which is what
// BindTarget tests.
struct TextureEntry {
  GLuint id = 0;
  GLuint fbo = 0;
  int width = 0, height = 0;
  Format format = Format::ARGB8888;
  bool live = false;
};

// All GL objects and the handle table; Stop resets the device by assigning a fresh value. GL
// ignores a uniform set at location -1, so the defaults are harmless.
struct DeviceState {
  bool started = false;
  GLuint program = 0;
  GLuint vao = 0, vbo = 0, ibo = 0;
  // Number of quads the index buffer covers now. It must go back to 0 whenever ibo becomes a new
  // buffer.
  int iboQuads = 0;
  GLint uTargetSize = -1, uTex = -1, uHasTex = -1;
  GLint uColorOp = -1, uColorArg1 = -1, uColorArg2 = -1;
  GLint uAlphaOp = -1, uAlphaArg1 = -1, uAlphaArg2 = -1;
  GLint uFactor = -1, uForceOpaque = -1;
  std::vector<TextureEntry> textures{TextureEntry{}};  // handle 0 is "none"
  // Deleted slots, which CreateTexture takes again, the last deleted first.
  std::vector<unsigned> freeHandles;
};
DeviceState g;

// Maps surface pixels to clip space: on a target 640 wide, a left edge at -0.5 becomes 0 / 640 * 2
// - 1 = -1 and a right edge at 639.5 becomes 1. y is not negated, so y = 0 lands on framebuffer
// row 0, the first stored row of the target texture.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUV;
uniform vec2 uTargetSize;
out vec2 vUV;
out vec4 vColor;
void main() {
  // Pre-transformed positions carry the -0.5 pixel-centre shift; undo it for GL's centres.
  vec2 p = (aPos + 0.5) / uTargetSize * 2.0 - 1.0;
  gl_Position = vec4(p, 0.0, 1.0);
  vUV = aUV;
  vColor = aColor.zyxw;  // bytes of an ARGB word arrive as B, G, R, A
}
)";

// Stage 0 of the fixed-function texture stages: select, modulate, add, subtract and the
// alpha blends, with arguments texture, diffuse and texture factor.
const char* kFragmentShader = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
out vec4 oColor;
uniform sampler2D uTex;
uniform int uHasTex;
uniform int uColorOp, uColorArg1, uColorArg2;
uniform int uAlphaOp, uAlphaArg1, uAlphaArg2;
uniform vec4 uFactor;
uniform int uForceOpaque;
vec4 argument(int a, vec4 tex) {
  if (a == 2) return tex;
  if (a == 3) return uFactor;
  return vColor;
}
vec4 operation(int op, vec4 a1, vec4 a2, vec4 tex) {
  if (op == 2) return a1;
  if (op == 3) return a2;
  if (op == 4) return a1 * a2;
  if (op == 5) return a1 * a2 * 2.0;
  if (op == 6) return a1 * a2 * 4.0;
  if (op == 7) return a1 + a2;
  if (op == 8) return a1 + a2 - 0.5;
  if (op == 10) return a1 - a2;
  if (op == 12) return mix(a2, a1, vColor.a);
  if (op == 13) return mix(a2, a1, tex.a);
  if (op == 14) return mix(a2, a1, uFactor.a);
  return vColor;  // disabled: the diffuse colour passes
}
void main() {
  vec4 tex = uHasTex != 0 ? texture(uTex, vUV) : vec4(1.0);
  vec4 c = operation(uColorOp, argument(uColorArg1, tex), argument(uColorArg2, tex), tex);
  vec4 a = operation(uAlphaOp, argument(uAlphaArg1, tex), argument(uAlphaArg2, tex), tex);
  oColor = clamp(vec4(c.rgb, uForceOpaque != 0 ? 1.0 : a.a), 0.0, 1.0);
}
)";

// Returns 0 after printing the compiler's log to stderr; the failed shader is already deleted
// then, so the caller has nothing to release for it.
GLuint Compile(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
    std::fprintf(stderr, "shader: %s\n", log);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Gives the storage format, the layout of the caller's pixels and their size. The _REV types
// describe a pixel as one machine word with alpha in the top bits, so 0xAARRGGBB words need no
// swapping. Any format other than the two 16-bit ones is handled as ARGB8888.
void Formats(Format f, GLint& internal, GLenum& format, GLenum& type, int& bytes) {
  switch (f) {
    case Format::RGB565:
      internal = GL_RGB565, format = GL_RGB, type = GL_UNSIGNED_SHORT_5_6_5, bytes = 2;
      break;
    case Format::ARGB1555:
      internal = GL_RGB5_A1, format = GL_BGRA, type = GL_UNSIGNED_SHORT_1_5_5_5_REV, bytes = 2;
      break;
    default:
      internal = GL_RGBA8, format = GL_BGRA, type = GL_UNSIGNED_INT_8_8_8_8_REV, bytes = 4;
      break;
  }
}

// Gives nullptr for 0, a handle past the table or a dead slot. The pointer leads into a vector, so
// it must not be kept across CreateTexture, which may reallocate the table.
TextureEntry* Find(unsigned handle) {
  if (handle == 0 || handle >= g.textures.size() || !g.textures[handle].live) return nullptr;
  return &g.textures[handle];
}

// Directs drawing into a texture and sets the viewport to its full size, which the vertex shader's
// pixel mapping relies on. On failure the bound framebuffer stays as it was.
bool BindTarget(unsigned target) {
  TextureEntry* t = Find(target);
  if (!t || !t->fbo) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
  glViewport(0, 0, t->width, t->height);
  return true;
}

// Makes the index buffer cover at least this many quads, doubling from 256: a need of 300 builds
// 512. The indices depend on the quad number alone, so they are rebuilt just for growth. The
// element buffer binding belongs to the bound vertex array, so g.vao must be bound before the
// call.
void EnsureIndices(int quads) {
  if (quads <= g.iboQuads) return;
  int n = 256;
  while (n < quads) n *= 2;
  std::vector<GLuint> idx;
  idx.reserve(static_cast<size_t>(n) * 6);
  for (int q = 0; q < n; ++q) {
    GLuint b = static_cast<GLuint>(q * 4);
    // Two triangles that share the edge between corners 1 (left-bottom) and 2 (right-top). Quad 1
    // yields 4, 5, 6, 6, 5, 7.
    idx.insert(idx.end(), {b, b + 1, b + 2, b + 2, b + 1, b + 3});
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(GLuint)), idx.data(),
               GL_STATIC_DRAW);
  g.iboQuads = n;
}

}  // namespace

bool Start() {
  if (g.started) return true;
  GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader);
  GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
  if (!vs || !fs) return false;
  g.program = glCreateProgram();
  glAttachShader(g.program, vs);
  glAttachShader(g.program, fs);
  glLinkProgram(g.program);
  // The linked program keeps what it needs; GL frees the shaders themselves once the program
  // holding them is deleted.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(g.program, GL_LINK_STATUS, &ok);
  if (!ok) {
    glDeleteProgram(g.program);
    g.program = 0;
    return false;
  }
  g.uTargetSize = glGetUniformLocation(g.program, "uTargetSize");
  g.uTex = glGetUniformLocation(g.program, "uTex");
  g.uHasTex = glGetUniformLocation(g.program, "uHasTex");
  g.uColorOp = glGetUniformLocation(g.program, "uColorOp");
  g.uColorArg1 = glGetUniformLocation(g.program, "uColorArg1");
  g.uColorArg2 = glGetUniformLocation(g.program, "uColorArg2");
  g.uAlphaOp = glGetUniformLocation(g.program, "uAlphaOp");
  g.uAlphaArg1 = glGetUniformLocation(g.program, "uAlphaArg1");
  g.uAlphaArg2 = glGetUniformLocation(g.program, "uAlphaArg2");
  g.uFactor = glGetUniformLocation(g.program, "uFactor");
  g.uForceOpaque = glGetUniformLocation(g.program, "uForceOpaque");

  glGenVertexArrays(1, &g.vao);
  glBindVertexArray(g.vao);
  glGenBuffers(1, &g.vbo);
  glGenBuffers(1, &g.ibo);
  // glVertexAttribPointer records the buffer bound at this moment into the vertex array. That is
  // why a draw gets the whole layout by binding g.vao.
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  // Normalised, so a byte of 255 reaches the shader as 1.0.
  glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, diffuse)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
  // The buffer is new and empty. Without this reset EnsureIndices could take it as filled and
  // return.
  g.iboQuads = 0;
  EnsureIndices(256);
  // Rows are packed without padding. Three RGB565 pixels take 6 bytes, but GL's default alignment
  // of 4 would step 8 bytes per row.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  g.started = true;
  return true;
}

// Needs the context still current, since it deletes GL objects.
void Stop() {
  if (!g.started) return;
  for (size_t i = 1; i < g.textures.size(); ++i) {
    if (g.textures[i].live) DeleteTexture(static_cast<unsigned>(i));
  }
  glDeleteBuffers(1, &g.vbo);
  glDeleteBuffers(1, &g.ibo);
  glDeleteVertexArrays(1, &g.vao);
  glDeleteProgram(g.program);
  // Handles are never reused across devices: a record released late must not hit a new texture.
  std::vector<TextureEntry> retired(g.textures.size());
  // The reset also empties freeHandles, and the table returns at its old length with dead slots.
  // After a table of 5 slots, the next device's first texture gets handle 5, while 1 to 4 find
  // nothing.
  g = DeviceState{};
  g.textures = std::move(retired);
}

bool Started() { return g.started; }

int MaxTextureSize() {
  GLint n = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &n);
  return n;
}

// Returns 0 when the device is not started, a side is not positive, or GL refuses the texture or
// framebuffer. The pixels are undefined until an Upload or Clear.
unsigned CreateTexture(int width, int height, Format format, bool renderTarget) {
  if (!g.started || width <= 0 || height <= 0) return 0;
  GLint internal;
  GLenum fmt, type;
  int bytes;
  Formats(format, internal, fmt, type, bytes);
  // Errors left by earlier calls are drained, so that the check after glTexImage2D speaks of this
  // allocation alone.
  while (glGetError() != GL_NO_ERROR) {
  }
  TextureEntry e;
  e.width = width, e.height = height, e.format = format, e.live = true;
  glGenTextures(1, &e.id);
  glBindTexture(GL_TEXTURE_2D, e.id);
  // The default minifying filter expects mipmaps. With a single level the texture would then be
  // incomplete and could not be sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, fmt, type, nullptr);
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &e.id);
    return 0;
  }
  if (renderTarget) {
    glGenFramebuffers(1, &e.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, e.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, e.id, 0);
    // An incomplete framebuffer undoes the whole creation. Nothing has entered the table yet, so
    // no handle is used up.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glDeleteFramebuffers(1, &e.fbo);
      glDeleteTextures(1, &e.id);
      return 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  unsigned handle;
  // A reused slot gives its old number to a new texture, so holders must drop a handle once they
  // delete it.
  if (!g.freeHandles.empty()) {
    handle = g.freeHandles.back();
    g.freeHandles.pop_back();
    g.textures[handle] = e;
  } else {
    handle = static_cast<unsigned>(g.textures.size());
    g.textures.push_back(e);
  }
  return handle;
}

// A dead handle is ignored, which also keeps a slot from entering freeHandles twice.
void DeleteTexture(unsigned texture) {
  TextureEntry* t = Find(texture);
  if (!t) return;
  if (t->fbo) glDeleteFramebuffers(1, &t->fbo);
  glDeleteTextures(1, &t->id);
  *t = TextureEntry{};
  if (g.started) g.freeHandles.push_back(texture);
}

bool TextureSize(unsigned texture, int& width, int& height) {
  TextureEntry* t = Find(texture);
  if (!t) return false;
  width = t->width, height = t->height;
  return true;
}

// pixels must cover the whole texture: 640 x 480 in RGB565 is 614400 bytes.
void Upload(unsigned texture, const void* pixels) {
  TextureEntry* t = Find(texture);
  if (!t) return;
  GLint internal;
  GLenum fmt, type;
  int bytes;
  Formats(t->format, internal, fmt, type, bytes);
  glBindTexture(GL_TEXTURE_2D, t->id);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->width, t->height, fmt, type, pixels);
}

void Download(unsigned texture, void* pixels) {
  TextureEntry* t = Find(texture);
  if (!t) return;
  GLint internal;
  GLenum fmt, type;
  int bytes;
  Formats(t->format, internal, fmt, type, bytes);
  glBindTexture(GL_TEXTURE_2D, t->id);
  glGetTexImage(GL_TEXTURE_2D, 0, fmt, type, pixels);
}

// glClear ignores the viewport but obeys the scissor box, which therefore limits the fill. Row 0
// of a target is its top row, so y needs no flip. The test must be off again afterwards, or later
// draws and the window clear would be cut to this rectangle.
void Clear(unsigned target, int x, int y, int w, int h, std::uint32_t argb) {
  if (w <= 0 || h <= 0 || !BindTarget(target)) return;
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, w, h);
  glClearColor(((argb >> 16) & 255) / 255.0f, ((argb >> 8) & 255) / 255.0f, (argb & 255) / 255.0f,
               ((argb >> 24) & 255) / 255.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

namespace {
// Sets every uniform but uTargetSize. Callers set that one afterwards, because glUniform acts on
// the program in use.
void SetState(const StageState& s, bool hasTexture, bool forceOpaque) {
  glUseProgram(g.program);
  glUniform1i(g.uTex, 0);
  glUniform1i(g.uHasTex, hasTexture ? 1 : 0);
  glUniform1i(g.uColorOp, s.colorOp);
  glUniform1i(g.uColorArg1, s.colorArg1);
  glUniform1i(g.uColorArg2, s.colorArg2);
  glUniform1i(g.uAlphaOp, s.alphaOp);
  glUniform1i(g.uAlphaArg1, s.alphaArg1);
  glUniform1i(g.uAlphaArg2, s.alphaArg2);
  std::uint32_t f = s.textureFactor;
  glUniform4f(g.uFactor, ((f >> 16) & 255) / 255.0f, ((f >> 8) & 255) / 255.0f, (f & 255) / 255.0f,
              ((f >> 24) & 255) / 255.0f);
  glUniform1i(g.uForceOpaque, forceOpaque ? 1 : 0);
}
}  // namespace

void DrawQuads(unsigned target, unsigned source, const Vertex* vertices, int quadCount, const StageState& state) {
  if (quadCount <= 0 || !BindTarget(target)) return;
  TextureEntry* src = Find(source);
  // A nonzero handle that finds nothing is a deleted texture. Going on would draw it as source 0,
  // a quad with no texture.
  if (source != 0 && !src) return;
  // A texture cannot be read while it is being drawn into.
  if (source == target) return;
  // Cannot be null, as BindTarget has just found the same handle.
  TextureEntry* dst = Find(target);
  glBindVertexArray(g.vao);
  EnsureIndices(quadCount);
  SetState(state, src != nullptr, false);
  glUniform2f(g.uTargetSize, static_cast<float>(dst->width), static_cast<float>(dst->height));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, src ? src->id : 0);
  glEnable(GL_BLEND);
  // The factors apply to the target's alpha too: 0.5 drawn over 1.0 leaves 0.5 * 0.5 + 1.0 * 0.5 =
  // 0.75. DrawToWindow forces alpha to 1, so this does not reach the window.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  // New storage on each call lets the driver keep the old contents for draws still under way
  // instead of waiting for them.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(Vertex) * 4 * quadCount), vertices, GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glDrawElements(GL_TRIANGLES, quadCount * 6, GL_UNSIGNED_INT, nullptr);
}

// The window is cleared before the source is checked, so a dead source or an empty rectangle gives
// a black window.
void DrawToWindow(unsigned source, int w, int h, int windowW, int windowH, int dx, int dy, int dw, int dh) {
  TextureEntry* src = Find(source);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, windowW, windowH);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  if (!src || dw <= 0 || dh <= 0) return;
  glBindVertexArray(g.vao);
  StageState s{2, 2, 0, 2, 2, 0, 0};  // select the texture, opaque
  SetState(s, true, true);
  // The window's rows run bottom-up: flip by giving the quad top-down window positions.
  float fx0 = static_cast<float>(dx) - 0.5f, fx1 = static_cast<float>(dx + dw) - 0.5f;
  // With windowH 600, dy 10 and dh 480 the picture's top is at 589.5 and its bottom at 109.5; the
  // shader's +0.5 makes them 590 and 110, counted from the window's bottom.
  float fy0 = static_cast<float>(windowH - dy) - 0.5f, fy1 = static_cast<float>(windowH - dy - dh) - 0.5f;
  // Using 640 columns of a texture 1024 wide gives u1 = 0.625.
  float u1 = static_cast<float>(w) / src->width, v1 = static_cast<float>(h) / src->height;
  Vertex v[4] = {{fx0, fy0, 0xFFFFFFFF, 0, 0}, {fx0, fy1, 0xFFFFFFFF, 0, v1}, {fx1, fy0, 0xFFFFFFFF, u1, 0},
                 {fx1, fy1, 0xFFFFFFFF, u1, v1}};
  glUniform2f(g.uTargetSize, static_cast<float>(windowW), static_cast<float>(windowH));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, src->id);
  glDisable(GL_BLEND);
  EnsureIndices(1);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof v, v, GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
}

void ReadWindow(int windowW, int windowH, std::uint32_t* out) {
  if (windowW <= 0 || windowH <= 0) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  std::vector<std::uint32_t> rows(static_cast<size_t>(windowW) * windowH);
  glReadPixels(0, 0, windowW, windowH, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
  // GL delivers the bottom row first: at height 480, output row 0 comes from row 479. The mask
  // drops the alpha byte.
  for (int y = 0; y < windowH; ++y)
    for (int x = 0; x < windowW; ++x)
      out[static_cast<size_t>(y) * windowW + x] = rows[static_cast<size_t>(windowH - 1 - y) * windowW + x] & 0xFFFFFF;
}

void Finish() {
  if (g.started) glFinish();
}

}  // namespace gldev
