/*
 * Finds, loads and unloads a shared library at run time through dlopen. The folder is the override
 * if one is set, else the program's own.
 */
#include "platform/audio_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <mutex>

namespace {
std::mutex g_Lock;
std::string g_Override;
}  // namespace

std::string ProgramDirectory() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  // readlink does not end the text with a zero byte, so the length must come from n.
  std::string p(path, static_cast<std::size_t>(n));
  std::size_t slash = p.rfind('/');
  return slash == std::string::npos ? "." : p.substr(0, slash);
}

void SetAudioModuleDirectory(const std::string& directory) {
  std::lock_guard<std::mutex> guard(g_Lock);
  g_Override = directory;
}

void* LoadAudioModule(const char* fileName, std::string& error) {
  std::string dir;
  {
    std::lock_guard<std::mutex> guard(g_Lock);
    // Copied under the lock, so the slow dlopen runs without it.
    dir = g_Override;
  }
  if (dir.empty()) dir = ProgramDirectory();
  std::string path = dir + "/" + fileName;
  // RTLD_NOW makes unresolved symbols fail here, not at a later call.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* e = dlerror();
    error = e ? e : path;
  }
  return module;
}

void* FindAudioModuleEntry(void* module, const char* name) { return module ? dlsym(module, name) : nullptr; }

void FreeAudioModule(void* module) {
  if (module) dlclose(module);
}
