/*
 * Lets the player pick the renderer at start-up and keeps the choice in a small settings record.
 * RunStartDialogStep loads the record, runs the dialog unless dontAsk is set, and turns the stored
 * renderer into the caller's setting. The controls are bound to BootSettings by address, so the
 * record must outlive the dialog. Messages reach the object through CurrentStartDialog, which has
 * room for one dialog at a time.
 */
#include "ui/start_dialog.h"

#include <new>

#include "platform/desktop.h"
#include "runtime/window_requests.h"
#include "records/project_paths.h"
#include "records/system_data.h"
#include "records/system_ini.h"
#include "runtime/report_log.h"
#include "ui/dialog_resources.h"

BootSettingsRecord BootSettings;
StartDialog* CurrentStartDialog = nullptr;

BootSettingsRecord::BootSettingsRecord() {
  RegisterFields(WriteVersion);
  ClearFields();
  SetDefaults();
}

// The version is ignored, as the same two fields serve all versions. Clearing the tables first
// keeps a repeated call from registering the fields twice.
void BootSettingsRecord::RegisterFields(DataVersion) {
  ClearFieldTables();
  AddField32(&renderer);
  AddField32(&dontAsk);
}

void BootSettingsRecord::SetDefaults() {
  renderer = 1;
  dontAsk = 0;
}

StartDialog::StartDialog(WORD id, WindowBase* parent, int dialogTag, DialogHostLists* dialogHost) {
  Create(id, parent, dialogTag, dialogHost);
  checkBoxes.emplace_back(1004, &BootSettings.dontAsk);
  radios.emplace_back(1002, &BootSettings.renderer, 1);
  radios.emplace_back(1003, &BootSettings.renderer, 0);
  statics.emplace_back(1005);
  // Must be set before the dialog runs, since StartDialogProc answers FALSE to messages while it
  // is null.
  CurrentStartDialog = this;
  windowProc = StartDialogProc;
  SetGeometry(0, 0, 100, 100, 640, 480, 0, 0, 0, 0, 0, 0);
  POINT mainPos = parent ? parent->GetWindowPos() : POINT{};
  // Places the dialog relative to the middle of a 640 by 480 area. With the main window at (100,
  // 50) it goes to (233, 154) and the cursor to (414, 352); without a parent the sum starts from
  // (0, 0).
  initialX = static_cast<int>((mainPos.x + 320) - 187.0);
  initialY = static_cast<int>((mainPos.y + 240) - 136.0);
  // Over the "ゲーム開始" button of the dialog at that place.
  SetCursorPos(static_cast<int>(initialX + 181.9), static_cast<int>(initialY + 198.9));
}

StartDialog::~StartDialog() {
  // The test keeps the entry of a newer dialog when an older one is destroyed after it.
  if (CurrentStartDialog == this) CurrentStartDialog = nullptr;
}

LRESULT StartDialog::StartDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return CurrentStartDialog ? CurrentStartDialog->WndProc(hwnd, msg, wParam, lParam) : FALSE;
}

void StartDialog::OnInitDialog(WPARAM wParam, LPARAM lParam) {
  DialogBase::OnInitDialog(wParam, lParam);
  SetWindowTextA(hwnd, SystemData.title.c_str());
  for (RadioControl& r : radios) {
    r.Attach(this);
    // controls receives pointers to vector elements, so radios, checkBoxes and statics must not
    // grow after this: a reallocation would leave the pointers dangling.
    controls.push_back(&r);
  }
  for (CheckBoxControl& c : checkBoxes) {
    c.Attach(this);
    controls.push_back(&c);
  }
  for (StaticControl& s : statics) {
    s.Attach(this);
    controls.push_back(&s);
  }
  UpdateControls();
  if (SystemIni.English) {
    SetDlgItemString(hwnd, 1006, "Drawing mode");
    SetDlgItemString(hwnd, 1000, "Start");
    SetDlgItemString(hwnd, 1001, "Cancel");
    StaticControl* hint = nullptr;
    for (StaticControl& s : statics)
      if (s.attachId == 1005) hint = &s;
    if (hint)
      hint->SetText("Configure the detail settings at \"System.ini\".");
    else {
      ShowDebugErrorBoxF("コントロールID 【%u】 が見つかりません！", 1005u);
      RequestClose();
    }
    if (CheckBoxControl* box = FindControl(checkBoxes, 1004)) box->SetText("Do not ask this dialog again");
  }
  focusRedirect = 1;
}

void StartDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (!CommandAllowed(wParam)) return;
  DialogBase::OnCommand(wParam, lParam);
  switch (LowWord(wParam)) {
    case 1000:
      ReadControls();
      BootSettings.SaveFile(PathTable[kPathBoot]);  // a failed save is not reported
      Close(IDOK);
      break;
    case 1001:
      // 0 is the result RunStartDialogStep takes as quitting. Nothing is read from the controls or
      // saved on this path.
      Close(0);
      break;
    default:
      break;  // Escape (IDCANCEL) included: the dialog has no other way to end
  }
}

bool RunStartDialogStep(int& direct3d, WindowBase* mainWindow) {
  if (direct3d < 2) return true;
  BootSettings.LoadFile(PathTable[kPathBoot]);  // missing or unreadable: the values stay
  if (BootSettings.dontAsk == 0) {
    StartDialog* dialog = new (std::nothrow) StartDialog(kStartDialogResource, mainWindow, 1, &DialogHost);
    if (!dialog) {
      ReportOutOfMemory();
      return false;
    }
    int result = dialog->RunModal(0);
    delete dialog;
    // Returns before direct3d is written, so the caller still has its old value.
    if (result == 0) return false;
  }
  // A renderer value other than 1, for instance one loaded from the file, counts as DirectDraw.
  direct3d = BootSettings.renderer == 1 ? 1 : 0;
  return true;
}
