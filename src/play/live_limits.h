// Bounds on the live objects of a played stage. A command's counts multiply (objects per
// line, lines, volleys, members of a summoned formation), so a few settings in stage data can
// ask one launch for millions of objects every few frames. Each list that commands or hits add
// to has a bound far above what a played game keeps alive at once; at its bound a launch or a
// summon makes no more of that kind, and the report log says so once per list and stage.
#pragma once
#include <cstddef>

class PlayScene;

enum class LiveList : int { Shots, Characters, Items, Effects, Messages, Pictures };
constexpr int kLiveListCount = 6;

// Shots (swords among them) and effects come by the volley and the hit; characters and items
// by the summon (placed ones count too); message windows and pictures hold a surface each.
inline constexpr std::size_t kLiveLimits[kLiveListCount] = {16384, 8192, 8192, 4096, 1024, 256};

inline std::size_t LiveLimit(LiveList list) { return kLiveLimits[static_cast<int>(list)]; }
std::size_t LiveCount(const PlayScene& scene, LiveList list);
// True when one more object may join the list; false at its bound, the first time in a stage
// with a report line.
bool RoomForNewObject(PlayScene& scene, LiveList list);
