/*
 * Reads, upgrades, repairs and writes the tree of flows: a flow holds conditions and commands, and
 * a command can hold further flows, so loading, saving and checking all recurse. Each load reads
 * the registered fields, then the nested lists, then converts old data step by step according to
 * the shared ReadVersion. Commands are then fitted to the tables of ProjectDatabase, which must be
 * filled beforehand or references fall back to 0. Links into palettes are checked in a separate
 * pass that the caller starts.
 */
#include "records/flow_records.h"

#include <algorithm>

#include "runtime/program_state.h"
#include "records/database.h"
#include "records/definitions.h"
#include "records/system_data.h"
#include "records/tables/command_tables.h"
#include "runtime/report_log.h"

namespace {

// Strictly older: a step guarded with 168 runs for a file of version 167 but not for one of 168.
bool FileOlderThan(DataVersion version) { return ReadVersion < version; }

// Entry n of a table exists when n, taken unsigned, is below the size, so a
// negative number is past the table too.
bool InTable(int32_t index, size_t size) { return static_cast<uint32_t>(index) < size; }

// A repaired reference becomes 1 when that entry exists, otherwise 0.
int32_t FirstUsable(size_t size) { return size >= 2 ? 1 : 0; }

// Lists whose elements do not look at one another are grown element by
// element, so memory follows what the file really holds.
template <class Record>
bool LoadGrowingList(RecordFile& file, std::vector<Record>& list, const Record& prototype) {
    int32_t count = 0;
    list.clear();
    if (!file.ReadCount(count, kMinRecordBytes)) return false;
    for (int32_t i = 0; i < count; ++i) {
        // Starting from a copy of the prototype leaves members the file does not supply at their
        // defaults.
        list.push_back(prototype);
        list.back().Load(file);
        // The list keeps what was read so far, including the failed element, so callers must go by
        // the return value.
        if (file.Damaged()) return false;
    }
    return true;
}

// Built on first use and then only copied from, so one prototype serves every list that is loaded.
const ConditionRecord& DefaultCondition() {
    static const ConditionRecord element;
    return element;
}

const KeyConditionRecord& DefaultKeyCondition() {
    static const KeyConditionRecord element;
    return element;
}

const FlowRecord& DefaultFlow() {
    static const FlowRecord element;
    return element;
}

const CommandRecord& DefaultCommand() {
    static const CommandRecord element;
    return element;
}

// A status item was inserted before `from` in the character status list.
void ShiftStatusItems(std::vector<int32_t>& p, int32_t from) {
    // Expects at least 14 entries; callers grow the list first. With from = 10, an item of 10
    // becomes 11 and an item of 9 stays. Each side is shifted only if its own selectors say it
    // names a status item.
    if (p[0] == 0 && p[3] != 2 && p[4] >= from) p[4] += 1;
    if (p[6] == 2 && p[12] != 2 && p[13] >= from) p[13] += 1;
}

// Same shift as ShiftStatusItems, for the sides of a condition, which are named members here
// instead of list positions.
void ShiftStatusCondition(ConditionRecord& c, int8_t from) {
    if (c.leftSide == 0 && c.subject != 2 && c.item >= from) c.item += 1;
    if (c.rightSide == 2 && c.rightSubject != 2 && c.rightItem >= from) c.rightItem += 1;
}

// Sets the exact length: surplus entries are cut off and new ones are 0. EnsureParams, by
// contrast, never shortens.
void ResizeParams(std::vector<int32_t>& p, size_t n) { p.resize(n, 0); }

// Steps that read entries without resizing first: a short stored list is
// grown to what they read instead of being read past its end.
void EnsureParams(std::vector<int32_t>& p, size_t n) {
    if (p.size() < n) p.resize(n, 0);
}

// Needs at < n. The list first gets its new length, then values move up from the end so that none
// is overwritten before it is copied; whatever stood in the last place is lost. Inserting 0 at 1
// with n = 3 turns {5, 8} into {5, 0, 8}.
void InsertParam(std::vector<int32_t>& p, size_t at, int32_t value, size_t n) {
    ResizeParams(p, n);
    for (size_t j = n - 1; j > at; --j) p[j] = p[j - 1];
    p[at] = value;
}

// Flow command kinds that read settings objects: the moves and the warp,
// and the shots, swords and summons.
bool NeedsMove(int flowKind) { return (flowKind >= 2 && flowKind <= 7) || flowKind == 20; }
bool NeedsShot(int flowKind) { return flowKind >= 11 && flowKind <= 15; }

// The palette of a command's palette code (0 common, 1 stage).
const PaletteLists* PaletteByCode(int32_t code) {
    // These codes are one lower than PaletteKind, where 1 is common and 2 is stage. Other codes
    // give null, and callers then leave the reference as it is.
    if (code == 0) return &CommonPaletteLists();
    if (code == 1) return &StagePaletteLists();
    return nullptr;
}

template <class T>
size_t SizeOf(const std::vector<T>* list) {
    return list ? list->size() : 0;
}

}  // namespace

// Flagged flows survive when the editor launched the program or when the system data asks to keep
// them. CommandRecord::Load applies this to its nested flows; LoadFlowList itself removes nothing.
bool ShouldEraseFlaggedFlows() { return !LaunchedByEditor && SystemData.keepRemovedFlows == 0; }

// ---------------------------------------------------------------- conditions

ConditionRecord::ConditionRecord() = default;

void ConditionRecord::RegisterFields(DataVersion version) {
    ClearFieldTables();
    AddField8(&kind);
    AddField32(&constant);
    // The set of registered fields must match the file's version, otherwise the fields that follow
    // would be read from the wrong bytes.
    if (version >= 110) {
        AddField32(&randomLow);
        AddField32(&randomHigh);
        AddField8(&subject);
        AddField8(&item);
        AddField8(&leftSide);
        AddField8(&leftVariableKind);
        AddField16(&variableNumber);
        AddField8(&rightSide);
        AddField8(&rightSubject);
        AddField8(&rightItem);
        AddField8(&rightVariableKind);
        AddField16(&rightVariableNumber);
    } else {
        // Placeholders for the older layout; Load zeroes them once the record is read.
        AddField16(&oldValues[0]);
        AddField16(&oldValues[1]);
    }
    AddField8(&comparison);
    if (version >= 43) AddField8(&percent);
    AddField8(&axis);
}

void ConditionRecord::Load(RecordFile& file) {
    RecordOf::Load(file);
    if (FileOlderThan(kCurrentDataVersion)) {
        // Kind 5 becomes 7 here, so the later tests see the new numbering: the kind 7 step below
        // also reaches these converted records.
        if (FileOlderThan(160) && kind >= 5) kind += 2;
        // Flipping the lowest bit exchanges comparison 0 with 1, 2 with 3 and so on.
        if (FileOlderThan(161) && kind == 6 && item == 2) comparison ^= 1;
        // The shift at 10 must precede the shift at 5. A stored item 9 stays 9 and then becomes
        // 10; in the other order it would become 10 and then 11.
        if (FileOlderThan(168) && kind == 4) ShiftStatusCondition(*this, 10);
        if (FileOlderThan(203) && kind == 4) ShiftStatusCondition(*this, 5);
        if (FileOlderThan(210) && kind == 5 && subject != 2 && item >= 6) item += 1;
        if (FileOlderThan(657) && kind == 7) subject = 0;
    }
    oldValues[0] = oldValues[1] = 0;
}

void ConditionRecord::Save(RecordFile& file) { RecordOf::Save(file); }

// ------------------------------------------------------------ key conditions

KeyConditionRecord::KeyConditionRecord() { Reset(); }

void KeyConditionRecord::RegisterFields(DataVersion) {
    ClearFieldTables();
    AddField8(&facingRelative);
    AddField16(&minimumHold);
    AddField16(&maximumHold);
    AddField8(&anyHold);
    AddField8(&rule);
}

void KeyConditionRecord::Reset() {
    ClearFields();
    // keyStates is not a registered field, so it is sized here, one zero per key, and stored
    // separately by Load and Save.
    keyStates.resize(kKeyCount, 0);
}

void KeyConditionRecord::Load(RecordFile& file) {
    RecordOf::Load(file);
    // After damage the position in the file means nothing, so the states are left as they were.
    if (!file.Damaged()) LoadValueList(file, keyStates);
}

void KeyConditionRecord::Save(RecordFile& file) {
    RecordOf::Save(file);
    SaveValueList(file, keyStates);
}

// --------------------------------------------------------------------- flows

FlowRecord::FlowRecord() = default;
// Flows contain commands and commands contain flows; at this point both types are complete, which
// copying and destroying their vectors requires. A copy takes the whole nested tree along.
FlowRecord::FlowRecord(const FlowRecord& other) = default;
FlowRecord::FlowRecord(FlowRecord&& other) noexcept = default;
FlowRecord& FlowRecord::operator=(const FlowRecord& other) = default;
FlowRecord& FlowRecord::operator=(FlowRecord&& other) noexcept = default;
FlowRecord::~FlowRecord() = default;

void FlowRecord::RegisterFields(DataVersion version) {
    ClearFieldTables();
    AddField8(&flowId);
    AddField8(&switchLetter);
    AddField8(&removalFlag);
    AddField8(&startConditions.mode);
    AddField8(&startConditions.latch);
    AddField8(&trigger);
    AddField8(&keyAllowance);
    AddField8(&keyHoldMode);
    // Older files have no name to read. The condition and command lists are not registered; Load
    // and Save handle them after these fields.
    if (version >= 676) AddStringField(&name);
}

void FlowRecord::Load(RecordFile& file) {
    RecordOf::Load(file);
    // Each list is read only if everything before it succeeded, since the lists follow one another
    // without markers to find them by.
    if (!file.Damaged() && LoadConditionList(file, startConditions.list) &&
        LoadKeyConditionList(file, keyConditions)) {
        LoadCommandList(file, commands);
    }
    if (FileOlderThan(kCurrentDataVersion)) {
        // Renumbering in file order: trigger 11 becomes 12 here and 14 two steps on, while 10 only
        // becomes 12. Doing the later step first would push 10 on to 13.
        if (ReadVersion <= 131 && trigger >= 11) trigger += 1;
        if (FileOlderThan(163) && trigger != 0) switchLetter = 0;
        if (FileOlderThan(164) && trigger >= 5) trigger += 2;
    }
    // A stored name is read only to get past it, so a loaded flow has no name.
    name.clear();
    Validate();
}

void FlowRecord::Save(RecordFile& file) {
    // Saving can change the record: references and parameter counts are repaired first, so what is
    // written fits the current tables.
    Validate();
    RecordOf::Save(file);
    SaveConditionList(file, startConditions.list);
    SaveKeyConditionList(file, keyConditions);
    SaveCommandList(file, commands);
}

void FlowRecord::Validate() {
    // Normalize validates the command's own flows in turn, so this one call covers the whole tree
    // below.
    for (CommandRecord& c : commands) c.Normalize();
}

// Neither Load nor Save calls this. The palette lists must be in place first: a missing list
// counts as empty, and valid references into it would be reset.
void FlowRecord::ValidatePaletteLinks() {
    for (CommandRecord& c : commands) c.ValidatePaletteLinks();
}

// ------------------------------------------------------------------ commands

CommandRecord::CommandRecord() = default;

// Members are listed by hand because move and shot go through their copy helpers. A new member has
// to be added here and in the assignment operator, or copies silently lose it.
CommandRecord::CommandRecord(const CommandRecord& other)
    : RecordOf(other), itemFlag(other.itemFlag), kind(other.kind), params(other.params), text(other.text),
      useTime(other.useTime), useTimeStep(other.useTimeStep), parallel(other.parallel), sound(other.sound),
      onScreenOnly(other.onScreenOnly), anime(other.anime), flows(other.flows) {
    CopyMoveSettings(move, other.move);
    CopyShotSettings(shot, other.shot);
}

CommandRecord& CommandRecord::operator=(const CommandRecord& other) {
    if (this == &other) return *this;
    DataRecord::operator=(other);
    itemFlag = other.itemFlag;
    kind = other.kind;
    params = other.params;
    text = other.text;
    CopyMoveSettings(move, other.move);
    CopyShotSettings(shot, other.shot);
    useTime = other.useTime;
    useTimeStep = other.useTimeStep;
    parallel = other.parallel;
    sound = other.sound;
    onScreenOnly = other.onScreenOnly;
    anime = other.anime;
    AssignFlowList(flows, other.flows);
    return *this;
}

CommandRecord::CommandRecord(CommandRecord&& other) noexcept = default;
CommandRecord& CommandRecord::operator=(CommandRecord&& other) noexcept = default;
CommandRecord::~CommandRecord() = default;

// The fields are the same for every version; differences between versions are handled by
// UpgradeParams. Settings, nested flows and params follow separately in LoadParts.
void CommandRecord::RegisterFields(DataVersion) {
    ClearFieldTables();
    AddField8(&itemFlag);
    AddField8(&kind);
    AddField16(&useTime);
    AddField16(&useTimeStep);
    AddField8(&parallel);
    AddField16(&sound);
    AddField8(&onScreenOnly);
    AddField16(&anime);
    AddStringField(&text);
}

void CommandRecord::Reset() {
    ClearFields();
    move.reset();
    shot.reset();
    // Set after ClearFields so that clearing cannot undo this non-zero default.
    onScreenOnly = 1;
}

// Reads in exactly the order Save writes: fields, optional move, optional shot, flows, params. It
// stops with false at the first failure, leaving the later parts unread.
bool CommandRecord::LoadParts(RecordFile& file) {
    RecordOf::Load(file);
    int32_t has = 0;
    if (file.Damaged() || !file.ReadInt32(has)) return false;
    if (has != 0) {
        // New settings first, so members an old file lacks keep their defaults.
        CreateMove(move);
        move->Load(file);
        if (file.Damaged()) return false;
    } else {
        // A record that is loaded again must not keep settings from its earlier content.
        move.reset();
    }
    if (!file.ReadInt32(has)) return false;
    if (has != 0) {
        CreateShot(shot);
        shot->Load(file);
        if (file.Damaged()) return false;
    } else {
        shot.reset();
    }
    return LoadFlowList(file, flows) && LoadValueList(file, params);
}

void CommandRecord::Load(RecordFile& file) {
    const bool complete = LoadParts(file);
    // Upgrade steps move and overwrite entries by position, so they run only on a completely read
    // list. Normalize below runs even after damage, to leave usable values.
    if (complete && FileOlderThan(kCurrentDataVersion)) UpgradeParams();
    if (ShouldEraseFlaggedFlows()) EraseFlaggedFlows(flows);
    Normalize();
}

void CommandRecord::Save(RecordFile& file) {
    Normalize();
    RecordOf::Save(file);
    // Written after Normalize, which may have created missing settings; the flag tells LoadParts
    // whether a block follows.
    file.WriteInt32(move ? 1 : 0);
    if (move) move->Save(file);
    file.WriteInt32(shot ? 1 : 0);
    if (shot) shot->Save(file);
    SaveFlowList(file, flows);
    SaveValueList(file, params);
}

// Lets one flow kind number cover both numberings: item kind 4 matches 19, being 15 lower. Pass
// flowOnly for kinds such as 15 and 16, because item kinds 0 and 1 would match them by the same
// arithmetic though they have no flow kind.
bool CommandRecord::IsKind(int flowKind, bool flowOnly) const {
    if (itemFlag == 0) return kind == flowKind;
    return !flowOnly && kind == flowKind - kItemToFlowKindOffset;
}

int CommandRecord::FlowKind() const {
    if (itemFlag == 0) return kind;
    // Item kinds 2..21 are flow kinds 17..36; 0 and 1 have no flow kind.
    return kind >= 2 ? kind + kItemToFlowKindOffset : -1;
}

// Only adds what the kind needs. Settings that are already there stay, even if the kind does not
// use them.
void CommandRecord::EnsureSettings() {
    if (itemFlag != 0) return;
    if (NeedsMove(kind) && !move) CreateMove(move);
    if (NeedsShot(kind) && !shot) CreateShot(shot);
}

// Steps run from the oldest version to the newest, each relying on the layout the previous one
// left; a new step belongs at the end. Settings are created first because some steps write into
// move or shot.
void CommandRecord::UpgradeParams() {
    std::vector<int32_t>& p = params;
    EnsureSettings();
    if (FileOlderThan(145) && IsKind(17, false)) ResizeParams(p, 9);
    if (FileOlderThan(166) && IsKind(35, false)) {
        ResizeParams(p, 2);
        // Resizing alone would give a new entry 0, but this parameter needs 1.
        p[1] = 1;
    }
    if (FileOlderThan(168) && IsKind(22, false)) {
        EnsureParams(p, 14);
        // The shift at 10 has to come before the shift at 5 further down, as with conditions.
        ShiftStatusItems(p, 10);
    }
    if (FileOlderThan(189) && IsKind(21, false)) InsertParam(p, 2, 0, 10);
    if (FileOlderThan(194) && IsKind(31, false)) InsertParam(p, 6, 1, 14);
    if (FileOlderThan(195) && (IsKind(29, false) || IsKind(30, false))) InsertParam(p, 1, 0, 3);
    // Emptied on purpose: Normalize later refills the list with zeros up to the count for the
    // kind.
    if (FileOlderThan(203) && (IsKind(14, true) || IsKind(15, true))) p.clear();
    if (FileOlderThan(203) && IsKind(16, true)) ResizeParams(p, 3);
    if (FileOlderThan(203) && IsKind(22, false)) {
        EnsureParams(p, 14);
        ShiftStatusItems(p, 5);
    }
    if (FileOlderThan(210) && IsKind(23, false)) {
        EnsureParams(p, 2);
        if (p[0] != 2 && p[1] >= 6) p[1] += 1;
    }
    if (FileOlderThan(219) && IsKind(25, false)) {
        EnsureParams(p, 2);
        // Numbers move up by one but stop at 119: 40 becomes 41, and 119 stays.
        if (p[0] == 3) p[1] = std::min(p[1] + 1, 119);
    }
    if (FileOlderThan(220) && IsKind(11, true) && shot)
        shot->graphic = static_cast<int16_t>(std::min(shot->graphic + 1, 119));
    if (FileOlderThan(514) && IsKind(5, true) && move) {
        move->angle = 0;
        move->angleStep = 0;
        move->mirrorAngle = 1;
    }
    if (FileOlderThan(545) && IsKind(19, false)) {
        ResizeParams(p, 17);
        p[10] = 1;
    }
    if (FileOlderThan(545) && IsKind(31, false)) {
        ResizeParams(p, 14);
        p[11] = 0;
    }
    if (FileOlderThan(546) && IsKind(19, false)) {
        EnsureParams(p, 11);
        // Replaces the plain 1 set by the 545 step: p[0] of 0 or 7 gives 1, anything else gives 0.
        // Files of version 545 itself enter here with their stored value.
        p[10] = (p[0] == 0 || p[0] == 7) ? 1 : 0;
    }
    if (FileOlderThan(547) && IsKind(19, false)) {
        ResizeParams(p, 17);
        p[11] = p[12] = p[13] = 0;
        p[14] = 1;
        p[15] = 0;
    }
    if (FileOlderThan(547) && IsKind(31, false)) {
        ResizeParams(p, 14);
        p[12] = p[13] = 0;
    }
    if (FileOlderThan(556) && IsKind(19, false)) {
        ResizeParams(p, 17);
        p[16] = 1;
    }
}

// Can be repeated without further effect, as both Load and Save rely on it. The kind is checked
// before the settings and the parameter count, which depend on it.
void CommandRecord::Normalize() {
    if (!InTable(anime, ProjectDatabase.Anime.size())) anime = 0;
    if (!InTable(sound, ProjectDatabase.Sound.size())) sound = 0;

    // The kind picks a row of a fixed table: a kind past it has no row.
    if (!CommandKindInRange(itemFlag, kind)) {
        // Reported before the reset so that the message shows the number from the file.
        WriteReport("コマンドの種類 %d (アイテム %d) は範囲外です。種類 0 として扱います", kind, itemFlag);
        kind = 0;
    }
    EnsureSettings();
    // Afterwards the list has exactly the length the kind calls for, so code using the kind can
    // index it directly.
    ResizeParams(params, static_cast<size_t>(CommandParameterCount(itemFlag, kind)));

    if (itemFlag == 0 && kind == 12 && shot) NormalizeSword();

    // Some kinds may have no parameters, and then there is no first entry to refer to.
    if (!params.empty()) {
        int32_t& p0 = params[0];
        // With 5 entries a number of 9 becomes 1; with a single entry it becomes 0.
        auto repair = [&p0](size_t size) {
            if (!InTable(p0, size)) p0 = FirstUsable(size);
        };
        switch (FlowKind()) {
            case 26:
                // Unlike the tables below, a bad number here falls back to 0 even when entry 1
                // exists.
                if (!InTable(p0, ProjectDatabase.AnimeSet.size())) p0 = 0;
                break;
            case 27: repair(ProjectDatabase.Anime.size()); break;
            case 28: repair(ProjectDatabase.Effect.size()); break;
            case 29: repair(ProjectDatabase.CharaEffect.size()); break;
            case 30: repair(ProjectDatabase.ScrEffect.size()); break;
            case 31: repair(ProjectDatabase.Picture.size()); break;
            case 34: repair(ProjectDatabase.Sound.size()); break;
            case 35: repair(ProjectDatabase.Bgm.size()); break;
            default: break;
        }
    }
    for (FlowRecord& f : flows) f.Validate();
}

// Expects shot to be set. The command's useTime is not free for this kind: it is overwritten with
// the total of the part durations of the type that guidance selects, so durations 10, 20 and 5
// give 35.
void CommandRecord::NormalizeSword() {
    const std::vector<SwordTypeRecord>& types = ProjectDatabase.SwordType;
    if (!InTable(shot->guidance, types.size())) shot->guidance = 0;
    if (types.empty()) return;  // no sword type to take the time from
    int32_t sum = 0;
    for (const SwordPartRecord& part : types[static_cast<size_t>(shot->guidance)].parts) {
        sum += static_cast<int16_t>(part.duration);
        // The limit applies after every part, not just at the end: 9000, 2000 and -500 give 9999
        // and then 9499. It also keeps the sum within 16 bits for the cast.
        sum = std::clamp(sum, -32768, 9999);
    }
    useTime = static_cast<int16_t>(sum);
}

void CommandRecord::ValidatePaletteLinks() {
    if (itemFlag == 0 && (kind == 11 || kind == 12) && shot) {
        // This link uses the PaletteKind numbering with 0 for none, so a broken one is cleared
        // rather than pointed at another entry.
        if (shot->itemPalette == 1 || shot->itemPalette == 2) {
            const PaletteLists& lists = shot->itemPalette == 1 ? CommonPaletteLists() : StagePaletteLists();
            if (!InTable(shot->itemNumber, SizeOf(lists.items))) {
                shot->itemPalette = 0;
                shot->itemNumber = 0;
            }
        }
    }
    if (itemFlag == 0 && kind >= 13 && kind <= 15 && shot) {
        if (const PaletteLists* lists = PaletteByCode(shot->summonPalette)) {
            // The kind decides which list the number counts in: 13 blocks, 14 characters, 15
            // items.
            const size_t size = kind == 13   ? SizeOf(lists->blocks)
                                : kind == 14 ? SizeOf(lists->characters)
                                             : SizeOf(lists->items);
            if (!InTable(shot->summonNumber, size)) shot->summonNumber = static_cast<int16_t>(FirstUsable(size));
        }
    }
    // Flow kind 24 and item kind 9 are the same command, 15 apart. The size test allows calling
    // this before Normalize has set the length.
    if (((itemFlag == 0 && kind == 24) || (itemFlag != 0 && kind == 9)) && params.size() >= 2) {
        if (const PaletteLists* lists = PaletteByCode(params[0])) {
            const size_t size = SizeOf(lists->items);
            if (!InTable(params[1], size)) params[1] = FirstUsable(size);
        }
    }
    // Nested flows hold links of their own, so the check goes down the whole tree.
    for (FlowRecord& f : flows) f.ValidatePaletteLinks();
}

// --------------------------------------------------------------------- lists

bool LoadConditionList(RecordFile& file, std::vector<ConditionRecord>& list) {
    return LoadGrowingList(file, list, DefaultCondition());
}
bool LoadKeyConditionList(RecordFile& file, std::vector<KeyConditionRecord>& list) {
    return LoadGrowingList(file, list, DefaultKeyCondition());
}
bool LoadFlowList(RecordFile& file, std::vector<FlowRecord>& list) {
    return LoadGrowingList(file, list, DefaultFlow());
}
bool LoadCommandList(RecordFile& file, std::vector<CommandRecord>& list) {
    return LoadGrowingList(file, list, DefaultCommand());
}

void SaveConditionList(RecordFile& file, std::vector<ConditionRecord>& list) { SaveRecordList(file, list); }
void SaveKeyConditionList(RecordFile& file, std::vector<KeyConditionRecord>& list) { SaveRecordList(file, list); }
// The list is not const because saving a flow validates it first and may alter it.
void SaveFlowList(RecordFile& file, std::vector<FlowRecord>& list) { SaveRecordList(file, list); }
void SaveCommandList(RecordFile& file, std::vector<CommandRecord>& list) { SaveRecordList(file, list); }

void AssignConditionList(std::vector<ConditionRecord>& target, const std::vector<ConditionRecord>& source) {
    if (&target != &source) target = source;
}
// Copies the flows with all their commands and nested flows; assigning a list to itself does
// nothing.
void AssignFlowList(std::vector<FlowRecord>& target, const std::vector<FlowRecord>& source) {
    if (&target != &source) target = source;
}
void AssignCommandList(std::vector<CommandRecord>& target, const std::vector<CommandRecord>& source) {
    if (&target != &source) target = source;
}

void EraseFlaggedFlows(std::vector<FlowRecord>& flows) {
    // The remaining flows keep their order but move up, so indices and pointers into the list do
    // not survive. Only this level is searched; deeper lists were handled when their own commands
    // were loaded.
    std::erase_if(flows, [](const FlowRecord& f) { return f.removalFlag != 0; });
}
