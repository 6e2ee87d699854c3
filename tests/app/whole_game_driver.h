// The whole program in-process on the built sample game, played by a scripted player.
//
//   wholegame::PutSampleGame(VELMAROTH_GAME_DIR, 0);   // into the current folder, software back end
//   wholegame::Session game;                            // start-up as the program does it
//   game.ChooseTitleItem(0);                            // new story
//   game.EnterMapStage(5);                              // walk the world map to a stage node
//   game.PlayStage("Stage01", 12000);                   // play it to its end with the policy
//
// Every frame is the program's frame without the wall-clock wait and the present: the held keys
// go through the keyboard state the main thread feeds (so menus, the play scene, F1/F2/F3 and
// the pause key read them as they read a player's), then the current scene runs once. The
// player's hand stands in for the dialogs: the replay save takes the proposed name, the replay
// load takes the file the script names, the ranking view is closed with decide. Messages that
// wait for a key (the pause loop) are answered by pressing and releasing decide.
//
// Every screen the player meets is looked at: on the first two frames of each scene state (but
// fades) and of each menu depth the presented frame must show the colour key over no more than a
// few pixels and be drawn (lit, several colours), or the session fails there. With
// VELMAROTH_WHOLE_GAME_FRAMES=<folder> every frame looked at is also written there as a PNG.
//
// Every wait is bounded; a method that fails returns false and Failure() says where and why.
// The driver needs no test framework, so the benchmark runs the same script.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win_types.h"
#include "support/program_run.h"

class PlayScene;

namespace wholegame {

// Keys held during one frame.
enum Key : std::uint32_t {
  kLeft = 1u << 0,
  kRight = 1u << 1,
  kUp = 1u << 2,
  kDown = 1u << 3,
  kButton1 = 1u << 4,  // Z: decide, jump
  kButton2 = 1u << 5,  // X: cancel, run, shot
  kButton3 = 1u << 6,  // C
  kButton4 = 1u << 7,  // V
  kF1 = 1u << 8,       // save the current attempt's replay
  kF2 = 1u << 9,       // save the previous attempt's replay
  kF3 = 1u << 10,      // enter the ranking from the result
  kPause = 1u << 11,   // space: the pause menu
};

// The built game folder's sample (project as "data", pictures, music, sounds) put into the
// current folder with a System.ini for the back end (direct3D 0 software, 1 OpenGL), as a
// player has it after the first start. False when the game folder is not built.
bool PutSampleGame(const std::string& gameDir, int direct3D);

// One stage played to its end.
struct StageOutcome {
  std::string stageFile;  // CurrentStage's path as loaded
  std::string stageName;  // the progress record's name of it ("data\stg4\Stage01.")
  int frames = 0;         // displayed frames of play
  int misses = 0;         // lives lost on the way
  int score = 0;          // the run's score when it ended
  int livesLeft = 0;      // the progress's lives left once the scene has left
  bool cleared = false;
  bool rankingEntered = false;  // F3 on its result entered the run's records
};

class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool Started() const { return started_; }
  const std::string& Failure() const { return failure_; }
  // Fails the session (the first failure is kept, with the frame and the scene); returns false.
  bool Fail(const std::string& text);
  int FrameCount() const { return frames_; }

  // One frame with these keys held; a press is one frame held and one released.
  void Frame(std::uint32_t keys = 0);
  void Press(std::uint32_t keys);
  // Frames with nothing held until the condition holds (at most limit frames).
  bool RunUntil(const std::function<bool()>& done, int limit, const std::string& what);
  bool InScene(int kind, int state) const;
  bool ReachScene(int kind, int state, int limit = 600);

  // The title's item (0 new story, 1 continue, 2 challenge, 3 free play, 4 replay, 5 options,
  // 6 quit), chosen from the title menu once it takes keys.
  bool ChooseTitleItem(int item);
  // Continue: the save slot row of the title's list.
  bool ContinueFromSlot(int row);
  // Walks the world map's cursor to the node in that column, answers its question with yes
  // and waits until the stage plays.
  bool EnterMapStage(int column);
  // The map menu from the world map: save to the slot row (asks to overwrite: yes), auto-save
  // switched on or off, and back to the title.
  bool SaveFromMapMenu(int slotRow);
  bool SetAutoSave(bool on);
  bool MapMenuToTitle();
  // The options: the ranking entry mode (row 3) set to a value, then back to the title.
  bool SetRankingEntryMode(int mode);
  // The challenge select: the stage at that row started.
  bool StartChallenge(int row);
  // On the world map or the challenge select: the rankings shown with the ranking key (C),
  // looked at, and hidden again.
  bool LookAtRankingOverlay();

  // From the running stage's pause menu back to the title.
  bool QuitToTitle();
  // Plays the running stage as a careless player (right held, never a jump) until a miss opens
  // the continue menu or ends the game; fails when neither comes within frameLimit frames.
  bool PlayUntilMissed(int frameLimit);
  // The continue menu's row: 0 retry (the stage plays again), 1 back to the world map.
  bool ChooseContinueRow(int row);
  // The game-over screen left with decide, to the title.
  bool LeaveGameOver();
  // Plays the running stage with the policy for that many playing frames (no more than that in
  // all, whatever the state): the policy's keys alone, nothing answered.
  void PlayFrames(int n);

  // Plays the running stage with the policy until the play scene has shown its result and left
  // (cleared), or fails after frameLimit frames naming the stage and the hero's position. A
  // miss is continued from the continue menu. With saveReplay, F1 is pressed on the result so
  // the attempt's replay is written; with enterRanking, F3 enters the run's records.
  bool PlayStage(int frameLimit, StageOutcome* outcome, bool saveReplay = false, bool enterRanking = false);

  // The scenes entered so far, in order (a scene kind each time the current scene changed).
  const std::vector<int>& ScenesEntered() const { return scenes_; }

  // The screens looked at so far, in order ("options 1.2": scene, state, menu depth; or the name
  // given to LookAtScreen).
  const std::vector<std::string>& ScreensLookedAt() const { return looked_; }
  // Looks at the frame drawn last as at a screen of that name (a view that has no state of its
  // own, such as an overlay); false, and the session failed, when it is not drawn.
  bool LookAtScreen(const std::string& name);

  // Replays written by F1 during this session (paths as the program names them).
  const std::vector<std::string>& SavedReplays() const { return savedReplays_; }
  // The replay file the title's replay item will load.
  void ChooseReplayToLoad(const std::string& path) { replayToLoad_ = path; }
  // The name the player types into the name dialog; empty keeps the name it opens with.
  void ChooseNameToEnter(const std::string& name) { nameToEnter_ = name; }
  int NameDialogsShown() const { return nameDialogs_.load(); }

  // Called with the play scene after every playing frame (PLAY_MAIN) while PlayStage runs or the
  // caller steps frames: positions and scores can be traced.
  std::function<void(const PlayScene&)> onPlayingFrame;

  // The keys held in every frame so far (one entry per frame).
  const std::vector<std::uint32_t>& Input() const { return input_; }
  // Plays recorded keys frame by frame, as they were held (the ranking view answered as by
  // PlayStage); false when a frame failed.
  bool PlayInput(const std::vector<std::uint32_t>& keys);

 private:
  static LRESULT WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  std::uint32_t PlayKeys(const PlayScene& scene);
  void AnswerRankingView();
  void LookAtNewScreens();
  bool LookAtFrame(const std::string& name);

  bool started_ = false;
  ProgramRun run_;
  HWND realWindow_ = nullptr;
  std::atomic<HWND> handWindow_{nullptr};
  std::atomic<DWORD> handThreadId_{0};
  std::thread handThread_;
  std::string failure_;
  int frames_ = 0;
  std::vector<std::uint32_t> input_;
  std::vector<int> scenes_;
  std::vector<std::string> looked_;
  std::string view_;  // the screen of the last frame
  int viewFrames_ = 0;
  static constexpr std::uint32_t kNoKey = 0xFFFFFFFF;
  std::uint32_t keyColour_ = kNoKey;
  std::vector<std::string> savedReplays_;
  std::string replayToLoad_;
  std::string nameToEnter_;
  std::atomic<int> nameDialogs_{0};
  std::thread rankingAnswer_;
  // The policy's state.
  int jumpFrames_ = 0;
  int groundFrames_ = 0;
  int stuckFrames_ = 0;
  double lastX_ = 0;
  int lastPlayFrames_ = -1;
};

// Recorded keys as text, one run a line: "<frames> <keys in hex>"; and read back (false on a
// line that is not a run).
std::string InputText(const std::vector<std::uint32_t>& keys);
bool ParseInputText(const std::string& text, std::vector<std::uint32_t>* keys);

// A story game played into its end: lives left when each continue menu opened and when the game
// was over, the continue rows chosen.
struct GameOverRun {
  std::vector<int> livesAtContinue;
  std::vector<int> continueRows;
  int livesAtGameOver = -1;
  bool gameOver = false;
};

// One row of the options screen as the player reads it, and what deciding on it changed: "palette
// set", "music", "sound volume", "entry mode", "ranking name" (through the name dialog), "back"
// (to the title), or "" when nothing changed.
struct OptionRow {
  std::string label;
  std::string changes;
};

// What the whole-game script went through.
struct WholeGameRun {
  std::vector<StageOutcome> story;        // each world-map node's stage, in map order
  std::vector<StageOutcome> challenge;    // the challenge series of the first row
  std::vector<int> clearedAfterContinue;  // the nodes' clear switches read back from the save
  int scoreAfterContinue = 0;             // the total score read back from the save
  std::string replay;                     // the replay saved on the first stage's result
  GameOverRun gameOver;                   // the whole game's first part
  std::vector<OptionRow> options;         // its second
};

// The scripts the tests and the benchmark run. The story: a new story with every world-map stage
// played in map order, saved to slot 1 after the first (whose result saves its replay, and whose
// rankings are looked at over the map) and auto-saved after the others; back to the title and
// continued from slot 1; back to the title. The challenge: the options' entry mode set to the
// fixed name, then the first challenge series played through, its run entered in the rankings
// with F3, the select's ranking overlay looked at; back at the title. The whole game is a game
// over, the options' rows, the story and the challenge, one after the other.
bool PlayStory(Session& game, WholeGameRun* run);
// A new story whose first stage is missed by the careless player until the game is over: the
// first continue menu retries, the second goes back to the map, where the stage is entered
// again; the game-over screen leads back to the title.
bool PlayIntoGameOver(Session& game, GameOverRun* run);
// The options screen opened from the title and each row tried: decide, then up on a value (and
// cancel, which puts it back), or a name typed in the name dialog (and the old one typed again);
// the back row last, which leaves to the title.
bool ReadOptionRows(Session& game, std::vector<OptionRow>* rows);
bool PlayChallenge(Session& game, WholeGameRun* run);
bool PlayWholeGame(Session& game, WholeGameRun* run);

}  // namespace wholegame
