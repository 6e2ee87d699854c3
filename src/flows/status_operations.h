// The status condition (condition kind 4) and the status operation (flow command 22, item
// command 7), over the values a StatusHost gives.
#pragma once
#include <cstdint>
#include <vector>

#include "flows/status_host.h"

class ConditionRecord;

// Record-member names: left kind = leftSide, left subject/item/index = subject, item,
// variableNumber; right kind = rightSide; right index = rightVariableNumber.
// 1 when the condition holds for the host's acting character.
int EvaluateStatusCondition(const ConditionRecord& condition, StatusHost& host);

// Status operation parameters (see the command's 18 parameters): 0 destination kind,
// 1 variable kind, 2 variable index, 3 subject, 4 item, 5 AssignOperator, 6 value kind,
// 7 constant, 8..9 random bounds, 10 value variable kind, 11 value index, 12 value subject,
// 13 value item, 14 percent of current, 15 hp/sp percent mode, 16 gauge, 17 skip invincible.
void ExecuteStatusOperation(StatusHost& host, const std::vector<std::int32_t>& params);

// The value of an operand: kind 0 constant, 1 random (bounds in either order), 2 status of a
// subject, 3 variable. False when it names a missing target or the sight of a
// computer-operated character (the caller then does nothing).
struct StatusOperand {
  int kind = 0;
  std::int32_t constant = 0;
  std::int32_t randomA = 0, randomB = 0;
  int subject = 0;
  int item = 0;
  int variableKind = 0;
  int index = 0;
};
bool EvaluateStatusOperand(const StatusOperand& operand, StatusHost& host, std::int32_t& value);
