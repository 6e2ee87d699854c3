// What the play frame, stage set-up and the character core call in the other areas of stage
// play; each area defines its functions in its own files.
#pragma once
#include <cstdint>
#include <vector>

#include "gfx/dd_types.h"
#include "play/play_scene.h"
#include "records/stage_data.h"

// ---- flows: flow runtime and conditions ----
// Clears the once-per-frame trigger flags of a character's flows.
void ResetFlowTriggerFlags(CharaObject& chara);
// Starts the flows of the trigger whose start conditions hold.
void FireFlowTrigger(CharaObject& chara, int trigger);
// The running flows of the character's definition (set-up of the hero and the other characters).
void InsertFlows(CharaObject& chara);
// The status condition (condition kind 4) for its subject.
bool EvaluateStatusCondition(const ConditionRecord& condition, CharaObject* subject);

// ---- flows: the hero's drawing ----
// The hero through the character drawing, then its hit-box display.
void DrawHero(HeroChara& hero, DDSURFACEDATA* target, int frozen);
// The limited view of the hero's definition, over the whole target.
void DrawViewMask(HeroChara& hero, DDSURFACEDATA* target);

// ---- chars: group hits, block characters, items and deaths ----
// Non-zero when the frame must stop.
int CheckHpDeaths();
// 2 when the object is crushed.
int CollideBlockCharas(CharaObject& mover, PlayScene::CharaListType& list);
void CarryRider(CharaObject& rider, PlayScene::CharaListType& list);
// 0, 1 the run ends, 2 the hero's side lost (a player-operated character was defeated).
int DefeatCharacter(CharaObject& chara);
// 0, 1 the run ended (EndRun done, state Result set), 2 the hero died of it.
int HandleCharaDeath(EnemyChara& chara, PlayScene::CharaListType& list);
// 0, 1 run end, 2 the hero dies.
int ResolveGroupHits(PlayScene::CharaListType& list);
int PickUpItems(HeroChara& hero);
int ApplyItem(ItemObject& item, HeroChara& hero);
bool OverlapsBlockChara(const MovableObject& object);
// Drawing of items and shots; hold 1: the item's animation does not advance.
void DrawItem(ItemObject& item, DDSURFACEDATA* target, int hold);
// frozen 1: the shot's animation does not advance.
void DrawShot(ShotObject& shot, DDSURFACEDATA* target, int frozen);
// The icon over a character of the item it carries; frozen 1: its cycle does not advance.
void DrawCarriedItemIcon(EnemyChara& chara, DDSURFACEDATA* target, int frozen);
// The depth layer (0..7) an item or a shot is drawn in when the stage draws by depth.
int ItemLayer(const ItemObject& item);
int ShotLayer(const ShotObject& shot);

// ---- draw: stage drawing, effects, overlays, pictures, pause loop ----
// The whole stage picture into BackBuffer. frozen 1: nothing advances (every state but Playing).
void DrawStageFrame(int fromPlay, int frozen, int timeWarning, int bottomText);
void SelectSpriteSurfaces();
bool BuildPaddedShotSheets();
bool LoadCharaExcBitmaps();
bool LoadSwordImages();
// Four per SwordType entry t: t * 4 + facing (video), t * 4 + 2 + facing (system memory).
extern std::vector<DDSURFACEDATA> SwordSurfaces;
bool LoadEffectImages();
// The hero's limited view (surfaces 65 and 66).
void BuildViewMask(HeroChara& hero);
// Set-up: picture surfaces and their file list, off-screen message surfaces.
void ReleaseStagePictures();
void ResetScreenTint(ScreenTint& tint);
void StartCharaEffectRun(EffectRun& run, int effect, int mode, int loop);
// A hit effect between two rectangles (left, top, right, bottom), into the scene's effect list.
void AddHitEffect(int effect, const double victim[4], const double attacker[4], int scale);
// The modal wait of the scene's pause request, on thPause; returns when it has ended.
void PauseLoop();

// ---- menus: run end, results, replays, rankings, play-scene menus ----
void EndRun();
int FinishStage();
void RestoreRetryPoint(SaveData& progress, int mode);
void SaveRetryPoint(SaveData& progress);
void RestoreCarriedStatus(SaveData& progress, int heroIndex, CharacterDefinition& entry, StageData& stage);
void RestoreCarriedCounters(HeroChara& hero);
void LoadRankingFileForRun();
void ResetPlayMenuCursor();
