// Formatting, Shift-JIS tests, numbers, strings, path names, and rectangles.
#pragma once
#include <cstdint>
#include <string>

#include "platform/win_types.h"
#include "runtime/report_log.h"  // VELMAROTH_PRINTF

constexpr std::size_t kFormatBuffer = 5120;

// printf-style into the string (at most 5119 characters; longer text is cut).
void FormatString(std::string& out, const char* format, ...) VELMAROTH_PRINTF(2, 3);
std::string& AppendFormat(std::string& out, const char* format, ...) VELMAROTH_PRINTF(2, 3);

// True when p is a lead byte followed by a valid trail byte.
bool IsDoubleByteAt(const char* p);
// Characters of a text: a double-byte pair counts once, "\n" not at all.
int CountCharacters(const char* text);

int CountDigits(std::int32_t value);
void FormatPaddedNumber(std::string& out, std::int32_t value, int width, int keepZeros, int plus);

int TruncateAtNul(std::string& s);
std::string Substring(const std::string& s, int start, int count);

// Path names (Shift-JIS). Buffers are MAX_PATH bytes; results are 1 on success, 0 on
// failure with the path left unchanged.
int MakeRelativePath(char* path);
int MakeRelativePathString(std::string& path);
int MakeFullPath(char* path);
int MakeFullPathString(std::string& path);
// Keeps what follows the last separator ("\" or "/", never a double-byte trail byte).
void StripDirectory(char* path);
void StripDirectoryString(std::string& path);
int ReplaceExtension(char* dest, const char* path, const char* newExt);
int ReplaceExtensionString(std::string& dest, const std::string& path, const char* newExt);
int RemoveExtension(char* path);
int RemoveExtensionString(std::string& path);
int GetExtension(char* dest, const char* path);
int GetExtensionString(std::string& dest, const std::string& path);
int InsertNumberSuffix(char* dest, const char* path, int digitA, int digitB);
int InsertNumberSuffixString(std::string& dest, const std::string& path, int digitA, int digitB);
int FindNumberedFile(char* dest, const char* path, const char* ext);
int FindNumberedFileString(std::string& dest, const std::string& path, const char* ext);

struct RectI {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};
struct RectD {
  double left = 0, top = 0, right = 0, bottom = 0;
};
struct RectPair {
  RectD first, second;
};

void CopyRectI(RectI& dest, const RectI& src);
void CopyRectD(RectD& dest, const RectD& src);
void ClearRectD(RectD& r);
void ClearRectPair(RectPair& r);
// Touching counts as overlapping.
bool RectDOverlap(const RectD& a, const RectD& b);
