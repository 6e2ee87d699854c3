#include "platform/path_layer.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/encoding.h"

namespace fs = std::filesystem;

bool IsSjisLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsSjisTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

std::string NormalizeSeparators(std::string_view p) {
  std::string out(p);
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (IsSjisLeadByte(c) && i + 1 < out.size() && IsSjisTrailByte(static_cast<unsigned char>(out[i + 1]))) {
      ++i;
      continue;
    }
    if (c == '\\') out[i] = '/';
  }
  return out;
}

namespace {

bool Exists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

bool SameIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

std::string HostPath(std::string_view sjisPath) {
  std::string p = Cp932ToUtf8(NormalizeSeparators(sjisPath));
  if (p.empty() || Exists(p)) return p;
  // Projects are made on Windows, where names ignore case: find each component.
  std::string result = p[0] == '/' ? "/" : "";
  size_t pos = p[0] == '/' ? 1 : 0;
  bool lost = false;  // once a component is missing the rest is kept as written
  while (pos <= p.size()) {
    size_t next = p.find('/', pos);
    if (next == std::string::npos) next = p.size();
    std::string comp = p.substr(pos, next - pos);
    if (!comp.empty()) {
      std::string candidate = result + comp;
      if (!lost && !Exists(candidate) && comp != "." && comp != "..") {
        std::string dir = result.empty() ? "." : result;
        bool found = false;
        if (DIR* d = ::opendir(dir.c_str())) {
          while (dirent* e = ::readdir(d)) {
            if (SameIgnoringAsciiCase(e->d_name, comp)) {
              candidate = result + e->d_name;
              found = true;
              break;
            }
          }
          ::closedir(d);
        }
        if (!found) lost = true;
      }
      result = candidate;
    }
    if (next < p.size()) result += '/';
    pos = next + 1;
  }
  return result;
}

FILE* OpenFile(std::string_view sjisPath, const char* mode) {
  std::string m;
  for (const char* c = mode; *c; ++c)
    if (*c != 't') m += *c;
  return std::fopen(HostPath(sjisPath).c_str(), m.c_str());
}

bool FileExists(std::string_view sjisPath) {
  if (sjisPath.empty()) return false;
  return Exists(HostPath(sjisPath));
}

bool DirectoryExists(std::string_view sjisPath) {
  struct stat st;
  return !sjisPath.empty() && ::stat(HostPath(sjisPath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDirectoryPath(std::string_view sjisPath) {
  std::string p = HostPath(sjisPath);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (::mkdir(p.c_str(), 0755) == 0) return true;
  return errno == EEXIST && DirectoryExists(sjisPath);
}

bool RemoveFilePath(std::string_view sjisPath) { return ::unlink(HostPath(sjisPath).c_str()) == 0; }

bool RenamePath(std::string_view fromSjis, std::string_view toSjis) {
  return std::rename(HostPath(fromSjis).c_str(), HostPath(toSjis).c_str()) == 0;
}

std::vector<std::string> ListDirectory(std::string_view sjisDir) {
  std::vector<std::string> names;
  std::string dir = HostPath(sjisDir);
  if (DIR* d = ::opendir(dir.empty() ? "." : dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
      names.push_back(Utf8ToCp932(e->d_name));
    }
    ::closedir(d);
  }
  return names;
}

std::string CurrentDirectory() {
  std::error_code ec;
  auto p = fs::current_path(ec);
  return ec ? std::string() : Utf8ToCp932(p.string());
}

bool IsConfinedDataName(std::string_view sjisName) {
  std::string p = NormalizeSeparators(sjisName);
  if (!p.empty() && p[0] == '/') return false;
  if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) return false;
  int depth = 0;
  size_t pos = 0;
  while (pos <= p.size()) {
    size_t next = p.find('/', pos);
    if (next == std::string::npos) next = p.size();
    std::string_view comp(p.data() + pos, next - pos);
    if (comp == "..") {
      if (--depth < 0) return false;
    } else if (!comp.empty() && comp != ".") {
      ++depth;
    }
    pos = next + 1;
  }
  return true;
}

bool WriteFileAtomically(std::string_view sjisPath, const std::function<bool(FILE*)>& writer) {
  static std::atomic<unsigned> counter{0};
  std::string target = HostPath(sjisPath);
  std::string temp = target + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  bool ok = writer(f);
  ok = (std::fflush(f) == 0) && ok;
  if (ok) ::fsync(fileno(f));
  ok = (std::fclose(f) == 0) && ok;
  if (ok && std::rename(temp.c_str(), target.c_str()) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}

bool ReadWholeFile(std::string_view sjisPath, std::vector<unsigned char>& bytes) {
  FILE* f = OpenFile(sjisPath, "rb");
  if (!f) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  long size = ok ? std::ftell(f) : -1;
  ok = ok && size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    bytes.resize(static_cast<std::size_t>(size));
    ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  }
  std::fclose(f);
  return ok;
}
