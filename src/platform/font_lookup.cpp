// Face names of the project to font files. fontconfig knows none of the Windows Japanese
// face names, so they are aliased to the free faces that look alike.
#include <fontconfig/fontconfig.h>

#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/encoding.h"
#include "platform/font_face.h"

namespace platform {
namespace {

struct FaceAlias {
  const char* name;    // CP932, like the project's names
  const char* family;  // fontconfig family
};

constexpr FaceAlias kAliases[] = {
    {"ＭＳ ゴシック", "IPAGothic"},    {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"ＭＳ 明朝", "IPAMincho"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},     {"ＭＳ ＵＩ Ｇｏｔｈｉｃ", "IPAPGothic"}, {"MS Gothic", "IPAGothic"},
    {"MS PGothic", "IPAPGothic"},      {"MS Mincho", "IPAMincho"},      {"MS PMincho", "IPAPMincho"},
    {"MS UI Gothic", "IPAPGothic"},
};

std::mutex& FcMutex() {
  static std::mutex m;
  return m;
}

// File of the best match for a pattern; when requireFamily is set, only an exact family match.
std::string MatchFile(const std::string& family, bool requireFamily) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return {};
  if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcLangSet* langs = FcLangSetCreate();
  FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddLangSet(pattern, FC_LANG, langs);
  FcLangSetDestroy(langs);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string file;
  if (match) {
    FcChar8* path = nullptr;
    FcChar8* found = nullptr;
    bool familyOk = !requireFamily;
    for (int i = 0; requireFamily && FcPatternGetString(match, FC_FAMILY, i, &found) == FcResultMatch; ++i)
      if (FcStrCmpIgnoreCase(found, reinterpret_cast<const FcChar8*>(family.c_str())) == 0) familyOk = true;
    if (familyOk && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return file;
}

}  // namespace

std::string FindFontFile(const std::string& faceNameCp932) {
  std::lock_guard<std::mutex> lock(FcMutex());
  if (!FcInit()) return {};
  const std::string name = faceNameCp932.c_str();  // stop at a NUL of a fixed field
  std::string family = Cp932ToUtf8(name);
  for (const FaceAlias& a : kAliases)
    if (name == a.name) family = a.family;
  std::string file;
  if (!family.empty()) file = MatchFile(family, true);
  if (file.empty()) file = MatchFile(std::string(), false);
  std::error_code ec;
  const auto real = std::filesystem::canonical(file, ec);  // distribution links name one file twice
  return ec ? file : real.string();
}

}  // namespace platform
