// The event scripts of characters and items: conditions, key conditions,
// flows and commands, as stored in the palette, stage and save files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "records/move_shot_settings.h"
#include "records/record_base.h"

// ConditionKind: 0 none (never holds), 1 common variable, 2 stage variable,
// 3 character variable, 4 status, 5 state, 6 pose, 7 distance. (The
// condition-kind labels call 4..6 "status conditions 1..3".)
// KeyState: 0 not tested, 1 pressed, 2 released.
// KeyConditionRule: 0 all tested keys match, 1 at least one, 2 exactly one.

class ConditionRecord : public RecordOf<ConditionRecord> {
public:
    ConditionRecord();
    ~ConditionRecord() override = default;

    void RegisterFields(DataVersion version) override;
    void Load(RecordFile& file) override;
    void Save(RecordFile& file) override;

    int8_t kind = 0;
    int8_t leftSide = 0;          // "left kind"; status: 0 a status value, 1 a variable
    int8_t leftVariableKind = 0;  // 0 common, 1 stage
    int8_t subject = 0;           // 0 the character, 1 its target, 2 the system
    int8_t item = 0;
    int16_t variableNumber = 0;   // "value", "left index"; state conditions: the constant compared with
    int8_t rightSide = 0;         // "right kind": 0 constant, 1 random, 2 status value, 3 variable
    int32_t constant = 0;         // distance conditions: the "range" in hbl
    int32_t randomLow = 0;
    int32_t randomHigh = 0;
    int8_t rightSubject = 0;
    int8_t rightItem = 0;
    int8_t rightVariableKind = 0;
    int16_t rightVariableNumber = 0;  // "right index"
    int8_t comparison = 0;  // CompareOperator; pose: 1 negates; distance: 1 outside
    int8_t percent = 0;
    int8_t axis = 0;        // "distance item": 0 horizontal .. 6 circle

private:
    // Files before version 110 keep two int16 values here; read and dropped.
    int16_t oldValues[2] = {0, 0};
};

// A condition list with its mode (0 all must hold, an empty list holds;
// 1 at least one) and latch (once held, it keeps holding for the run).
struct ConditionList {
    std::vector<ConditionRecord> list;
    int8_t mode = 0;
    int8_t latch = 0;
};

class KeyConditionRecord : public RecordOf<KeyConditionRecord> {
public:
    static constexpr int kKeyCount = 19;

    KeyConditionRecord();
    ~KeyConditionRecord() override = default;

    void RegisterFields(DataVersion version) override;
    void Load(RecordFile& file) override;
    void Save(RecordFile& file) override;
    // Cleared members and exactly 19 key states.
    void Reset();

    // Keys: 0 no direction, 1 left, 2 right, 3 up, 4 down, 5 up-left,
    // 6 down-left, 7 up-right, 8 down-right, 9 any direction, 10 no button,
    // 11..18 buttons 1..8. The stored length is kept as read.
    std::vector<int8_t> keyStates;
    int8_t facingRelative = 0;  // "mirror flag"
    int16_t minimumHold = 0;
    int16_t maximumHold = 0;
    int8_t anyHold = 0;  // "any-length flag"
    int8_t rule = 0;  // KeyConditionRule, the "mode"
};

class CommandRecord;

class FlowRecord : public RecordOf<FlowRecord> {
public:
    FlowRecord();
    // Defaulted where CommandRecord is complete.
    FlowRecord(const FlowRecord& other);
    FlowRecord(FlowRecord&& other) noexcept;
    FlowRecord& operator=(const FlowRecord& other);
    FlowRecord& operator=(FlowRecord&& other) noexcept;
    ~FlowRecord() override;

    void RegisterFields(DataVersion version) override;
    void Load(RecordFile& file) override;
    void Save(RecordFile& file) override;

    // Normalises every command.
    void Validate();
    void ValidatePaletteLinks();

    std::string name;  // emptied when read
    int8_t flowId = 0;        // 0 none, 1..26 = A..Z
    int8_t switchLetter = 0;  // "switch number": 0 none, 1..26 = a..z
    int8_t removalFlag = 0;
    ConditionList startConditions;
    int8_t trigger = 0;  // FlowTrigger 0..19
    int8_t keyAllowance = 3;
    int8_t keyHoldMode = 0;  // the key repeat flag
    std::vector<KeyConditionRecord> keyConditions;
    std::vector<CommandRecord> commands;
};

class CommandRecord : public RecordOf<CommandRecord> {
public:
    CommandRecord();
    // Copies get their own settings objects, never the source's; a move hands them over.
    CommandRecord(const CommandRecord& other);
    CommandRecord(CommandRecord&& other) noexcept;
    CommandRecord& operator=(const CommandRecord& other);
    CommandRecord& operator=(CommandRecord&& other) noexcept;
    ~CommandRecord() override;

    void RegisterFields(DataVersion version) override;
    void Load(RecordFile& file) override;
    void Save(RecordFile& file) override;

    // Cleared members, no settings, on-screen only 1.
    void Reset();
    // Fits the parameter list to the kind and pulls table indices into range.
    void Normalize();
    void ValidatePaletteLinks();

    int8_t itemFlag = 0;  // 0 flow command, 1 item command
    int8_t kind = 0;      // FlowCommandKind or ItemCommandKind
    std::vector<int32_t> params;
    std::string text;
    std::shared_ptr<cEdMove> move;
    std::shared_ptr<cEdShot> shot;
    int16_t useTime = 0;  // "base use time", tenths of a second
    int16_t useTimeStep = 0;
    int8_t parallel = 0;
    int16_t sound = 0;
    int8_t onScreenOnly = 1;
    int16_t anime = 0;
    std::vector<FlowRecord> flows;

private:
    // The flow kind, or for an item command the item kind that repeats it
    // (unless the step is for flow commands only).
    bool IsKind(int flowKind, bool flowOnly) const;
    // The flow kind an item command repeats (-1 for item kinds 0 and 1).
    int FlowKind() const;
    // The stored parts; false when the file ended or is damaged.
    bool LoadParts(RecordFile& file);
    // Shots, swords, summons and the moves read their settings; a command
    // stored without them gets default ones.
    void EnsureSettings();
    void UpgradeParams();
    void NormalizeSword();
};

// Counted-list readers: int32 count, then the elements, each starting from
// the list's default element. False when the file is damaged; the list is
// then cut after the element that failed.
bool LoadConditionList(RecordFile& file, std::vector<ConditionRecord>& list);
bool LoadKeyConditionList(RecordFile& file, std::vector<KeyConditionRecord>& list);
bool LoadFlowList(RecordFile& file, std::vector<FlowRecord>& list);
bool LoadCommandList(RecordFile& file, std::vector<CommandRecord>& list);

// Counted-list writers matching the readers.
void SaveConditionList(RecordFile& file, std::vector<ConditionRecord>& list);
void SaveKeyConditionList(RecordFile& file, std::vector<KeyConditionRecord>& list);
void SaveFlowList(RecordFile& file, std::vector<FlowRecord>& list);
void SaveCommandList(RecordFile& file, std::vector<CommandRecord>& list);

// Deep list copies.
void AssignConditionList(std::vector<ConditionRecord>& target, const std::vector<ConditionRecord>& source);
void AssignFlowList(std::vector<FlowRecord>& target, const std::vector<FlowRecord>& source);
void AssignCommandList(std::vector<CommandRecord>& target, const std::vector<CommandRecord>& source);

// Erases the flows carrying the removal flag, keeping the others' order.
void EraseFlaggedFlows(std::vector<FlowRecord>& flows);

// Flagged flows are dropped when read unless started by the editor or the
// project keeps them (system data member 7).
bool ShouldEraseFlaggedFlows();
