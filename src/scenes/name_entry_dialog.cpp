/*
 * Lets the player edit a short name in a modal dialog, writing into a string that belongs to the
 * options record or the play scene. The constructor picks that string once, OnInitDialog binds it
 * to edit control 1003, and OnCommand copies the typed text back when OK is chosen. Messages reach
 * the object through the global CurrentNameEntryDialog, so the code is built for one such dialog
 * at a time.
 */
#include "scenes/name_entry_dialog.h"

#include <new>

#include "runtime/program_state.h"
#include "runtime/window_requests.h"
#include "runtime/window_requests.h"
#include "scene/scene_manager.h"
#include "gfx/dd_device.h"
#include "platform/desktop.h"
#include "play/play_scene.h"
#include "records/user_data.h"
#include "records/system_ini.h"
#include "ui/dialog_resources.h"

NameEntryDialog* CurrentNameEntryDialog = nullptr;

std::string* NameEntryTarget() {
  if (SceneManager.TitleItem == 5) return &OptionData.rankingName;
  if (CurrentPlayScene) return &CurrentPlayScene->RankingName;
  return nullptr;
}

NameEntryDialog::NameEntryDialog(WORD id, WindowBase* parent, int dialogTag, DialogHostLists* dialogHost,
                                 POINT clientOrigin) {
  Create(id, parent, dialogTag, dialogHost);
  // The static procedure gets no object argument and finds the dialog through this pointer, so it
  // must be set before RunModal.
  CurrentNameEntryDialog = this;
  windowProc = NameEntryDialogProc;
  SetGeometry(0, 0, 100, 100, 640, 480, 0, 0, 0, 0, 0, 0);
  int x = 240, y = 220;
  // In a window the position is relative to the client area: an origin of (100, 50) turns 240, 220
  // into 340, 270.
  if (DDWindowed) {
    x += clientOrigin.x;
    y += clientOrigin.y;
  }
  initialX = x;
  initialY = y;
  SetCursorPos(x + 80, y + 65);
  name = NameEntryTarget();
  edits.emplace_back();
}

NameEntryDialog::~NameEntryDialog() {
  if (CurrentNameEntryDialog == this) CurrentNameEntryDialog = nullptr;
}

LRESULT NameEntryDialog::NameEntryDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return CurrentNameEntryDialog ? CurrentNameEntryDialog->WndProc(hwnd, msg, wParam, lParam) : FALSE;
}

void NameEntryDialog::OnInitDialog(WPARAM wParam, LPARAM lParam) {
  DialogBase::OnInitDialog(wParam, lParam);
  static std::string unbound;
  EditBinding binding;
  binding.Set(1003, name ? name : &unbound, 3, 1);
  // controls keeps pointers into edits, so edits must not grow or shrink after this loop.
  for (EditControl& edit : edits) {
    edit.Bind(this, binding);
    controls.push_back(&edit);
  }
  UpdateControls();
  HWND item = GetDlgItem(hwnd, 1003);
  SetFocus(item);
  // Selects the whole text, so the first typed character replaces the old name.
  SendMessage(item, EM_SETSEL, 0, 0x7fffffff);
  if (SystemIni.English) SetDlgItemString(hwnd, 1007, "     Name");
}

void NameEntryDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (!CommandAllowed(wParam)) return;
  DialogBase::OnCommand(wParam, lParam);
  switch (LowWord(wParam)) {
    case 1000:
      // The control is read before Close; button 1001 skips this step.
      ReadControls();
      Close(IDOK);
      break;
    case 1001:
      Close(0);
      break;
    default:
      break;  // Escape (IDCANCEL) included: OK is the way out
  }
}

bool RunNameEntryDialog(WindowBase* owner, POINT clientOrigin) {
  NameEntryDialog* dialog =
      new (std::nothrow) NameEntryDialog(kNameEntryDialogResource, owner, 1, &DialogHost, clientOrigin);
  if (!dialog) return false;
  dialog->RunModal(0);
  delete dialog;
  return true;
}
