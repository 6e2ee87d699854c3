// A dialog of the framework for the tests: any resource, controls registered by the test,
// 1000 reads the controls and ends with IDOK, 1001 ends with 0.
#pragma once
#include <functional>

#include "ui/dialog_base.h"

class ScriptedDialog : public DialogBase {
 public:
  explicit ScriptedDialog(WORD resource) {
    Create(resource, nullptr, 1, &DialogHost);
    Current = this;
    windowProc = Proc;
    SetGeometry(0, 0, 100, 100, 640, 480, 0, 0, 0, 0, 0, 0);
  }
  ~ScriptedDialog() override { Current = nullptr; }
  void OnInitDialog(WPARAM wParam, LPARAM lParam) override {
    DialogBase::OnInitDialog(wParam, lParam);
    if (onInit) onInit(*this);
  }
  void OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (!CommandAllowed(wParam)) return;
    DialogBase::OnCommand(wParam, lParam);
    if (LowWord(wParam) == 1000) {
      ReadControls();
      Close(IDOK);
    } else if (LowWord(wParam) == 1001) {
      Close(0);
    }
  }
  static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return Current ? Current->WndProc(hwnd, msg, wParam, lParam) : FALSE;
  }
  std::function<void(ScriptedDialog&)> onInit;
  static inline ScriptedDialog* Current = nullptr;
};
