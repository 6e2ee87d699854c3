// Every file access of the program goes through here. Names are Shift-JIS with "\" separators,
// as the data and the code write them; the disk wants UTF-8 with "/".
#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

bool IsSjisLeadByte(unsigned char b);
bool IsSjisTrailByte(unsigned char b);

// "\" to "/", leaving the second byte of a double-byte character alone.
std::string NormalizeSeparators(std::string_view sjisPath);
// The UTF-8 path on disk: separators normalised, converted, and each component that does
// not exist as written looked up case-insensitively in its folder.
std::string HostPath(std::string_view sjisPath);

// fopen through HostPath; the text-mode letter "t" of a mode is accepted and ignored.
FILE* OpenFile(std::string_view sjisPath, const char* mode);
bool FileExists(std::string_view sjisPath);       // a file or a folder
bool DirectoryExists(std::string_view sjisPath);
// Creates one folder; true when it exists afterwards.
bool CreateDirectoryPath(std::string_view sjisPath);
bool RemoveFilePath(std::string_view sjisPath);
bool RenamePath(std::string_view fromSjis, std::string_view toSjis);
// Names (Shift-JIS) of the entries of a folder, without "." and "..".
std::vector<std::string> ListDirectory(std::string_view sjisDir);
// The working directory, Shift-JIS, with "/" separators.
std::string CurrentDirectory();

// Reads a whole file into memory; false when it cannot be opened or read to its end.
bool ReadWholeFile(std::string_view sjisPath, std::vector<unsigned char>& bytes);

// A name taken from project data may not leave the game folder: no absolute path, no drive,
// no ".." that climbs above the folder it starts in.
bool IsConfinedDataName(std::string_view sjisName);

// Saves through a temporary file beside the target that is renamed over it only when the
// writer succeeded, so the previous good file survives any failure.
bool WriteFileAtomically(std::string_view sjisPath, const std::function<bool(FILE*)>& writer);
