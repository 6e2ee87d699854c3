// The object and flow commands that act on the stage, the run and the character's own state:
// stage clear, game wait, warp, set target, get item, change graphic, change base anime set,
// run anime, and the item command that changes a character's flows.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <list>

#include "actors/target_search.h"
#include "flows/flow_commands.h"
#include "flows/flow_runtime.h"
#include "flows/item_commands.h"
#include "flows/movement_commands.h"
#include "play/map_collision.h"
#include "play/overlays.h"
#include "play/pause_loop.h"
#include "play/play_scene.h"
#include "records/database.h"
#include "records/definitions.h"
#include "records/user_data.h"
#include "records/world_map.h"
#include "runtime/checked_access.h"

namespace {

int P(const CommandRecord& c, int i) {
  return i >= 0 && static_cast<std::size_t>(i) < c.params.size() ? c.params[static_cast<std::size_t>(i)] : 0;
}

int Saturate(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

double CentreX(const MovableObject& o) { return o.ScreenLeft + (o.PictureWidth >> 1); }
double CentreY(const MovableObject& o) { return o.ScreenTop + (o.PictureHeight >> 1); }

// Stage-clear modes of the next stage.
constexpr int kNextInSeries = 0, kNumberedStage = 1, kWorldClear = 2;
// Facing of the placed hero: as it stands when the stage is cleared.
constexpr int kFacingAsNow = 2;

// Warp methods and the coordinate modes of the target-coordinate method.
constexpr int kWarpByDirection = 0, kWarpFromTarget = 1, kWarpToCoordinates = 2;
constexpr int kRelative = 0, kAbsolute = 1, kScreen = 2;

// Set-target modes.
constexpr int kTargetHero = 0, kTargetSelf = 1, kTargetNearest = 2, kTargetByCid = 3;
constexpr int kGroupCount = 8;

// What a warp that fails puts back: the position with its edges and cells, and the cameras
// (the hero's camera follows every axis change).
struct WarpSnapshot {
  explicit WarpSnapshot(const CharaObject& c)
      : x(c.X),
        y(c.Y),
        right(c.Right),
        bottom(c.Bottom),
        columns{c.LeftColumn, c.RightColumn},
        rows{c.TopRow, c.BottomRow},
        screen{c.ScreenLeft, c.ScreenTop, c.ScreenRight, c.ScreenBottom} {
    if (CurrentPlayScene) {
      cameraX = CurrentPlayScene->HorizontalCamera.Position;
      cameraY = CurrentPlayScene->VerticalCamera.Position;
    }
  }
  void Restore(CharaObject& c) const {
    c.X = x, c.Y = y, c.Right = right, c.Bottom = bottom;
    c.LeftColumn = columns[0], c.RightColumn = columns[1], c.TopRow = rows[0], c.BottomRow = rows[1];
    c.UpdateRectX();
    c.UpdateRectY();
    c.ScreenLeft = screen[0], c.ScreenTop = screen[1], c.ScreenRight = screen[2], c.ScreenBottom = screen[3];
    if (CurrentPlayScene) {
      CurrentPlayScene->HorizontalCamera.Position = cameraX;
      CurrentPlayScene->VerticalCamera.Position = cameraY;
    }
  }
  double x, y, right, bottom;
  int columns[2], rows[2], screen[4];
  double cameraX = 0, cameraY = 0;
};

// The displacement of a resolved direction code at distance d.
void DirectionOffset(int resolved, double d, double& dx, double& dy) {
  const double h = d * HalfSqrt2;
  dx = dy = 0;
  switch (resolved) {
    case 2: dx = -d; break;
    case 3: dx = d; break;
    case 6: dy = -d; break;
    case 7: dy = d; break;
    case 8: dx = -h, dy = -h; break;
    case 9: dx = -h, dy = h; break;
    case 10: dx = h, dy = -h; break;
    case 11: dx = h, dy = h; break;
    default: break;
  }
}

int InputDirectionOfFlow(const CharaObject& chara) {
  const PlayScene* s = CurrentPlayScene;
  if (!s || s->CurrentChara != &chara || !s->CurrentRunningFlow) return 0;
  return s->CurrentRunningFlow->InputDirection;
}

// Moves by method 0 or 1; false when there was nothing to move to (no target).
bool WarpByDirection(CharaObject& c, const cEdMove& m, int method) {
  const double d = (static_cast<double>(m.distanceStep) * c.FormationIndex + m.distance) * 16;
  const int input = InputDirectionOfFlow(c);
  if (method == kWarpByDirection) {
    double dx = 0, dy = 0;
    DirectionOffset(ResolveMoveDirection(m.direction, c, input), d, dx, dy);
    if (dx != 0) {
      c.X += dx;
      c.OnMovedX();
    }
    if (dy != 0) {
      c.Y += dy;
      c.OnMovedY();
    }
    return true;
  }
  CharaObject* target = CurrentPlayScene ? CurrentPlayScene->FindCharaBySerial(c.TargetSerial) : nullptr;
  if (!target) return false;
  double dx = 0, dy = 0;
  DirectionOffset(ResolveMoveDirection(m.direction, *target, input), d, dx, dy);
  RefreshScreenRect(*target);
  RefreshScreenRect(c);
  const double x = CentreX(*target) + dx, y = CentreY(*target) + dy;
  c.SetCentreX(x);
  c.SetCentreY(y);
  return true;
}

void WarpToCoordinates(CharaObject& c, const cEdMove& m) {
  double ox = m.targetXCells * 32.0 + m.targetXDots;
  double oy = m.targetYCells * 32.0 + m.targetYDots;
  if (m.mirrorX && c.Facing == 1) ox = -ox;
  if (m.mirrorY && c.Facing == 1) oy = -oy;
  switch (m.coordinateKind) {
    case kRelative:
      c.X += ox;
      c.OnMovedX();
      c.Y += oy;
      c.OnMovedY();
      break;
    case kAbsolute:
      c.PlaceAtTileX(m.targetXCells);
      c.PlaceAtTileY(m.targetYCells);
      c.X += m.targetXDots;
      c.OnMovedX();
      c.Y += m.targetYDots;
      c.OnMovedY();
      break;
    case kScreen: {
      const PlayScene* s = CurrentPlayScene;
      const double camX = s ? static_cast<int>(s->HorizontalCamera.Position) : 0;
      const double camY = s ? static_cast<int>(s->VerticalCamera.Position) : 0;
      c.X = c.PictureOffsetX + camX + ox;
      c.OnMovedX();
      c.Y = c.PictureOffsetY + camY + oy;
      c.OnMovedY();
      break;
    }
    default: break;
  }
}

// The nearest character of every non-empty group by the range mode, then the nearest of those
// by distance alone (on screen or not).
CharaObject* NearestOfAllGroups(PlayScene& s, double x, double y, int range, const CharaSearchFilter& filter) {
  std::list<CharaObject*> nearest;
  for (int g = 0; g < kGroupCount && g < static_cast<int>(s.CharaGroups.size()); ++g) {
    const std::list<CharaObject*>& list = s.CharaGroups[static_cast<std::size_t>(g)];
    if (list.empty()) continue;
    if (CharaObject* found = FindNearestCharacter(x, y, list, range, filter)) nearest.push_back(found);
  }
  constexpr int kWholeRange = 1;
  return FindNearestCharacter(x, y, nearest, kWholeRange, filter);
}

CharaObject* FindTarget(PlayScene& s, CharaObject& chara, const CommandRecord& c) {
  const int group = P(c, 1);
  const bool allGroups = P(c, 2) != 0;
  const bool groupInRange = group >= 0 && group < kGroupCount && group < static_cast<int>(s.CharaGroups.size());
  CharaSearchFilter filter;
  filter.skipSerial = P(c, 4) ? chara.Serial : -1;
  filter.skipInvincible1 = P(c, 5) != 0;
  filter.skipInvincible2 = P(c, 6) != 0;
  filter.skipBlockCharas = P(c, 7) != 0;
  filter.sameCid = P(c, 8) != 0;
  filter.cid = P(c, 9) & 0xFF;
  switch (P(c, 0)) {
    case kTargetHero: return s.PlayerHero();
    case kTargetSelf: return &chara;
    case kTargetNearest: {
      RefreshScreenRect(chara);
      const double x = CentreX(chara), y = CentreY(chara);
      const int range = P(c, 3);
      if (allGroups) return NearestOfAllGroups(s, x, y, range, filter);
      if (!groupInRange) return nullptr;
      return FindNearestCharacter(x, y, s.CharaGroups[static_cast<std::size_t>(group)], range, filter);
    }
    case kTargetByCid:
      if (allGroups) {
        for (int g = 0; g < kGroupCount && g < static_cast<int>(s.CharaGroups.size()); ++g)
          if (CharaObject* found = FindFirstChara(s.CharaGroups[static_cast<std::size_t>(g)], filter)) return found;
        return nullptr;
      }
      if (!groupInRange) return nullptr;
      return FindFirstChara(s.CharaGroups[static_cast<std::size_t>(group)], filter);
    default: return nullptr;
  }
}

}  // namespace

int StageClearCommand(CharaObject&, const CommandRecord& c) {
  PlayScene* s = CurrentPlayScene;
  if (s) {
    switch (P(c, 0)) {
      case kNextInSeries: s->NextSeriesStage = GameProgress.stageNumber + 1; break;
      case kNumberedStage: s->NextSeriesStage = P(c, 1); break;
      case kWorldClear: s->NextSeriesStage = 0; break;
      default: break;
    }
  }
  if (P(c, 2)) {
    // A cursor off the map's low side would index outside the grid as well.
    GameProgress.mapCursorX = std::max(0, std::min(P(c, 3), WorldMap.width - 1));
    GameProgress.mapCursorY = std::max(0, std::min(P(c, 4), WorldMap.height - 1));
    GameProgress.mapHeroFacing = 0;
  }
  if (P(c, 5)) {
    GameProgress.nextStartFlag = 1;
    GameProgress.nextStartX = P(c, 6);
    GameProgress.nextStartY = P(c, 7);
    int facing = P(c, 8);
    if (facing == kFacingAsNow) facing = s && !s->Heroes.empty() ? s->Heroes[0].Facing : 0;
    GameProgress.nextStartFacing = facing;
  } else {
    GameProgress.nextStartFlag = 0;
  }
  return 1;
}

int GameWaitCommand(CharaObject&, const CommandRecord& c) {
  PlayScene* s = CurrentPlayScene;
  if (!s || s->QuitFlag.load()) return 0;
  const int frames = Saturate(static_cast<long long>(P(c, 0)) * 6);
  OverlayEntry& entry = AddOverlay(*s, s->OverlayList.end());
  SetUpOverlay(entry, 0, "", GameWaitSettings(frames));
  const int serial = entry.Serial;
  SetPauseRequest(s->Pause, PAUSE_GAME_WAIT, 0, frames, 0);
  PauseLoop();
  // Its timer counts while frozen, so the drawing may have dropped it already.
  auto it = FindOverlay(*s, serial);
  if (it != s->OverlayList.end()) RemoveOverlay(*s, it);
  return 0;
}

int WarpCommand(CharaObject& chara, const CommandRecord& c) {
  if (!c.move) return 0;
  const cEdMove& m = *c.move;
  chara.FrameMoveFlags[0] = chara.FrameMoveFlags[1] = 0;
  const WarpSnapshot before(chara);
  const int method = m.howGiven;
  if (method == kWarpByDirection || method == kWarpFromTarget) {
    if (!WarpByDirection(chara, m, method)) return 0;
  } else if (method == kWarpToCoordinates) {
    WarpToCoordinates(chara, m);
  } else {
    return 0;
  }
  RefreshScreenRect(chara);
  if (!chara.IsInsideStage(false) || IsObjectBlocked(chara)) {
    before.Restore(chara);
    return 0;
  }
  if (!chara.Floating) chara.Vy = 0;
  if (method == kWarpToCoordinates && m.coordinateKind == kScreen) {
    // The character keeps this screen position for the rest of the frame, whatever the camera does.
    chara.FrameMoveFlags[0] = chara.FrameMoveFlags[1] = 1;
    chara.FrameMoveFlags[2] = chara.ScreenLeft;
    chara.FrameMoveFlags[3] = chara.ScreenTop;
    return 1;
  }
  return 0;
}

int SetTargetCommand(CharaObject& chara, const CommandRecord& c) {
  PlayScene* s = CurrentPlayScene;
  if (!s) return 0;
  if (CharaObject* old = s->FindCharaBySerial(chara.TargetSerial))
    old->TargetedBy.erase(std::remove(old->TargetedBy.begin(), old->TargetedBy.end(), chara.Serial),
                          old->TargetedBy.end());
  CharaObject* target = FindTarget(*s, chara, c);
  chara.TargetSerial = target ? target->Serial : kNoSerial;
  if (target &&
      std::find(target->TargetedBy.begin(), target->TargetedBy.end(), chara.Serial) == target->TargetedBy.end())
    target->TargetedBy.push_back(chara.Serial);
  return 0;
}

int GetItemCommand(CharaObject&, const CommandRecord& c) {
  PlayScene* s = CurrentPlayScene;
  if (!s) return 0;
  // The command numbers the palettes 0 common, 1 stage; the palette lookup 1 and 2.
  const int palette = P(c, 0);
  if (palette != 0 && palette != 1) return 0;
  const ItemDefinition* item = FindPaletteItem(palette + 1, P(c, 1));
  if (!item) return 0;
  HeroChara* hero = s->PlayerHero();
  if (!hero) return 0;
  const int result = RunItemCommands(*hero, item->commands);
  // A list that ran to its end must not undo a clear or a death asked for earlier in the sub-step,
  // nor may a death undo a clear.
  if (result != 0 && s->RunOutcomeRequest != 1) s->RunOutcomeRequest = result;
  return 0;
}

int ChangeGraphicCommand(CharaObject& chara, const CommandRecord& c) {
  chara.Def.graphicKind = static_cast<std::uint8_t>(P(c, 0));
  chara.Def.graphicNumber = static_cast<std::int16_t>(P(c, 1));
  chara.Def.graphicFrame = static_cast<std::int16_t>(P(c, 2));
  return 0;
}

int ChangeBaseAnimeSetCommand(CharaObject& chara, const CommandRecord& c) {
  chara.SetBaseAnimeSet(P(c, 0), 0);
  return 0;
}

int RunAnimeCommand(CharaObject& chara, const CommandRecord& c) {
  const int number = P(c, 0);
  if (number < 0 || number >= static_cast<int>(AnimeFrames.size())) {
    // A bad number starts nothing: an empty animation would leave the character without a picture.
    ReportBadIndex('V', number, AnimeFrames.size(), sizeof(FrameSequence));
    return 0;
  }
  const FrameSequence& frames = AnimeFrames[static_cast<std::size_t>(number)];
  RunningAnime anime;
  std::vector<AnimStep> steps;
  for (const FrameStep& step : frames)
    steps.push_back({step.image, step.duration, static_cast<std::uint8_t>(step.noInterrupt)});
  anime.Sequencer.Animations.push_back(std::move(steps));
  anime.Priority = 0;  // shown while no scheduled animation of a flow plays
  // Keyed by the acting flow, so pausing or removing that flow reaches it; an item's has none.
  const PlayScene* s = CurrentPlayScene;
  anime.FlowSerial = s && s->CurrentChara == &chara && s->CurrentRunningFlow ? s->CurrentRunningFlow->Serial : -1;
  chara.RunningAnimes.push_front(std::move(anime));
  chara.RunningAnimes.front().Sequencer.StartAnimation(0, 1);
  return 0;
}

int ChangeFlowCommand(CharaObject& chara, const CommandRecord& c, int fromQueue) {
  PlayScene* s = CurrentPlayScene;
  HeroChara* hero = s && !s->Heroes.empty() ? &s->Heroes[0] : nullptr;
  if (!fromQueue && hero && &chara == hero && s->CurrentChara == hero) {
    // The hero's flows are being stepped: change them after its flow pass.
    hero->PendingFlowChanges.push_back(c);
    return 0;
  }
  const int facing = chara.Def.startFacing;
  switch (P(c, 0)) {
    case 0: InsertFlows(chara, c.flows, facing, 1, -1); break;
    case 1: InsertFlows(chara, c.flows, facing, 1, RemoveFlowsById(chara, P(c, 1))); break;
    case 2: RemoveFlowsById(chara, P(c, 1)); break;
    default: break;
  }
  return 0;
}
