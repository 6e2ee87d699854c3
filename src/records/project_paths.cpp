/*
 * Holds the tables of game-relative paths and does the start-up work on them: copying the sample
 * project into place, creating the fixed folders and clearing the temporaries of broken-off saves.
 * Table entries use backslashes and are passed on in that form; CreateDefaultData also turns them
 * into host paths, because it walks the tree with std::filesystem. It has to run before
 * CreateStartupFolders, which creates "data" itself: once that folder exists, CreateDefaultData
 * takes the project as ready and copies nothing.
 */
#include "records/project_paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/encoding.h"
#include "platform/messages.h"
#include "platform/path_layer.h"
#include "runtime/report_log.h"
#include "runtime/text_helpers.h"

// PathIndex addresses these entries by position, so an entry inserted in the middle shifts all
// later ones and the enum has to follow. The compiler rejects too many entries, but one too few
// just leaves an empty string at the end.
const std::string PathTable[kPathTableSize] = {
    "data\\",
    "default\\",
    "data\\stg4\\old_ver\\",
    "data\\work\\",
    "e_data\\EditConfig.dat",
    "data\\PrjOption.dat",
    "default\\PrjOption.dat",
    "data\\CommonPalette.cplt4",
    "default\\CommonPalette.cplt4",
    "data\\GValInfo.dat",
    "default\\GValInfo.dat",
    "data\\stg4\\Default.stg4_***",
    "default\\stg4\\Default.stg4_***",
    "data\\WorldMap.dat",
    "default\\WorldMap.dat",
    "data\\database\\AnimeSet.dat",
    "default\\database\\AnimeSet.dat",
    "data\\database\\Anime.dat",
    "default\\database\\Anime.dat",
    "data\\database\\Bmp_CharaExc.dat",
    "default\\database\\Bmp_CharaExc.dat",
    "data\\database\\SwordType.dat",
    "default\\database\\SwordType.dat",
    "data\\database\\Effect.dat",
    "default\\database\\Effect.dat",
    "data\\database\\CharaEffect.dat",
    "default\\database\\CharaEffect.dat",
    "data\\database\\ScrEffect.dat",
    "default\\database\\ScrEffect.dat",
    "data\\database\\Picture.dat",
    "default\\database\\Picture.dat",
    "data\\database\\Sound.dat",
    "default\\database\\Sound.dat",
    "data\\database\\Bgm.dat",
    "default\\database\\Bgm.dat",
    "data\\System.dat",
    "default\\System.dat",
    "data\\stg4\\c",
    "user_data\\story\\",
    "user_data\\challenge\\",
    "user_data\\free\\",
    "user_data\\story\\Story",
    "user_data\\challenge\\Challenge.dat",
    "user_data\\Option.dat",
    "user_data\\",
    "user_data\\KeyConfig.dat",
    "user_data\\Boot.dat",
    "user_data\\Window.dat",
};

const std::string FileExtensions[kFileExtensionCount] = {"cplt4", "stg4", "plt4", "rkg"};

// Parents stand before their subfolders, such as "data\stg4" before "data\stg4\old_ver". The loops
// below stop at the closing null, not at the count.
const char* const StartupFolders[kStartupFolderCount + 1] = {
    "user_data",     "user_data\\story", "user_data\\challenge", "user_data\\free",    "user_data\\rpl4",
    "data",          "data\\database",   "data\\stg4",           "data\\stg4\\old_ver", "data\\work",
    "data\\plt4",    "bmp",              "bmp\\back",            "bmp\\chara_sp",      "bmp\\effect",
    "bmp\\picture",  "bmp\\sword",       "bmp\\convert",         "bmp\\plt",           "bmp\\hbt",
    "wave",          "bgm",              nullptr,
};

const std::string ColourNames[kColourNameCount] = {"なし", "白", "黒", "赤", "緑", "青",
                                                   "黄", "赤紫", "青紫", "4色", ""};

// The folder name without its trailing backslash.
static std::string FolderName(const std::string& path) {
  std::string name = path;
  // "data\" becomes "data", so that appending ".copying" names a sibling folder and not an entry
  // inside "data".
  if (!name.empty() && name.back() == '\\') name.pop_back();
  return name;
}

namespace {
// One file copied byte for byte; the error of the step that failed (a full disk shows as such).
std::error_code CopyOneFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return {errno, std::generic_category()};
  // O_EXCL turns an existing target into an error instead of overwriting it.
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) {
    // close may change errno, so the cause is saved first.
    const int e = errno;
    ::close(in);
    return {e, std::generic_category()};
  }
  int error = 0;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got < 0) error = errno;
      break;
    }
    // write may take only part of the buffer: with 65536 bytes read and 40000 written, the next
    // round sends the remaining 25536 from that offset.
    for (ssize_t done = 0; done < got && !error;) {
      const ssize_t n = ::write(out, buffer + done, static_cast<size_t>(got - done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) error = n < 0 ? errno : EIO;
      else done += n;
    }
    if (error) break;
  }
  // Some file systems report a failed write only at close, so its result counts too, unless an
  // earlier error is already held.
  if (::close(out) != 0 && !error) error = errno;
  ::close(in);
  return {error, std::generic_category()};
}

bool CloseRequestPending(HWND owner) {
  MSG msg;
  // The message is only looked at, not taken. Without an owner window this is false and the copy
  // runs to its end.
  return owner && PeekMessage(&msg, owner, WM_CLOSE, WM_CLOSE, PM_NOREMOVE);
}
}  // namespace

int CreateDefaultData(HWND owner) {
  const std::string data = FolderName(PathTable[kPathData]);
  const std::string source = FolderName(PathTable[kPathDefault]);
  if (DirectoryExists(data)) return kDefaultDataReady;
  if (!DirectoryExists(source)) return kDefaultDataFailed;
  int answer = ShowMessageBox("データが存在しません！デフォルトデータを作成しますか？\n",
                              "デフォルトデータ作成の確認", MB_YESNO);
  if (answer == IDNO) return kDefaultDataFailed;

  // Copy beside "data" under a name of its own, file by file, then rename in one step. A close
  // request stops the copy between files; a stopped or failed copy leaves nothing behind.
  namespace fs = std::filesystem;
  const fs::path from = HostPath(source);
  const fs::path work = fs::path(HostPath(data)).concat(".copying");
  std::error_code ec;
  // Clears what a killed run may have left, since CopyOneFile refuses a target that exists.
  fs::remove_all(work, ec);
  ec.clear();
  bool stopped = false;
  if (fs::create_directory(work, ec)) {
    // A folder is visited before its contents, so the target folder is there by the time its files
    // are copied.
    for (fs::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
      if (CloseRequestPending(owner)) {
        stopped = true;
        break;
      }
      // For example, "database/Sound.dat" below "default" lands at "database/Sound.dat" below
      // "data.copying".
      const fs::path target = work / fs::relative(it->path(), from, ec);
      if (ec) break;
      if (it->is_directory(ec))
        fs::create_directory(target, ec);
      else if (!ec)
        ec = CopyOneFile(it->path(), target);
      if (ec) break;  // the next step would clear it
    }
  }
  if (!stopped && !ec && RenamePath(data + ".copying", data)) return kDefaultDataReady;
  // Stays 0 when only the rename failed, which then gives kDefaultDataFailed.
  const int cause = ec.value();
  std::error_code ignored;
  fs::remove_all(work, ignored);
  if (stopped) return kDefaultDataStopped;
  WriteReport("%s を %s へコピーできませんでした（%s）", source.c_str(), data.c_str(),
              ec ? ec.message().c_str() : "rename failed");
  return cause == ENOSPC || cause == EDQUOT ? kDefaultDataNoSpace : kDefaultDataFailed;
}

void CreateStartupFolders() {
  for (int i = 0; StartupFolders[i]; ++i) CreateDirectoryPath(StartupFolders[i]);
}

void RemoveInterruptedSaveTemporaries() {
  for (int i = 0; StartupFolders[i]; ++i)
    for (const std::string& name : RemoveStaleSaveTemporaries(StartupFolders[i]))
      WriteReport("中断された保存の一時ファイル %s\\%s を削除しました", StartupFolders[i], Utf8ToCp932(name).c_str());
}

std::string ChallengeStageFileName(int stageNumber) {
  std::string name;
  // The width 2 is a minimum: stage 7 gives "07", while 100 stays "100".
  FormatString(name, "%s%02d-1.%s", PathTable[kPathChallengeStagePrefix].c_str(), stageNumber,
               FileExtensions[1].c_str());
  return name;
}
