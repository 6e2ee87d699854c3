/*
 * Input is kept as two run-length streams, directions and buttons, which grow frame by frame and
 * are later played back through separate cursors. A file holds the stage, the record and the
 * progress snapshot in that order, and the reader takes them in the same order. Reading works on
 * copies first, so the live stage, record and progress change only after the whole file has passed
 * its checks. The hot keys and the load request send requests to the main window, whose handlers
 * at the end of the code do the dialogs and file work. The cursors belong to the record, so
 * playback starts from the beginning only after they are zeroed.
 */
#include "play/replays.h"

#include <cstring>
#include <memory>

#include "runtime/window_requests.h"
#include "scene/scene_manager.h"
#include "gfx/dd_recovery.h"
#include "platform/clock.h"
#include "platform/gtk_dialog.h"
#include "platform/input_devices.h"
#include "platform/messages.h"
#include "platform/path_layer.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "records/user_data.h"
#include "runtime/player_input.h"
#include "runtime/report_log.h"
#include "records/system_ini.h"
#include "runtime/text_helpers.h"
#include "runtime/thread.h"
#include "ui/file_dialogs.h"

ReplayRecord CurrentReplay;
ReplayRecord PreviousReplay;

namespace {

// The trailing separator is needed because the file name is appended directly.
constexpr const char* kReplayFolder = "user_data\\rpl4\\";

// Frames left before the empty-replay warning may sound again.
int emptyReplayWait = 0;

template <class T>
bool LoadStream(RecordFile& file, std::vector<T>& list) {
  return LoadValueList(file, list);
}

}  // namespace

ReplayRecord::ReplayRecord() { RegisterFields(WriteVersion); }

ReplayRecord::ReplayRecord(const ReplayRecord& other) : DataRecord() { *this = other; }

// The cursors are copied too, so a copy taken in the middle of playback goes on from the same
// frame.
ReplayRecord& ReplayRecord::operator=(const ReplayRecord& other) {
  if (this == &other) return *this;
  DataRecord::operator=(other);
  directionValues = other.directionValues;
  buttonValues = other.buttonValues;
  directionRuns = other.directionRuns;
  buttonRuns = other.buttonRuns;
  seed = other.seed;
  directionIndex = other.directionIndex;
  buttonIndex = other.buttonIndex;
  directionFramesUsed = other.directionFramesUsed;
  buttonFramesUsed = other.buttonFramesUsed;
  return *this;
}

// Only the seed goes through the field table. Load, Save and ClearReplayRecord handle the streams
// themselves, so a new stream has to be added in all three and in the assignment.
void ReplayRecord::RegisterFields(DataVersion) {
  ClearFieldTables();
  AddField(&seed);
}

// The streams are read in the order Save writes them. Reading stops at the first one that fails,
// because the next would start at the wrong position.
void ReplayRecord::Load(RecordFile& file) {
  DataRecord::Load(file);
  if (file.Damaged()) return;
  if (!LoadStream(file, directionValues) || !LoadStream(file, buttonValues) || !LoadStream(file, directionRuns) ||
      !LoadStream(file, buttonRuns))
    return;
  if (directionValues.size() != directionRuns.size() || buttonValues.size() != buttonRuns.size()) {
    file.MarkDamaged("replay streams of different lengths");
    return;
  }
  // PlayRun counts a frame before it compares, so it would play a run of 0 as one frame. Such a
  // run is refused here instead.
  for (const std::vector<int32_t>* runs : {&directionRuns, &buttonRuns})
    for (int32_t frames : *runs)
      if (frames < 1) {
        file.MarkDamaged("replay run shorter than one frame");
        return;
      }
  directionIndex = buttonIndex = directionFramesUsed = buttonFramesUsed = 0;
}

void ReplayRecord::Save(RecordFile& file) {
  DataRecord::Save(file);
  SaveValueList(file, directionValues);
  SaveValueList(file, buttonValues);
  SaveValueList(file, directionRuns);
  SaveValueList(file, buttonRuns);
}

std::string ReplayExtension() {
  std::string extension;
  FormatString(extension, "rpl4_%s", "693");
  return extension;
}

namespace {
// Frames with the directions 0, 0, 4 become the values {0, 4} and the runs {2, 1}. Both lists grow
// together, which keeps them the same length as Load requires.
void AppendRun(std::vector<int16_t>& values, std::vector<int32_t>& runs, int16_t v) {
  if (!values.empty() && !runs.empty() && values.back() == v) {
    ++runs.back();
  } else {
    values.push_back(v);
    runs.push_back(1);
  }
}

// One stream's step; the index moves on once the run's frames are used.
int16_t PlayRun(const std::vector<int16_t>& values, const std::vector<int32_t>& runs, int32_t& index,
                int32_t& used) {
  // The value is taken before the cursor moves, so the last frame of a run still returns that
  // run's value. With a run of 3, the third call resets the used count to 0 and moves the index
  // on. The caller must have checked the index.
  const int16_t v = values[static_cast<size_t>(index)];
  const int32_t length = static_cast<size_t>(index) < runs.size() ? runs[static_cast<size_t>(index)] : 1;
  if (++used >= length) {
    used = 0;
    ++index;
  }
  return v;
}
}  // namespace

// Call it once per frame: the run lengths count calls, not time. The casts to 16 bits here and
// back in PlayReplayFrame keep all sixteen bits, the top one included.
void RecordReplayFrame(ReplayRecord& record, const PlayerInput& input) {
  AppendRun(record.directionValues, record.directionRuns, static_cast<int16_t>(input.Directions));
  AppendRun(record.buttonValues, record.buttonRuns, static_cast<int16_t>(input.Buttons));
}

// Both cursors are checked before either stream moves, so at the end the input stays as it was and
// the streams remain in step.
int PlayReplayFrame(ReplayRecord& record, PlayerInput& input) {
  if (record.directionIndex < 0 || record.buttonIndex < 0 ||
      static_cast<size_t>(record.directionIndex) >= record.directionValues.size() ||
      static_cast<size_t>(record.buttonIndex) >= record.buttonValues.size())
    return 1;
  input.Directions = static_cast<uint16_t>(
      PlayRun(record.directionValues, record.directionRuns, record.directionIndex, record.directionFramesUsed));
  input.Buttons = static_cast<uint16_t>(
      PlayRun(record.buttonValues, record.buttonRuns, record.buttonIndex, record.buttonFramesUsed));
  return 0;
}

void CopyReplayRecord(ReplayRecord& target, const ReplayRecord& source) { target = source; }

void ClearReplayRecord(ReplayRecord& record) {
  record.ClearFields();
  record.directionValues.clear();
  record.buttonValues.clear();
  record.directionRuns.clear();
  record.buttonRuns.clear();
  record.directionIndex = record.buttonIndex = record.directionFramesUsed = record.buttonFramesUsed = 0;
}

// ReadStageOrReplayFile depends on this order. The result comes from closing the file, so a
// failure there also counts as a failed write.
int WriteReplayFile(ReplayRecord& record, const char* path, StageData& stage, StageData& settings,
                    SaveData& snapshot) {
  RecordFile* file = OpenRecordFileForWrite(path);
  if (!file) return 0;
  stage.SaveStageForReplay(*file, settings);
  record.Save(*file);
  snapshot.Save(*file);
  return CloseRecordFile(file);
}

int ReadStageOrReplayFile(ReplayRecord& record, const char* path, StageData& stage, StageData& settingsTarget,
                          SaveData& snapshotTarget) {
  ScopedRecordFile file(OpenRecordFileForRead(path));
  if (!file) return 0;
  // The version is kept in a local so that every check below uses the value that was set when this
  // file was opened.
  const DataVersion version = ReadVersion;
  // All parts are loaded into copies. A file that turns out damaged in its last part therefore
  // leaves the caller's stage, record and snapshot as they were.
  auto workStage = std::make_unique<StageData>(stage);
  ReplayRecord workRecord;
  auto workSnapshot = std::make_unique<SaveData>(snapshotTarget);
  if (!file->Damaged()) workStage->Load(*file.get());
  if (!file->Damaged() && version >= 174) {
    // The stage part closes with its marker; without it the rest cannot be where it belongs.
    int32_t marker = 0;
    const auto& bytes = file->Contents();
    // The marker is the last four bytes the stage part consumed. With fewer than four bytes read
    // it stays 0.
    if (file->Position() >= 4) std::memcpy(&marker, bytes.data() + file->Position() - 4, 4);
    if (marker != StageEndMarker) file->MarkDamaged("stage part without its end marker");
  }
  if (!file->Damaged()) workRecord.Load(*file.get());
  if (!file->Damaged() && version >= 173) workSnapshot->Load(*file.get());
  if (!file->Damaged() && !HasHeroPlacement(*workStage)) file->MarkDamaged("no hero placed");
  if (file->Damaged()) {
    // A cancelled read also returns 0, but without a report.
    if (!file->Cancelled()) ReportDamagedFile(file->Path(), file->DamageReason());
    return 0;
  }
  file.Close();
  // The assignment below would overwrite the path and name flag with those of the work copy, so
  // the target's own are put back. LoadReplayForRequest sets the new path afterwards.
  const std::string stagePath = stage.stagePath;
  const int32_t nameFlag = stage.nameFlag;
  stage = *workStage;
  stage.stagePath = stagePath;
  stage.nameFlag = nameFlag;
  stage.loaded = 1;
  // The settings target receives the stage's settings, and its placed objects and palettes are
  // then emptied.
  settingsTarget.CopySettingsFrom(stage);
  settingsTarget.placedBlocks.clear();
  settingsTarget.placedCharacters.clear();
  settingsTarget.placedItems.clear();
  settingsTarget.paletteBlocks.clear();
  settingsTarget.paletteCharacters.clear();
  settingsTarget.paletteItems.clear();
  record = workRecord;
  // For versions below 173 the snapshot target keeps its earlier contents.
  if (version >= 173) snapshotTarget = *workSnapshot;
  return 1;
}

std::string ProposeReplayFileName(const std::string& stageName) {
  if (stageName.empty()) return std::string();
  std::string name;
  ReplaceExtensionString(name, stageName, ReplayExtension().c_str());
  StripDirectoryString(name);
  // The folder stays in the name during the search, because FileExists needs the path, and is
  // stripped before returning.
  std::string base = kReplayFolder + name;
  std::string candidate;
  for (int a = 0; a <= 8; ++a)
    for (int b = 0; b <= 8; ++b) {
      InsertNumberSuffixString(candidate, base, a, b);
      if (!FileExists(candidate)) {
        StripDirectoryString(candidate);
        return candidate;
      }
    }
  StripDirectoryString(candidate);
  return candidate;
}

int ChooseReplayFileName(std::string& out, const std::string& stageName) {
  const std::string extension = ReplayExtension();
  char file[MAX_PATH] = {};
  const std::string proposed = ProposeReplayFileName(stageName);
  // The buffer starts zeroed and at most MAX_PATH - 1 characters are copied, so it stays
  // terminated even when the name is cut.
  std::strncpy(file, proposed.c_str(), MAX_PATH - 1);
  std::string filter;
  FormatString(filter, "ReplayFile ( *.%s )", extension.c_str());
  // The dialog filter is a list of strings each ended by a zero, with one more zero closing the
  // list: the label, the pattern, then the end. The zeros are pushed one by one because a format
  // string would stop at them.
  filter.push_back('\0');
  AppendFormat(filter, "*.%s", extension.c_str());
  filter.push_back('\0');
  filter.push_back('\0');
  // The dialog mode is on only around the dialog and is switched off before the result is looked
  // at, so cancelling restores it too.
  DDSetDialogMode(1);
  const int chosen = SaveFileDialog(GetActiveWindow(), file, kReplayFolder,
                                    SystemIni.English ? "Save replay file" : "リプレイファイルの保存", filter.c_str(),
                                    extension.c_str(), 1);
  DDSetDialogMode(0);
  if (!chosen) return 0;
  out = file;
  return 1;
}

int ReplayHotKeys() {
  if (SceneManager.TitleItem == 4 || !SystemData.recordReplays) return 0;
  // The wait runs down on every call that gets this far, key or no key. After a warning sets it to
  // 60, a key held down sounds again on the 60th call after it.
  if (emptyReplayWait > 0) --emptyReplayWait;
  int which = -1;
  // The high bit of GetAsyncKeyState means the key is down now. F1 wins when both keys are held.
  if (GetAsyncKeyState(VK_F1) & 0x8000)
    which = 0;
  else if (GetAsyncKeyState(VK_F2) & 0x8000)
    which = 1;
  if (which < 0) return 0;
  const ReplayRecord& record = which == 0 ? CurrentReplay : PreviousReplay;
  if (record.directionValues.empty()) {
    if (emptyReplayWait <= 0) {
      RequestSound(3);
      emptyReplayWait = 60;
    }
    return 0;
  }
  RequestSound(1);
  // The outcome of the request is not looked at here, so 1 means that a save was asked for, even
  // if the dialog is then cancelled.
  SendDialogRequest(WindowRequest::SaveReplay, static_cast<WPARAM>(which), FileRequestDone);
  return 1;
}

// The accepted flag is read only after the request has been sent, as it tells how that request
// ended.
int RequestReplayLoad() {
  SendDialogRequest(WindowRequest::LoadReplayDialog, 0, FileRequestDone);
  return FileRequestAccepted.load();
}

bool LoadReplayForRequest(const char* path) {
  if (!ReadStageOrReplayFile(CurrentReplay, path, CurrentStage, StageOriginal, GameProgress)) {
    ShowErrorBoxF("ステージファイル %s の読み込みに失敗しました！", path);
    return false;
  }
  CurrentStage.stagePath = path;
  return true;
}

bool ChooseReplayFileNameForRequest(char* path, int size) {
  std::string chosen;
  if (size <= 0 || !ChooseReplayFileName(chosen, GameProgress.currentStageName)) return false;
  // strncpy adds no terminator when the name fills the buffer, so the last byte is set by hand.
  // The size check above keeps size - 1 from going below zero.
  std::strncpy(path, chosen.c_str(), static_cast<size_t>(size) - 1);
  path[size - 1] = '\0';
  return true;
}

bool WriteReplayForRequest(int previous, const char* path) {
  // A record must be saved with the snapshot from the start of the same attempt. The stage is the
  // current one for both attempts, which is why a change of stage clears both records.
  ReplayRecord& record = previous ? PreviousReplay : CurrentReplay;
  SaveData& snapshot = previous ? PreviousReplayStart : CurrentReplayStart;
  if (WriteReplayFile(record, path, CurrentStage, StageOriginal, snapshot)) return true;
  WriteReport("%s の保存に失敗しました", path);
  RequestSound(3);
  return false;
}
