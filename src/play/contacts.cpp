// Contacts between the stage objects inside a logic sub-step: shots against characters and
// against shots, characters against characters (by collision group), the hero's pick-up of
// items, and what happens to characters whose hit points ran out.
#include <algorithm>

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

// A shot against every character of one group. r: 0 or the result that ends the pass. The shot
// may be erased (removed): the caller must not touch it then.
int ShotAgainstGroup(PlayScene& scene, ShotObject& s, std::list<CharaObject*>& group, bool onScreenOnly,
                     bool& removed) {
  bool remove = false;
  for (auto it = group.begin(); it != group.end();) {
    CharaObject& c = **it;
    ++it;  // the character stays in its list through the hit; flows it starts run later
    if (onScreenOnly && !c.OnScreen) continue;
    if (!c.Present || c.Dying || c.Def.invincible == 2) continue;
    if (!RectsOverlap(c.ShotLeft, c.ShotTop, c.ShotRight, c.ShotBottom, s.HitLeft, s.HitTop, s.HitRight,
                      s.HitBottom))
      continue;
    if (std::find(s.HitList.begin(), s.HitList.end(), c.Serial) != s.HitList.end()) continue;
    FireFlowTrigger(c, kHitByShot);
    const cEdShot& set = s.Settings;
    if ((set.power == 0 && set.impact == 0 && set.itemPalette == 0) || c.IsInvincibleNow()) continue;
    if (c.TakeShotHit(s)) {
      if (c.OperatedBy == 1) RequestSound(9);
      const int r = DefeatCharacter(c);
      if (r == 1 || r == 2) {
        if (remove) {
          EraseShotObject(scene, &s);
          removed = true;
        }
        return r;
      }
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
          const int r = ApplyItem(temporary, *hero);
          if (r != 0) {
            if (remove) {
              EraseShotObject(scene, &s);
              removed = true;
            }
            return r;
          }
        }
      }
    }
  }
  if (remove) {
    EraseShotObject(scene, &s);
    removed = true;
  }
  return 0;
}

int ShotsAgainstCharas(PlayScene& scene, bool onScreenOnly) {
  for (int t = 0; t < static_cast<int>(scene.ShotGroups.size()); ++t) {
    std::list<ShotObject*>& shots = scene.ShotGroups[static_cast<std::size_t>(t)];
    if (shots.empty()) continue;
    for (int u = 0; u < static_cast<int>(scene.CharaGroups.size()); ++u) {
      std::list<CharaObject*>& charas = scene.CharaGroups[static_cast<std::size_t>(u)];
      if (u == t || charas.empty()) continue;
      for (auto it = shots.begin(); it != shots.end();) {
        ShotObject& s = **it;
        ++it;  // s may leave the list below
        if (onScreenOnly && !s.OnScreen) continue;
        bool removed = false;
        const int r = ShotAgainstGroup(scene, s, charas, onScreenOnly, removed);
        if (r != 0) return r;
      }
    }
  }
  return 0;
}

int CharasAgainstCharas(PlayScene& scene, bool onScreenOnly) {
  auto takesPart = [onScreenOnly](const CharaObject& c) {
    return (!onScreenOnly || c.OnScreen) && !c.Def.blockCharacter && c.Present && !c.Dying;
  };
  auto hurts = [](const CharaObject& by, const CharaObject& victim) {
    return (by.Def.power != 0 || by.Def.imp != 0) && !victim.IsImmuneTo(ObjectKind::Character, by.Serial);
  };
  const int groups = static_cast<int>(scene.CharaGroups.size());
  for (int i = 0; i < groups; ++i) {
    std::list<CharaObject*>& gi = scene.CharaGroups[static_cast<std::size_t>(i)];
    if (gi.empty()) continue;
    for (int j = i + 1; j < groups; ++j) {
      std::list<CharaObject*>& gj = scene.CharaGroups[static_cast<std::size_t>(j)];
      if (gj.empty()) continue;
      for (CharaObject* pa : gi) {
        CharaObject& a = *pa;
        for (CharaObject* pb : gj) {
          CharaObject& b = *pb;
          if (!takesPart(a) || !takesPart(b)) continue;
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
              const int r = DefeatCharacter(*side.victim);
              if (r == 1 || r == 2) return r;
            } else {
              side.victim->StartInvincibilityAfterHit(ObjectKind::Character, side.other->Serial);
            }
          }
        }
      }
    }
  }
  return 0;
}

void ShotsAgainstShots(PlayScene& scene) {
  const int groups = static_cast<int>(scene.ShotGroups.size());
  for (int j = 0; j < groups; ++j) {
    std::list<ShotObject*>& gj = scene.ShotGroups[static_cast<std::size_t>(j)];
    for (auto pit = gj.begin(); pit != gj.end();) {
      ShotObject* p = *pit;
      ++pit;
      bool destroyP = false;
      for (int k = j + 1; k < groups; ++k) {
        std::list<ShotObject*>& gk = scene.ShotGroups[static_cast<std::size_t>(k)];
        for (auto qit = gk.begin(); qit != gk.end();) {
          ShotObject* q = *qit;
          ++qit;
          const bool pDowns = p->Settings.hitsShots != 0, qDowns = q->Settings.hitsShots != 0;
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
      }
      if (destroyP) EraseShotObject(scene, p);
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
