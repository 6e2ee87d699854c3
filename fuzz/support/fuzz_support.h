// Fuzz targets feed their input to readers that open files: this writes it to a fixed
// temporary file (one per process) and gives its name.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

inline std::string WriteFuzzInput(const std::uint8_t* data, std::size_t size, const char* name) {
  std::string path = "/tmp/velmaroth-fuzz-" + std::to_string(::getpid()) + "-" + name;
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  return path;
}
