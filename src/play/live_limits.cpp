// The bounds on the play scene's live lists and their one report line per stage.
#include "play/live_limits.h"

#include "play/play_scene.h"
#include "runtime/report_log.h"

namespace {

// Indexed by the LiveList value, so the order must match that enum.
const char* const kListNames[kLiveListCount] = {"ショット",   "キャラ",     "アイテム",
                                                "エフェクト", "メッセージ", "ピクチャー"};

}  // namespace

std::size_t LiveCount(const PlayScene& scene, LiveList list) {
  switch (list) {
    case LiveList::Shots: return scene.ShotList.size();
    case LiveList::Characters: return scene.CharaList.size();
    case LiveList::Items: return scene.ItemList.size();
    case LiveList::Effects: return scene.EffectList.size();
    case LiveList::Messages: return scene.OverlayList.size();
    case LiveList::Pictures: return scene.PictureList.size();
  }
  return 0;
}

bool RoomForNewObject(PlayScene& scene, LiveList list) {
  // The count is tested before the object is added: with 16383 shots one more is allowed, with
  // 16384 it is refused.
  if (LiveCount(scene, list) < LiveLimit(list)) return true;
  // One bit per list remembers that its report was written; Messages is value 4, so its bit is 16.
  // Later refusals stay silent while the bit is set.
  const unsigned bit = 1u << static_cast<int>(list);
  if (!(scene.LiveListsRefused & bit)) {
    scene.LiveListsRefused |= bit;
    WriteReport("%sの数が上限の%zu個に達したため、これ以上は作りません", kListNames[static_cast<int>(list)],
                LiveLimit(list));
  }
  return false;
}
