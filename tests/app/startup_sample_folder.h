// The built sample game (project, pictures, music, sounds, System.ini, the program and its OGG
// module) put into the current folder, as a player would unpack it: the program's own folder is
// its game folder. The program and module are hard links where the file system allows.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>

inline bool CopySampleGame() {
  namespace fs = std::filesystem;
  const fs::path game = VELMAROTH_GAME_DIR;
  if (!fs::exists(game / "default" / ".sample-built")) return false;
  std::error_code ec;
  for (const char* part : {"default", "bmp", "bgm", "wav"})
    if (fs::exists(game / part)) fs::copy(game / part, part, fs::copy_options::recursive, ec);
  fs::copy_file(game / "System.ini", "System.ini", fs::copy_options::overwrite_existing, ec);
  if (ec) return false;
  for (const char* binary : {"velmaroth", "libvox.so"}) {
    if (!fs::exists(game / binary)) continue;
    fs::create_hard_link(game / binary, binary, ec);
    if (ec) fs::copy_file(game / binary, binary, fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
  }
  return true;
}

// The program placed in the current folder by CopySampleGame.
inline std::string ProgramInGameFolder() { return (std::filesystem::current_path() / "velmaroth").string(); }

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A System.ini of the sample's keys with the given renderer, window mode and depth.
inline std::string SystemIniText(int direct3D, int windowMode, int bpp, const std::string& freeStage = "") {
  return "Direct3D=" + std::to_string(direct3D) + "\nWindowMode=" + std::to_string(windowMode) +
         "\nBpp=" + std::to_string(bpp) + "\nVSync=0\nD3D_FontCache=1\nDD_FontCache=1\nDD_VideoStretch=0\n" +
         "ShowFps=0\nFreeStage=" + freeStage + "\nEnglish=0\nExit\n";
}
