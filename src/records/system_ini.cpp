/*
 * Fills the technical settings first from a key table's defaults, then from a text file of
 * key=value lines. A key's position in the table, not its name, picks the field, so
 * SystemIniDefaults and Apply both depend on the same row order. ReadSystemIni changes just the
 * fields whose keys it meets, so defaults are set before it runs.
 */
#include "records/system_ini.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/path_layer.h"
#include "runtime/checked_access.h"

SystemIniSettings SystemIni;

namespace {

constexpr size_t kMaxToken = 2047;
constexpr int kMaxLines = 10000;

void SetFreeStage(SystemIniSettings& s, const std::string& text) {
  // One byte is kept for the terminator: a 300-byte text is cut to 259.
  size_t n = text.size() > 259 ? 259 : text.size();
  std::memcpy(s.FreeStage, text.data(), n);
  s.FreeStage[n] = '\0';
}

void Apply(SystemIniSettings& s, const std::vector<IniKeyRecord>& keys, const std::string& key,
           const std::string& value) {
  int position = -1;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].keyName == key) {
      position = static_cast<int>(i);
      break;
    }
  }
  // Slot 8 is null because FreeStage is text; its branch below must return before the dereference.
  int* numbers[10] = {&s.Direct3D, &s.WindowMode,      &s.Bpp,    &s.VSync, &s.D3D_FontCache,
                      &s.DD_FontCache, &s.DD_VideoStretch, &s.ShowFps, nullptr, &s.English};
  if (position < 0 || position > 9) return;
  if (position == 8) {
    if (value.size() >= 2 && value.size() <= 259) SetFreeStage(s, value);
    return;
  }
  *numbers[position] = std::atoi(value.c_str());
}

}  // namespace

void SystemIniDefaults(SystemIniSettings& s, std::vector<IniKeyRecord>& keys) {
  int* numbers[8] = {&s.Direct3D,     &s.WindowMode,      &s.Bpp,    &s.VSync,
                     &s.D3D_FontCache, &s.DD_FontCache, &s.DD_VideoStretch, &s.ShowFps};
  for (int i = 0; i < 8; ++i) *numbers[i] = CheckedAt(keys, i).number;
  SetFreeStage(s, CheckedAt(keys, 8).text);
  s.English = 0;
}

int ReadSystemIni(const char* path, SystemIniSettings& s, const std::vector<IniKeyRecord>& keys) {
  FILE* f = OpenFile(path, "rb");
  if (!f) return 0;
  int result = 0;
  for (int line = 0;; ++line) {
    // Bounds a file without an end mark; reaching the limit also returns 1.
    if (line >= kMaxLines) {
      result = 1;
      break;
    }
    std::string key;
    int c;
    while ((c = std::fgetc(f)) != EOF && c != '=' && c != '\n' && c != '\0') {
      if (c == ' ' || c == '\t' || c == '\r') continue;
      if (key.size() < kMaxToken) key += static_cast<char>(c);
    }
    if (c == '\0') {
      result = 1;
      break;
    }
    if (c == EOF) {
      // A last "Exit" line without its line feed still ends the file as the user meant.
      result = key == "Exit" ? 1 : 0;
      break;
    }
    if (c == '\n') {
      if (key == "Exit") {
        result = 1;
        break;
      }
      continue;
    }
    std::string value;
    // "Key = value" means the same as "Key=value".
    while ((c = std::fgetc(f)) == ' ' || c == '\t') {
    }
    // With an empty value this is the line feed, which must still end the value loop below.
    if (c != EOF) std::ungetc(c, f);
    // After a blank or slash the rest of the line becomes the next pass's key: "Bpp=32 // note"
    // gives "32", then a key "//note" that ends at the line feed and is dropped.
    while ((c = std::fgetc(f)) != EOF && c != ' ' && c != '\t' && c != '/' && c != '\n' && c != '\0')
      if (value.size() < kMaxToken) value += static_cast<char>(c);
    // A file saved with Windows line ends has a carriage return before each line feed.
    if (!value.empty() && value.back() == '\r') value.pop_back();
    Apply(s, keys, key, value);
    if (c == '\0') {
      result = 1;
      break;
    }
  }
  std::fclose(f);
  return result;
}
