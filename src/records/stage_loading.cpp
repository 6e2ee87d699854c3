#include "records/stage_loading.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>

#include "runtime/window_requests.h"
#include "platform/messages.h"
#include "platform/path_layer.h"
#include "records/project_paths.h"
#include "records/record_base.h"
#include "records/stage_data.h"
#include "runtime/report_log.h"
#include "runtime/thread.h"
#include "runtime/text_helpers.h"

namespace {

// Raised by the waiting caller to make the reader stop at its next read; the load then fails.
std::atomic<bool> stopLoading{false};

// Runs the loader routine on LoaderThread while the calling thread dispatches its window
// messages. Returns false when the thread could not start or a WM_QUIT arrived: the reader is
// then stopped at its next read, and the quit is posted again once the loader has ended, so the
// caller's own loop still receives it.
bool RunLoaderWhilePumping() {
  stopLoading = false;
  if (!LoaderThread.Start(LoadStageThread, nullptr)) return false;
  bool quit = false;
  WPARAM quitCode = 0;
  for (;;) {
    MSG msg;
    while (!quit && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        TraceF("msg.message == WM_QUIT");
        quit = true;
        quitCode = msg.wParam;
      } else {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
    if (quit || !LoaderThread.Running()) break;
    WaitMessageTimeout(5);
  }
  if (quit) stopLoading = true;
  LoaderThread.Exit();
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
  return !quit;
}

}  // namespace

unsigned LoadStageThread(void*) {
  RecordFile* file = OpenRecordFileForRead(CurrentStage.stagePath.c_str());
  if (!file) return 0;
  file->SetCancelFlag(&stopLoading);
  // Read into a copy: a damaged or stopped read leaves the working stage as it was.
  auto work = std::make_unique<StageData>(CurrentStage);
  if (!file->Damaged()) work->Load(*file);
  const bool damaged = file->Damaged(), cancelled = file->Cancelled();
  if (damaged && !cancelled) ReportDamagedFile(file->Path(), file->DamageReason());
  CloseRecordFile(file);
  // A stop that came after the last read still keeps the working stage as it was.
  if (damaged || stopLoading) return 0;
  CurrentStage = *work;
  CurrentStage.loaded = 1;
  return 1;
}

int CheckStageFile(const char* path) {
  FILE* fp = OpenFile(path ? path : "", "rb");
  if (!fp) return 1;  // the load reports it
  int32_t version = 0, marker = 0;
  bool markerRead = false;
  const bool versionRead = std::fread(&version, 4, 1, fp) == 1;
  if (versionRead && static_cast<DataVersion>(version) >= 174)
    markerRead = std::fseek(fp, -4, SEEK_END) == 0 && std::ftell(fp) >= 4 && std::fread(&marker, 4, 1, fp) == 1;
  std::fclose(fp);
  if (!versionRead || static_cast<DataVersion>(version) < 174) return 1;
  if (markerRead && marker == StageEndMarker) return 1;
  ShowErrorBoxF("ステージファイル %s が破損しています！", path);
  RequestClose();
  return 0;
}

int LoadStageFile(const char* path, int nameFlag, StageData* copyTarget) {
  const std::string previousPath = CurrentStage.stagePath;
  const int32_t previousFlag = CurrentStage.nameFlag;
  auto fail = [&] {
    CurrentStage.stagePath = previousPath;
    CurrentStage.nameFlag = previousFlag;
    return 0;
  };
  CurrentStage.nameFlag = nameFlag;
  std::string stagePath = path ? path : "";
  if (nameFlag) {
    std::string found;
    if (!FindNumberedFileString(found, stagePath, FileExtensions[1].c_str())) return fail();
    stagePath = found;
  }
  MakeRelativePathString(stagePath);
  CurrentStage.stagePath = stagePath;
  if (!CheckStageFile(stagePath.c_str())) return fail();

  CurrentStage.loaded = 0;
  if (!RunLoaderWhilePumping()) return fail();
  if (!CurrentStage.loaded) {
    ShowErrorBoxF("ステージファイル %s の読み込みに失敗しました！", stagePath.c_str());
    return fail();
  }
  if (!HasHeroPlacement(CurrentStage)) {
    ShowErrorBoxF("主人公が配置されていないのでプレイできません！");
    RequestClose();
    return 0;
  }
  if (!copyTarget) return 1;
  copyTarget->CopySettingsFrom(CurrentStage);
  copyTarget->placedBlocks.clear();
  copyTarget->placedCharacters.clear();
  copyTarget->placedItems.clear();
  copyTarget->paletteBlocks.clear();
  copyTarget->paletteCharacters.clear();
  copyTarget->paletteItems.clear();
  return 1;
}
