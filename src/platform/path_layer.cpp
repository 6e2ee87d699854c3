/*
 * Lets the program use CP932 paths with backslashes and Windows-style case on a POSIX file system.
 * Functions taking such a path pass it through HostPath, which converts the encoding and looks for
 * the real spelling on disk, before making a system call. Opening goes through OpenRegularFile,
 * which turns away whatever is not a regular file and gives a reason that OpenFile hands to the
 * installed reporter. Saves are written to a temporary file named after the target, process and a
 * counter, then renamed; the same naming lets a later run find and delete those left by dead
 * processes.
 */
#include "platform/path_layer.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>

#include "platform/encoding.h"

namespace fs = std::filesystem;

bool IsSjisLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsSjisTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// Steps over double-byte characters whole, because a trail byte may be 0x5C, the code of a
// backslash. In the bytes 83 5C 5C only the last is a separator, so the result is 83 5C 2F.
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

// Uses lstat, so a symbolic link counts as present even when its target is gone.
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

// An exact match wins; otherwise the path is rebuilt one component at a time. If the disk holds
// "data/stage.txt", "Data/Stage.txt" misses, "Data" is matched to "data" in the current folder,
// then "Stage.txt" is looked up inside "data/". A path that does not exist still comes back usable
// for creating a file, with its existing folders spelled as on disk.
std::string HostPath(std::string_view sjisPath) {
  std::string p = Cp932ToUtf8(NormalizeSeparators(sjisPath));
  if (p.empty() || Exists(p)) return p;
  // Projects are made on Windows, where names ignore case: find each component.
  std::string result = p[0] == '/' ? "/" : "";
  size_t pos = p[0] == '/' ? 1 : 0;
  bool lost = false;  // once a component is missing the rest is kept as written
  // The bound includes p.size() so that a path ending in a slash ends with an empty component; the
  // last step sets pos to p.size() + 1 and stops the loop.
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
    // The slash is added only where the input had one, so result can be prefixed directly to the
    // next name.
    if (next < p.size()) result += '/';
    pos = next + 1;
  }
  return result;
}

namespace {

std::atomic<FileRefusalReporter> g_refusalReporter{nullptr};

void ReportRefusal(std::string_view sjisPath, const char* reason) {
  // The pointer is loaded once, so the test and the call see the same reporter even if another
  // thread replaces it meanwhile.
  if (FileRefusalReporter report = g_refusalReporter.load()) report(std::string(sjisPath), reason);
}

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder, not a file";
  if (S_ISFIFO(mode)) return "a pipe, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
  if (S_ISSOCK(mode)) return "a socket, not a file";
  return "not a regular file";
}

}  // namespace

void SetFileRefusalReporter(FileRefusalReporter reporter) { g_refusalReporter.store(reporter); }

// Returns a descriptor the caller must close, or -1. A non-null refusal means the name stands for
// the wrong kind of thing; with a null one, only errno tells the cause. O_TRUNC is held back from
// open and carried out by ftruncate once the descriptor is known to be a regular file.
int OpenRegularFile(const std::string& hostPath, int flags, unsigned createMode, const char** refusal) {
  *refusal = nullptr;
  // Non-blocking, so a pipe or a device under a file's name never holds the program up on open.
  int fd = ::open(hostPath.c_str(), (flags & ~O_TRUNC) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                  static_cast<mode_t>(createMode));
  if (fd < 0) {
    // A folder, a pipe without a reader, a socket: say what stands under the name.
    const int error = errno;
    struct stat st;
    // ELOOP is left out because stat would follow the link and describe its target.
    // OpenRunTimeFile relies on that errno, which is why it is restored after the stat.
    if (error != ELOOP && ::stat(hostPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) *refusal = KindOf(st.st_mode);
    errno = error;
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    *refusal = KindOf(st.st_mode);
    ::close(fd);
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return -1;
  }
  int fl = ::fcntl(fd, F_GETFL);
  // Non-blocking mode was wanted only for the open; the caller gets an ordinary blocking
  // descriptor.
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  if ((flags & O_TRUNC) && ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Refuses to follow a symbolic link in the last component. When creating, such a link is deleted
// and the open tried once more; the attempt count keeps this to a single retry. The refusal is
// left to the caller and not sent to the reporter.
int OpenRunTimeFile(std::string_view sjisPath, int flags, const char** refusal) {
  const std::string host = HostPath(sjisPath);
  const char* ignored = nullptr;
  if (!refusal) refusal = &ignored;
  for (int attempt = 0;; ++attempt) {
    int fd = OpenRegularFile(host, flags | O_NOFOLLOW, 0644, refusal);
    if (fd >= 0) return fd;
    struct stat st;
    // The link goes, not what it points to: the file is made afresh in the game folder.
    if (errno == ELOOP && (flags & O_CREAT) && attempt == 0 && ::lstat(host.c_str(), &st) == 0 &&
        S_ISLNK(st.st_mode) && ::unlink(host.c_str()) == 0)
      continue;
    return -1;
  }
}

FILE* OpenFile(std::string_view sjisPath, const char* mode) {
  std::string m;
  for (const char* c = mode; *c; ++c)
    if (*c != 't') m += *c;
  const bool plus = m.find('+') != std::string::npos;
  int flags = 0;
  switch (m.empty() ? 'r' : m[0]) {
    case 'r': flags = plus ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: errno = EINVAL; return nullptr;
  }
  const char* refusal = nullptr;
  int fd = OpenRegularFile(HostPath(sjisPath), flags, 0666, &refusal);
  if (fd < 0) {
    if (refusal) ReportRefusal(sjisPath, refusal);
    return nullptr;
  }
  FILE* f = ::fdopen(fd, m.c_str());
  // The stream owns the descriptor only once fdopen succeeds, so on failure it is closed here.
  if (!f) ::close(fd);
  return f;
}

// True for folders and dangling links too; IsRegularFile follows links and demands a file.
bool FileExists(std::string_view sjisPath) {
  if (sjisPath.empty()) return false;
  return Exists(HostPath(sjisPath));
}

bool IsRegularFile(std::string_view sjisPath) {
  struct stat st;
  return !sjisPath.empty() && ::stat(HostPath(sjisPath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(std::string_view sjisPath) {
  struct stat st;
  return !sjisPath.empty() && ::stat(HostPath(sjisPath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates the last component only, so its parent must exist. A folder already there counts as
// success, but a file under that name does not.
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

// A folder that cannot be opened gives the same empty list as an empty one. The order is whatever
// readdir yields, so callers needing a sorted list must sort it.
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

// Judges the text alone, without touching the disk, by tracking the depth below the starting
// folder. "a/../b" goes 1, 0, 1 and passes; "a/../../b" reaches -1 and fails, even though it goes
// down again afterwards.
bool IsConfinedDataName(std::string_view sjisName) {
  std::string p = NormalizeSeparators(sjisName);
  if (!p.empty() && p[0] == '/') return false;
  // A drive prefix is refused even without a slash, as in "C:name".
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

bool AcceptDataName(std::string_view sjisName) {
  if (IsConfinedDataName(sjisName)) return true;
  ReportRefusal(sjisName, "the name leads out of the game folder");
  return false;
}

namespace {

constexpr std::string_view kTemporaryMark = ".tmp";

// Digits only, no sign and no leading zero (as std::to_string writes them), at most `most`.
bool ParseDecimal(std::string_view digits, unsigned long long most, unsigned long long& value) {
  if (digits.empty() || digits.size() > 20 || (digits.size() > 1 && digits[0] == '0')) return false;
  value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    const unsigned long long d = static_cast<unsigned long long>(c - '0');
    // Tests before multiplying, so value cannot overflow. With a limit of 4194304, "4194304"
    // arrives with 419430 against (4194304 - 4) / 10 = 419430 and passes, while "4194305" compares
    // with 419429 and fails. The limit must be at least 9, or most - d would wrap.
    if (value > (most - d) / 10) return false;
    value = value * 10 + d;
  }
  return true;
}

}  // namespace

// For "save.dat", process 1234 and serial 0 this gives "save.dat.tmp1234_0". SaveTemporaryOwner
// parses this form, so the two must change together.
std::string SaveTemporaryName(const std::string& target, long pid, unsigned serial) {
  return target + std::string(kTemporaryMark) + std::to_string(pid) + "_" + std::to_string(serial);
}

// Returns the process id in the name, or 0 when the name does not have the exact form. The last
// mark is used, since the target's own name may contain ".tmp".
long SaveTemporaryOwner(std::string_view fileName) {
  const std::size_t mark = fileName.rfind(kTemporaryMark);
  if (mark == std::string_view::npos || mark == 0) return 0;
  const std::string_view rest = fileName.substr(mark + kTemporaryMark.size());
  const std::size_t bar = rest.find('_');
  if (bar == std::string_view::npos) return 0;
  unsigned long long pid = 0, serial = 0;
  // The kernel never gives a process id above 2^22.
  if (!ParseDecimal(rest.substr(0, bar), 1u << 22, pid) || pid == 0) return 0;
  if (!ParseDecimal(rest.substr(bar + 1), std::numeric_limits<unsigned>::max(), serial)) return 0;
  return static_cast<long>(pid);
}

// Returns the deleted names as the disk spells them, not converted to CP932.
std::vector<std::string> RemoveStaleSaveTemporaries(std::string_view sjisFolder) {
  std::vector<std::string> removed;
  const std::string dir = HostPath(sjisFolder);
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return removed;
  const int fd = ::dirfd(d);
  while (dirent* e = ::readdir(d)) {
    const long pid = SaveTemporaryOwner(e->d_name);
    if (pid <= 0) continue;
    // A process that is there (ours, another user's) may still be writing its save.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    struct stat st;
    if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    // Works relative to the open folder, as the check above does, so both refer to the same
    // directory.
    if (::unlinkat(fd, e->d_name, 0) == 0) removed.push_back(e->d_name);
  }
  ::closedir(d);
  return removed;
}

// The temporary stands beside the target, so the rename stays within one file system and replaces
// the old file in one step. Until then the old save is untouched, and any failure removes the
// temporary. The writer must leave the stream open.
bool WriteFileAtomically(std::string_view sjisPath, const std::function<bool(FILE*)>& writer) {
  static std::atomic<unsigned> counter{0};
  std::string target = HostPath(sjisPath);
  std::string temp = SaveTemporaryName(target, ::getpid(), counter++);
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  bool ok = writer(f);
  // The flush comes first because fsync sees only what has left the stdio buffer.
  ok = (std::fflush(f) == 0) && ok;
  if (ok) ::fsync(fileno(f));
  // fclose stands on the left of && so that the stream is closed even after an earlier failure.
  ok = (std::fclose(f) == 0) && ok;
  if (ok && std::rename(temp.c_str(), target.c_str()) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}

bool EnterProgramFolder(std::string& utf8Argument) {
  std::error_code ec;
  if (!utf8Argument.empty()) {
    const fs::path given(utf8Argument);
    // The name itself, or a numbered version of it ("Stage01.stg4" for "Stage01.stg4_000").
    bool there = fs::exists(given, ec);
    const fs::path parent = given.has_parent_path() ? given.parent_path() : fs::path(".");
    const std::string stem = given.filename().string();
    if (!there && !stem.empty() && fs::is_directory(parent, ec))
      for (const auto& entry : fs::directory_iterator(parent, ec))
        if (entry.path().filename().string().rfind(stem, 0) == 0) there = true;
    // Must happen before the chdir below, after which a relative name would point into the
    // program's folder.
    if (given.is_relative() && there) {
      fs::path absolute = fs::absolute(given, ec);
      if (!ec) utf8Argument = absolute.lexically_normal().string();
    }
  }
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return false;
  // readlink does not terminate its result; the size passed to it leaves room for this byte.
  self[n] = '\0';
  const fs::path folder = fs::path(self).parent_path();
  return ::chdir(folder.c_str()) == 0;
}

bool ReadWholeFile(std::string_view sjisPath, std::vector<unsigned char>& bytes, std::size_t maxBytes) {
  bytes.clear();
  FILE* f = OpenFile(sjisPath, "rb");
  if (!f) return false;
  // The reported size is only a hint: the file is read to its end, never past the limit.
  struct stat st;
  if (::fstat(fileno(f), &st) == 0 && st.st_size > 0)
    bytes.reserve(std::min<std::size_t>(static_cast<std::size_t>(st.st_size), maxBytes));
  unsigned char chunk[65536];
  bool ok = true;
  for (;;) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, f);
    if (got == 0) break;
    // A file of exactly maxBytes is accepted; one byte more is reported and refused.
    if (bytes.size() + got > maxBytes) {
      ReportRefusal(sjisPath, "larger than such a file can be");
      ok = false;
      break;
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  // fread returns 0 both at the end and on an error, so the stream is asked which it was. On
  // failure the partial contents are discarded.
  ok = ok && !std::ferror(f);
  std::fclose(f);
  if (!ok) bytes.clear();
  return ok;
}
