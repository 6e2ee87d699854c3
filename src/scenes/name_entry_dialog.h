// The name-entry dialog (resource 102): the three-character ranking name, opened by the main
// window for the options screen's name row and for a ranking entry.
#pragma once
#include <string>
#include <vector>

#include "ui/dialog_base.h"

class NameEntryDialog : public DialogBase {
 public:
  // clientOrigin: the main window's client area on the screen (used in a window).
  NameEntryDialog(WORD templateId, WindowBase* parent, int tag, DialogHostLists* host, POINT clientOrigin);
  ~NameEntryDialog() override;
  void OnInitDialog(WPARAM wParam, LPARAM lParam) override;
  void OnCommand(WPARAM wParam, LPARAM lParam) override;
  static LRESULT NameEntryDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  std::vector<EditControl> edits;
  std::string* name = nullptr;  // the bound name
};

extern NameEntryDialog* CurrentNameEntryDialog;

// The name the dialog edits: the options' ranking name when the options screen opened it,
// otherwise the run's name while a play scene exists; null when there is none.
std::string* NameEntryTarget();
// Builds the dialog over the owner (the main window), runs it modally and deletes it; false when
// it could not be allocated.
bool RunNameEntryDialog(WindowBase* owner, POINT clientOrigin);
