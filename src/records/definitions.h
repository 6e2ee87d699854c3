// Block, character and item definitions: the palette entries of the common
// palette and of a stage, the placed objects of a stage, and the character
// statuses carried in save data. A definition may link to a palette entry
// of its own class and take the property groups its inherit flags select.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/flow_records.h"
#include "records/record_base.h"
#include "records/shared_list.h"

// PaletteKind: 0 none, 1 common palette, 2 stage palette. Entry 0 of a
// palette list is reserved: index 0 links to nothing.
// GraphicKind: 0 block chips, 1 character sheet, 2 item sheet, 3 shot
// sheet, 4 own bitmap (an entry of Bmp_CharaExc).
// FootAction: 0 none, 1 jump (value = height in hbl), 2 no jumping,
// 3 speed change (value %), 4 push left, 5 push right (value = speed).
// ItemTakeMode: 0 taken once, 1 any number of times, 2 never.

inline constexpr int kBlockInheritGroups = 11;
inline constexpr int kCharacterInheritGroups = 37;
inline constexpr int kItemInheritGroups = 13;

class BlockDefinition : public RecordOf<BlockDefinition> {
public:
    BlockDefinition();
    ~BlockDefinition() override = default;

    void RegisterFields(DataVersion version) override;
    void Load(RecordFile& file) override;
    void Save(RecordFile& file) override;

    // Registered members to their defaults, 11 zero flags; tile position
    // and the condition list stay.
    void SetDefaults();
    void InheritFromPalette();
    // Bad palette link cleared; a block without a picture neither hits nor
    // stays fixed.
    void ValidateLink();
    void ValidateItemLink();

    int16_t tileX = 0;
    int16_t tileY = 0;
    int8_t paletteKind = 0;
    int16_t paletteIndex = 0;
    std::vector<uint8_t> inheritFlags;
    std::string name;
    ConditionList conditions;
    // Other names in the play code: graphic number/kind/frame = chip number,
    // chip sheet, chip parameter; foot action = foot effect; hit exception =
    // exception group.
    int16_t graphicNumber = 0;  // 0: no block (not drawn, no hit)
    uint8_t graphicKind = 0;
    int16_t graphicFrame = 0;
    uint8_t drawLayer = 0;
    uint8_t hidden = 0;
    uint8_t overlayFlag = 0;
    int16_t overlayChip = 0;
    uint8_t hitKind = 1;        // 0 passable, 1 solid, 2 solid and deadly to the hero
    int8_t hitException = -1;   // collision class it does not hit; -1 none
    uint8_t footAction = 0;
    int32_t footActionValue = 0;
    int8_t itemPaletteKind = 0;
    int16_t itemPaletteIndex = 0;
    uint8_t fixed = 0;
};

class CharacterDefinition : public RecordOf<CharacterDefinition> {
public:
    CharacterDefinition();
    ~CharacterDefinition() override = default;

    void RegisterFields(DataVersion version) override;
    void Load(RecordFile& file) override;
    void Save(RecordFile& file) override;

    bool SetDefaults();
    void InheritFromPalette();
    void Validate();
    void ValidateFlowLinks();

    // Offset of formation member i from the tile centre.
    double MemberOffsetX(int member, int facing) const;
    double MemberOffsetY(int member, int facing) const;

    int16_t tileX = 0;
    int16_t tileY = 0;
    // Written with the tile position. The play code reads it as the index
    // of the placed item the character carries (-1 none); a new definition
    // keeps the stored default 0, so a writer placing a character that
    // carries nothing stores -1 itself.
    int32_t carriedItemIndex = 0;
    int8_t paletteKind = 0;
    int16_t paletteIndex = 0;
    std::vector<uint8_t> inheritFlags;
    std::string name;
    ConditionList conditions;
    uint8_t startFacing = 0;  // 0 left, 1 right
    int8_t formationSize = 0;  // members beyond the first; negative: none at all
    int16_t formationXBase = 0;
    int16_t formationXStep = 0;
    int16_t formationYBase = 0;
    int16_t formationYStep = 0;
    uint8_t formationMirrorX = 0;
    uint8_t formationMirrorY = 0;
    int16_t graphicNumber = 0;
    uint8_t graphicKind = 1;
    int16_t graphicFrame = 0;  // the play code's "base column"
    int16_t baseAnimeSet = 0;
    uint8_t z = 3;
    uint8_t transparent = 0;
    int16_t charaEffectA = 0;      // started with the character ("entry effect")
    int8_t charaEffectAMode = 0;   // 1 mirrored run
    uint8_t charaEffectALoop = 1;
    int16_t charaEffectB = 0;      // started when it dies ("death effect")
    int8_t charaEffectBMode = 0;
    uint8_t symbolShown = 0;       // "mark shown"
    int16_t mark = 0;
    int8_t operatedBy = 1;  // 0 player, 1 computer
    int8_t playerNumber = 0;
    int8_t collisionGroup = 1;
    uint8_t cid = 0;
    uint8_t flying = 0;
    uint8_t fixedFacing = 1;
    uint8_t invincible = 0;
    uint8_t flashNumber = 0;  // "invincible flash colour"
    uint8_t blockCharacter = 0;
    int8_t giantScale = 1;
    uint8_t scrollSync = 0;
    uint8_t viewShape = 0;  // "view mode"
    uint8_t sight = 0;
    int32_t mhp = 10;
    int32_t msp = 0;
    int16_t stop = 10;
    uint8_t hitBoxSource = 0;  // "hit-box kind", 0..3
    int32_t power = 0;
    int8_t imp = 0;
    int16_t hitEffect = 0;
    int32_t def = 0;
    uint8_t impd = 0;
    int32_t getsc = 0;
    uint8_t value49 = 1;
    uint8_t groupMember = 0;  // "group activation"
    int16_t groupNumber = 0;
    uint8_t activityRange = 0;
    uint8_t appearanceRule = 0;  // value 1 is the play code's "stay active"
    // Copies share the flows until one changes them: every character made from a definition
    // starts with its flows, and most never change them.
    SharedList<FlowRecord> flows;
};

class ItemDefinition : public RecordOf<ItemDefinition> {
public:
    ItemDefinition();
    ~ItemDefinition() override = default;

    void RegisterFields(DataVersion version) override;
    void Load(RecordFile& file) override;
    void Save(RecordFile& file) override;

    bool SetDefaults();
    void InheritFromPalette();
    void Validate();
    void ValidateCommandLinks();

    int16_t tileX = 0;
    int16_t tileY = 0;
    int8_t paletteKind = 0;
    int16_t paletteIndex = 0;
    std::vector<uint8_t> inheritFlags;
    std::string name;
    ConditionList conditions;
    int16_t value5 = 0;
    int16_t value6 = 0;
    int16_t graphicNumber = 0;
    uint8_t graphicKind = 2;
    int16_t graphicFrame = 0;  // the play code's "second picture number"
    uint8_t value10 = 6;
    uint8_t hidden = 0;
    uint8_t overlayFlag = 0;
    int16_t overlayChip = 0;
    uint8_t takeMode = 0;     // ItemTakeMode
    uint8_t popUpOnTake = 1;  // saved before the take mode
    int8_t scale = 1;
    int16_t takeSound = 0;
    std::vector<CommandRecord> commands;
};

// The palette lists that definitions link to. The common palette and the
// current stage point these at their own lists when they are built; a
// missing list counts as empty.
struct PaletteLists {
    std::vector<BlockDefinition>* blocks = nullptr;
    std::vector<CharacterDefinition>* characters = nullptr;
    std::vector<ItemDefinition>* items = nullptr;
};
PaletteLists& CommonPaletteLists();  // palette kind 1
PaletteLists& StagePaletteLists();   // palette kind 2

// The item at that palette entry, or none.
ItemDefinition* FindPaletteItem(int paletteKind, int index);

// Counted lists of definitions: int32 count, then each definition from the
// class defaults. The whole list is built before the first is read, so an
// entry that links to a later entry of its own palette sees its defaults.
// False when the file is damaged.
bool LoadBlockList(RecordFile& file, std::vector<BlockDefinition>& list);
bool LoadCharacterList(RecordFile& file, std::vector<CharacterDefinition>& list);
bool LoadItemList(RecordFile& file, std::vector<ItemDefinition>& list);
void SaveBlockList(RecordFile& file, std::vector<BlockDefinition>& list);
void SaveCharacterList(RecordFile& file, std::vector<CharacterDefinition>& list);
void SaveItemList(RecordFile& file, std::vector<ItemDefinition>& list);
