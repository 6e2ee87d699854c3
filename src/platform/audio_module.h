// Loading the OGG player module at run time. It is looked for beside the program (the
// working directory is the game folder, which need not be the program's folder).
#pragma once
#include <string>

// The folder of the running program.
std::string ProgramDirectory();
// Tests point the search at the build's game folder; an empty text restores the default.
void SetAudioModuleDirectory(const std::string& directory);
// dlopen of `fileName` in the module folder; null when missing, with the reason in `error`.
void* LoadAudioModule(const char* fileName, std::string& error);
void* FindAudioModuleEntry(void* module, const char* name);
void FreeAudioModule(void* module);
