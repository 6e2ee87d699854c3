/*
 * Plays a game through scripted key input and checks the screens on the way. A Session starts the
 * game in-process and moves it on in Frame, which serves messages, checks the presented picture,
 * sets the keys and updates the current scene; the menu and stage methods are built from such
 * frames and wait for a scene state before they act. Requests for dialogs are answered by a window
 * on a second thread, because the game's own thread may be waiting for the answer. The first
 * failure is kept and makes later waits give up. The functions at the end chain these steps into
 * complete runs that begin and end at the title.
 */
#include "whole_game_driver.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/main_window.h"
#include "app/startup.h"
#include "gfx/bitmap_file.h"
#include "gfx/dd_blit.h"
#include "gfx/graphics.h"
#include "gfx/surface_table.h"
#include "platform/input_devices.h"
#include "platform/messages.h"
#include "platform/sdl_window.h"
#include "play/pause_loop.h"
#include "play/play_scene.h"
#include "play/replays.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "records/system_ini.h"
#include "records/world_map.h"
#include "play/run_end.h"
#include "records/user_data.h"
#include "runtime/player_input.h"
#include "runtime/program_state.h"
#include "runtime/thread.h"
#include "runtime/window_requests.h"
#include "scene/frame_steps.h"
#include "scene/scene_manager.h"
#include "scenes/menu_cursor.h"
#include "scenes/name_entry_dialog.h"
#include "scenes/option_scene.h"
#include "support/main_thread_stand_in.h"
#include "support/program_run.h"

namespace fs = std::filesystem;

namespace wholegame {

namespace {

// The session that WindowProcedure works for: a window procedure receives no session argument, so
// it looks here. The constructor sets it and the destructor clears it, which allows one session at
// a time.
Session* g_session = nullptr;

// Pairs one bit of the script's key mask with the virtual key that the game reads.
struct KeyOfBit {
  std::uint32_t bit;
  int vk;
};
// Keys absent from this table are untouched by HoldKeys. A mask of kRight | kButton2, for
// instance, holds VK_RIGHT and 'X' and releases the other ten.
constexpr KeyOfBit kKeys[] = {{kLeft, VK_LEFT}, {kRight, VK_RIGHT}, {kUp, VK_UP}, {kDown, VK_DOWN},
                              {kButton1, 'Z'},  {kButton2, 'X'},    {kButton3, 'C'}, {kButton4, 'V'},
                              {kF1, VK_F1},     {kF2, VK_F2},       {kF3, VK_F3},     {kPause, VK_SPACE}};

// The mask is the full state of the listed keys, not a change to it: a key whose bit is missing is
// released. HoldKeys(0) therefore lets go of all of them.
void HoldKeys(std::uint32_t keys) {
  for (const KeyOfBit& k : kKeys) SetVirtualKeyHeld(k.vk, (keys & k.bit) != 0);
}

// A message that waits for a key: decide pressed and released every other frame of the wait.
void AnswerPause(PlayerInput& input, int pass, void*) {
  input.Directions = 0;
  input.DirectionNumber = 5;
  // Passes 0 and 1 leave the button up, 2 and 3 hold it, 4 and 5 leave it up again, so a wait that
  // looks for a new press gets one every four passes.
  input.Buttons = (pass / 2) % 2 ? 1 : 0;
}

// The table is indexed by scene kind, so it must keep the order of the SCENE_ constants and hold a
// name for each kind below SCENE_KIND_COUNT. Other values give "?", which keeps failure texts
// printable.
const char* SceneName(int kind) {
  static const char* const names[] = {"title", "world map", "map menu", "challenge select", "play", "options"};
  return kind >= 0 && kind < SCENE_KIND_COUNT ? names[kind] : "?";
}

// Scene states that fade in or out: their frames are dark on purpose.
bool Fades(int kind, int state) {
  if (state <= 0) return true;  // not entered yet, or fading in
  switch (kind) {
    case SCENE_TITLE:
    case SCENE_WORLD_MAP: return state == 3;
    case SCENE_MAP_MENU: return state == 4 || state == 6;  // back to the map leaves at once
    case SCENE_CHALLENGE_SELECT:
    case SCENE_OPTIONS: return state == 2;
    case SCENE_PLAY: return state == PLAY_FADE_OUT;
    default: return false;
  }
}

// The screen the player sees: the scene, its state and how many menus stand open in it.
std::string CurrentView() {
  Scene* scene = SceneManager.SceneOf(SceneManager.CurrentScene);
  if (!scene) return "";
  // With state 1 and one open cursor the title reads "title 1.1"; a submenu on top makes it "title
  // 1.2" and so a new view, though the scene and its state are the same.
  return std::string(SceneName(SceneManager.CurrentScene)) + " " + std::to_string(scene->State) + "." +
         std::to_string(MenuCursorStack.States.size());
}

// Pixels of the colour key a screen may show (a stray sprite edge), and what a drawn screen has.
constexpr int kKeyedPixelsAllowed = 16;
// Also the size of the list of seen colours in LookAtFrame, which stops counting once it is full.
constexpr int kLeastColours = 4;
// Compared with the mean of each pixel's brightest channel, on a scale of 0 to 255.
constexpr int kLeastMeanLight = 24;

// The sample's transparent colour: the first pixel of its palette picture, as start-up takes it.
std::uint32_t KeyColour() {
  BitmapImage palette;
  // If the palette picture cannot be read or is empty, magenta is taken as the key colour.
  if (!LoadBitmapFileOk(SurfaceFileTable[0].szFileName, palette) || palette.width <= 0) return 0xFF00FF;
  // The top byte is cut off because LookAtFrame compares whole pixel values with this one.
  return palette.At(0, 0) & 0xFFFFFF;
}

// Names the place for a failure text. A state of -2 means that the current scene has no object
// yet.
std::string Where() {
  std::ostringstream text;
  Scene* scene = SceneManager.SceneOf(SceneManager.CurrentScene);
  text << SceneName(SceneManager.CurrentScene) << " scene, state " << (scene ? scene->State : -2);
  return text.str();
}

}  // namespace

// The targets are relative paths, so the caller must already stand in the folder where the game is
// to run. A sample without its build marker is refused before anything is copied.
bool PutSampleGame(const std::string& gameDir, int direct3D) {
  const fs::path game = gameDir;
  if (!fs::exists(game / "default" / ".sample-built")) return false;
  std::error_code ec;
  for (const char* part : {"default", "bmp", "bgm", "wav"})
    if (fs::exists(game / part)) fs::copy(game / part, part, fs::copy_options::recursive, ec);
  // The project a first start copies; the copy itself is the start-up tests' matter.
  if (!ec) fs::copy(game / "default", "data", fs::copy_options::recursive, ec);
  if (ec) return false;
  // The file is written whole, so no key of an earlier System.ini survives; only the renderer
  // differs between calls.
  std::ofstream("System.ini", std::ios::binary | std::ios::trunc)
      << "Direct3D=" << direct3D
      << "\nWindowMode=1\nBpp=32\nVSync=0\nD3D_FontCache=1\nDD_FontCache=1\nDD_VideoStretch=0\n"
         "ShowFps=0\nFreeStage=\nEnglish=0\nExit\n";
  return true;
}

// A step that fails records its reason and returns early, leaving started_ unset. The object
// exists all the same, so the destructor has to cope with a session whose second thread was never
// started.
Session::Session() {
  g_session = this;
  ResetProgramGlobals();
  EnsureMessageQueue();
  ReleaseAllKeys();
  // Kept apart from MainWindowHandle, which later names the hand's window: WindowProcedure
  // forwards messages here, and the destructor puts this handle back.
  realWindow_ = run_.OpenWindow();
  if (!realWindow_) {
    Fail("no main window");
    return;
  }
  if (!InitGame("", SW_SHOWNORMAL)) {
    Fail("start-up failed");
    return;
  }
  // From here the game's requests reach the player's hand first. It serves them on a thread of
  // its own, as the main thread does while the game thread waits for the pause loop or the
  // ranking view; sounds and music go on to the main window's queue, served every frame.
  handThread_ = std::thread([this] {
    // A message queue belongs to a thread, so this one needs its own before its window is made and
    // its id is published.
    EnsureMessageQueue();
    HWND window = CreateWindowHandle(&Session::WindowProcedure);
    handThreadId_.store(GetCurrentThreadId());
    // Stored after the thread id, because the constructor waits for the window: once the handle is
    // seen, the id is there as well.
    handWindow_.store(window);
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0)) DispatchMessage(&m);
    DestroyWindowHandle(window);
  });
  // The deadline turns a thread that does not come up into a failure instead of an endless wait.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!handWindow_.load() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  if (!handWindow_.load()) {
    Fail("the player's hand did not start");
    return;
  }
  // Done only after start-up has run against the real window; requests sent to MainWindowHandle
  // from here on reach WindowProcedure.
  MainWindowHandle = handWindow_.load();
  SetPauseInputFeed(&AnswerPause, nullptr);
  started_ = true;
}

// The order matters: whatever can still press keys or send requests is stopped before the windows
// and threads that serve it go. The scenes are destroyed while the hand's thread still runs, so a
// request made on their way out still has a window to go to.
Session::~Session() {
  // The answering thread presses keys by itself, so it has to end before the keys are released
  // below.
  if (rankingAnswer_.joinable()) rankingAnswer_.join();
  SetPauseInputFeed(nullptr, nullptr);
  HoldKeys(0);
  ReleaseAllKeys();
  SceneManager.DestroyAllScenes();
  // Redirected before the hand's thread ends, so that no later request is addressed to its
  // destroyed window.
  MainWindowHandle = realWindow_;
  if (handThread_.joinable()) {
    // Its queue exists once it has named its thread.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Posting fails as long as the thread has no queue, so it is tried again until it succeeds or
    // the time is up. WM_QUIT makes GetMessage return 0, which ends the thread's loop and lets the
    // join return.
    while (!PostThreadMessage(handThreadId_.load(), WM_QUIT, 0, 0) && std::chrono::steady_clock::now() < limit)
      std::this_thread::yield();
    handThread_.join();
  }
  run_.End();
  MainThreadStandIn::TakeQueued();
  MainWindowHandle = nullptr;
  ResetCloseSequence();
  ResetMenuCursor();
  // Cleared after the join, since the hand's thread may read it until its last message is handled.
  g_session = nullptr;
}

// Plays the person in front of the dialogs: each request is answered at once from what the session
// was told to choose, and its done flag is set so that the waiting game can go on. It runs on the
// hand's thread while the thread that calls Frame may be blocked.
LRESULT Session::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Session* self = g_session;
  if (!self) return 0;
  switch (message) {
    case WindowRequest::SaveReplay: {
      // The player takes the name the save dialog proposes.
      const std::string path = "user_data\\rpl4\\" + ProposeReplayFileName(GameProgress.currentStageName);
      // Only a wParam of 1 is passed on as 1; any other value counts as 0.
      const bool written = WriteReplayForRequest(wParam == 1 ? 1 : 0, path.c_str());
      if (written) self->savedReplays_.push_back(path);
      // The answer is stored before the done flag, here and in the load cases, so that whoever
      // waits for FileRequestDone finds the right answer when it turns 1.
      FileRequestAccepted.store(written ? 1 : 0);
      FileRequestDone.store(1);
      return 0;
    }
    case WindowRequest::LoadReplayDialog: {
      // An empty replayToLoad_ acts as a cancelled dialog: nothing is loaded and the request is
      // declined.
      const bool loaded = !self->replayToLoad_.empty() && LoadReplayForRequest(self->replayToLoad_.c_str());
      FileRequestAccepted.store(loaded ? 1 : 0);
      FileRequestDone.store(1);
      return 0;
    }
    case WindowRequest::LoadStageDialog:
      // The script starts no free play: the dialog is cancelled.
      FileRequestAccepted.store(0);
      FileRequestDone.store(1);
      return 0;
    case WindowRequest::NameDialog:
      // The player types the chosen name, or keeps the one the dialog opens with.
      ++self->nameDialogs_;
      if (std::string* name = NameEntryTarget(); name && !self->nameToEnter_.empty()) *name = self->nameToEnter_;
      NameDialogDone.store(1);
      return 0;
    case WM_CLOSE:
      // Counted by whoever watches close requests; the session does not close.
      return 0;
    default:
      // Posted, not sent: sending would make this thread wait for the main one, which may itself
      // be waiting for an answer from here. Frame empties that queue. Messages below WM_USER are
      // dropped.
      if (message >= WM_USER) PostMessage(self->realWindow_, message, wParam, lParam);
      (void)window;
      return 0;
  }
}

// Keeps only the first failure, as later ones tend to follow from it, and adds the frame and scene
// where it happened. It returns false in every case, so a step can end with "return Fail(...)".
bool Session::Fail(const std::string& text) {
  if (failure_.empty()) failure_ = text + " (frame " + std::to_string(frames_) + ", " + Where() + ")";
  return false;
}

// Advances the game by one frame with exactly these keys held. The keys are set before
// PollPlayerInput, and the poll comes before the scene's Update; in another order the scene would
// act on the keys of the frame before.
void Session::Frame(std::uint32_t keys) {
  // What the main thread does between frames: its queue (SDL events, the forwarded requests).
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  LookAtNewScreens();
  HoldKeys(keys);
  // Idle frames are recorded too, as zeros. The list thus holds one entry per frame, and feeding
  // it to PlayInput repeats the same timing.
  input_.push_back(keys);
  ++frames_;
  if (!RestoreLostSurfaces()) {
    Fail("lost surfaces were not restored");
    return;
  }
  PollPlayerInput();
  try {
    // The current scene may have been switched by the last Update, so it is built here if need be.
    // Building reports errors by throwing a text, which becomes the session's failure.
    SceneManager.EnsureScene(SceneManager.CurrentScene);
  } catch (const char* text) {
    Fail(std::string("scene not built: ") + text);
    return;
  }
  if (Scene* scene = SceneManager.SceneOf(SceneManager.CurrentScene)) scene->Update();
  // Update may have changed the scene, so this notes where the frame ended. Repeats in a row are
  // dropped: title, title, world map, title is kept as title, world map, title.
  if (scenes_.empty() || scenes_.back() != SceneManager.CurrentScene) scenes_.push_back(SceneManager.CurrentScene);
  // PlayFrames is compared with the last value reported, so a frame on which the stage stood still
  // does not reach the callback twice.
  if (CurrentPlayScene && SceneManager.CurrentScene == SCENE_PLAY && CurrentPlayScene->State == PLAY_MAIN &&
      CurrentPlayScene->PlayFrames != lastPlayFrames_) {
    lastPlayFrames_ = CurrentPlayScene->PlayFrames;
    if (onPlayingFrame) onPlayingFrame(*CurrentPlayScene);
  }
}

void Session::LookAtNewScreens() {
  // What is presented now is what the player acts on: the last frame's drawing, in the view that
  // frame ended in. A state often draws nothing on the frame that leaves it, so the first frame
  // of a view may still show the one before it; the second shows its own.
  const std::string view = CurrentView();
  if (view != view_) {
    view_ = view;
    viewFrames_ = 0;
  }
  Scene* scene = SceneManager.SceneOf(SceneManager.CurrentScene);
  // Only the first two frames of a view are examined, and fading ones not at all; from the third
  // on nothing is read back until the view changes, which keeps long stretches of play cheap.
  if (++viewFrames_ > 2 || !scene || Fades(SceneManager.CurrentScene, scene->State)) return;
  // Listed on the first frame only, so looked_ names a view once per visit although two of its
  // frames are checked.
  if (viewFrames_ == 1) looked_.push_back(view);
  LookAtFrame(view);
}

// For screens that CurrentView does not tell apart, such as the ranking overlay: it checks what is
// presented now under the caller's name, whatever the view counter says.
bool Session::LookAtScreen(const std::string& name) {
  looked_.push_back(name);
  return LookAtFrame(name);
}

// Reads the back buffer and judges it by three measures: how many pixels still show the
// transparent colour, how many distinct colours there are and how bright it is on average. A blank
// or unlit picture fails the session.
bool Session::LookAtFrame(const std::string& name) {
  // Read once per process. If the variable names a folder, each examined frame is also saved
  // there.
  static const char* folder = std::getenv("VELMAROTH_WHOLE_GAME_FRAMES");
  if (folder && *folder) {
    static int written = 0;  // across sessions, so that the runs of a test program keep theirs
    char number[16];
    // The running number keeps the files in order of play and apart from each other: the first
    // look at "title 1.1" becomes 00001-title_1.1.png.
    std::snprintf(number, sizeof number, "%05d-", ++written);
    std::string file = name;
    std::replace(file.begin(), file.end(), ' ', '_');
    DDSaveBackBufferPng((fs::path(folder) / (number + file + ".png")).string().c_str());
  }
  const int w = BackBuffer.nWidth, h = BackBuffer.nHeight;
  // A negative size is taken as 0, so it ends in the failure below instead of a huge allocation.
  // An empty buffer never reaches the division by w * h.
  std::vector<std::uint32_t> rgb(static_cast<size_t>(std::max(w, 0)) * std::max(h, 0));
  if (rgb.empty() || !DDReadSurfaceRgb(&BackBuffer, rgb.data(), w, h))
    return Fail("the frame of " + name + " cannot be read");
  // Loaded at the first look and kept for the session; kNoKey marks that it has not been loaded
  // yet.
  if (keyColour_ == kNoKey) keyColour_ = KeyColour();
  long keyed = 0, light = 0;
  // Distinct colours, counted only as far as a drawn screen needs.
  std::uint32_t seen[kLeastColours] = {};
  int colours = 0;
  for (std::uint32_t p : rgb) {
    keyed += p == keyColour_;
    // The brightest channel counts as a pixel's light, so a pure blue screen (0x0000FF) scores 255
    // and not a third of it.
    light += std::max({p >> 16 & 255, p >> 8 & 255, p & 255});
    if (colours < kLeastColours && std::find(seen, seen + colours, p) == seen + colours) seen[colours++] = p;
  }
  const long meanLight = light / static_cast<long>(w * h);
  // A count of 16 still passes, 17 fails.
  if (keyed > kKeyedPixelsAllowed)
    return Fail("the " + name + " screen shows the colour key over " + std::to_string(keyed) + " pixels");
  if (colours < kLeastColours || meanLight < kLeastMeanLight)
    return Fail("the " + name + " screen is not drawn: " + std::to_string(colours) + " colours, mean light " +
                std::to_string(meanLight));
  return true;
}

// Takes two frames, one with the keys down and one with them up, so that two calls in a row are
// seen as two presses and not as one long one.
void Session::Press(std::uint32_t keys) {
  Frame(keys);
  Frame();
}

// Lets idle frames pass until the condition holds. It is asked before each frame, so one that
// already holds costs none, and once more after the loop, so that it may also come true on the
// very last frame.
bool Session::RunUntil(const std::function<bool()>& done, int limit, const std::string& what) {
  for (int i = 0; i < limit && failure_.empty(); ++i) {
    if (done()) return true;
    Frame();
  }
  if (done()) return true;
  return Fail("waited " + std::to_string(limit) + " frames for " + what);
}

// Both tests are needed: a scene can be current before its object is built, and an object can
// exist while another scene is current.
bool Session::InScene(int kind, int state) const {
  Scene* scene = SceneManager.SceneOf(kind);
  return SceneManager.CurrentScene == kind && scene && scene->State == state;
}

// Only waits and presses nothing, so the way to the scene must already have been set in motion.
bool Session::ReachScene(int kind, int state, int limit) {
  return RunUntil([&] { return InScene(kind, state); }, limit,
                  std::string("the ") + SceneName(kind) + " scene in state " + std::to_string(state));
}

bool Session::ChooseTitleItem(int item) {
  if (!ReachScene(SCENE_TITLE, 1)) return false;
  // Rows hold the enabled items in order; the script's items are all enabled in the sample.
  for (int i = 0; i < 8 && TopCursor().row != item; ++i) Press(TopCursor().row < item ? kDown : kUp);
  // The cursor is moved one row per press and at most eight times, so a cursor that does not
  // respond ends here as a failure and not in an endless loop.
  if (TopCursor().row != item) return Fail("the title cursor does not reach item " + std::to_string(item));
  Press(kButton1);
  return failure_.empty();
}

// Title item 1 opens the save list, which is state 2 of the same scene; choosing a row there must
// lead to the world map.
bool Session::ContinueFromSlot(int row) {
  if (!ChooseTitleItem(1)) return false;
  Frame();
  if (!InScene(SCENE_TITLE, 2)) return Fail("the title shows no save list");
  for (int i = 0; i < 10 && TopCursor().row != row; ++i) Press(TopCursor().row < row ? kDown : kUp);
  Press(kButton1);
  return ReachScene(SCENE_WORLD_MAP, 1);
}

// Walks the map cursor towards the column until the map asks whether to enter, which is its state
// 2. Each turn of the loop reads the state afresh, since a press may start a walk that lasts
// several frames.
bool Session::EnterMapStage(int column) {
  if (!ReachScene(SCENE_WORLD_MAP, 1)) return false;
  for (int steps = 0; steps < 64; ++steps) {
    if (InScene(SCENE_WORLD_MAP, 2)) {
      Frame();
      if (TopCursor().row != 0) Press(kUp);  // the question starts on no
      // Either reading of the column is enough. A question asked at another node is declined with
      // kButton2 before the failure is reported, so that the wrong stage is not started.
      if (GameProgress.mapCursorX != column && TopCursor().column != column) {
        Press(kButton2);
        return Fail("the map asks at column " + std::to_string(TopCursor().column) + ", not at " +
                    std::to_string(column));
      }
      Press(kButton1);
      return ReachScene(SCENE_PLAY, PLAY_MAIN, 900);
    }
    // Neither waiting for a direction nor asking: a key now could be lost, so one idle frame
    // passes.
    if (!InScene(SCENE_WORLD_MAP, 1)) {
      Frame();
      continue;
    }
    const int at = TopCursor().column;
    if (at == column) {
      // Standing on the node already: step off and back on so that it asks.
      Press(kLeft);
      Press(kRight);
      continue;
    }
    Press(column > at ? kRight : kLeft);
  }
  return Fail("the world map never asked at column " + std::to_string(column));
}

// Goes from the map to menu row 0, picks the slot, confirms on the question's row 0 and comes
// back. The save list is state 2 of the map menu and stands open again after saving, so it takes
// two kButton2 presses to return to the map.
bool Session::SaveFromMapMenu(int slotRow) {
  if (!ReachScene(SCENE_WORLD_MAP, 1)) return false;
  Press(kButton2);
  if (!ReachScene(SCENE_MAP_MENU, 1)) return false;
  while (TopCursor().row != 0) Press(kUp);
  Press(kButton1);
  Frame();
  for (int i = 0; i < 10 && TopCursor().row != slotRow; ++i) Press(TopCursor().row < slotRow ? kDown : kUp);
  Press(kButton1);
  Frame();
  if (TopCursor().row != 0) Press(kUp);
  Press(kButton1);
  if (!RunUntil([&] { return InScene(SCENE_MAP_MENU, 2); }, 10, "the save list after saving")) return false;
  Press(kButton2);
  if (!ReachScene(SCENE_MAP_MENU, 1)) return false;
  Press(kButton2);
  return ReachScene(SCENE_WORLD_MAP, 1);
}

// Sets the switch through the menu as a player would, then checks GameProgress, so a menu that
// closes without taking the choice is noticed.
bool Session::SetAutoSave(bool on) {
  if (!ReachScene(SCENE_WORLD_MAP, 1)) return false;
  Press(kButton2);
  if (!ReachScene(SCENE_MAP_MENU, 1)) return false;
  while (TopCursor().row != 1) Press(TopCursor().row < 1 ? kDown : kUp);
  Press(kButton1);
  Frame();
  // A question whose first row is on.
  const int row = on ? 0 : 1;
  for (int i = 0; i < 2 && TopCursor().row != row; ++i) Press(TopCursor().row < row ? kDown : kUp);
  Press(kButton1);
  if (!ReachScene(SCENE_MAP_MENU, 1, 10)) return false;
  if (GameProgress.autoSave != (on ? 1 : 0)) return Fail("auto-save did not change");
  Press(kButton2);
  return ReachScene(SCENE_WORLD_MAP, 1);
}

// Row 3 of the map menu leads to the title, after a question that is confirmed on its row 0.
bool Session::MapMenuToTitle() {
  if (!ReachScene(SCENE_WORLD_MAP, 1)) return false;
  Press(kButton2);
  if (!ReachScene(SCENE_MAP_MENU, 1)) return false;
  while (TopCursor().row != 3) Press(TopCursor().row < 3 ? kDown : kUp);
  Press(kButton1);
  Frame();
  if (TopCursor().row != 0) Press(kUp);
  Press(kButton1);
  return ReachScene(SCENE_TITLE, 1);
}

bool Session::SetRankingEntryMode(int mode) {
  if (!ChooseTitleItem(5)) return false;
  if (!ReachScene(SCENE_OPTIONS, 1)) return false;
  for (int i = 0; i < 8 && TopCursor().row != 3; ++i) Press(TopCursor().row < 3 ? kDown : kUp);
  Press(kButton1);
  // OptionData follows the value while it is still being edited, so the loop can watch it. Four
  // presses are the limit; kButton1 then accepts the value and kButton2 leaves the options.
  for (int i = 0; i < 4 && OptionData.rankingEntryMode != mode; ++i) Press(kUp);
  if (OptionData.rankingEntryMode != mode) return Fail("the entry mode does not reach " + std::to_string(mode));
  Press(kButton1);
  Press(kButton2);
  return ReachScene(SCENE_TITLE, 1);
}

bool Session::StartChallenge(int row) {
  if (!ChooseTitleItem(2)) return false;
  if (!ReachScene(SCENE_CHALLENGE_SELECT, 1)) return false;
  for (int i = 0; i < 16 && TopCursor().row != row; ++i) Press(TopCursor().row < row ? kDown : kUp);
  Press(kButton1);
  return ReachScene(SCENE_PLAY, PLAY_MAIN, 900);
}

// Needs a stage that is being played. Row 0 of the pause menu is the one that leads back to the
// title.
bool Session::QuitToTitle() {
  if (!ReachScene(SCENE_PLAY, PLAY_MAIN)) return false;
  Press(kPause);
  if (!RunUntil([&] { return CurrentPlayScene && CurrentPlayScene->State == PLAY_PAUSE_MENU; }, 10, "the pause menu"))
    return false;
  Frame();
  while (TopCursor().row != 0) Press(kUp);
  Press(kButton1);
  return ReachScene(SCENE_TITLE, 1);
}

// The ranking key is a toggle, so the overlay must be hidden at the start: otherwise the first
// press would hide it and the look would examine the bare scene.
bool Session::LookAtRankingOverlay() {
  const std::string where = SceneName(SceneManager.CurrentScene);
  if (GameProgress.rankingOverlay) return Fail("the rankings are shown over the " + where + " already");
  Press(kButton3);
  if (!GameProgress.rankingOverlay) return Fail("the ranking key shows no rankings over the " + where);
  LookAtScreen(where + " rankings");
  Press(kButton3);
  if (GameProgress.rankingOverlay) return Fail("the ranking key does not hide the rankings over the " + where);
  return failure_.empty();
}

// Runs right without ever jumping, until something kills the hero. It returns with the continue
// menu or the game over still on screen, for ChooseContinueRow or LeaveGameOver to answer.
bool Session::PlayUntilMissed(int frameLimit) {
  if (!ReachScene(SCENE_PLAY, PLAY_MAIN, 900)) return false;
  for (int i = 0; i < frameLimit && failure_.empty(); ++i) {
    if (SceneManager.CurrentScene != SCENE_PLAY || !CurrentPlayScene)
      return Fail("the careless player's stage left the play scene without a miss");
    const int state = CurrentPlayScene->State;
    if (state == PLAY_CONTINUE_MENU || state == PLAY_GAME_OVER) return true;
    if (state == PLAY_RESULT) return Fail("the careless player cleared the stage");
    Frame(state == PLAY_MAIN ? std::uint32_t{kRight} : 0u);
  }
  return Fail("the careless player did not miss within " + std::to_string(frameLimit) + " frames");
}

bool Session::ChooseContinueRow(int row) {
  if (!CurrentPlayScene || SceneManager.CurrentScene != SCENE_PLAY || CurrentPlayScene->State != PLAY_CONTINUE_MENU)
    return Fail("no continue menu");
  Frame();
  for (int i = 0; i < 4 && TopCursor().row != row; ++i) Press(TopCursor().row < row ? kDown : kUp);
  if (TopCursor().row != row) return Fail("the continue menu's cursor does not reach row " + std::to_string(row));
  Press(kButton1);
  // Row 0 starts the stage again within the play scene; the other choice gives it up for the world
  // map.
  return row == 0 ? ReachScene(SCENE_PLAY, PLAY_MAIN, 900) : ReachScene(SCENE_WORLD_MAP, 1);
}

bool Session::LeaveGameOver() {
  if (!CurrentPlayScene || SceneManager.CurrentScene != SCENE_PLAY || CurrentPlayScene->State != PLAY_GAME_OVER)
    return Fail("the game is not over");
  Frame();
  Press(kButton1);
  return ReachScene(SCENE_TITLE, 1);
}

// Advances any scene by n frames, with the scripted player at the keys only while a stage is in
// play. The player's counters carry on from call to call; PlayStage is what resets them.
void Session::PlayFrames(int n) {
  for (int i = 0; i < n && failure_.empty(); ++i) {
    const PlayScene* s = SceneManager.CurrentScene == SCENE_PLAY ? CurrentPlayScene : nullptr;
    Frame(s && s->State == PLAY_MAIN && !s->Heroes.empty() ? PlayKeys(*s) : 0);
  }
}

// ---- the scripted player of a stage ----

namespace {

// The hit kind of a map cell for the hero (0 passes, 1 solid, 2 kills); outside the map passes.
int CellKind(const PlayScene& s, int column, int row, int group) {
  // The bounds are tested first so that CellOf is asked only about cells inside the map.
  const int cell = column >= 0 && row >= 0 && column < s.HorizontalCamera.Cells && row < s.VerticalCamera.Cells
                       ? s.CellOf(column, row)
                       : -1;
  if (cell < 0) return 0;
  return BlockHitKindFor(s.BlockAt(cell), group);
}

// Cells are 32 pixels wide. 100.7 becomes 100 and lies in column 3; -0.5 is floored to -1 and lies
// in column -1, where a plain cast would put it in column 0.
int Column(double x) { return static_cast<int>(std::floor(x)) >> 5; }

}  // namespace

// Decides the keys for one frame of play: always run right, and jump when something ahead calls
// for it. The decision leans on counters from earlier frames (stuck, on the ground, jumping), so
// it has to be called once per frame, or the jumps lose their timing.
std::uint32_t Session::PlayKeys(const PlayScene& s) {
  const HeroChara& h = s.Heroes.at(0);
  if (h.Dying) return 0;
  const int group = h.CollisionClass;
  // The row just below the feet. With Bottom at 319 this is 320 >> 5 = 10, while the body's lowest
  // row is 319 >> 5 = 9.
  const int footRow = (static_cast<int>(h.Bottom) + 1) >> 5;
  const int topRow = static_cast<int>(h.Y) >> 5;
  const int bottomRow = static_cast<int>(h.Bottom) >> 5;
  // Contacts last one sub-step; the map under the feet tells standing apart from flying.
  const double gapUnderFeet = footRow * 32.0 - (h.Bottom + 1);
  // Either foot on a solid cell is enough, so a hero at the brink still counts as standing. A
  // rising hero does not, even while close to the floor.
  const bool onGround = h.Vy >= 0 && gapUnderFeet < 3 &&
                        (CellKind(s, Column(h.X), footRow, group) == 1 || CellKind(s, Column(h.Right), footRow, group) == 1);
  // Running: a step of about 6 pixels a frame; look a little more than that ahead.
  const double ahead = h.Right + 1 + 10;

  // Less than half a pixel since the last frame counts as not moving; the eleventh such frame in a
  // row makes the hero try a jump.
  if (std::fabs(h.X - lastX_) < 0.5) ++stuckFrames_;
  else stuckFrames_ = 0;
  lastX_ = h.X;

  bool jump = false;
  if (onGround) {
    ++groundFrames_;
    // A gap or spikes right ahead of the feet.
    const int groundAhead = CellKind(s, Column(ahead), footRow, group);
    // With Right at 309 the look-ahead point is 320, so column 10 is tested while the hero's edge
    // is still in column 9. Both an empty cell and a deadly one call for a jump.
    if (groundAhead != 1) jump = true;
    // A wall at the body's height.
    for (int r = topRow; r <= bottomRow; ++r)
      if (CellKind(s, Column(ahead + 8), r, group) == 1) jump = true;
    // Spikes in the body's rows or just ahead on the floor.
    for (int c = Column(h.Right); c <= Column(ahead + 32); ++c)
      for (int r = topRow; r <= footRow; ++r)
        if (CellKind(s, c, r, group) == 2) jump = true;
    // An enemy close ahead at about the same height.
    for (const EnemyChara& e : s.CharaList) {
      if (!e.Present || e.Dying) continue;
      // Measured from the hero's right edge to the enemy's left side. With Right at 300, enemies
      // whose X lies between 284 and 396 count, if their middles are less than 64 pixels, or two
      // cells, apart in height.
      const double dx = e.X - h.Right;
      const double dy = std::fabs((e.Y + e.BoxHeight / 2.0) - (h.Y + h.BoxHeight / 2.0));
      if (dx > -16 && dx < 96 && dy < 64) jump = true;
    }
    // The last resort for an obstacle that none of the tests above recognised.
    if (stuckFrames_ > 10) jump = true;
    // A new jump needs the button released on the ground first.
    if (groundFrames_ < 2) jump = false;
    // Starts the count that the block below uses in this same call, so the button goes down on the
    // frame of the decision.
    if (jump) jumpFrames_ = 1;
  } else {
    groundFrames_ = 0;
  }

  std::uint32_t keys = kRight | kButton2;
  // Hold the jump while rising for the full height.
  if (jumpFrames_ > 0) {
    // The first frame is let through without the speed test because the hero is not rising yet.
    // After that the button stays down while Vy is negative, for 23 frames at most; then the count
    // returns to 0 and the button is up before the landing.
    if (jumpFrames_ < 24 && (jumpFrames_ == 1 || h.Vy < 0)) {
      keys |= kButton1;
      ++jumpFrames_;
    } else {
      jumpFrames_ = 0;
    }
  }
  return keys;
}

void Session::AnswerRankingView() {
  // The view runs on its own thread and reads the keyboard: decide is pressed and released
  // until it closes; a press lasts about two of its frames.
  if (rankingAnswer_.joinable()) rankingAnswer_.join();
  // The join above has to come first: assigning to a std::thread that is still joinable ends the
  // program. The method returns at once, so it is called before the frame that opens the view, and
  // the caller joins afterwards.
  rankingAnswer_ = std::thread([] {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!RankingThread.Running() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    bool held = false;
    while (RankingThread.Running() && std::chrono::steady_clock::now() < limit) {
      held = !held;
      SetVirtualKeyHeld('Z', held);
      std::this_thread::sleep_for(std::chrono::milliseconds(35));
    }
    // Leaves the key up whether the view closed or the time ran out.
    SetVirtualKeyHeld('Z', false);
  });
}

// Plays back recorded frames. The record holds only what was passed to Frame and not the presses
// of the answering thread, so each frame with kF3 needs that thread started anew.
bool Session::PlayInput(const std::vector<std::uint32_t>& keys) {
  for (std::uint32_t k : keys) {
    if (!failure_.empty()) return false;
    if (k & kF3) AnswerRankingView();
    Frame(k);
    if (rankingAnswer_.joinable()) rankingAnswer_.join();
  }
  return failure_.empty();
}

// Writes runs of equal masks as "count mask", the count in decimal and the mask in hex. Three idle
// frames and one of 0x10 give the lines "3 0" and "1 10".
std::string InputText(const std::vector<std::uint32_t>& keys) {
  std::ostringstream text;
  for (size_t i = 0; i < keys.size();) {
    size_t j = i;
    while (j < keys.size() && keys[j] == keys[i]) ++j;
    text << (j - i) << ' ' << std::hex << keys[i] << std::dec << '\n';
    i = j;
  }
  return text.str();
}

// The reverse of InputText; it appends to the list and does not clear it. Empty text is valid and
// adds nothing.
bool ParseInputText(const std::string& text, std::vector<std::uint32_t>* keys) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    long frames = 0;
    std::uint32_t value = 0;
    // A blank line, a line with a missing field or a count below 1 ends the parse. The runs read
    // before it stay in the list, so a caller must not use it after false.
    if (!(fields >> frames >> std::hex >> value) || frames <= 0) return false;
    keys->insert(keys->end(), static_cast<size_t>(frames), value);
  }
  return true;
}

// Plays the current stage to its end, answering each state of the play scene as it comes up. The
// outcome is written only on success.
bool Session::PlayStage(int frameLimit, StageOutcome* outcome, bool saveReplay, bool enterRanking) {
  if (!ReachScene(SCENE_PLAY, PLAY_MAIN, 900)) return false;
  StageOutcome result;
  result.stageFile = CurrentStage.stagePath;
  result.stageName = GameProgress.currentStageName;
  const int livesAtStart = GameProgress.lives;
  // Values left from an earlier stage could pass for a stuck hero or a jump still in progress.
  jumpFrames_ = groundFrames_ = stuckFrames_ = 0;
  lastX_ = -1;
  // What is not wanted counts as done from the start, so the result screen below needs no further
  // tests.
  bool replaySaved = !saveReplay, rankingEntered = !enterRanking;
  int played = 0;
  for (; played < frameLimit && failure_.empty(); ++played) {
    if (SceneManager.CurrentScene != SCENE_PLAY || !CurrentPlayScene) break;
    PlayScene& s = *CurrentPlayScene;
    // After the result the scene leaves, or builds the series' next stage.
    if (result.cleared && s.State != PLAY_RESULT && s.State != PLAY_FADE_OUT) break;
    switch (s.State) {
      case PLAY_MAIN:
        Frame(s.Heroes.empty() ? 0 : PlayKeys(s));
        break;
      case PLAY_RESULT:
        result.cleared = true;
        result.score = GameProgress.score;
        // The result is handled in a fixed order over several turns: first the replay, then the
        // ranking once the banner has run to 200 and a record was set, and last the press that
        // leaves. Leaving earlier would lose the other two.
        if (!replaySaved) {
          Frame(kF1);
          replaySaved = true;
          Frame();
        } else if (!rankingEntered && s.BannerCounter >= 200 && s.NewRecordFlag) {
          rankingEntered = true;
          result.rankingEntered = true;
          // Started before the F3 frame, because that frame does not return until the view has
          // been closed by key presses from another thread.
          AnswerRankingView();
          Frame(kF3);
          rankingAnswer_.join();
          Frame();
          if (!s.RankingRegistered) return Fail("F3 on the result entered no ranking");
        } else if (s.BannerCounter >= 200) {
          Press(kButton1);
        } else {
          Frame();
        }
        break;
      case PLAY_CONTINUE_MENU:
        ++result.misses;
        while (TopCursor().row != 0) Press(kUp);
        Press(kButton1);
        break;
      case PLAY_GAME_OVER:
        return Fail("game over in " + result.stageFile);
      case PLAY_PAUSE_MENU:
        Press(kButton2);
        break;
      default:
        Frame();
        break;
    }
  }
  if (!failure_.empty()) return false;
  // Running out of turns while the result is still shown does not count as having left the stage.
  const bool left = SceneManager.CurrentScene != SCENE_PLAY || !CurrentPlayScene ||
                    (CurrentPlayScene->State != PLAY_RESULT && CurrentPlayScene->State != PLAY_FADE_OUT);
  if (!result.cleared || !left) {
    std::ostringstream text;
    text << result.stageFile << " not finished within " << frameLimit << " frames";
    if (!CurrentPlayScene->Heroes.empty()) {
      const HeroChara& h = CurrentPlayScene->Heroes[0];
      // Turns pixels into the tile numbers of the stage, which begin ten cells into the map: X =
      // 480 is cell 15 and is reported as tile 5.
      text << "; the hero at (" << h.X << ", " << h.Y << "), tile (" << (static_cast<int>(h.X) >> 5) - 10 << ", "
           << (static_cast<int>(h.Y) >> 5) - 10 << ") of the stage";
    }
    return Fail(text.str());
  }
  result.frames = played;
  result.livesLeft = GameProgress.lives;
  // Takes the larger of the two counts: with 5 lives at the start, 3 at the end and one continue
  // menu seen, it reports 2 misses.
  if (GameProgress.lives < livesAtStart) result.misses = std::max(result.misses, livesAtStart - GameProgress.lives);
  if (outcome) *outcome = result;
  return true;
}

namespace {
// Frames a stage may take before the run counts as stuck (about three minutes of play).
constexpr int kStageFrames = 12000;
}  // namespace

// Plays the map's stages from left to right, then goes back to the title and continues from the
// save. Slot 0 is saved by hand only after the first stage and auto-save is on from then on, so
// what the continued game shows as cleared also tells whether auto-save did its work.
bool PlayStory(Session& game, WholeGameRun* run) {
  if (!game.ChooseTitleItem(0)) return false;
  // Pointers are sorted so that the map's own order stays as the game loaded it.
  std::vector<const WorldMapNode*> nodes;
  for (const WorldMapNode& node : WorldMap.nodes) nodes.push_back(&node);
  std::sort(nodes.begin(), nodes.end(), [](const WorldMapNode* a, const WorldMapNode* b) { return a->column < b->column; });
  for (size_t i = 0; i < nodes.size(); ++i) {
    StageOutcome outcome;
    if (!game.EnterMapStage(nodes[i]->column) || !game.PlayStage(kStageFrames, &outcome, i == 0)) return false;
    run->story.push_back(outcome);
    if (!game.ReachScene(SCENE_WORLD_MAP, 1)) return false;
    if (i == 0 && (!game.SaveFromMapMenu(0) || !game.SetAutoSave(true) || !game.LookAtRankingOverlay())) return false;
  }
  if (!game.SavedReplays().empty()) run->replay = game.SavedReplays().front();
  if (!game.MapMenuToTitle()) return false;

  // Empties the progress in memory, so that what is read below can only come from the save file.
  ResetSaveData(GameProgress);
  if (!game.ContinueFromSlot(0)) return false;
  run->scoreAfterContinue = GameProgress.totalScore;
  for (const WorldMapNode* node : nodes) {
    // A node without entries, or with a switch outside the table, is reported as -1, so the list
    // keeps one value per node in column order.
    const int s = node->entries.empty() ? -1 : node->entries.front().clearSwitch;
    run->clearedAfterContinue.push_back(s >= 0 && s < static_cast<int>(GameProgress.switches.size())
                                            ? GameProgress.switches[static_cast<size_t>(s)]
                                            : -1);
  }
  return game.MapMenuToTitle();
}

// Misses in the leftmost stage again and again until no continue is offered. The rows chosen are 0
// for the first menu and 1 for those after it, so both answers are covered.
bool PlayIntoGameOver(Session& game, GameOverRun* run) {
  if (!game.ChooseTitleItem(0)) return false;
  const WorldMapNode* first = nullptr;
  for (const WorldMapNode& node : WorldMap.nodes)
    if (!first || node.column < first->column) first = &node;
  if (!first || !game.EnterMapStage(first->column)) return false;
  // Far more frames than a run into the first danger takes.
  constexpr int kMissFrames = 3000;
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (!game.PlayUntilMissed(kMissFrames)) return false;
    if (CurrentPlayScene->State == PLAY_GAME_OVER) {
      run->gameOver = true;
      run->livesAtGameOver = GameProgress.lives;
      return game.LeaveGameOver();
    }
    // Retry the first time, back to the map the next, and into the stage again from there.
    const int row = run->continueRows.empty() ? 0 : 1;
    // Noted before the menu is answered, so it shows the lives as the player sees them there.
    run->livesAtContinue.push_back(GameProgress.lives);
    run->continueRows.push_back(row);
    if (!game.ChooseContinueRow(row)) return false;
    // A retry is already back in the stage; only the way over the map has to enter it again.
    if (row == 1 && !game.EnterMapStage(first->column)) return false;
  }
  return game.Fail("no game over after ten misses");
}

// Finds out what each options row does by trying it: it presses decide on the row, compares the
// settings before and after, and notes the names of those that differ.
bool ReadOptionRows(Session& game, std::vector<OptionRow>* rows) {
  if (!game.ChooseTitleItem(5) || !game.ReachScene(SCENE_OPTIONS, 1)) return false;
  auto* scene = dynamic_cast<OptionScene*>(SceneManager.SceneOf(SCENE_OPTIONS));
  if (!scene) return game.Fail("no options scene");
  struct Values {
    int32_t palette, music, volume, mode;
    std::string name;
  };
  auto now = [] {
    return Values{OptionData.paletteSet, OptionData.titleMusicOn, OptionData.soundVolume, OptionData.rankingEntryMode,
                  OptionData.rankingName};
  };
  // Lists the differing settings, separated by commas, such as "music, sound volume"; no
  // difference gives an empty text.
  auto changed = [](const Values& a, const Values& b) {
    std::string what;
    auto add = [&](bool differs, const char* name) {
      if (differs) what += what.empty() ? name : std::string(", ") + name;
    };
    add(a.palette != b.palette, "palette set");
    add(a.music != b.music, "music");
    add(a.volume != b.volume, "sound volume");
    add(a.mode != b.mode, "entry mode");
    add(a.name != b.name, "ranking name");
    return what;
  };
  auto toRow = [&](int row) {
    for (int i = 0; i < 8 && TopCursor().row != row; ++i) game.Press(TopCursor().row < row ? kDown : kUp);
    return TopCursor().row == row || game.Fail("the options cursor does not reach row " + std::to_string(row));
  };
  const int count = scene->rowCount;
  // Copied because a row may leave the options during the loop; the scene is then opened anew, and
  // the old object should not be read again.
  std::vector<int> entries(scene->rows, scene->rows + count);
  for (int row = 0; row < count; ++row) {
    OptionRow reading;
    reading.label = SystemData.optionsMenu.at(static_cast<size_t>(entries[static_cast<size_t>(row)])).label;
    if (!toRow(row)) return false;
    const Values before = now();
    const int dialogs = game.NameDialogsShown();
    // The name offered must differ from the present one, or a working name row would look as if it
    // changed nothing. It is cleared after the press, so a later dialog keeps what it opens with.
    game.ChooseNameToEnter(before.name == "ZYX" ? "XYZ" : "ZYX");
    game.Press(kButton1);
    game.ChooseNameToEnter("");
    if (SceneManager.CurrentScene != SCENE_OPTIONS || !game.InScene(SCENE_OPTIONS, 1)) {
      // Leaving: the title again, and the options opened anew for the rows still unread.
      reading.changes = changed(before, now()).empty() ? "back" : changed(before, now()) + ", back";
      rows->push_back(reading);
      if (!game.ReachScene(SCENE_TITLE, 1)) return false;
      if (row + 1 < count && (!game.ChooseTitleItem(5) || !game.ReachScene(SCENE_OPTIONS, 1))) return false;
      continue;
    }
    // A second cursor on the stack means that the row opened an editor for its value.
    if (MenuCursorStack.States.size() > 1) {
      // A value being edited: one step up, read, and cancel.
      game.Press(kUp);
      reading.changes = changed(before, now());
      game.Press(kButton2);
      if (MenuCursorStack.States.size() > 1 || !changed(before, now()).empty())
        return game.Fail("cancel does not put the options row " + std::to_string(row) + " back");
    } else {
      reading.changes = changed(before, now());
      // A rise in the dialog count tells a typed name from a setting that changed by the press
      // alone.
      if (game.NameDialogsShown() != dialogs && !reading.changes.empty()) {
        // The old name typed again.
        game.ChooseNameToEnter(before.name);
        game.Press(kButton1);
        game.ChooseNameToEnter("");
        if (OptionData.rankingName != before.name) return game.Fail("the ranking name cannot be typed back");
      }
    }
    rows->push_back(reading);
  }
  // The last row may already have led back to the title, where kButton2 is not wanted.
  if (SceneManager.CurrentScene == SCENE_OPTIONS) game.Press(kButton2);
  return game.ReachScene(SCENE_TITLE, 1);
}

// Plays the first challenge as a series, asking for a ranking entry after each part. PlayStage
// makes one only where the result announces a record.
bool PlayChallenge(Session& game, WholeGameRun* run) {
  if (!game.SetRankingEntryMode(1) || !game.StartChallenge(0)) return false;
  // The series goes on by itself from stage to stage; its last result offers the ranking.
  for (int part = 0; part < 10 && SceneManager.CurrentScene != SCENE_CHALLENGE_SELECT; ++part) {
    StageOutcome outcome;
    if (!game.PlayStage(kStageFrames, &outcome, false, true)) return false;
    run->challenge.push_back(outcome);
    // A finished part leads either to the next stage or out of the play scene. Waiting for one of
    // the two keeps the loop from reading the scene in the middle of the change.
    if (!game.RunUntil(
            [] {
              return SceneManager.CurrentScene != SCENE_PLAY || (CurrentPlayScene && CurrentPlayScene->State == PLAY_MAIN);
            },
            900, "the next stage of the series or the challenge select"))
      return false;
  }
  if (!game.ReachScene(SCENE_CHALLENGE_SELECT, 1) || !game.LookAtRankingOverlay()) return false;
  game.Press(kButton2);
  return game.ReachScene(SCENE_TITLE, 1);
}

// Stops at the first part that fails, with the results of the earlier parts already in the run.
// Each part ends at the title, which is where the next one starts.
bool PlayWholeGame(Session& game, WholeGameRun* run) {
  return PlayIntoGameOver(game, &run->gameOver) && ReadOptionRows(game, &run->options) && PlayStory(game, run) &&
         PlayChallenge(game, run);
}

}  // namespace wholegame
