// What the layers below the main window ask of it: close in order, play a sound, play music.
// The main window (src/app/) answers these requests; their numbers are defined here once.
#pragma once
#include <atomic>

#include "platform/messages.h"
#include "platform/win_types.h"

// The main window; null until start-up has created it.
extern HWND MainWindowHandle;

// The private requests the main window accepts from other threads, all sent with SendMessage.
namespace WindowRequest {
constexpr UINT NameDialog = WM_USER + 1;
constexpr UINT LoadStageDialog = WM_USER + 2;
constexpr UINT LoadReplayDialog = WM_USER + 3;
constexpr UINT SaveReplay = WM_USER + 4;
constexpr UINT PlaySound = WM_USER + 5;
constexpr UINT PlayMusic = WM_USER + 6;
constexpr UINT RestoreDevice = WM_USER + 100;
}  // namespace WindowRequest
constexpr UINT WM_USER_RESTORE_DEVICE = WindowRequest::RestoreDevice;

// The main thread sets these as the last step of a dialog or file request; the requester clears
// the flag before the request and waits for it (accepted: 1 when a file was read or written).
extern std::atomic<int> NameDialogDone;
extern std::atomic<int> FileRequestDone;
extern std::atomic<int> FileRequestAccepted;

// Sends a dialog or file request (NameDialog, LoadStageDialog, LoadReplayDialog, SaveReplay)
// and waits for its done flag. Once the close has begun the main window answers without acting:
// the request then ends at once, not done and not accepted. Returns whether it was done.
bool SendDialogRequest(UINT request, WPARAM wParam, std::atomic<int>& done);

// Posts WM_CLOSE to the main window: the program closes in order (threads, saves, log).
void RequestClose();
// Plays sound slot n (0..16 are the system sounds); returns once the main thread started it.
void RequestSound(int n);
// Object sound codes are signed 16-bit; 0 plays nothing; others play slot code + 16.
void RequestObjectSound(int code);
// Music: slot 0..3 the music of a screen, slot 4 the stage music with its music number.
void RequestBgm(int slot, int musicNumber = 0);
