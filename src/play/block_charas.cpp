// Characters that behave as blocks (moving platforms, pushers): movers stand and ride on them,
// are carried, pushed out of them, squeezed and crushed between them and the map.
//
// Block characters are looked up through a per-sub-step list of serials: a mover's test then
// walks only the block characters, not the whole character list, and never reaches a
// character that left (the serial lookup finds nothing).
//
// Members by role: the pushed flag is OnCharacter, the ridden block character RiddenSerial with
// its position RiddenPrevious, the box before this sub-step's motion Saved. A mover knocked off
// its footing falls with JumpStarted, RiseCut and Airborne set; riding on clears MapAirborne
// (with the air-step counter), and the hero's no-jump flag is JumpForbidden.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "actors/enemy_chara.h"
#include "actors/hero.h"
#include "flows/flow_runtime.h"
#include "play/map_collision.h"
#include "play/play_calls.h"
#include "records/stage_data.h"
#include "runtime/report_log.h"

namespace {

// Trigger numbers of the character flows.
constexpr int kTouchedBlockChara = 5;
constexpr int kOnBlockChara = 6;
constexpr int kRiddenByHero = 16;
constexpr int kRiddenByChara = 17;

// Left, top, right, bottom, edges included.
struct Box {
  double left, top, right, bottom;
};

Box BoxOf(const MovableObject& o) { return {o.X, o.Y, o.Right, o.Bottom}; }
Box SavedBoxOf(const CharaObject& c) { return {c.Saved[0], c.Saved[1], c.Saved[2], c.Saved[3]}; }

bool Overlap(const Box& a, const Box& b) {
  return a.left <= b.right && a.right >= b.left && a.top <= b.bottom && a.bottom >= b.top;
}

bool Contains(const Box& b, double x, double y) { return b.left <= x && x <= b.right && b.top <= y && y <= b.bottom; }

// How far two overlapping boxes reach into each other on each axis.
struct Depth {
  double width, height;
};

Depth DepthOf(const Box& m, const Box& x) {
  const double w = (m.left < x.left && x.left <= m.right) ? m.right - x.left + 1 : x.right - m.left + 1;
  const double h = (m.top < x.top && x.top <= m.bottom) ? m.bottom - x.top + 1 : x.bottom - m.top + 1;
  return {w, h};
}

bool IsLiveBlock(const EnemyChara& c) { return c.Def.blockCharacter != 0 && !c.Dying && c.Present; }

bool IgnoresBlocks(const MovableObject& o) { return o.Floating && o.MoveSubMode == 0; }

// The block characters of the scene's character list, rebuilt once per sub-step and whenever
// characters were added or the list changed size.
struct BlockCache {
  const PlayScene* scene = nullptr;
  int subStep = -1;
  int serialCount = -1;
  std::size_t listSize = 0;
  std::uint32_t seed = 0;
  std::vector<int> serials;
  std::vector<EnemyChara*> live;  // filled per call from the serials
};

BlockCache& Cache() {
  static BlockCache cache;
  return cache;
}

// A character of the character list by serial (heroes share the serial counter), or null.
EnemyChara* CharaListMember(PlayScene& scene, int serial) {
  CharaObject* found = serial >= 0 ? scene.FindCharaBySerial(serial) : nullptr;
  if (!found) return nullptr;
  for (HeroChara& h : scene.Heroes)
    if (&h == found) return nullptr;
  return static_cast<EnemyChara*>(found);
}

// The live block characters other than `self`, in list order. Valid until the character list
// changes.
const std::vector<EnemyChara*>& LiveBlocks(PlayScene& scene, const MovableObject* self) {
  BlockCache& c = Cache();
  if (c.scene != &scene || c.subStep != scene.SubStepCounter || c.serialCount != scene.CharaSerial ||
      c.listSize != scene.CharaList.size() || c.seed != scene.Seed) {
    c.scene = &scene;
    c.subStep = scene.SubStepCounter;
    c.serialCount = scene.CharaSerial;
    c.listSize = scene.CharaList.size();
    c.seed = scene.Seed;
    c.serials.clear();
    for (const EnemyChara& e : scene.CharaList)
      if (e.Def.blockCharacter) c.serials.push_back(e.Serial);
  }
  c.live.clear();
  for (int serial : c.serials) {
    EnemyChara* e = CharaListMember(scene, serial);
    if (e && e != self && IsLiveBlock(*e)) c.live.push_back(e);
  }
  return c.live;
}

void RememberRidden(CharaObject& m, const EnemyChara& x) {
  m.RiddenSerial = x.Serial;
  m.RiddenPrevious[0] = x.X;
  m.RiddenPrevious[1] = x.Y;
  m.RiddenPrevious[2] = x.Right;
  m.RiddenPrevious[3] = x.Bottom;
}

// A stop on one side and the block character that set it.
struct Stop {
  bool set = false;
  double at = 0;
  double speed = 0;  // the setter's velocity on the stop's axis
  int serial = kNoSerial;

  void Raise(double value, const EnemyChara& by, double velocity) {
    if (set && value <= at) return;
    *this = {true, value, velocity, by.Serial};
  }
  void Lower(double value, const EnemyChara& by, double velocity) {
    if (set && value >= at) return;
    *this = {true, value, velocity, by.Serial};
  }
};

struct Stops {
  Stop left, right, top, bottom;
};

// A corner tile of the mover's columns at the rows of a trial top and bottom is solid for it.
bool SolidAtTrialRows(const PlayScene& scene, const CharaObject& m, double top, double bottom) {
  const int cols[2] = {m.LeftColumn, m.RightColumn};
  const int rows[2] = {TileOf(top), TileOf(bottom)};
  for (int c : cols)
    for (int r : rows)
      if (BlockHitKindFor(scene.BlockAt(scene.CellOf(c, r)), m.CollisionClass) != 0) return true;
  return false;
}

bool OverlapsOtherBlock(const std::vector<EnemyChara*>& blocks, const Box& box, int excluded) {
  for (const EnemyChara* x : blocks)
    if (x->Serial != excluded && Overlap(box, BoxOf(*x))) return true;
  return false;
}

// The jump state of a mover that has been knocked off its footing and now falls.
void SetFalling(CharaObject& m) {
  m.JumpStarted = m.RiseCut = m.Airborne = 1;
}

void PushBelow(CharaObject& m, const EnemyChara& x) {
  m.Ay = 0;
  SetFalling(m);
  m.Vy = x.Vy;
  m.Y = x.Bottom + 1;
  m.OnMovedY();
}

// ---- floating movers ----

void ResolveBlockCharaAxis(CharaObject& m, const std::vector<EnemyChara*>& blocks, bool horizontal) {
  const Box box = BoxOf(m);
  const double w = m.BoxWidth, h = m.BoxHeight;
  Stops st;
  for (const EnemyChara* px : blocks) {
    const EnemyChara& x = *px;
    const Box xb = BoxOf(x);
    if (!Overlap(box, xb)) continue;
    if (horizontal) {
      if (Overlap({box.left, box.top + 1, box.left, box.bottom - 1}, xb)) {
        m.ContactLeft = 1;
        st.left.Raise(x.Right + 1, x, x.Vx);
      }
      if (Overlap({box.right, box.top + 1, box.right, box.bottom - 1}, xb)) {
        m.ContactRight = 1;
        st.right.Lower(x.X - w, x, x.Vx);
      }
    } else {
      if (Overlap({box.left + 1, box.top, box.right - 1, box.top}, xb)) {
        m.ContactTop = 1;
        st.top.Raise(x.Bottom + 1, x, x.Vy);
      }
      if (Overlap({box.left + 1, box.bottom, box.right - 1, box.bottom}, xb)) {
        m.ContactBottom = 1;
        st.bottom.Lower(x.Y - h, x, x.Vy);
      }
    }
  }
  auto pushed = [&m](const Stop& s) {
    if (!(m.Riding && s.serial == m.RiddenSerial)) m.OnCharacter = 1;
  };
  if (horizontal) {
    for (const Stop* s : {&st.left, &st.right}) {
      if (!s->set) continue;
      m.X = s->at;
      pushed(*s);
      m.OnMovedX();
    }
  } else {
    for (const Stop* s : {&st.top, &st.bottom}) {
      if (!s->set) continue;
      m.Y = s->at;
      m.OnMovedY();
    }
  }
}

// A floating mover held at a stop on one side (`outward` is -1 for the left or top side, 1 for
// the right or bottom), unless the block character draws away faster than the mover follows:
// then that side's contact ends and the axis is resolved again.
void HoldAtStop(CharaObject& m, const Stop& stop, int outward, bool vertical, int& contact,
                const std::vector<EnemyChara*>& blocks) {
  (vertical ? m.Ay : m.Ax) = 0;
  const double v = vertical ? m.Vy : m.Vx;
  if (outward * stop.speed <= 0 || outward * v > 0) {
    if (vertical) {
      m.Y = stop.at;
      m.OnMovedY();
    } else {
      m.X = stop.at;
      m.OnCharacter = 1;
      m.OnMovedX();
    }
  } else {
    contact = 0;
    ResolveBlockCharaAxis(m, blocks, vertical);
  }
}

int CollideFloating(CharaObject& m, const std::vector<EnemyChara*>& blocks) {
  const Box box = BoxOf(m);
  const double w = m.BoxWidth, h = m.BoxHeight;
  Stops st;
  bool touched = false;
  for (const EnemyChara* px : blocks) {
    const EnemyChara& x = *px;
    const Box xb = BoxOf(x);
    if (!Overlap(box, xb)) continue;
    touched = true;
    const Depth d = DepthOf(box, xb);
    if (d.width > d.height) {
      if (Overlap({box.left + 1, box.top, box.right - 1, box.top}, xb)) {
        m.ContactTop = 1;
        st.top.Raise(x.Bottom + 1, x, x.Vy);
      }
      if (Overlap({box.left + 1, box.bottom, box.right - 1, box.bottom}, xb)) {
        m.ContactBottom = 1;
        st.bottom.Lower(x.Y - h, x, x.Vy);
      }
    } else {
      if (Overlap({box.left, box.top + 1, box.left, box.bottom - 1}, xb)) {
        m.ContactLeft = 1;
        st.left.Raise(x.Right + 1, x, x.Vx);
      }
      if (Overlap({box.right, box.top + 1, box.right, box.bottom - 1}, xb)) {
        m.ContactRight = 1;
        st.right.Lower(x.X - w, x, x.Vx);
      }
    }
  }
  if (touched) FireFlowTrigger(m, kTouchedBlockChara);
  const bool anyStop = st.left.set || st.right.set || st.top.set || st.bottom.set;
  if (m.MoveSubMode == 2) return anyStop ? 2 : 0;

  if (st.left.set) HoldAtStop(m, st.left, -1, false, m.ContactLeft, blocks);
  if (st.right.set) HoldAtStop(m, st.right, 1, false, m.ContactRight, blocks);
  if (st.top.set) HoldAtStop(m, st.top, -1, true, m.ContactTop, blocks);
  if (st.bottom.set) HoldAtStop(m, st.bottom, 1, true, m.ContactBottom, blocks);
  return 0;
}

// ---- walking movers ----

bool IsBuried(const CharaObject& m, const Box& reference, const std::vector<EnemyChara*>& blocks) {
  const Box box = BoxOf(m);
  const double corners[4][4] = {{box.left, box.top, reference.left, reference.top},
                                {box.right, box.top, reference.right, reference.top},
                                {box.left, box.bottom - 1, reference.left, reference.bottom - 1},
                                {box.right, box.bottom - 1, reference.right, reference.bottom - 1}};
  for (const auto& c : corners) {
    bool found = false;
    for (const EnemyChara* x : blocks) {
      const Box xb = BoxOf(*x);
      if (Contains(xb, c[0], c[1]) || Contains(xb, c[2], c[3])) {
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

const EnemyChara* FirstOverlapping(const std::vector<EnemyChara*>& blocks, const Box& box) {
  for (const EnemyChara* x : blocks)
    if (Overlap(box, BoxOf(*x))) return x;
  return nullptr;
}

// The 5-pixel strip under the mover's feet.
Box StripBelow(const CharaObject& m) { return {m.X, m.Bottom, m.Right, m.Bottom + 5.0}; }

int CollideWalking(PlayScene& scene, CharaObject& m, const std::vector<EnemyChara*>& blocks) {
  const int n = std::max(1, CurrentStage.subSteps);
  const double fallMinimum = 2.0 / n, tolerance = 0.4 / n;
  const int w = m.BoxWidth, h = m.BoxHeight;
  const Box entry = BoxOf(m);
  const Box previous = SavedBoxOf(m);
  const Box mixed{previous.left, entry.top, previous.right, entry.bottom};
  const Box upper{entry.left, entry.top, entry.right, entry.top + h / 2};
  const Box feet{entry.left + 1, entry.bottom - h / 3, entry.right - 1, entry.bottom};
  Stops st;
  EnemyChara* candidate = nullptr;
  bool touched = false;

  auto standOn = [&](EnemyChara& x) {
    if (x.Vy < 0) m.ContactBottom = 1;
    if (!st.bottom.set || x.Y - h < st.bottom.at) {
      st.bottom.Lower(x.Y - h, x, x.Vy);
      candidate = &x;
      RememberRidden(m, x);
    }
  };
  auto sideRight = [&](const EnemyChara& x, const Box& strip) {
    if (!Overlap(strip, BoxOf(x))) return false;
    m.ContactRight = 1;
    st.right.Lower(x.X - w - 0.5, x, x.Vx);
    return true;
  };
  auto sideLeft = [&](const EnemyChara& x, const Box& strip) {
    if (!Overlap(strip, BoxOf(x))) return false;
    m.ContactLeft = 1;
    st.left.Raise(x.Right + 1.5, x, x.Vx);
    return true;
  };

  for (EnemyChara* px : blocks) {
    EnemyChara& x = *px;
    const Box xb = BoxOf(x);
    if (!Overlap(entry, xb)) continue;
    touched = true;
    const Box xPrevious = SavedBoxOf(x);
    if (Overlap(upper, xb)) {
      const Depth d = DepthOf(upper, xb);
      if (m.Vy > fallMinimum && Overlap(mixed, xPrevious) && previous.top < xPrevious.top) {
        TraceF("D Hit");
        standOn(x);
        continue;
      }
      const bool fromBelow = (d.width - d.height > tolerance && entry.bottom > xb.bottom) ||
                             (Overlap(mixed, xPrevious) && previous.top > xPrevious.top && !Overlap(previous, xb));
      if (fromBelow) {
        if (x.Vy > 0) m.ContactTop = 1;
        st.top.Raise(x.Bottom + 1, x, x.Vy);
        if (m.Riding && m.Vy < 0) m.ContactBottom = 1;
        continue;
      }
      const Box rightStrip{entry.right, entry.top, entry.right, entry.top + h / 2};
      const Box leftStrip{entry.left, entry.top, entry.left, entry.top + h / 2};
      if (m.Vx >= 0) {
        if (!sideRight(x, rightStrip)) sideLeft(x, leftStrip);
      } else {
        if (!sideLeft(x, leftStrip)) sideRight(x, rightStrip);
      }
      continue;
    }
    // Only the lower half meets X.
    const Depth d = DepthOf(entry, xb);
    if (d.width < d.height) {
      sideRight(x, {entry.right, entry.top, entry.right, entry.bottom});
      sideLeft(x, {entry.left, entry.top, entry.left, entry.bottom});
      continue;
    }
    if (Overlap(feet, xb)) standOn(x);
  }

  bool landed = false;
  bool skipToTriggers = false;
  if (!st.top.set || st.bottom.set) {
    if (st.left.set && st.right.set && !st.bottom.set) {
      // Squeezed sideways: out under the block character at the head.
      if (const EnemyChara* x = FirstOverlapping(blocks, upper)) PushBelow(m, *x);
      m.ContactLeft = m.ContactRight = 0;
      skipToTriggers = true;
    } else if (st.bottom.set && !(st.left.set && st.right.set) && candidate) {
      bool land = true;
      if (candidate->Vy > 0 && SolidAtTrialRows(scene, m, st.bottom.at, st.bottom.at + h - 1)) {
        m.Riding = 0;
        land = false;
      }
      if (land) {
        m.Ay = 0;
        if (!m.Riding) {
          m.Riding = 1;
          if (m.OperatedBy == 0) FireFlowTrigger(*candidate, kRiddenByHero);
          FireFlowTrigger(*candidate, kRiddenByChara);
        }
        m.Y = st.bottom.at;
        m.OnMovedY();
        m.Vy = 0;
        m.AirSteps = 0;
        m.JumpStarted = m.RiseCut = m.Airborne = m.MapAirborne = 0;
        if (m.OperatedBy != 0) {
          m.CeilingLock = 0;
        } else if (!scene.Heroes.empty()) {
          scene.Heroes.front().JumpForbidden = 0;
        }
        landed = true;
      }
    }
  }

  if (!skipToTriggers) {
    if (st.top.set && !st.bottom.set) {
      bool apply = true;
      if (st.top.speed < 0) {
        const Box trial{entry.left, st.top.at, entry.right, st.top.at + h - 1};
        if (SolidAtTrialRows(scene, m, trial.top, trial.bottom) || OverlapsOtherBlock(blocks, trial, st.top.serial))
          apply = false;
      }
      if (apply) {
        m.Y = st.top.at;
        SetFalling(m);
        m.CeilingLock = 1;
        m.Ay = 0;
        m.Vy = st.top.speed;
        m.OnMovedY();
        ReprobeMapY(m);
      }
    }
    for (const Stop* s : {&st.left, &st.right}) {
      if (!s->set) continue;
      m.Ax = 0;
      if (!(m.Riding && s->serial == m.RiddenSerial)) m.OnCharacter = 1;
      m.X = s->at;
      m.OnMovedX();
    }
    if (st.left.set && st.right.set && st.top.set && !st.bottom.set) {
      m.X = entry.left;
      m.OnMovedX();
      if (const EnemyChara* x = FirstOverlapping(blocks, {m.X, m.Y, m.Right, m.Y + h / 2})) {
        PushBelow(m, *x);
        if (x->Vy > 0) m.ContactTop = 1;
      }
    }
  }

  if (touched || m.Riding) {
    FireFlowTrigger(m, kTouchedBlockChara);
    if (m.Riding) FireFlowTrigger(m, kOnBlockChara);
  }

  if ((m.ContactLeft && m.ContactRight) || (m.ContactTop && m.ContactBottom) || IsBuried(m, entry, blocks)) return 2;

  // Back out of the map by at most 1.5 pixels toward the side that was touched.
  auto pushOut = [&m](int flag, double dx, double dy) {
    if (!flag) return;
    for (int i = 0; i < 15 && m.HitsBlockAtCornersFast(); ++i) {
      if (dx != 0) {
        m.X += dx;
        m.OnMovedX();
      } else {
        m.Y += dy;
        m.OnMovedY();
      }
    }
  };
  pushOut(m.ContactLeft, -0.1, 0);
  pushOut(m.ContactRight, 0.1, 0);
  pushOut(m.ContactTop, 0, -0.1);
  pushOut(m.ContactBottom, 0, 0.1);

  if (m.Riding && !landed) {
    if (m.KnockbackY < 0) {
      m.StopFall(1);
    } else {
      const EnemyChara* ridden = nullptr;
      for (const EnemyChara* x : blocks)
        if (x->Serial == m.RiddenSerial && Overlap(StripBelow(m), BoxOf(*x))) ridden = x;
      if (!ridden) ridden = FirstOverlapping(blocks, StripBelow(m));
      if (ridden) {
        RememberRidden(m, *ridden);
        m.AirSteps = 0;
        m.MapAirborne = 0;
      } else {
        m.StopFall(1);
      }
    }
  }
  return 0;
}

}  // namespace

int CollideBlockCharas(CharaObject& mover, PlayScene::CharaListType&) {
  if (!CurrentPlayScene || IgnoresBlocks(mover)) return 0;
  PlayScene& scene = *CurrentPlayScene;
  // Nothing below adds or erases characters (the flows started here run their commands later),
  // so the list stays valid through the call.
  const std::vector<EnemyChara*>& blocks = LiveBlocks(scene, &mover);
  if (mover.Floating) return CollideFloating(mover, blocks);
  return CollideWalking(scene, mover, blocks);
}

void CarryRider(CharaObject& rider, PlayScene::CharaListType&) {
  if (!CurrentPlayScene || rider.Floating) return;
  EnemyChara* ridden = CharaListMember(*CurrentPlayScene, rider.RiddenSerial);
  if (!ridden) return;
  EnemyChara& x = *ridden;
  rider.Vx += x.X - rider.RiddenPrevious[0];
  if (x.Floating || x.Airborne || x.MapAirborne || x.JumpStarted) rider.Vy = x.Y - rider.RiddenPrevious[1];
  if (rider.OperatedBy == 0) FireFlowTrigger(x, kRiddenByHero);
  FireFlowTrigger(x, kRiddenByChara);
}

bool OverlapsBlockChara(const MovableObject& object) {
  if (!CurrentPlayScene || IgnoresBlocks(object)) return false;
  const Box box = BoxOf(object);
  for (const EnemyChara* x : LiveBlocks(*CurrentPlayScene, &object))
    if (Overlap(box, BoxOf(*x))) return true;
  return false;
}
