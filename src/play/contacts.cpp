// Contacts between the stage objects inside a logic sub-step: shots against characters and
// against shots, characters against characters (by collision group), the hero's pick-up of
// items, and what happens to characters whose hit points ran out.
#include <algorithm>
#include <cmath>

#include "actors/enemy_chara.h"
#include "actors/hero.h"
#include "actors/item_object.h"
#include "actors/shot_object.h"
#include "flows/flow_runtime.h"
#include "flows/item_commands.h"
#include "play/play_calls.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "runtime/checked_access.h"
#include "runtime/window_requests.h"

namespace {

// Trigger numbers of the character flows.
constexpr int kTouchedChara = 4;
constexpr int kHitByShot = 7;
constexpr int kTouchedItem = 8;

bool RectsOverlap(double l1, double t1, double r1, double b1, double l2, double t2, double r2, double b2) {
  return l1 <= r2 && r1 >= l2 && t1 <= b2 && b1 >= t2;
}

bool BoxesOverlap(const MovableObject& a, const MovableObject& b) {
  return RectsOverlap(a.X, a.Y, a.Right, a.Bottom, b.X, b.Y, b.Right, b.Bottom);
}

// Removes a shot through the erase routine (its group list, its links).
void EraseShotObject(PlayScene& scene, const ShotObject* shot) {
  for (auto it = scene.ShotList.begin(); it != scene.ShotList.end(); ++it) {
    if (&*it == shot) {
      scene.EraseShot(it);
      return;
    }
  }
}

// The characters of one group that can take part in a hit, by the left edge of the rectangle
// the pass tests (shot or body), so a rectangle finds the ones it meets without testing them
// all. What is met comes back in the group's list order, the order the hits happen in.
class GroupSweep {
 public:
  using RectOf = void (*)(const CharaObject&, double r[4]);

  void Build(const std::list<CharaObject*>& group, bool onScreenOnly, RectOf rectOf,
             bool (*takesPart)(const CharaObject&, bool)) {
    items_.clear();
    maxWidth_ = 0;
    int order = 0;
    for (CharaObject* c : group) {
      ++order;
      if (!takesPart(*c, onScreenOnly)) continue;
      Item item;
      rectOf(*c, item.rect);
      // A rectangle with a NaN edge meets nothing; it must not reach the sort either.
      if (std::isnan(item.rect[0] + item.rect[1] + item.rect[2] + item.rect[3])) continue;
      item.order = order;
      item.chara = c;
      maxWidth_ = std::max(maxWidth_, item.rect[2] - item.rect[0]);
      items_.push_back(item);
    }
    std::sort(items_.begin(), items_.end(),
              [](const Item& a, const Item& b) { return a.rect[0] < b.rect[0] || (a.rect[0] == b.rect[0] && a.order < b.order); });
  }

  // The characters whose rectangle overlaps (l, t, r, b), edges included, in list order.
  void Find(double l, double t, double r, double b, std::vector<CharaObject*>& out) {
    out.clear();
    found_.clear();
    const double from = l - maxWidth_;
    auto it = std::lower_bound(items_.begin(), items_.end(), from,
                               [](const Item& a, double x) { return a.rect[0] < x; });
    for (; it != items_.end() && it->rect[0] <= r; ++it)
      if (RectsOverlap(it->rect[0], it->rect[1], it->rect[2], it->rect[3], l, t, r, b)) found_.push_back(&*it);
    std::sort(found_.begin(), found_.end(), [](const Item* a, const Item* b) { return a->order < b->order; });
    for (const Item* item : found_) out.push_back(item->chara);
  }

 private:
  struct Item {
    double rect[4];
    int order;
    CharaObject* chara;
  };
  std::vector<Item> items_;
  std::vector<const Item*> found_;
  double maxWidth_ = 0;
};

void ShotRectOf(const CharaObject& c, double r[4]) {
  r[0] = c.ShotLeft;
  r[1] = c.ShotTop;
  r[2] = c.ShotRight;
  r[3] = c.ShotBottom;
}

void BodyRectOf(const CharaObject& c, double r[4]) {
  r[0] = c.BodyLeft;
  r[1] = c.BodyTop;
  r[2] = c.BodyRight;
  r[3] = c.BodyBottom;
}

bool ShotCanHit(const CharaObject& c, bool onScreenOnly) {
  return (!onScreenOnly || c.OnScreen) && c.Present && !c.Dying && c.Def.invincible != 2;
}

bool TouchesCharas(const CharaObject& c, bool onScreenOnly) {
  return (!onScreenOnly || c.OnScreen) && !c.Def.blockCharacter && c.Present && !c.Dying;
}

// A shot against the characters it meets in one group. r: 0 or the result that ends the pass.
// The shot may be erased (removed): the caller must not touch it then. `changed`: a defeat or
// an item ran commands that may have moved characters, so the group must be looked at afresh.
int ShotAgainstGroup(PlayScene& scene, ShotObject& s, const std::vector<CharaObject*>& met, bool onScreenOnly,
                     bool& removed, bool& changed) {
  bool remove = false;
  auto finish = [&](int r) {
    if (remove) {
      EraseShotObject(scene, &s);
      removed = true;
    }
    return r;
  };
  for (CharaObject* pc : met) {
    CharaObject& c = *pc;
    // An earlier hit of this pass may have defeated it, or its item moved it.
    if (!ShotCanHit(c, onScreenOnly)) continue;
    if (!RectsOverlap(c.ShotLeft, c.ShotTop, c.ShotRight, c.ShotBottom, s.HitLeft, s.HitTop, s.HitRight,
                      s.HitBottom))
      continue;
    if (std::find(s.HitList.begin(), s.HitList.end(), c.Serial) != s.HitList.end()) continue;
    FireFlowTrigger(c, kHitByShot);
    const cEdShot& set = s.Settings;
    if ((set.power == 0 && set.impact == 0 && set.itemPalette == 0) || c.IsInvincibleNow()) continue;
    if (c.TakeShotHit(s)) {
      if (c.OperatedBy == 1) RequestSound(9);
      changed = true;
      const int r = DefeatCharacter(c);
      if (r == 1 || r == 2) return finish(r);
    } else {
      RequestSound(7);
      c.StartInvincibility();
    }
    if (!s.IsShot) {
      s.HitList.push_back(c.Serial);
    } else {
      const int pierce = c.Def.blockCharacter ? set.pierceBlockCharacters : set.pierceCharacters;
      if (pierce == 1) s.HitList.push_back(c.Serial);
      else remove = true;
    }
    if (set.itemPalette != 0) {
      if (const ItemDefinition* def = FindPaletteItem(set.itemPalette, set.itemNumber)) {
        if (HeroChara* hero = scene.PlayerHero()) {
          ItemObject temporary;
          temporary.InitItemObject(-1, *def, 0);
          temporary.Present = 1;  // a shot's item takes part at once
          changed = true;
          const int r = ApplyItem(temporary, *hero);
          if (r != 0) return finish(r);
        }
      }
    }
  }
  return finish(0);
}

GroupSweep& SweepA() {
  static GroupSweep sweep;
  return sweep;
}

std::vector<CharaObject*>& MetList() {
  static std::vector<CharaObject*> met;
  return met;
}

int ShotsAgainstCharas(PlayScene& scene, bool onScreenOnly) {
  GroupSweep& sweep = SweepA();
  std::vector<CharaObject*>& met = MetList();
  for (int t = 0; t < static_cast<int>(scene.ShotGroups.size()); ++t) {
    std::list<ShotObject*>& shots = scene.ShotGroups[static_cast<std::size_t>(t)];
    if (shots.empty()) continue;
    for (int u = 0; u < static_cast<int>(scene.CharaGroups.size()); ++u) {
      std::list<CharaObject*>& charas = scene.CharaGroups[static_cast<std::size_t>(u)];
      if (u == t || charas.empty()) continue;
      sweep.Build(charas, onScreenOnly, ShotRectOf, ShotCanHit);
      for (auto it = shots.begin(); it != shots.end();) {
        ShotObject& s = **it;
        ++it;  // s may leave the list below
        if (onScreenOnly && !s.OnScreen) continue;
        sweep.Find(s.HitLeft, s.HitTop, s.HitRight, s.HitBottom, met);
        if (met.empty()) continue;
        bool removed = false, changed = false;
        const int r = ShotAgainstGroup(scene, s, met, onScreenOnly, removed, changed);
        if (r != 0) return r;
        if (changed) sweep.Build(charas, onScreenOnly, ShotRectOf, ShotCanHit);
      }
    }
  }
  return 0;
}

int CharasAgainstCharas(PlayScene& scene, bool onScreenOnly) {
  auto hurts = [](const CharaObject& by, const CharaObject& victim) {
    return (by.Def.power != 0 || by.Def.imp != 0) && !victim.IsImmuneTo(ObjectKind::Character, by.Serial);
  };
  GroupSweep& sweep = SweepA();
  std::vector<CharaObject*>& met = MetList();
  const int groups = static_cast<int>(scene.CharaGroups.size());
  for (int i = 0; i < groups; ++i) {
    std::list<CharaObject*>& gi = scene.CharaGroups[static_cast<std::size_t>(i)];
    if (gi.empty()) continue;
    for (int j = i + 1; j < groups; ++j) {
      std::list<CharaObject*>& gj = scene.CharaGroups[static_cast<std::size_t>(j)];
      if (gj.empty()) continue;
      sweep.Build(gj, onScreenOnly, BodyRectOf, TouchesCharas);
      for (CharaObject* pa : gi) {
        CharaObject& a = *pa;
        if (!TouchesCharas(a, onScreenOnly)) continue;
        sweep.Find(a.BodyLeft, a.BodyTop, a.BodyRight, a.BodyBottom, met);
        bool changed = false;
        for (CharaObject* pb : met) {
          CharaObject& b = *pb;
          if (!TouchesCharas(a, onScreenOnly) || !TouchesCharas(b, onScreenOnly)) continue;
          if (!RectsOverlap(a.BodyLeft, a.BodyTop, a.BodyRight, a.BodyBottom, b.BodyLeft, b.BodyTop, b.BodyRight,
                            b.BodyBottom))
            continue;
          FireFlowTrigger(a, kTouchedChara);
          FireFlowTrigger(b, kTouchedChara);
          const bool aHurt = hurts(b, a);
          const int aDefeated = aHurt ? a.TakeBodyHit(b) : 0;
          const bool bHurt = hurts(a, b);
          const int bDefeated = bHurt ? b.TakeBodyHit(a) : 0;
          if (aHurt || bHurt) RequestSound(7);
          struct Side {
            bool hurt;
            int defeated;
            CharaObject* victim;
            CharaObject* other;
          };
          for (const Side& side : {Side{aHurt, aDefeated, &a, &b}, Side{bHurt, bDefeated, &b, &a}}) {
            if (!side.hurt) continue;
            if (side.defeated) {
              if (side.victim->OperatedBy == 1) RequestSound(9);
              changed = true;
              const int r = DefeatCharacter(*side.victim);
              if (r == 1 || r == 2) return r;
            } else {
              side.victim->StartInvincibilityAfterHit(ObjectKind::Character, side.other->Serial);
            }
          }
        }
        if (changed) sweep.Build(gj, onScreenOnly, BodyRectOf, TouchesCharas);
      }
    }
  }
  return 0;
}

// Shots of later groups meet each shot of an earlier group; a shot that was shot down is gone
// for the groups after the one that downed it.
void ShotsAgainstShots(PlayScene& scene) {
  const int groups = static_cast<int>(scene.ShotGroups.size());
  for (int j = 0; j < groups; ++j) {
    std::list<ShotObject*>& gj = scene.ShotGroups[static_cast<std::size_t>(j)];
    for (int k = j + 1; k < groups; ++k) {
      std::list<ShotObject*>& gk = scene.ShotGroups[static_cast<std::size_t>(k)];
      if (gj.empty() || gk.empty()) continue;
      const bool kDowns = std::any_of(gk.begin(), gk.end(), [](const ShotObject* q) { return q->Settings.hitsShots != 0; });
      for (auto pit = gj.begin(); pit != gj.end();) {
        ShotObject* p = *pit;
        ++pit;
        const bool pDowns = p->Settings.hitsShots != 0;
        if (!pDowns && !kDowns) continue;
        bool destroyP = false;
        for (auto qit = gk.begin(); qit != gk.end();) {
          ShotObject* q = *qit;
          ++qit;
          const bool qDowns = q->Settings.hitsShots != 0;
          if (!(pDowns || qDowns) || !BoxesOverlap(*p, *q)) continue;
          bool destroyQ = false;
          if (pDowns && qDowns) {
            const int ps = p->Settings.shotStrength, qs = q->Settings.shotStrength;
            if (ps <= qs) destroyP = true;
            if (qs <= ps) destroyQ = true;
          } else if (pDowns) {
            destroyP = true;
          } else {
            destroyQ = true;
          }
          if (destroyQ) EraseShotObject(scene, q);
        }
        if (destroyP) {
          // pit already points past p, so the walk of this group goes on safely.
          EraseShotObject(scene, p);
        }
      }
    }
  }
}

}  // namespace

int ResolveGroupHits(PlayScene::CharaListType&) {
  if (!CurrentPlayScene) return 0;
  PlayScene& scene = *CurrentPlayScene;
  const bool onScreenOnly = CurrentStage.onScreenOnly != 0;
  const int step = scene.CurrentSubStep - 1;
  const bool shotPass = CurrentStage.groupHitsPerFrame == 0 ||
                        (step >= 0 && static_cast<std::size_t>(step) < scene.HitSchedule.size() &&
                         scene.HitSchedule[static_cast<std::size_t>(step)] == 1);
  if (shotPass) {
    const int r = ShotsAgainstCharas(scene, onScreenOnly);
    if (r != 0) return r;
  }
  const int r = CharasAgainstCharas(scene, onScreenOnly);
  if (r != 0) return r;
  ShotsAgainstShots(scene);
  return 0;
}

int DefeatCharacter(CharaObject& c) {
  if (c.OperatedBy == 0) return 2;  // the hero's side lost
  if (c.Dying) return 0;
  return c.StartDying();
}

int HandleCharaDeath(EnemyChara& chara, PlayScene::CharaListType&) {
  const int r = DefeatCharacter(chara);
  if (!CurrentPlayScene) return r;
  PlayScene& scene = *CurrentPlayScene;
  if (r == 1) {
    EndRun();
    scene.State = PLAY_RESULT;
    return 1;
  }
  if (r == 2) {
    scene.KillHero(nullptr, false);
    return 2;
  }
  return r;
}

int CheckHpDeaths() {
  if (!CurrentPlayScene) return 0;
  PlayScene& scene = *CurrentPlayScene;
  HeroChara* hero = scene.PlayerHero();
  if (!hero) return 1;
  if (hero->Hp <= 0) {
    scene.KillHero(nullptr, false);
    return 1;
  }
  for (auto it = scene.CharaList.begin(); it != scene.CharaList.end();) {
    EnemyChara& c = *it;
    if (c.Vanished) {
      it = scene.EraseLiveObject(it);
      continue;
    }
    // A character already dying was counted when it fell: its defeat sound plays once.
    if (c.Hp > 0 || c.Dying) {
      ++it;
      continue;
    }
    const int r = HandleCharaDeath(c, scene.CharaList);
    if (SystemData.deathTestSwitch) {
      if (r == 1) {
        scene.EraseLiveObject(it);
        return 1;
      }
      RequestSound(9);
      ++it;
    } else {
      it = scene.EraseLiveObject(it);
    }
    if (r != 0) return 1;
  }
  return 0;
}

int PickUpItems(HeroChara& hero) {
  if (!CurrentPlayScene) return 0;
  PlayScene& scene = *CurrentPlayScene;
  for (auto it = scene.ItemList.begin(); it != scene.ItemList.end();) {
    ItemObject& item = *it;
    const int mode = item.Def.takeMode;
    if (!item.Present || item.Carried || mode == 2) {
      ++it;
      continue;
    }
    if (!item.OverlapsRect(hero.ItemLeft, hero.ItemTop, hero.ItemRight, hero.ItemBottom)) {
      if (mode == 1) hero.ForgetTouchedItem(item.Serial);
      ++it;
      continue;
    }
    FireFlowTrigger(hero, kTouchedItem);
    if (mode == 1) {
      if (!hero.IsItemUntouched(item.Serial)) {
        ++it;
        continue;
      }
      hero.TouchedItems.push_back(item.Serial);
    }
    HeroChara* taker = scene.PlayerHero();
    const int r = taker ? ApplyItem(item, *taker) : 0;
    if (mode == 0) it = scene.EraseItem(it);
    else ++it;
    if (r != 0) return r;
  }
  return 0;
}

int ApplyItem(ItemObject& item, HeroChara& taker) {
  // A carried item is applied when its carrier falls; it never takes part in the item list, so
  // it counts as present then.
  if (item.Def.graphicNumber == 0 || item.Def.takeMode == 2 || (!item.Present && !item.Carried)) return 0;
  if (item.Def.popUpOnTake) taker.ShowPopup(item.Def.graphicKind, item.Def.graphicNumber, item.Def.graphicFrame);
  RequestObjectSound(item.Def.takeSound);
  return RunItemCommands(taker, item.Def.commands);
}
