/*
 * Implements how block, character and item definitions are stored, inherit from a palette and keep
 * their references in range. A definition's Load reads the registered fields, then position,
 * inherit flags and lists in the order Save writes them; it upgrades values from older files,
 * copies the flagged groups from the palette entry and validates last. Links name the common
 * palette as kind 1 and the stage palette as kind 2 and are resolved through two shared
 * PaletteLists, which must be bound before loading, saving or validating. Other indexes are
 * checked against ProjectDatabase, so its tables should be loaded before any definition.
 */
#include "records/definitions.h"

#include <algorithm>

#include "records/database.h"

namespace {

bool FileOlderThan(DataVersion version) { return ReadVersion < version; }



// An index is bad when, sign-extended and taken unsigned, it is not below
// the size: negative indexes are bad too.
bool InTable(int32_t index, size_t size) { return static_cast<uint32_t>(index) < size; }

template <class T>
size_t SizeOf(const std::vector<T>* list) {
    // A palette that is not bound counts as empty, which makes each index into it bad and leads
    // the callers to drop the link.
    return list ? list->size() : 0;
}

// Upgrade of old shot-sheet pictures: a picture was inserted before them.
void ShiftShotGraphic(uint8_t kind, int16_t& number) {
    // Number 5 becomes 6, and 119 stays 119 because the result is capped there.
    if (FileOlderThan(219) && kind == 3) number = static_cast<int16_t>(std::min(number + 1, 119));
}

// A property group added in a later version gets flag 1 at the place it
// had then, so a definition that followed its palette entry keeps following.
void InsertCharacterFlag(std::vector<uint8_t>& flags, size_t at) {
    // The first resize brings a short or long stored list to the current group count, with 0 for
    // absent flags. The insertion moves the flags from this position on up by one, and the last
    // resize drops the one pushed past the end.
    flags.resize(kCharacterInheritGroups, 0);
    flags.insert(flags.begin() + static_cast<std::ptrdiff_t>(at), 1);
    flags.resize(kCharacterInheritGroups);
}

// The source entry of an inheritance, or null (the kind is then cleared
// when the index is past the list).
template <class Def>
const Def* PaletteSource(int8_t& kind, int16_t index, std::vector<Def>* PaletteLists::*member) {
    // Entry 0 is the reserved one and never serves as a source, so a link to it inherits nothing.
    if (index == 0 || kind == 0) return nullptr;
    std::vector<Def>* list = nullptr;
    // The member pointer selects blocks, characters or items, which lets the three definition
    // types share this lookup.
    if (kind == 1) list = CommonPaletteLists().*member;
    else if (kind == 2) list = StagePaletteLists().*member;
    else return nullptr;
    if (!InTable(index, SizeOf(list))) {
        // Clearing the kind cuts the link for good; the index keeps its old number, since
        // ValidatePaletteReference skips kind 0.
        kind = 0;
        return nullptr;
    }
    // The pointer leads into the palette vector itself and is valid only until that vector is
    // resized.
    return &(*list)[static_cast<size_t>(index)];
}

// Clears both parts of a link whose index is out of range. Unlike PaletteSource it accepts index 0
// as long as the list has an entry, and it leaves kinds other than 1 and 2 as they are.
template <class Def>
void ValidatePaletteReference(int8_t& kind, int16_t& index, std::vector<Def>* PaletteLists::*member) {
    if (kind != 1 && kind != 2) return;
    const PaletteLists& lists = kind == 1 ? CommonPaletteLists() : StagePaletteLists();
    if (!InTable(index, SizeOf(lists.*member))) {
        kind = 0;
        index = 0;
    }
}

// Replaces the list entirely, unlike LoadTableFile, which loads over existing entries. On damage
// it returns false and leaves the list at its full count, with the entries after the damaged one
// still at their defaults.
template <class Def>
bool LoadDefinitionList(RecordFile& file, std::vector<Def>& list, size_t minBytes) {
    int32_t count = 0;
    list.clear();
    if (!file.ReadCount(count, minBytes)) return false;
    // Built whole before reading: an entry that links to a later entry of
    // the same palette sees that entry at its defaults.
    const Def element;
    // The list may be the very palette its entries inherit from. Since it gets its final size
    // here, the source pointers taken during the loop are not invalidated by growth.
    list.assign(static_cast<size_t>(count), element);
    for (Def& d : list) {
        d.Load(file);
        if (file.Damaged()) return false;
    }
    return true;
}

// Smallest stored definition: record counts, tile position, list counts.
constexpr size_t kMinBlockBytes = kMinRecordBytes + 4 + 4 + 4;
// The terms follow what Save writes. A block has position, inherit flags and conditions; a
// character adds the carried item index and its flows, an item adds its commands.
constexpr size_t kMinCharacterBytes = kMinRecordBytes + 4 + 4 + 4 + 4 + 4;
constexpr size_t kMinItemBytes = kMinRecordBytes + 4 + 4 + 4 + 4;

}  // namespace

// A function-local static is created on first use, so the lists can be bound from a static
// initializer in another source file regardless of initialization order.
PaletteLists& CommonPaletteLists() {
    static PaletteLists lists;
    return lists;
}

PaletteLists& StagePaletteLists() {
    static PaletteLists lists;
    return lists;
}

// Unlike PaletteSource this accepts index 0, and it changes nothing when the lookup fails. Kinds
// other than 1 and 2, an unbound palette and an index out of range give null.
ItemDefinition* FindPaletteItem(int paletteKind, int index) {
    std::vector<ItemDefinition>* list = nullptr;
    if (paletteKind == 1) list = CommonPaletteLists().items;
    else if (paletteKind == 2) list = StagePaletteLists().items;
    if (!list || !InTable(index, list->size())) return nullptr;
    return &(*list)[static_cast<size_t>(index)];
}

// -------------------------------------------------------------------- blocks

BlockDefinition::BlockDefinition() : inheritFlags(kBlockInheritGroups, 0) {}

// Position, inherit flags and the condition list are left out here; Load and Save handle them
// separately after the registered fields.
void BlockDefinition::RegisterFields(DataVersion) {
    ClearFieldTables();
    AddField8(&paletteKind);
    AddField16(&paletteIndex);
    AddField8(&conditions.mode);
    AddField8(&conditions.latch);
    AddField16(&graphicNumber);
    AddField8(&graphicKind);
    AddField16(&graphicFrame);
    AddField8(&drawLayer);
    AddField8(&hidden);
    AddField8(&overlayFlag);
    AddField16(&overlayChip);
    AddField8(&hitKind);
    AddField8(&hitException);
    AddField8(&footAction);
    AddField32(&footActionValue);
    AddField8(&itemPaletteKind);
    AddField16(&itemPaletteIndex);
    AddField8(&fixed);
    AddStringField(&name);
}

void BlockDefinition::SetDefaults() {
    ClearFields();
    hitKind = 1;
    hitException = -1;
    inheritFlags.assign(kBlockInheritGroups, 0);
}

void BlockDefinition::Load(RecordFile& file) {
    RecordOf::Load(file);
    // The chain stops at the first read that fails. The steps below run even then, and
    // LoadDefinitionList checks for the damage afterwards.
    if (!file.Damaged() && file.ReadValue(tileX) && file.ReadValue(tileY) && LoadValueList(file, inheritFlags))
        LoadConditionList(file, conditions.list);
    if (FileOlderThan(kCurrentDataVersion)) ShiftShotGraphic(graphicKind, graphicNumber);
    // Comes after the picture upgrade: the source entry had its own number shifted when it was
    // loaded, so a copied number must not be shifted again.
    InheritFromPalette();
    ValidateLink();
}

void BlockDefinition::Save(RecordFile& file) {
    ValidateLink();
    RecordOf::Save(file);
    file.WriteValue(tileX);
    file.WriteValue(tileY);
    SaveValueList(file, inheritFlags);
    SaveConditionList(file, conditions.list);
}

// A group whose flag is set takes the palette's values, the others keep what the file stored. The
// case numbers are positions in the stored flag list, so renumbering them would change the meaning
// of existing files. The tile position belongs to no group and stays the block's own.
void BlockDefinition::InheritFromPalette() {
    const BlockDefinition* src = PaletteSource(paletteKind, paletteIndex, &PaletteLists::blocks);
    if (!src) return;
    for (size_t group = 0; group < inheritFlags.size(); ++group) {
        if (!inheritFlags[group]) continue;
        switch (group) {
            case 0: name = src->name; break;
            case 1: conditions = src->conditions; break;
            case 2:
                graphicKind = src->graphicKind;
                graphicNumber = src->graphicNumber;
                graphicFrame = src->graphicFrame;
                break;
            case 3: drawLayer = src->drawLayer; break;
            case 4: hidden = src->hidden; break;
            case 5:
                overlayFlag = src->overlayFlag;
                overlayChip = src->overlayChip;
                break;
            case 6: hitKind = src->hitKind; break;
            case 7: hitException = src->hitException; break;
            case 8:
                footAction = src->footAction;
                footActionValue = src->footActionValue;
                break;
            case 9:
                itemPaletteKind = src->itemPaletteKind;
                itemPaletteIndex = src->itemPaletteIndex;
                break;
            case 10: fixed = src->fixed; break;
            default: break;  // flags past the last group are kept but copy nothing
        }
    }
}

void BlockDefinition::ValidateLink() {
    ValidatePaletteReference(paletteKind, paletteIndex, &PaletteLists::blocks);
    // A block without a picture loses its collision and its fixed flag. This runs after
    // inheritance, so it also overrides values copied from the palette.
    if (graphicNumber == 0) {
        hitKind = 0;
        fixed = 0;
    }
}

// Kept apart from ValidateLink because a block may be loaded before the item list of its palette;
// the owner calls it once the lists are complete.
void BlockDefinition::ValidateItemLink() {
    ValidatePaletteReference(itemPaletteKind, itemPaletteIndex, &PaletteLists::items);
}

// ---------------------------------------------------------------- characters

CharacterDefinition::CharacterDefinition() : inheritFlags(kCharacterInheritGroups, 0) {}

// Members with a version test are absent from older files. Load has a matching branch that gives
// each of them a value, so a new member needs an entry in both places.
void CharacterDefinition::RegisterFields(DataVersion version) {
    ClearFieldTables();
    AddField8(&paletteKind);
    AddField16(&paletteIndex);
    AddField8(&conditions.mode);
    AddField8(&conditions.latch);
    AddField8(&startFacing);
    AddField8(&formationSize);
    AddField16(&formationXBase);
    AddField16(&formationXStep);
    AddField16(&formationYBase);
    AddField16(&formationYStep);
    AddField8(&formationMirrorX);
    AddField8(&formationMirrorY);
    AddField16(&graphicNumber);
    AddField8(&graphicKind);
    AddField16(&graphicFrame);
    AddField16(&baseAnimeSet);
    AddField8(&z);
    AddField8(&transparent);
    AddField16(&charaEffectA);
    if (version >= 196) AddField8(&charaEffectAMode);
    AddField8(&charaEffectALoop);
    AddField16(&charaEffectB);
    if (version >= 196) AddField8(&charaEffectBMode);
    AddField8(&symbolShown);
    AddField16(&mark);
    AddField8(&operatedBy);
    AddField8(&playerNumber);
    AddField8(&collisionGroup);
    AddField8(&cid);
    AddField8(&flying);
    AddField8(&fixedFacing);
    AddField8(&invincible);
    if (version >= 285) AddField8(&flashNumber);
    AddField8(&blockCharacter);
    AddField8(&giantScale);
    if (version >= 210) AddField8(&scrollSync);
    AddField8(&viewShape);
    AddField8(&sight);
    AddField32(&mhp);
    AddField32(&msp);
    AddField16(&stop);
    if (version >= 201) AddField8(&hitBoxSource);
    AddField32(&power);
    AddField8(&imp);
    AddField16(&hitEffect);
    if (version >= 168) AddField32(&def);
    AddField8(&impd);
    AddField32(&getsc);
    AddField8(&value49);
    AddField8(&groupMember);
    AddField16(&groupNumber);
    AddField8(&activityRange);
    AddField8(&appearanceRule);
    AddStringField(&name);
}

bool CharacterDefinition::SetDefaults() {
    ClearFields();
    graphicKind = 1;
    z = 3;
    charaEffectALoop = 1;
    operatedBy = 1;
    collisionGroup = 1;
    fixedFacing = 1;
    giantScale = 1;
    mhp = 10;
    stop = 10;
    value49 = 1;
    inheritFlags.assign(kCharacterInheritGroups, 0);
    // The carried item index is stored outside the registered fields, so ClearFields does not
    // reset it. Position, conditions and flows are kept.
    carriedItemIndex = 0;
    return true;
}

void CharacterDefinition::Load(RecordFile& file) {
    RecordOf::Load(file);
    // These reads must match the order in Save: position, carried item index, inherit flags,
    // conditions, then flows.
    if (!file.Damaged() && file.ReadValue(tileX) && file.ReadValue(tileY) && file.ReadValue(carriedItemIndex) &&
        LoadValueList(file, inheritFlags) && LoadConditionList(file, conditions.list))
      LoadFlowList(file, flows.Write());
    if (ShouldEraseFlaggedFlows()) EraseFlaggedFlows(flows.Write());
    if (FileOlderThan(kCurrentDataVersion)) {
        // The flag insertions run from the oldest version to the newest, each at the position its
        // group had then. In a file before 168 the def flag goes in at 27, moves to 28 when 24 is
        // inserted and to 29 when 21 is, which is its case in InheritFromPalette. Another order
        // would leave flags on the wrong groups.
        if (FileOlderThan(168)) {
            def = 0;
            InsertCharacterFlag(inheritFlags, 27);
        }
        if (FileOlderThan(196)) {
            // The two modes belong to groups 13 and 14 together with their effects, so no flag has
            // to be inserted for them.
            charaEffectAMode = 0;
            charaEffectBMode = 0;
        }
        if (FileOlderThan(201)) {
            hitBoxSource = 0;
            InsertCharacterFlag(inheritFlags, 24);
        }
        // Values from 2 up move by one, so 2 becomes 3 while 0 and 1 stay. Files before 201 were
        // given 0 just above and are not affected.
        if (FileOlderThan(206) && hitBoxSource >= 2) hitBoxSource += 1;
        if (FileOlderThan(210)) {
            scrollSync = 0;
            InsertCharacterFlag(inheritFlags, 21);
        }
        ShiftShotGraphic(graphicKind, graphicNumber);
        // Older files had no such number and get 1. It shares group 18 with invincible, so the
        // flag list stays as it is.
        if (FileOlderThan(285)) flashNumber = 1;
    }
    // Inheritance needs the flags in their current positions, so it has to wait until the upgrades
    // above are done.
    InheritFromPalette();
    Validate();
}

void CharacterDefinition::Save(RecordFile& file) {
    // Validation changes the object before it is written: empty flows are removed and bad links
    // cleared, so saving is not a read-only operation.
    Validate();
    RecordOf::Save(file);
    file.WriteValue(tileX);
    file.WriteValue(tileY);
    file.WriteValue(carriedItemIndex);
    SaveValueList(file, inheritFlags);
    SaveConditionList(file, conditions.list);
    SaveFlowList(file, flows.Write());
}

// Works like the block version, with 37 groups numbered 0 to 36. The position and the carried item
// index belong to no group, so a placed character keeps its own.
void CharacterDefinition::InheritFromPalette() {
    const CharacterDefinition* src = PaletteSource(paletteKind, paletteIndex, &PaletteLists::characters);
    if (!src) return;
    for (size_t group = 0; group < inheritFlags.size(); ++group) {
        if (!inheritFlags[group]) continue;
        switch (group) {
            case 0: name = src->name; break;
            case 1:
                operatedBy = src->operatedBy;
                playerNumber = src->playerNumber;
                break;
            case 2: collisionGroup = src->collisionGroup; break;
            case 3: cid = src->cid; break;
            case 4: conditions = src->conditions; break;
            case 5: startFacing = src->startFacing; break;
            case 6: formationSize = src->formationSize; break;
            case 7:
                formationXBase = src->formationXBase;
                formationXStep = src->formationXStep;
                formationMirrorX = src->formationMirrorX;
                break;
            case 8:
                formationYBase = src->formationYBase;
                formationYStep = src->formationYStep;
                formationMirrorY = src->formationMirrorY;
                break;
            case 9:
                graphicKind = src->graphicKind;
                graphicNumber = src->graphicNumber;
                graphicFrame = src->graphicFrame;
                break;
            case 10: baseAnimeSet = src->baseAnimeSet; break;
            case 11: z = src->z; break;
            case 12: transparent = src->transparent; break;
            case 13:
                charaEffectA = src->charaEffectA;
                charaEffectAMode = src->charaEffectAMode;
                charaEffectALoop = src->charaEffectALoop;
                break;
            case 14:
                charaEffectB = src->charaEffectB;
                charaEffectBMode = src->charaEffectBMode;
                break;
            case 15:
                symbolShown = src->symbolShown;
                mark = src->mark;
                break;
            case 16: fixedFacing = src->fixedFacing; break;
            case 17: flying = src->flying; break;
            case 18:
                invincible = src->invincible;
                flashNumber = src->flashNumber;
                break;
            case 19: blockCharacter = src->blockCharacter; break;
            case 20: giantScale = src->giantScale; break;
            case 21: scrollSync = src->scrollSync; break;
            case 22:
                viewShape = src->viewShape;
                sight = src->sight;
                break;
            case 23: mhp = src->mhp; break;
            case 24: msp = src->msp; break;
            case 25: hitBoxSource = src->hitBoxSource; break;
            case 26: power = src->power; break;
            case 27: imp = src->imp; break;
            case 28: hitEffect = src->hitEffect; break;
            case 29: def = src->def; break;
            case 30: impd = src->impd; break;
            case 31: stop = src->stop; break;
            case 32:
                activityRange = src->activityRange;
                appearanceRule = src->appearanceRule;
                break;
            case 33:
                groupNumber = src->groupNumber;
                groupMember = src->groupMember;
                break;
            case 34: getsc = src->getsc; break;
            case 35: value49 = src->value49; break;
            case 36:
                // A source without flows leaves one empty flow, which the
                // validation that follows removes again.
                if (src->flows.empty())
                    flows.assign(1, FlowRecord());
                else
                  flows = src->flows;  // shared until one changes
                break;
            default: break;
        }
    }
}

// Brings references and the scale into range and drops flows without content. Links inside the
// flows to palette entries are left to ValidateFlowLinks.
void CharacterDefinition::Validate() {
    ValidatePaletteReference(paletteKind, paletteIndex, &PaletteLists::characters);
    // Graphic kind 4 takes its number from Bmp_CharaExc. A bad number falls back to entry 1, or to
    // 0 when the table has fewer than two entries: with 2 entries, 5 becomes 1.
    if (graphicKind == 4 && !InTable(graphicNumber, ProjectDatabase.Bmp_CharaExc.size()))
        graphicNumber = ProjectDatabase.Bmp_CharaExc.size() >= 2 ? 1 : 0;
    if (giantScale <= 0) giantScale = 1;
    // Index 0 is the fallback for these database references, also for negative values, which
    // InTable treats as out of range.
    if (!InTable(baseAnimeSet, ProjectDatabase.AnimeSet.size())) baseAnimeSet = 0;
    if (!InTable(charaEffectA, ProjectDatabase.CharaEffect.size())) charaEffectA = 0;
    if (!InTable(charaEffectB, ProjectDatabase.CharaEffect.size())) charaEffectB = 0;
    if (!InTable(hitEffect, ProjectDatabase.Effect.size())) hitEffect = 0;
    // The index advances only when the flow is kept. After an erase the next flow has moved into
    // the same position and must be checked there.
    for (size_t i = 0; i < flows.size();) {
        FlowRecord& f = flows[i];
        f.Validate();
        if (f.startConditions.list.empty() && f.keyConditions.empty() && f.commands.empty())
            flows.erase(flows.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

// Separate from Validate because Load calls that one while other lists of the same palette may
// still be unread; CommonPaletteRecord::Normalize calls this when they are complete.
void CharacterDefinition::ValidateFlowLinks() {
    for (FlowRecord& f : flows) f.ValidatePaletteLinks();
}

// Mirroring negates the whole offset, base included. With base 10 and step 32, member 2 is at 74,
// or at -74 when facing is 1 and the mirror flag is set.
double CharacterDefinition::MemberOffsetX(int member, int facing) const {
    const int32_t offset = member * formationXStep + formationXBase;
    return (facing == 1 && formationMirrorX) ? -offset : offset;
}

// The vertical offset is negated under the same facing value as the horizontal one, but has its
// own mirror flag.
double CharacterDefinition::MemberOffsetY(int member, int facing) const {
    const int32_t offset = member * formationYStep + formationYBase;
    return (facing == 1 && formationMirrorY) ? -offset : offset;
}

// --------------------------------------------------------------------- items

ItemDefinition::ItemDefinition() : inheritFlags(kItemInheritGroups, 0) {}

void ItemDefinition::RegisterFields(DataVersion) {
    ClearFieldTables();
    AddField8(&paletteKind);
    AddField16(&paletteIndex);
    AddField8(&conditions.mode);
    AddField8(&conditions.latch);
    AddField16(&value5);
    AddField16(&value6);
    AddField16(&graphicNumber);
    AddField8(&graphicKind);
    AddField16(&graphicFrame);
    AddField8(&value10);
    AddField8(&hidden);
    AddField8(&overlayFlag);
    AddField16(&overlayChip);
    AddField8(&popUpOnTake);
    AddField8(&takeMode);
    AddField8(&scale);
    AddField16(&takeSound);
    AddStringField(&name);
}

// Resets the registered fields and the inherit flags; position, conditions and commands stay. The
// result is true in every case.
bool ItemDefinition::SetDefaults() {
    ClearFields();
    graphicKind = 2;
    value10 = 6;
    popUpOnTake = 1;
    scale = 1;
    inheritFlags.assign(kItemInheritGroups, 0);
    return true;
}

void ItemDefinition::Load(RecordFile& file) {
    RecordOf::Load(file);
    if (!file.Damaged() && file.ReadValue(tileX) && file.ReadValue(tileY) && LoadValueList(file, inheritFlags) &&
        LoadConditionList(file, conditions.list))
        LoadCommandList(file, commands);
    if (FileOlderThan(kCurrentDataVersion)) ShiftShotGraphic(graphicKind, graphicNumber);
    // The picture upgrade above comes first for the same reason as in blocks, and Validate comes
    // last so that copied values are checked too.
    InheritFromPalette();
    Validate();
}

void ItemDefinition::Save(RecordFile& file) {
    Validate();
    RecordOf::Save(file);
    file.WriteValue(tileX);
    file.WriteValue(tileY);
    SaveValueList(file, inheritFlags);
    SaveConditionList(file, conditions.list);
    SaveCommandList(file, commands);
}

// As with blocks, the case numbers are stored flag positions and the tile position is never taken
// from the palette.
void ItemDefinition::InheritFromPalette() {
    const ItemDefinition* src = PaletteSource(paletteKind, paletteIndex, &PaletteLists::items);
    if (!src) return;
    for (size_t group = 0; group < inheritFlags.size(); ++group) {
        if (!inheritFlags[group]) continue;
        switch (group) {
            case 0: name = src->name; break;
            case 1: conditions = src->conditions; break;
            case 2: value5 = src->value5; break;
            case 3: value6 = src->value6; break;
            case 4:
                graphicKind = src->graphicKind;
                graphicNumber = src->graphicNumber;
                graphicFrame = src->graphicFrame;
                break;
            case 5: value10 = src->value10; break;
            case 6: hidden = src->hidden; break;
            case 7:
                overlayFlag = src->overlayFlag;
                overlayChip = src->overlayChip;
                break;
            case 8: scale = src->scale; break;
            case 9: takeMode = src->takeMode; break;
            case 10: popUpOnTake = src->popUpOnTake; break;
            case 11: takeSound = src->takeSound; break;
            case 12: AssignCommandList(commands, src->commands); break;
            default: break;
        }
    }
}

// A scale of 0 or less becomes 1, and a sound index outside the Sound table becomes 0. Palette
// links inside the commands are checked later by ValidateCommandLinks, when the lists they refer
// to have been read.
void ItemDefinition::Validate() {
    ValidatePaletteReference(paletteKind, paletteIndex, &PaletteLists::items);
    if (scale <= 0) scale = 1;
    if (!InTable(takeSound, ProjectDatabase.Sound.size())) takeSound = 0;
    for (CommandRecord& c : commands) c.Normalize();
}

void ItemDefinition::ValidateCommandLinks() {
    for (CommandRecord& c : commands) c.ValidatePaletteLinks();
}

// --------------------------------------------------------------------- lists

bool LoadBlockList(RecordFile& file, std::vector<BlockDefinition>& list) {
    return LoadDefinitionList(file, list, kMinBlockBytes);
}
bool LoadCharacterList(RecordFile& file, std::vector<CharacterDefinition>& list) {
    return LoadDefinitionList(file, list, kMinCharacterBytes);
}
bool LoadItemList(RecordFile& file, std::vector<ItemDefinition>& list) {
    return LoadDefinitionList(file, list, kMinItemBytes);
}
// The lists are not const because saving an entry validates it first and may change it.
void SaveBlockList(RecordFile& file, std::vector<BlockDefinition>& list) { SaveRecordList(file, list); }
void SaveCharacterList(RecordFile& file, std::vector<CharacterDefinition>& list) { SaveRecordList(file, list); }
void SaveItemList(RecordFile& file, std::vector<ItemDefinition>& list) { SaveRecordList(file, list); }
