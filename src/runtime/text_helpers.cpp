/*
 * Formats text and numbers, takes apart Shift-JIS paths, and copies or compares rectangles. Path
 * functions come in pairs: the std::string form does the work, and the char* form runs it on a
 * copy and passes the result to StoreTo, which leaves the caller's buffer unchanged when the text
 * does not fit. LastSeparator steps over double-byte characters and ExtensionDot relies on it, so
 * folder and extension functions agree on where the file name begins. Path functions with an int
 * result return 1 for success and 0 for failure.
 */
#include "runtime/text_helpers.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/encoding.h"
#include "platform/messages.h"
#include "platform/path_layer.h"

namespace {

// Text beyond kFormatBuffer - 1 bytes is cut.
std::string VFormat(const char* format, va_list args) {
  char buf[kFormatBuffer];
  std::vsnprintf(buf, sizeof buf, format, args);
  return buf;
}

// Copies into a caller's MAX_PATH buffer; fails when it does not fit.
int StoreTo(char* dest, const std::string& s) {
  // A length equal to MAX_PATH is refused too, since the terminating NUL needs a byte.
  if (s.size() >= static_cast<size_t>(MAX_PATH)) return 0;
  std::memcpy(dest, s.c_str(), s.size() + 1);
  return 1;
}

bool IsSeparatorAt(const std::string& s, size_t i) { return s[i] == '\\' || s[i] == '/'; }

// Position of the last separator that is not the second byte of a double-byte character.
size_t LastSeparator(const std::string& s) {
  size_t last = std::string::npos;
  // A trail byte can have the value of a backslash: 表 is 95 5C in Shift-JIS. Without the skip, a
  // path would be split inside that character.
  for (size_t i = 0; i < s.size(); ++i) {
    if (IsDoubleByteAt(s.c_str() + i)) {
      ++i;
      continue;
    }
    if (IsSeparatorAt(s, i)) last = i;
  }
  return last;
}

// The dot that starts the extension: only in the last path component, so a dot in a
// folder name ("game.v2\x", "..\x") is never taken for one.
size_t ExtensionDot(const std::string& s) {
  // A plain byte search is enough here, because a Shift-JIS trail byte never has the value of a
  // dot.
  size_t dot = s.rfind('.');
  if (dot == std::string::npos) return dot;
  size_t sep = LastSeparator(s);
  if (sep != std::string::npos && dot < sep) return std::string::npos;
  return dot;
}

// Only a leading separator counts; a path with a drive letter is taken as relative.
bool IsAbsolute(const std::string& p) {
  return !p.empty() && (p[0] == '/' || p[0] == '\\');
}

}  // namespace

void FormatString(std::string& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The text is complete before out is assigned, so out.c_str() may be among the arguments.
  out = VFormat(format, args);
  va_end(args);
}

std::string& AppendFormat(std::string& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  out += VFormat(format, args);
  va_end(args);
  return out;
}

bool IsDoubleByteAt(const char* p) {
  // The end of the text is ruled out first, so p[1] is at worst the terminating NUL.
  if (!p || !p[0]) return false;
  return IsSjisLeadByte(static_cast<unsigned char>(p[0])) && IsSjisTrailByte(static_cast<unsigned char>(p[1]));
}

// A double-byte character counts once and a line feed not at all: "Aあ\nB" gives 3. Null gives 0.
int CountCharacters(const char* text) {
  int n = 0;
  for (const char* p = text; p && *p; ++p) {
    if (IsDoubleByteAt(p)) {
      ++p;
      ++n;
    } else if (*p != '\n') {
      ++n;
    }
  }
  return n;
}

int CountDigits(std::int32_t value) {
  // Widened before negation, because -2147483648 has no positive 32-bit counterpart.
  std::int64_t v = value < 0 ? -static_cast<std::int64_t>(value) : value;
  int digits = 1;
  while (v >= 10) {
    v /= 10;
    ++digits;
  }
  return digits;
}

// The width covers digits only, and the sign goes in front of the padding: 42 at width 5 with plus
// gives "+   42", and -7 at width 3 with keepZeros gives "-007". A number with more digits than
// the width is not cut.
void FormatPaddedNumber(std::string& out, std::int32_t value, int width, int keepZeros, int plus) {
  std::int64_t mag = value < 0 ? -static_cast<std::int64_t>(value) : value;
  int digits = CountDigits(value);
  int n = width > digits ? width : digits;
  std::string text(static_cast<size_t>(n), '0');
  for (int i = n - 1; i >= 0; --i) {
    text[static_cast<size_t>(i)] = static_cast<char>('0' + mag % 10);
    mag /= 10;
  }
  if (!keepZeros)
    for (int i = 0; i < n - 1 && text[static_cast<size_t>(i)] == '0'; ++i) text[static_cast<size_t>(i)] = ' ';
  // One character, not a text: inserting a text trips a false -Wrestrict of GCC 12 at -O3.
  if (value < 0)
    text.insert(text.begin(), '-');
  else if (plus)
    text.insert(text.begin(), '+');
  out = text;
}

// Cuts at the first NUL, then at the format buffer's limit, and returns the new length in bytes.
int TruncateAtNul(std::string& s) {
  size_t nul = s.find('\0');
  if (nul != std::string::npos) s.resize(nul);
  if (s.size() > kFormatBuffer - 1) s.resize(kFormatBuffer - 1);
  return static_cast<int>(s.size());
}

// Positions are bytes, not characters. A negative start uses up part of the count: start -2 with
// count 5 returns the first 3 bytes. A negative count, or one past the end, takes the rest.
std::string Substring(const std::string& source, int start, int count) {
  if (start < 0) {
    count += start;
    start = 0;
    if (count == 0) return {};
  }
  std::string s = source;
  TruncateAtNul(s);
  if (static_cast<size_t>(start) > s.size() || count == 0) return {};
  if (count < 0 || static_cast<size_t>(start) + static_cast<size_t>(count) > s.size()) return s.substr(start);
  return s.substr(static_cast<size_t>(start), static_cast<size_t>(count));
}

int MakeRelativePathString(std::string& path) {
  if (!IsAbsolute(path)) return 1;
  std::string cwd = CurrentDirectory();
  if (cwd.empty()) return 0;
  namespace fs = std::filesystem;
  fs::path target(Cp932ToUtf8(NormalizeSeparators(path)));
  // Works on the path text without looking at the disk: from /game, /game/data/a.txt becomes
  // data/a.txt and /other/x becomes ../other/x. An empty result means that no relative form
  // exists.
  fs::path rel = target.lexically_relative(fs::path(Cp932ToUtf8(cwd)));
  if (rel.empty()) return 0;
  path = Utf8ToCp932(rel.string());
  return 1;
}

int MakeRelativePath(char* path) {
  std::string s = path;
  if (!MakeRelativePathString(s)) return 0;
  return StoreTo(path, s);
}

int MakeFullPathString(std::string& path) {
  if (IsAbsolute(path)) return 1;
  std::string cwd = CurrentDirectory();
  if (cwd.empty()) return 0;
  // The root folder already ends in a slash, so none is added there. Parts such as ".." are kept
  // unresolved.
  path = cwd + (cwd.back() == '/' ? "" : "/") + path;
  return 1;
}

int MakeFullPath(char* path) {
  std::string s = path;
  if (!MakeFullPathString(s)) return 0;
  return StoreTo(path, s);
}

void StripDirectoryString(std::string& path) {
  size_t sep = LastSeparator(path);
  // A path that ends in a separator becomes empty; one without a separator is unchanged.
  if (sep != std::string::npos) path.erase(0, sep + 1);
}

void StripDirectory(char* path) {
  std::string s = path;
  StripDirectoryString(s);
  StoreTo(path, s);
}

int ReplaceExtensionString(std::string& dest, const std::string& path, const char* newExt) {
  size_t dot = ExtensionDot(path);
  if (dot == std::string::npos) return 0;
  // newExt comes without its dot: "a.bmp" with "png" gives "a.png". Null removes the dot as well,
  // while an empty text leaves "a.".
  dest = newExt ? path.substr(0, dot + 1) + newExt : path.substr(0, dot);
  return 1;
}

int ReplaceExtension(char* dest, const char* path, const char* newExt) {
  std::string d;
  if (!ReplaceExtensionString(d, path, newExt)) return 0;
  return StoreTo(dest, d);
}

int RemoveExtensionString(std::string& path) {
  size_t dot = ExtensionDot(path);
  if (dot == std::string::npos) return 0;
  path.resize(dot);
  return 1;
}

int RemoveExtension(char* path) {
  std::string s = path;
  if (!RemoveExtensionString(s)) return 0;
  return StoreTo(path, s);
}

// The result excludes the dot. A name ending in a dot succeeds with an empty extension, unlike a
// name without one, which fails and leaves dest alone.
int GetExtensionString(std::string& dest, const std::string& path) {
  size_t dot = ExtensionDot(path);
  if (dot == std::string::npos) return 0;
  dest = path.substr(dot + 1);
  return 1;
}

int GetExtension(char* dest, const char* path) {
  std::string d;
  if (!GetExtensionString(d, path)) return 0;
  return StoreTo(dest, d);
}

int InsertNumberSuffixString(std::string& dest, const std::string& path, int a, int b) {
  size_t dot = ExtensionDot(path);
  if (dot == std::string::npos || path.size() - dot - 1 > 31) return 0;
  char digits[32];
  std::snprintf(digits, sizeof digits, "_%d%d", a, b);
  // "img.png" with 1 and 2 becomes "img_12.png"; the second part still carries the dot.
  dest = path.substr(0, dot) + digits + path.substr(dot);
  return 1;
}

int InsertNumberSuffix(char* dest, const char* path, int a, int b) {
  std::string d;
  if (!InsertNumberSuffixString(d, path, a, b)) return 0;
  return StoreTo(dest, d);
}

// Finds the highest existing base_NNN. The number follows the new extension: "save.dat" with "txt"
// looks for "save.txt_000" and up, while a null ext looks for "save_000" and up. It returns 0,
// with dest untouched, when no entry matches.
int FindNumberedFileString(std::string& dest, const std::string& path, const char* ext) {
  std::string base;
  if (!ReplaceExtensionString(base, path, ext)) base = path;
  // One look at the folder instead of a thousand probes (each miss would scan it anyway).
  size_t sep = LastSeparator(base);
  std::string dir = sep == std::string::npos ? std::string(".") : base.substr(0, sep);
  // An empty folder part means that the separator was the first character, so the root is
  // searched.
  if (dir.empty()) dir.assign(1, '/');
  std::string name = sep == std::string::npos ? base : base.substr(sep + 1);
  int best = -1;
  for (const std::string& entry : ListDirectory(dir)) {
    // The 4 is the underscore and three digits. This length check must come first, as it makes the
    // indexing below valid.
    if (entry.size() != name.size() + 4 || entry[name.size()] != '_') continue;
    bool same = true;
    // Letter case is ignored here, but dest keeps the caller's spelling, not that of the entry
    // found.
    for (size_t i = 0; i < name.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(entry[i])) == std::tolower(static_cast<unsigned char>(name[i]));
    const char* d = entry.c_str() + name.size() + 1;
    if (!same || !std::isdigit(static_cast<unsigned char>(d[0])) || !std::isdigit(static_cast<unsigned char>(d[1])) ||
        !std::isdigit(static_cast<unsigned char>(d[2])))
      continue;
    best = std::max(best, (d[0] - '0') * 100 + (d[1] - '0') * 10 + (d[2] - '0'));
  }
  if (best < 0) return 0;
  char suffix[16];
  // Digits are written singly to keep leading zeros: 7 becomes "_007".
  std::snprintf(suffix, sizeof suffix, "_%d%d%d", best / 100, best / 10 % 10, best % 10);
  dest = base + suffix;
  return 1;
}

int FindNumberedFile(char* dest, const char* path, const char* ext) {
  std::string d;
  if (!FindNumberedFileString(d, path, ext)) return 0;
  return StoreTo(dest, d);
}

void CopyRectI(RectI& dest, const RectI& src) { dest = src; }
void CopyRectD(RectD& dest, const RectD& src) { dest = src; }
void ClearRectD(RectD& r) { r = RectD{}; }
void ClearRectPair(RectPair& r) { r = RectPair{}; }

// Edges are inclusive, so rectangles that only touch overlap: a.right = 10 meets b.left = 10. With
// NaN, !(x > y) is true but x <= y is false, so rewriting these tests would change the result.
bool RectDOverlap(const RectD& a, const RectD& b) {
  return !(a.left > b.right) && a.right >= b.left && !(a.top > b.bottom) && a.bottom >= b.top;
}

