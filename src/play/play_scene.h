// The play scene: the one object that turns the loaded stage into a running stage and drives it
// frame by frame. Everything that exists only while a stage is played hangs on it: the cameras,
// the run-time tile map, the object lists, the overlay, effect and picture lists, the pause
// request, the run's timers and the stage variables.
//
// Objects are built in place in their lists and never move while they live; links between
// objects hold serials (actors/object_links.h). The group lists hold plain pointers and are
// kept by the scene's own add and erase routines.
//
// Areas that add members do so in their marked section below (one comment names the area).
#pragma once
#include <atomic>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "actors/enemy_chara.h"
#include "actors/hero.h"
#include "actors/item_object.h"
#include "actors/shot_object.h"
#include "scene/scene_manager.h"
#include "flows/running_flow.h"
#include "play/presentation_types.h"
#include "records/flow_records.h"
#include "records/user_data.h"

enum PlayState : int {
  PLAY_FADE_IN = 0,
  PLAY_START_BANNER = 1,
  PLAY_MAIN = 2,
  PLAY_PAUSE_MENU = 3,
  PLAY_RESULT = 4,
  PLAY_CONTINUE_MENU = 5,
  PLAY_GAME_OVER = 6,
  PLAY_FADE_OUT = 7,
};

// One camera axis. Every member is set by stage set-up.
struct ScrollAxis {
  double Position = 0;    // map pixel of the view's left (top) edge
  int Pinned = 0;         // the last clamp held the position at a limit
  int AxisIndex = 0;      // 0 horizontal, 1 vertical
  int ViewSize = 640;     // 640 or 480
  int ScrollMinimum = 0;  // the position stays in [minimum, maximum - view]
  int ScrollMaximum = 0;
  int StageStart = 0;     // 320
  int StageEnd = 0;       // (cells - 10) * 32, not below 0
  int Margin = 10;        // tiles
  int OuterExtent = 0;    // the map's whole extent in pixels, both margins included
  int Cells = 0;          // stage tiles + 20
  int RowStride = 0;      // horizontal: next power of two of the cells; vertical: the cells
  int RowShift = 0;       // log2 of the horizontal stride; vertical 0
  double AutoScrollSpeed = 0;  // pixels per sub-step
  int AutoScroll = 0;

  void ClampScroll();
  void StepAutoScroll();
  void SetAutoScroll(int on, int speedTenths);
  void SetScrollLimits(int firstTile, int tileCount, int limitStart, int limitEnd);
};

// One cell of the run-time tile map: the block members that play reads, copied from a block
// definition, and the met flag of its appearance conditions. (The definition's name, inherit
// flags and palette link are not needed at run time and are not copied.)
struct MapBlock {
  // What every probe reads comes first.
  std::int8_t HitKind = 0;  // 0 passes, 1 solid, 2 kills the hero
  std::int8_t ExceptionGroup = -1;  // the definition's hit exception
  std::uint8_t HasConditions = 0;   // Conditions holds at least one condition (AssignFrom keeps it)
  mutable std::uint8_t Met = 0;     // run-time only: the appearance conditions have held once
  std::int16_t Chip = 0;  // the definition's graphic number; 0 = no block in the cell
  std::uint8_t ChipSheet = 0;  // graphic kind
  std::uint8_t Fixed = 0;
  std::int16_t ChipParameter = 0;  // graphic frame
  std::uint8_t DrawLayer = 0;  // the two bytes carried as loaded: depth layer and hide byte
  std::uint8_t Hidden = 0;
  std::uint8_t OverlayOn = 0;
  std::int8_t FootEffectKind = 0;   // foot action
  std::int16_t OverlayChip = 0;
  std::int32_t FootEffectValue = 0;
  std::int8_t ItemPaletteKind = 0;
  std::int16_t ItemIndex = 0;
  std::int16_t TileX = 0, TileY = 0;
  ConditionList Conditions;

  void AssignFrom(const BlockDefinition& definition);
};

bool BlockConditionHolds(const MapBlock& block);

// The kind of a cell for an object of a collision group: 0 when the block's appearance
// conditions fail or the group is the block's exception group, else its hit kind.
inline std::int8_t BlockHitKindFor(const MapBlock& block, int group) {
  if (block.HasConditions && !BlockConditionHolds(block)) return 0;
  if (block.ExceptionGroup == group) return 0;
  return block.HitKind;
}

class PlayScene : public Scene {
 public:
  using CharaListType = std::list<EnemyChara>;
  using ItemListType = std::list<ItemObject>;
  using ShotListType = std::list<ShotObject>;

  PlayScene();
  ~PlayScene() override;
  PlayScene(const PlayScene&) = delete;
  void FrameRateMeasured(int fps) override { Fps = fps; }
  PlayScene& operator=(const PlayScene&) = delete;

  void Enter() override;
  void FadeIn() override { PlayFadeIn(); }
  void Leave() override { PlayFadeOut(); }

  // State handlers, by PlayState.
  void PlayFadeIn();
  void PlayStartBanner();
  void PlayMain();
  void PlayPauseMenu();
  void PlayResult();
  void PlayContinueMenu();
  void PlayGameOver();
  void PlayFadeOut();

  // Run and frame rules.
  void ResetRunState();
  int TakeLife(SaveData& progress);
  int CheckPauseKey();
  void UpdateAppearance();
  int StepTimeLimit(int delta);
  void StepPlayTime();
  // The hero dies (sound 8 and its defeat); 1 when that ended the run (then EndRun, Result).
  void KillHero(const char* trace, bool restoreFirst);

  // Stage set-up and spawning.
  void SetStage(int restart, int music);
  void SpawnCharaAtTile(CharaListType& list, int tileX, int tileY, int& serial, const CharacterDefinition& entry,
                        const ItemObject* carried);
  void SpawnItemAtTile(ItemListType& list, int tileX, int tileY, int& serial, const ItemDefinition& entry);
  // x, y in stage pixels. command: the summon's shot settings (lifetime, refuse switches).
  // Both are false when their list is at its bound (play/live_limits.h): the summon stops.
  bool SpawnCharaAt(CharaListType& list, double x, double y, int group, int facing, const cEdShot& command,
                    const CharacterDefinition& definition, int& serial);
  bool SpawnItemAt(ItemListType& list, double x, double y, const cEdShot& command, const ItemDefinition& definition,
                   int& serial);
  // x, y in map pixels.
  void ChangeBlockAt(double x, double y, const cEdShot& command, const BlockDefinition& block);
  int IsTileOccupied(int cell, int tileX, int tileY, const cEdShot& command, const MapBlock& block);
  void RequestStageBgm(int music, int loop);
  void BuildHitSchedule(int subSteps, int hitsPerFrame);
  // The cell of a map tile, or -1 (reported) when the tile lies outside the map.
  int CellOf(int column, int row) const;
  // The block of a cell; cells outside the map read as an empty block.
  const MapBlock& BlockAt(int cell) const {
    if (cell < 0 || static_cast<std::size_t>(cell) >= MapBlocks.size()) return emptyBlock_;
    return MapBlocks[static_cast<std::size_t>(cell)];
  }
  MapBlock& MutableBlockAt(int cell);

  // Objects. Every object that leaves goes through one of the erase routines, which clear
  // every link to it (UnlinkObject) before it is destroyed.
  CharaObject* FindCharaBySerial(int serial);
  ItemObject* FindItemBySerial(int serial);
  ShotObject* FindShotBySerial(int serial);
  HeroChara* PlayerHero();  // element 0 of Heroes, reported when missing
  CharaListType::iterator EraseLiveObject(CharaListType::iterator it);
  ItemListType::iterator EraseItem(ItemListType::iterator it);
  ShotListType::iterator EraseShot(ShotListType::iterator it);
  void UnlinkObject(ObjectKind kind, int serial);
  void AddToGroupList(CharaObject& chara);
  void AddShotToGroupList(ShotObject& shot);
  // Destroys every object of the stage (set-up and the scene's end).
  void ClearObjects();
  // Serial lookups rebuild their index after the lists changed.
  void MarkObjectsChanged() { indexDirty_ = true; }

  // ---- state and phase (phase = Scene::Step) ----
  int SavedState = 0, SavedPhase = 0;
  int RunOutcomeRequest = 0;  // 0 none, 1 end the run, 2 the hero dies
  ScrollAxis HorizontalCamera, VerticalCamera;

  // ---- objects (the lists own their objects) ----
  std::vector<HeroChara> Heroes;  // element 0 = player 1, rebuilt at every set-up
  CharaListType CharaList;
  ItemListType ItemList;
  ShotListType ShotList;
  std::vector<std::list<CharaObject*>> CharaGroups;  // 8, by collision group; not owning
  std::vector<std::list<ShotObject*>> ShotGroups;    // 8, by shot group; not owning
  std::vector<MapBlock> MapBlocks;
  // Bits by LiveList (play/live_limits.h): the list met its bound in this stage, reported once.
  unsigned LiveListsRefused = 0;

  // ---- overlays, effects and pictures (lists owned here, drawn by the drawing side) ----
  std::list<OverlayEntry> OverlayList;
  std::list<EffectInstance> EffectList;
  std::list<PictureDisplay> PictureList;
  EffectRun ScreenEffect;
  ScreenTint Tint;
  PauseRequest Pause;  // zeroed at construction

  // The main window sets it on WM_CLOSE while the pause loop runs; the next playing frame closes.
  std::atomic<int> QuitFlag{0};
  int Fps = 0;  // frames per second, written every frame by RunFrame

  // ---- published while flows run (trigger firing clears all three when it returns) ----
  CharaObject* CurrentChara = nullptr;
  RunningFlow* CurrentRunningFlow = nullptr;
  CommandRunState* CurrentCommandRunState = nullptr;
  int ItemCommandMessageFlag = 0;

  // ---- the run and its timers ----
  int HeroCount = 1;
  int CurrentSubStep = 0;  // 1..N while the sub-steps run; 0 after set-up
  int SubStepCounter = 0;
  std::vector<std::int32_t> HitSchedule;  // one entry per sub-step
  int TimeLeft = 0;       // seconds, 0..999
  int TimeLimitOff = 0;
  int PlayFrames = 0;
  int PlayTime = 0;       // hundredths of a second, 0..599999
  int BannerCounter = 0;  // also the result counter
  int SecondBannerCounter = 0;
  std::uint32_t Seed = 0;
  int SwallowButtons = 0;
  int HpTestFlag = 0;
  std::vector<std::int32_t> StageVariables;  // 255
  std::vector<std::uint8_t> ActivationBytes;  // 60
  int CharaSerial = 0, ItemSerial = 0, ShotSerial = 0;
  int DeletionSwitches[3] = {};
  std::vector<std::int32_t> ToggledCells;
  int FrameCounter = 0;
  int StatusBarSwitch = 0;
  int BackgroundTooLarge[8] = {};  // background picture i is larger than the screen

  // --- flows (flow runtime, commands, key sequences) add members here ---

  // --- drawing, overlays, effects and the pause loop (draw) add members here ---

  // --- run end, results, replays and play-scene menus (menus) add members here ---
  int NextSeriesStage = 0;
  int NewRecordFlag = 0;
  std::vector<std::int32_t> RankingPositions;  // 5
  std::vector<std::int32_t> CategoryValues;    // 5
  std::string RankingName;
  int RankingRegistered = 0;

  // --- characters, items, shots and group hits (chars) add members here ---

 private:
  // One playing sub-step; false when the frame must stop here (no drawing).
  bool RunSubStep(int s);
  bool BlockCharacterPass();
  bool HeroPass();
  bool OtherCharacterPass();
  void ShotPass(int s);
  void DeletionPass();
  void RebuildIndex();
  template <class T>
  T* FindIndexed(std::vector<T*> PlayScene::*index, int serial);

  std::vector<CharaObject*> charaIndex_;  // by serial
  std::vector<ItemObject*> itemIndex_;
  std::vector<ShotObject*> shotIndex_;
  bool indexDirty_ = true;
  struct GroupPlace {
    std::list<ShotObject*>* list;  // null: in more than one place
    std::list<ShotObject*>::iterator at;
  };
  std::unordered_map<const ShotObject*, GroupPlace> shotGroupPlaces_;  // every grouped shot
  MapBlock emptyBlock_;
};

// The play scene while it exists, else null: the scene sets it when built and clears it when
// deleted, so a pointer to a deleted play scene never stays readable.
extern PlayScene* CurrentPlayScene;
