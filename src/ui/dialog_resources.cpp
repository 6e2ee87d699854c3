/*
 * Holds the layouts of the start dialog and the name entry as constant tables and hands them out
 * by resource number. Each table is a local static, built when its number is first asked for and
 * kept until the program ends, so callers share one copy and the returned pointer stays valid.
 * Item ids count within one dialog: 1003 is a radio button in one table and the edit field in the
 * other.
 */
#include "ui/dialog_resources.h"

#include "platform/window_state.h"

namespace {

using C = DialogItemClass;

// StartDialog attaches its controls, answers commands and sets the English texts by the ids 1000
// to 1006, so an id changed here must change there too.
const DialogTemplate& StartDialogResource() {
  static const DialogTemplate t{
      kStartDialogResource,
      WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_SETFONT,
      222,
      171,
      "ＭＳ Ｐゴシック",
      9,
      {
          {1075, C::Static, SS_BITMAP, "", 7, 7, 20, 21},
          {1000, C::Button, BS_DEFPUSHBUTTON | WS_TABSTOP, "ゲーム開始", 80, 105, 50, 25},
          {1001, C::Button, BS_PUSHBUTTON | WS_TABSTOP, "ゲーム中止", 80, 140, 50, 18},
          {1006, C::Button, BS_GROUPBOX, "描画モード", 15, 15, 190, 55},
          {1002, C::Button, BS_AUTORADIOBUTTON | WS_TABSTOP, "Direct3D", 20, 30, 42, 10},
          {1003, C::Button, BS_AUTORADIOBUTTON | WS_TABSTOP, "DirectDraw", 80, 30, 45, 10},
          {1005, C::Static, SS_LEFT, "詳細な設定は環境設定ファイル「System.ini」で行って下さい。", 20, 50, 177, 12},
          {1004, C::Button, BS_AUTOCHECKBOX | WS_TABSTOP, "次回からこのダイアログを表示しない", 50, 85, 120, 10},
      },
  };
  return t;
}

const DialogTemplate& NameEntryResource() {
  static const DialogTemplate t{
      kNameEntryDialogResource,
      WS_POPUP | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT,
      110,
      65,
      "ＭＳ Ｐゴシック",
      9,
      {
          {1075, C::Static, SS_BITMAP, "", 7, 7, 20, 21},
          {1003, C::Edit, ES_AUTOHSCROLL | WS_TABSTOP, "", 75, 12, 24, 14},
          {1000, C::Button, BS_DEFPUSHBUTTON | WS_TABSTOP, "OK", 30, 35, 50, 18},
          {1007, C::Static, SS_LEFT, "登録名(3文字まで)", 15, 15, 56, 16},
      },
  };
  return t;
}

}  // namespace

const DialogTemplate* FindDialogResource(WORD id) {
  switch (id) {
    case kStartDialogResource:
      return &StartDialogResource();
    case kNameEntryDialogResource:
      return &NameEntryResource();
    default:
      return nullptr;
  }
}
