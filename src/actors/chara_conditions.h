// The condition kinds that look at characters (state, pose, distance), the key condition of
// a player's keys, and the start of the command animations that flows schedule.
#pragma once
#include "actors/chara_object.h"
#include "records/flow_records.h"
#include "runtime/player_input.h"

bool CheckStateCondition(CharaObject& chara, const ConditionRecord& condition);
bool CheckPoseCondition(CharaObject& chara, const ConditionRecord& condition);
bool CheckDistanceCondition(CharaObject& chara, const ConditionRecord& condition);
bool SpanOverlaps(int start, int size, int otherStart, int otherEnd, int inset, int backReach, int frontReach,
                  int both);
bool CheckKeyCondition(const PlayerInput& input, const KeyConditionRecord& condition);
void StartFlowAnimations(CharaObject& chara);
