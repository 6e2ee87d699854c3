/*
 * Collects the driver's texts, limits and memory figures from the current OpenGL context and cuts
 * the release numbers out of the version text. QueryGlDriverInfo fills a local record and copies
 * it out at the end, so a failed call leaves the caller's record untouched. ParseDriverVersion
 * needs no context.
 */
#include "platform/gl_driver_info.h"

#include <SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace {

// Memory queries of two vendors' extensions (values in KiB).
constexpr GLenum kNvxTotalMemory = 0x9048;   // GPU_MEMORY_INFO_TOTAL_AVAILABLE_MEMORY_NVX
constexpr GLenum kNvxFreeMemory = 0x9049;    // GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX
constexpr GLenum kAtiFreeTextures = 0x87FC;  // TEXTURE_FREE_MEMORY_ATI

// glGetString returns null on an error, and a std::string must not be built from null.
std::string Text(GLenum name) {
  const GLubyte* s = glGetString(name);
  return s ? reinterpret_cast<const char*>(s) : "";
}

// Core profiles have no single extension string, so the names are asked for by index.
bool HasExtension(const char* wanted) {
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const GLubyte* s = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
    if (s && std::strcmp(reinterpret_cast<const char*>(s), wanted) == 0) return true;
  }
  return false;
}

// Runs of digits and dots that start with a digit, in order.
std::vector<std::string> NumberRuns(const std::string& text) {
  // A run may end in a dot; SplitParts skips the empty part behind it.
  std::vector<std::string> runs;
  for (size_t i = 0; i < text.size();) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '.')) ++j;
    runs.push_back(text.substr(i, j - i));
    i = j;
  }
  return runs;
}

// Fills parts from the front and leaves the rest as the caller set them. A value of -1 means no
// digit since the last dot, so "1..2" gives 1, 2. The loop runs one step past the end to store the
// last number.
void SplitParts(const std::string& run, int parts[4]) {
  int n = 0;
  long value = -1;
  for (size_t i = 0; i <= run.size() && n < 4; ++i) {
    if (i < run.size() && std::isdigit(static_cast<unsigned char>(run[i]))) {
      // Clamped at each digit, so a long run cannot overflow: 70000 becomes 65535 and stays there.
      value = std::min(65535L, (value < 0 ? 0 : value) * 10 + (run[i] - '0'));
      continue;
    }
    if (value >= 0) parts[n++] = static_cast<int>(value);
    value = -1;
  }
}

}  // namespace

void ParseDriverVersion(const std::string& version, int parts[4]) {
  std::fill(parts, parts + 4, 0);
  std::vector<std::string> runs = NumberRuns(version);
  if (runs.empty()) return;
  SplitParts(runs.size() > 1 ? runs[1] : runs[0], parts);
}

bool QueryGlDriverInfo(GlDriverInfo* info) {
  if (!SDL_GL_GetCurrentContext()) return false;
  GlDriverInfo out;
  out.renderer = Text(GL_RENDERER);
  out.vendor = Text(GL_VENDOR);
  out.version = Text(GL_VERSION);
  glGetIntegerv(GL_MAJOR_VERSION, &out.coreMajor);
  glGetIntegerv(GL_MINOR_VERSION, &out.coreMinor);
  ParseDriverVersion(out.version, out.driverVersion);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &out.maxTextureSize);
  glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &out.maxTextureUnits);
  glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &out.maxCombinedTextureUnits);
  // These queries are GL errors without their extension, so it is checked first. Figures that are
  // not asked for keep their -1.
  if (HasExtension("GL_NVX_gpu_memory_info")) {
    GLint total = 0, free = 0;
    glGetIntegerv(kNvxTotalMemory, &total);
    glGetIntegerv(kNvxFreeMemory, &free);
    out.totalMemoryKB = total;
    out.freeTextureKB = free;
  } else if (HasExtension("GL_ATI_meminfo")) {
    GLint free[4] = {};
    glGetIntegerv(kAtiFreeTextures, free);
    out.freeTextureKB = free[0];
  }
  // Errors from the queries above are cleared, so that a later glGetError does not report them.
  while (glGetError() != GL_NO_ERROR) {
  }
  static const char* const kSoftware[] = {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"};
  out.accelerated = std::none_of(std::begin(kSoftware), std::end(kSoftware),
                                 [&](const char* s) { return out.renderer.find(s) != std::string::npos; });
  *info = out;
  return true;
}
