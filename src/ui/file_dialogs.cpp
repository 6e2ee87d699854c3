/*
 * Shows the open and save file choosers and passes the chosen path back. AskStageFile and
 * AskReplayFile go through AskOpen, which puts dialog mode around OpenFileDialog; the open and
 * save functions each fill a parameter block and hold a palette guard while the chooser is up. The
 * result arrives in the caller's buffer, and OpenFileDialog can also split a multiple choice into
 * full paths.
 */
#include "ui/file_dialogs.h"

#include <cstring>
#include <vector>

#include "runtime/window_requests.h"
#include "platform/gtk_file_chooser.h"
#include "gfx/dd_device.h"
#include "gfx/dd_recovery.h"

namespace {

// The start folders passed below are relative paths and so depend on the current directory, which
// OFN_NOCHANGEDIR asks the chooser to leave as it was.
constexpr DWORD kOpenFlags =
    OFN_EXPLORER | OFN_NONETWORKBUTTON | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
constexpr DWORD kSaveFlags = kOpenFlags | OFN_ALLOWMULTISELECT | OFN_OVERWRITEPROMPT;

// The patterns match the numbered files ("name.stg4_693"), whatever their number.
const char kStageFilter[] = "StageFile ( *.stg4_*;*.rpl4_* )\0*.stg4_*;*.rpl4_*\0";
// The literal's own terminator follows the written NUL and gives the second NUL that closes the
// list.
const char kReplayFilter[] = "ReplayFile ( *.rpl4_* )\0*.rpl4_*\0";

// On an 8-bit software display entry 0 of the display palette is black while a file dialog
// is shown, and comes back from the working palette afterwards, confirmed or cancelled.
class EightBitPaletteBlack {
 public:
  // The answer is kept in active_ so that the destructor undoes exactly what was done here, even
  // if the display changes in between.
  EightBitPaletteBlack() : active_(DDHasDisplayPalette()) {
    if (!active_) return;
    PALETTEENTRY black{};
    DDSetDisplayPaletteEntries(0, 1, &black);
  }
  ~EightBitPaletteBlack() {
    if (active_) DDSetDisplayPaletteEntries(0, 1, &WorkPalette[0]);
  }
  EightBitPaletteBlack(const EightBitPaletteBlack&) = delete;
  EightBitPaletteBlack& operator=(const EightBitPaletteBlack&) = delete;

 private:
  bool active_;
};

// path is written only after a confirmed choice, so a cancel leaves the caller's old value. Dialog
// mode is switched off before the result is looked at, so it ends either way.
bool AskOpen(std::string& path, const char* folder, const char* title, const char* filter) {
  char file[MAX_PATH];
  DDSetDialogMode(1);
  int chosen = OpenFileDialog(MainWindowHandle, file, MAX_PATH, folder, title, filter, nullptr, 0);
  DDSetDialogMode(0);
  if (chosen) path = file;
  return chosen != 0;
}

}  // namespace

int OpenFileDialog(HWND owner, char* file, int size, const char* initialDir, const char* title, const char* filter,
                   const char* defaultExt, int multiSelect, std::list<std::string>* names) {
  if (!file || size <= 0) return 0;
  std::memset(file, 0, static_cast<size_t>(size));
  FileDialogParams p;
  p.owner = owner;
  p.filter = filter;
  p.file = file;
  p.fileSize = static_cast<DWORD>(size);
  p.initialDir = initialDir;
  p.title = title;
  p.defaultExt = defaultExt;
  p.flags = kOpenFlags | (multiSelect ? OFN_ALLOWMULTISELECT : 0);
  {
    // The inner block ends the guard before the names are split; the early return on a cancel runs
    // its destructor as well.
    EightBitPaletteBlack palette;
    if (!GetOpenFileNameA(&p)) return 0;
  }
  // A single choice is one full path. With several, the buffer holds the folder, then the bare
  // names, then an empty string: "C:\d", "a", "b" becomes "C:\d\a" and "C:\d\b".
  if (names) {
    std::vector<std::string> parts;
    for (const char* s = file; s < file + size && *s; s += std::strlen(s) + 1) parts.emplace_back(s);
    if (parts.size() == 1) {
      names->push_back(parts[0]);
    } else if (parts.size() > 1) {
      // insert returns the first new element, so entries already in the list get no folder put
      // before them.
      auto first = names->insert(names->end(), parts.begin() + 1, parts.end());
      for (auto it = first; it != names->end(); ++it) *it = parts[0] + "\\" + *it;
    }
  }
  return 1;
}

int SaveFileDialog(HWND owner, char* file, const char* initialDir, const char* title, const char* filter,
                   const char* defaultExt, int keepName) {
  if (!file) return 0;
  if (!keepName) std::memset(file, 0, MAX_PATH);
  FileDialogParams p;
  p.owner = owner;
  p.filter = filter;
  p.file = file;
  p.fileSize = MAX_PATH;
  p.initialDir = initialDir;
  p.title = title;
  p.defaultExt = defaultExt;
  p.flags = kSaveFlags;
  EightBitPaletteBlack palette;
  return GetSaveFileNameA(&p) ? 1 : 0;
}

bool AskStageFile(std::string& path, int english) {
  return AskOpen(path, "data\\stg4\\", english ? "Load stage file" : "ステージファイルの読み込み", kStageFilter);
}

bool AskReplayFile(std::string& path, int english) {
  return AskOpen(path, "user_data\\rpl4", english ? "Load replay file" : "リプレイファイルの読み込み", kReplayFilter);
}
