// Stage set-up: turning the loaded stage into a running one, the spawning of placed and
// summoned objects, block changes, the hit schedule and the stage music request.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "runtime/window_requests.h"
#include "runtime/program_state.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "play/live_limits.h"
#include "play/map_collision.h"
#include "play/play_calls.h"
#include "play/play_random.h"
#include "play/play_scene.h"
#include "play/replays.h"
#include "records/common_palette.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "records/user_data.h"
#include "runtime/checked_access.h"
#include "runtime/frame_timing.h"
#include "runtime/player_input.h"
#include "runtime/report_log.h"

namespace {

constexpr int kStageVariables = 255;
constexpr int kActivationBytes = 60;

// The number of bits of n (0 for 0).
int BitCount(int n) {
  // A negative n also gives 0, as the loop never starts. 39 gives 6 and 64 gives 7.
  int bits = 0;
  while (n > 0) {
    ++bits;
    n >>= 1;
  }
  return bits;
}

void SetUpAxis(ScrollAxis& axis, int index, int view, int stageTiles, int outerBound, bool horizontal) {
  axis.AxisIndex = index;
  axis.ViewSize = view;
  axis.Margin = kMapMarginTiles;
  // A negative tile count from the stage is taken as 0, which still leaves the margins on both
  // sides.
  axis.Cells = std::max(0, stageTiles) + 2 * kMapMarginTiles;
  // The extent comes from the file apart from the tile counts; objects never leave the map.
  axis.OuterExtent = std::min(outerBound + 640, axis.Cells * 32);
  if (horizontal) {
    // The stride is rounded up to a power of two so that CellOf can shift instead of multiply. 40
    // cells give shift 6 and stride 64. Taking Cells - 1 keeps an exact 64 at stride 64; 64 itself
    // would give 128.
    axis.RowShift = BitCount(axis.Cells - 1);
    axis.RowStride = 1 << axis.RowShift;
  } else {
    axis.RowStride = axis.Cells;
    axis.RowShift = 0;
  }
  axis.StageStart = 320;
  axis.StageEnd = std::max(0, (axis.Cells - kMapMarginTiles) * 32);
}

}  // namespace

// ---- the tile map ----

void MapBlock::AssignFrom(const BlockDefinition& d) {
  TileX = d.tileX;
  TileY = d.tileY;
  Conditions = d.conditions;
  // The flag mirrors whether the condition list is empty, so it has to be set again whenever
  // Conditions is replaced.
  HasConditions = d.conditions.list.empty() ? 0 : 1;
  Chip = d.graphicNumber;
  ChipSheet = d.graphicKind;
  ChipParameter = d.graphicFrame;
  DrawLayer = d.drawLayer;
  Hidden = d.hidden;
  OverlayOn = d.overlayFlag;
  OverlayChip = d.overlayChip;
  HitKind = static_cast<std::int8_t>(d.hitKind);
  ExceptionGroup = d.hitException;
  FootEffectKind = static_cast<std::int8_t>(d.footAction);
  FootEffectValue = d.footActionValue;
  ItemPaletteKind = d.itemPaletteKind;
  ItemIndex = d.itemPaletteIndex;
  Fixed = d.fixed;
  // Met does not come from the definition. It is cleared so that nothing noted for the block that
  // stood here before carries over to the new one.
  Met = 0;
}

int PlayScene::CellOf(int column, int row) const {
  // Both axes are tested because a bad column can still give a valid index: with shift 6, column
  // -1 of row 1 would be slot 63 of row 0. A good pair such as column 12, row 3 gives 12 + 192 =
  // 204.
  if (column < 0 || row < 0 || column >= HorizontalCamera.Cells || row >= VerticalCamera.Cells) return -1;
  return column + (row << HorizontalCamera.RowShift);
}

MapBlock& PlayScene::MutableBlockAt(int cell) { return CheckedAt(MapBlocks, cell); }

// Fills one entry per sub-step, 1 where group hits are tested, with h tests spread over n
// sub-steps. For n 10 and h 4 the step is 2.5, p runs 0, 2.5, 5, 7.5 and entries 0, 2, 5 and 7 are
// set. With h above n several passes fall on the same entry.
void PlayScene::BuildHitSchedule(int n, int h) {
  HitSchedule.clear();
  if (n <= 0) return;  // no sub-step, nothing to schedule
  if (h <= 0) {
    // 0: hits in every sub-step; a negative count is read the same way.
    HitSchedule.assign(static_cast<std::size_t>(n), 1);
    return;
  }
  HitSchedule.assign(static_cast<std::size_t>(n), 0);
  const double step = static_cast<double>(n) / h;
  double p = 0.0;
  int count = 0;
  do {
    HitSchedule[static_cast<std::size_t>(static_cast<int>(p))] = 1;
    p += step;
    ++count;
  } while (static_cast<int>(p) < n);
  if (count < h) HitSchedule[static_cast<std::size_t>(n - 1)] = 1;
}

void PlayScene::RequestStageBgm(int music, int loop) {
  // The message carries only the music number, so the loop setting travels through GameProgress.
  // It must be stored first, because SendMessage returns only after the window procedure has dealt
  // with the message.
  GameProgress.musicLoop = loop;
  SendMessage(MainWindowHandle, WM_USER + 6, 4, music);
}

// ---- set-up ----

void PlayScene::SetStage(int restart, int music) {
  // The order of the set-up matters: the seed comes before anything that may draw random numbers,
  // the cameras before the map and CellOf, the map before the objects, and the start triggers
  // after all run state is reset. An allocation failure anywhere in between ends in the handler at
  // the bottom.
  try {
    TraceF("In SetStage");
    FrameCounter = 0;
    ClearObjects();

    if (restart == 1) {
      if (SceneManager.TitleItem == 4) {
        // The attempt starts again from the replay file, as recorded.
        auto stage = std::make_unique<StageData>();
        // Both stage objects are scratch space that is dropped after the read; CurrentStage takes
        // its settings from StageOriginal below. A failed read requests the close, but the set-up
        // still runs on to its end.
        auto settings = std::make_unique<StageData>();
        if (!ReadStageOrReplayFile(CurrentReplay, CurrentStage.stagePath.c_str(), *stage, *settings, GameProgress))
          RequestClose();
      }
      CurrentStage.CopySettingsFrom(StageOriginal);
    }

    if (SceneManager.TitleItem == 4) {
      CurrentReplay.directionIndex = CurrentReplay.buttonIndex = 0;
      CurrentReplay.directionFramesUsed = CurrentReplay.buttonFramesUsed = 0;
      // Starting from the recorded seed makes the play random numbers repeat the recorded
      // sequence. If no replay is played and recording is off, Seed keeps its last value and that
      // sequence starts over.
      Seed = static_cast<std::uint32_t>(CurrentReplay.seed);
    } else if (SystemData.recordReplays) {
      // The start and the replay of the last attempt are moved to the Previous pair before the
      // current ones are overwritten; the other order would lose them.
      PreviousReplayStart = CurrentReplayStart;
      CurrentReplayStart = GameProgress;
      CopyReplayRecord(PreviousReplay, CurrentReplay);
      ClearReplayRecord(CurrentReplay);
      Seed = timeGetTime();
      CurrentReplay.seed = static_cast<std::int32_t>(Seed);
    }
    PlaySrand(Seed);

    const int heroIndex = CurrentStage.FindHeroPlacement();
    // Stands in when no hero is placed, so the set-up can go on after the report. It is declared
    // at this level because heroEntry may point to it until the hero is placed. Otherwise
    // heroEntry points into CurrentStage, and writes through it change the stage's own entry.
    CharacterDefinition fallbackHero;
    fallbackHero.operatedBy = 0;
    CharacterDefinition* heroEntry = &fallbackHero;
    if (heroIndex >= 0) heroEntry = &CheckedAt(CurrentStage.placedCharacters, heroIndex);
    else WriteReport("%s に主人公が配置されていません", CurrentStage.stagePath.c_str());

    // Carried values return in two steps: the status goes into the entry before InitHeroChara
    // reads it, the counters go into the hero once it has been initialised.
    if (CurrentStage.restoreCarried) RestoreCarriedStatus(GameProgress, 0, *heroEntry, CurrentStage);

    const int m = CurrentStage.music;
    const int loop = CurrentStage.musicLoops;
    // With music 1 the stage's track is requested even if it is the current one, unless keepMusic
    // is on; music 0 is requested even then. With other values only a change counts: track 5
    // following track 5 sends nothing.
    if (music == 1) {
      if (CurrentStage.keepMusic && GameProgress.music == m) {
        if (m == 0) RequestStageBgm(0, loop);
      } else {
        RequestStageBgm(m, loop);
      }
    } else if (GameProgress.music != m) {
      RequestStageBgm(m, loop);
    }
    SceneManager.CurrentBgm = 0;
    CharaSerial = ItemSerial = ShotSerial = 0;

    // A level outside 1..19 is played as the nearest of them and kept as stored.
    CurrentStage.ApplyHitCheckLevel(CurrentStage.hitCheckLevel);
    const int n = CurrentStage.subSteps;

    SetUpAxis(HorizontalCamera, 0, 640, CurrentStage.width, CurrentStage.outerBoundX, true);
    HorizontalCamera.SetAutoScroll(CurrentStage.autoScrollXOn, CurrentStage.autoScrollXSpeed);
    HorizontalCamera.SetScrollLimits(CurrentStage.scrollFirstColumn, CurrentStage.scrollColumnCount,
                                     CurrentStage.scrollLimitStartX, CurrentStage.scrollLimitEndX);
    SetUpAxis(VerticalCamera, 1, 480, CurrentStage.height, CurrentStage.outerBoundY, false);
    VerticalCamera.SetAutoScroll(CurrentStage.autoScrollYOn, CurrentStage.autoScrollYSpeed);
    VerticalCamera.SetScrollLimits(CurrentStage.scrollFirstRow, CurrentStage.scrollRowCount,
                                   CurrentStage.scrollLimitStartY, CurrentStage.scrollLimitEndY);

    // Rows are RowStride apart, not Cells, so the slots past the last column of a row stay default
    // blocks. Both cameras must be set up by now, since the size and CellOf depend on them.
    MapBlocks.assign(static_cast<std::size_t>(VerticalCamera.Cells) * HorizontalCamera.RowStride, MapBlock{});
    for (const BlockDefinition& placed : CurrentStage.placedBlocks) {
      // Placed tiles count from the stage corner, map cells from the outer edge of the margin. If
      // two entries name the same tile, the later one wins.
      const int cell = CellOf(placed.tileX + kMapMarginTiles, placed.tileY + kMapMarginTiles);
      if (cell < 0) {
        // Outside the map it would land in another row's cell: left out.
        WriteReport("配置ブロック (%d, %d) がマップの外にあります", placed.tileX, placed.tileY);
        continue;
      }
      MapBlocks[static_cast<std::size_t>(cell)].AssignFrom(placed);
    }

    HeroCount = 1;
    Heroes.clear();
    Heroes.emplace_back();
    MarkObjectsChanged();
    TraceF("A");

    HeroChara& hero = Heroes[0];
    // The facing must be in the entry before InitHeroChara reads it. The start tile is written
    // after that call, and PlaceAtTile then moves the hero there.
    if (GameProgress.nextStartFlag) heroEntry->startFacing = static_cast<std::uint8_t>(GameProgress.nextStartFacing);
    // The counters were just set to zero, so the hero has serial 0 and placed characters go on
    // from 1.
    const int heroSerial = CharaSerial++;
    // The position passed is the centre of the tile in map pixels, margin included: tile 5 gives
    // (5 + 10) * 32 + 16 = 496.
    hero.InitHeroChara(heroSerial, *heroEntry, (heroEntry->tileX + 10) * 32 + 16, (heroEntry->tileY + 10) * 32 + 16);
    if (GameProgress.nextStartFlag) {
      heroEntry->tileX = static_cast<std::int16_t>(GameProgress.nextStartX);
      heroEntry->tileY = static_cast<std::int16_t>(GameProgress.nextStartY);
    }
    hero.PlaceAtTile(heroEntry->tileX, heroEntry->tileY);
    const double ox = heroEntry->MemberOffsetX(0, heroEntry->startFacing);
    const double oy = heroEntry->MemberOffsetY(0, heroEntry->startFacing);
    // Both edges move by the same amount, so the box keeps its size.
    hero.X += ox;
    hero.Right += ox;
    hero.Y += oy;
    hero.Bottom += oy;
    if (CurrentStage.restoreCarried) RestoreCarriedCounters(hero);
    hero.Sequencer.StartAnimation(hero.Floating ? 2 : 0, 1);

    TraceF("B");
    // Puts the middle of the hero's box in the middle of the 640 x 480 view, then clamps to the
    // scroll limits. A hero at X 496 with a box 32 wide gives 496 - 320 + 16 = 192 before the
    // clamp. Both cameras are settled before any screen rectangle is worked out.
    HorizontalCamera.Position = hero.X - 320 + hero.BoxWidth / 2;
    HorizontalCamera.ClampScroll();
    VerticalCamera.Position = hero.Y - 240 + hero.BoxHeight / 2;
    VerticalCamera.ClampScroll();
    hero.HeroScreenRect();
    if (hero.Def.viewShape != 0) BuildViewMask(hero);

    StageVariables.assign(kStageVariables, 0);

    TraceF("10");
    // Marks the items that a character carries, so the loop over the placed items does not put
    // them on the map as well. An entry with carriedItemIndex 3 keeps item 3 off the ground.
    std::vector<std::uint8_t> itemUsed(CurrentStage.placedItems.size(), 0);
    for (const CharacterDefinition& entry : CurrentStage.placedCharacters) {
      if (entry.operatedBy != 1) continue;
      if (entry.carriedItemIndex == -1) {
        SpawnCharaAtTile(CharaList, entry.tileX, entry.tileY, CharaSerial, entry, nullptr);
      } else {
        // A local object that lives only for this pass; every member of the formation is
        // initialised from the same one.
        ItemObject carried;
        const int k = entry.carriedItemIndex;
        carried.InitItemObject(ItemSerial++, CheckedAt(CurrentStage.placedItems, k), 1);
        if (k >= 0 && static_cast<std::size_t>(k) < itemUsed.size()) itemUsed[static_cast<std::size_t>(k)] = 1;
        SpawnCharaAtTile(CharaList, entry.tileX, entry.tileY, CharaSerial, entry, &carried);
      }
    }
    for (std::size_t i = 0; i < CurrentStage.placedItems.size(); ++i) {
      if (itemUsed[i]) continue;
      const ItemDefinition& entry = CurrentStage.placedItems[i];
      SpawnItemAtTile(ItemList, entry.tileX, entry.tileY, ItemSerial, entry);
    }
    TraceF("11");
    TraceF("12");
    TraceF("C");
    TraceF("D");

    AddToGroupList(hero);
    // SpawnCharaAtTile does not enter its characters in the group lists, so it is done here once
    // all are placed. SpawnCharaAt, used for summoning, does it itself.
    for (EnemyChara& c : CharaList) AddToGroupList(c);

    for (int area = 0; area < 3; ++area) {
      const StageSettingGroup& g = CurrentStage.groups[area];
      // An area is switched on as soon as one of its four sides is set.
      DeletionSwitches[area] = (g.left || g.right || g.top || g.bottom) ? 1 : 0;
    }

    OverlayList.clear();
    EffectList.clear();
    LiveListsRefused = 0;
    ScreenEffect = EffectRun{};
    ResetScreenTint(Tint);
    PictureList.clear();
    ReleaseStagePictures();

    BuildHitSchedule(n, CurrentStage.groupHitsPerFrame);

    RunOutcomeRequest = 0;
    BannerCounter = SecondBannerCounter = 0;
    if (CurrentStage.timeLimitOn) {
      TimeLeft = CurrentStage.timeLimit;
      TimeLimitOff = 0;
    } else {
      // Without a limit the time stands at 999 and TimeLimitOff keeps it from being drawn.
      TimeLeft = 999;
      TimeLimitOff = 1;
    }
    PlayFrames = PlayTime = 0;

    ActivationBytes.assign(kActivationBytes, 0);
    NextSeriesStage = 0;
    CurrentSubStep = SubStepCounter = 0;
    GameProgress.score = 0;
    // A replay, or test play started by the editor, begins with empty totals. Otherwise the totals
    // of earlier stages stay and only the stage score is cleared.
    if (SceneManager.TitleItem == 4 || (LaunchedByEditor && TestPlay)) {
      GameProgress.totalScore = 0;
      std::fill(std::begin(GameProgress.categoryTotals), std::end(GameProgress.categoryTotals), 0);
    }

    // Taken after the scores are settled, so a retry starts from the cleared stage score.
    SaveRetryPoint(GameProgress);
    for (PlayerInput& input : PlayerInputs) {
      input.ClearInputHistory();
      input.PrepareKeyHistories();
      // Emptied, not only sized: a run (and its replay) starts from here, so keys held in the
      // attempt or stage before must not count as held now.
      for (KeyHistory& h : input.DirectionKeyHistories) std::fill(h.begin(), h.end(), KeyHistoryEntry{});
      for (KeyHistory& h : input.ButtonKeyHistories) std::fill(h.begin(), h.end(), KeyHistoryEntry{});
    }
    ResetPlayMenuCursor();
    TickEveryN(0, 60);

    for (BackgroundLayer& layer : CurrentStage.backgrounds) layer.positionX = layer.positionY = 0;

    if (ScreenBpp == 8) {
      std::memcpy(WorkPalette, BasePalette, sizeof WorkPalette);
      // The working palette is reset even when there is no palette object to receive it.
      if (lpDDPalette) lpDDPalette->SetEntries(0, 256, WorkPalette);
    }
    SceneManager.FrameRate = CurrentStage.frameRate;

    // The hero's trigger 18 runs before those of the characters, in list order.
    FireFlowTrigger(hero, 18);
    for (auto it = CharaList.begin(); it != CharaList.end();) {
      FireFlowTrigger(*it, 18);
      // Vanished is tested first, so a character that vanished is removed without death handling
      // even if its Hp is 0. Each erase returns the next iterator, so the loop advances only for
      // characters that stay.
      if (it->Vanished) {
        it = EraseLiveObject(it);
      } else if (it->Hp <= 0) {
        HandleCharaDeath(*it, CharaList);
        it = EraseLiveObject(it);
      } else {
        ++it;
      }
    }

    StatusBarSwitch = CurrentStage.showStatusBar;
    UpdateAppearance();
    DDSetVirtualBackBuffer(0);
    TraceF("Out SetStage");
  } catch (const std::bad_alloc&) {
    ShowErrorBoxF("メモリ不足により、ステージの初期設定に失敗しました！");
    // The stage may be half built at this point, so the program is asked to close instead of
    // playing it.
    RequestClose();
  }
}

// ---- spawning ----

void PlayScene::SpawnCharaAtTile(CharaListType& list, int tileX, int tileY, int& serial,
                                 const CharacterDefinition& entry, const ItemObject* carried) {
  const CharacterDefinition copy = entry;
  // The bound is inclusive because member 0 counts too: a formationSize of 3 makes four
  // characters.
  for (int i = 0; i <= copy.formationSize; ++i) {
    EnemyChara& c = list.emplace_back();
    MarkObjectsChanged();
    c.InitEnemyChara(serial, copy, carried, (tileX + 10) * 32 + 16, (tileY + 10) * 32 + 16, i);
    c.PlaceEnemyAtTile(tileX, tileY);
    const double ox = copy.MemberOffsetX(i, copy.startFacing);
    const double oy = copy.MemberOffsetY(i, copy.startFacing);
    c.X += ox;
    c.Right += ox;
    c.Y += oy;
    c.Bottom += oy;
    if (c.IsInsideStage(true)) {
      c.OnMovedX();
      c.OnMovedY();
      c.ComputeScreenRect();
      // The serial advances only for a member that stays, so one dropped outside the stage leaves
      // no gap in the numbering.
      ++serial;
    } else {
      EraseLiveObject(std::prev(list.end()));
    }
  }
}

void PlayScene::SpawnItemAtTile(ItemListType& list, int tileX, int tileY, int& serial, const ItemDefinition& entry) {
  ItemObject& item = list.emplace_back();
  MarkObjectsChanged();
  item.InitItemObject(serial, entry, 0);
  item.PlaceItemAtTile(tileX, tileY);
  // value5 shifts the item along x and value6 along y, both edges alike.
  item.X += entry.value5;
  item.Right += entry.value5;
  item.Y += entry.value6;
  item.Bottom += entry.value6;
  if (item.IsInsideStage(true)) {
    item.ClampX(2);
    item.ClampY(2);
    item.ComputeScreenRect();
    ++serial;
  } else {
    EraseItem(std::prev(list.end()));
  }
}

// Takes x and y in stage pixels and adds the 320 pixel margin itself. False means only that the
// list had no room; members made before that stay. A member outside the stage or blocked is
// dropped, and the rest are still tried.
bool PlayScene::SpawnCharaAt(CharaListType& list, double x, double y, int group, int facing, const cEdShot& command,
                             const CharacterDefinition& definition, int& serial) {
  for (int i = 0; i <= definition.formationSize; ++i) {
    if (!RoomForNewObject(*this, LiveList::Characters)) return false;
    // A fresh copy takes the facing and group of the summoner, so the shared definition stays
    // unchanged.
    CharacterDefinition copy = definition;
    copy.startFacing = static_cast<std::uint8_t>(facing);
    copy.collisionGroup = static_cast<std::int8_t>(group);
    EnemyChara& c = list.emplace_back();
    MarkObjectsChanged();
    c.InitEnemyChara(serial, copy, nullptr, x + 320 + 16, y + 320 + 16, i);
    c.X = x + 320;
    c.Y = y + 320;
    // Right and Bottom are the last pixels inside the box: X 352 with a width of 32 gives 383.
    c.Right = c.X + c.BoxWidth - 1;
    c.Bottom = c.Y + c.BoxHeight - 1;
    const double ox = copy.MemberOffsetX(i, facing);
    const double oy = copy.MemberOffsetY(i, facing);
    c.X += ox;
    c.Right += ox;
    c.Y += oy;
    c.Bottom += oy;
    if (!c.IsInsideStage(true)) {
      EraseLiveObject(std::prev(list.end()));
      continue;
    }
    c.OnMovedX();
    c.OnMovedY();
    c.ComputeScreenRect();
    if (IsObjectBlocked(c)) {
      EraseLiveObject(std::prev(list.end()));
      continue;
    }
    // A lifeTime of 5 with 4 sub-steps gives 5 * 4 * 6 = 120. Without the switch the value from
    // InitEnemyChara stands.
    if (command.timeLimit) c.Lifetime = command.lifeTime * CurrentStage.subSteps * 6;
    AddToGroupList(c);
    ++serial;
  }
  return true;
}

// Takes x and y as map pixels with the margin already included, unlike SpawnCharaAt. False means
// only that there was no room; an item dropped outside the stage still returns true.
bool PlayScene::SpawnItemAt(ItemListType& list, double x, double y, const cEdShot& command,
                            const ItemDefinition& definition, int& serial) {
  if (!RoomForNewObject(*this, LiveList::Items)) return false;
  ItemObject& item = list.emplace_back();
  MarkObjectsChanged();
  item.InitItemObject(serial, definition, 0);
  item.X = x + item.PictureOffsetX;
  item.Y = y + item.PictureOffsetY;
  item.Right = x + item.BoxWidth - 1 + definition.value5;
  item.Bottom = y + item.BoxHeight - 1 + definition.value6;
  item.X += definition.value5;
  item.Y += definition.value6;
  if (!item.IsInsideStage(true)) {
    EraseItem(std::prev(list.end()));
    return true;
  }
  item.ClampX(2);
  item.ClampY(2);
  if (command.timeLimit) item.Lifetime = command.lifeTime * CurrentStage.subSteps * 6;
  ++serial;
  return true;
}

// ---- block changes ----

int PlayScene::IsTileOccupied(int /*cell*/, int tileX, int tileY, const cEdShot& command, const MapBlock& block) {
  const double left = tileX * 32.0, top = tileY * 32.0;
  // The 0.1 keeps the rectangle short of the next tile: tile 3 spans 96 to 127.9, so an object
  // that starts at 128 does not count as overlapping.
  const double right = left + 32 - 0.1, bottom = top + 32 - 0.1;
  for (HeroChara& hero : Heroes) {
    if (hero.Dying) continue;
    // Only objects that this block would stop are considered. Each one found gets CrushGrace, even
    // if the caller then takes the block back. The result is 1 only when the matching spare switch
    // is on, so 0 does not mean that the tile is empty.
    if (BlockHitKindFor(block, hero.CollisionClass) != 0 && hero.OverlapsRect(left, top, right, bottom)) {
      hero.CrushGrace = 2;
      if (command.spareHero) return 1;
    }
  }
  for (EnemyChara& c : CharaList) {
    if (c.Dying || !c.Present) continue;
    if (BlockHitKindFor(block, c.CollisionClass) != 0 && c.OverlapsRect(left, top, right, bottom)) {
      c.CrushGrace = 2;
      if (command.spareCharacters) return 1;
    }
  }
  return 0;
}

void PlayScene::ChangeBlockAt(double x, double y, const cEdShot& command, const BlockDefinition& block) {
  // Picks the tile nearest to a 32 pixel box whose corner is at x: 100 gives column 3, 112 gives
  // column 4. The shift rounds down, so -20 becomes column -1 and is refused, where a division
  // would give 0.
  const int column = static_cast<int>(x + 16.5) >> 5;
  const int row = static_cast<int>(y + 16.5) >> 5;
  const int cell = CellOf(column, row);
  if (cell < 0) return;  // outside the map there is no cell to change
  MapBlock& target = MapBlocks[static_cast<std::size_t>(cell)];

  // With the switch on, a fixed block is never changed. With it off, a fixed block resists only
  // while it has a chip and its condition holds.
  if (SystemData.blockChangeSwitch) {
    if (target.Fixed) return;
  } else if (target.Chip != 0 && BlockConditionHolds(target) && target.Fixed) {
    return;
  }

  auto summon = [&]() -> bool {
    const MapBlock saved = target;
    // The new block is written first because the occupancy test needs its hit kind; saved brings
    // the old one back if the test refuses.
    target.AssignFrom(block);
    if (!command.spareHero && !command.spareCharacters) {
      // Nothing is spared here, so the block stays whatever the result is. The call is made for
      // the CrushGrace it hands out.
      IsTileOccupied(cell, column, row, command, target);
      return true;
    }
    if (IsTileOccupied(cell, column, row, command, target) == 1) {
      target = saved;
      return false;
    }
    return true;
  };
  auto removeBlock = [&]() {
    const std::vector<BlockDefinition>& blocks = CommonPalette.blocks;
    // Removing means putting in the first block of the common palette, or a default block when
    // that palette is empty.
    if (blocks.empty()) target = MapBlock{};
    else target.AssignFrom(blocks[0]);
    target.Met = 0;
  };

  switch (command.blockMode) {
    case 1: removeBlock(); break;
    case 0: summon(); break;
    case 2:
      // A cell already in the list is left alone, or a second toggle would undo the first. A
      // refused summon is not listed, so that cell can be tried again. Modes 0 and 1 do not use
      // the list.
      if (std::find(ToggledCells.begin(), ToggledCells.end(), cell) != ToggledCells.end()) return;
      if (target.Chip != 0 && BlockConditionHolds(target)) {
        removeBlock();
        ToggledCells.push_back(cell);
      } else if (summon()) {
        ToggledCells.push_back(cell);
      }
      break;
    default: break;
  }
}
