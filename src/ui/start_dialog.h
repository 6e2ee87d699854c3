// The start dialog, in which the player picks the renderer, and "user_data\Boot.dat".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "records/record_base.h"
#include "ui/dialog_base.h"

class BootSettingsRecord : public RecordOf<BootSettingsRecord> {
 public:
  BootSettingsRecord();
  void RegisterFields(DataVersion version) override;
  void SetDefaults();

  int32_t renderer = 1;  // 1 Direct3D, 0 DirectDraw (the radio buttons' values)
  int32_t dontAsk = 0;   // 1: skip the start dialog at the next starts
};

extern BootSettingsRecord BootSettings;

class StartDialog : public DialogBase {
 public:
  StartDialog(WORD templateId, WindowBase* parent, int tag, DialogHostLists* host);
  ~StartDialog() override;
  void OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnInitDialog(WPARAM wParam, LPARAM lParam) override;
  static LRESULT StartDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  std::vector<CheckBoxControl> checkBoxes;
  std::vector<RadioControl> radios;
  std::vector<StaticControl> statics;
};

extern StartDialog* CurrentStartDialog;

// The start-up step, after "System.ini": with a Direct3D setting of 2 or more, read Boot.dat
// and, unless the player asked not to be asked, run the start dialog over the main window; the
// setting then becomes 1 or 0 by the renderer choice. False when the player quit (or the
// dialog could not be allocated). The dialog shows the game title of the system data and the
// English texts when "System.ini" asks for them.
bool RunStartDialogStep(int& direct3d, WindowBase* mainWindow);
