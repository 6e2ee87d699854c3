/*
 * Describes how movement and shot settings are laid out in stored records, and brings records from
 * older data versions up to the present meaning. Each class registers its fields for a version,
 * lets the base record do the reading or writing, and after a read fills in what the older layout
 * lacked. Shot settings are also pulled into range on both load and save. The free functions at
 * the end give a command its own settings object, either fresh or copied.
 */
#include "records/move_shot_settings.h"

#include "records/database.h"

namespace {

// Tests the global version of the data being read, not anything kept in the record, so the answer
// only makes sense during a load.
bool FileOlderThan(DataVersion version) { return ReadVersion < version; }

size_t EffectTableSize() { return ProjectDatabase.Effect.size(); }

}  // namespace

cEdMove::cEdMove() = default;

// The order of the calls is the stored order, so moving or inserting one shifts every later field.
// The version tests keep older layouts readable: at version 157 useX directly follows angleStep,
// from 158 on mirrorAngle sits between them.
void cEdMove::RegisterFields(DataVersion version) {
    ClearFieldTables();
    AddField8(&howGiven, 1);
    AddField8(&direction, 1);
    AddField16(&angle, 1);
    AddField16(&angleStep, 1);
    if (version >= 158) AddField8(&mirrorAngle, 1);
    AddField8(&useX, 1);
    AddField8(&useY, 1);
    AddField16(&targetXCells, 1);
    AddField16(&targetYCells, 1);
    AddField16(&targetXDots, 1);
    AddField16(&targetYDots, 1);
    AddField8(&coordinateKind, 1);
    AddField8(&finishOnArrival, 1);
    AddField8(&noHorizontal, 1);
    AddField8(&noVertical, 1);
    AddField8(&mirrorX, 1);
    AddField8(&mirrorY, 1);
    AddField8(&reverseWithFacing, 1);
    AddField8(&stopAtPoint, 1);
    if (version >= 162) AddField8(&keepFacing, 1);
    AddField8(&extentMode, 1);
    AddField16(&speed, 1);
    AddField16(&speedStep, 1);
    AddField16(&distance, 1);
    AddField16(&distanceStep, 1);
    if (version >= 159) AddField8(&distanceUnit, 1);
    AddField16(&radius, 1);
    AddField16(&radiusStep, 1);
    AddField8(&inertia, 1);
    AddField16(&inertiaMaxSpeed, 1);
    AddField64(&reverseFactor, 1);
    if (version >= 162) AddField8(&keepAnimation, 1);
}

void cEdMove::Load(RecordFile& file) {
    RecordOf::Load(file);
    // Every upgrade inside has a limit below 693, so newer data skips them all with one test. A
    // new upgrade with a higher limit must go outside this block or raise the number.
    if (FileOlderThan(693)) {
        // Old files get 0 even where a new object's default is 1.
        if (FileOlderThan(158)) mirrorAngle = 0;
        if (FileOlderThan(159)) distanceUnit = 0;
        if (FileOlderThan(162)) {
            keepFacing = 0;
            keepAnimation = 0;
        }
    }
}

void cEdMove::Save(RecordFile& file) { RecordOf::Save(file); }

cEdShot::cEdShot() = default;

// File order differs from the member order in two places: range before
// range limit, and spare hero / spare characters before the summon palette.
void cEdShot::RegisterFields(DataVersion version) {
    ClearFieldTables();
    AddField8(&count, 1);
    AddField8(&pattern, 1);
    // Registers the whole array as three consecutive 16-bit values; the count must match the
    // array's length.
    AddField16(patternParams, 3);
    if (version >= 671) AddField8(&origin, 1);
    AddField8(&direction, 1);
    AddField8(&aimAtTarget, 1);
    AddField16(&angle, 1);
    AddField16(&angleStep, 1);
    if (version >= 158) AddField8(&mirrorAngle, 1);
    AddField16(&randomSpread, 1);
    AddField8(&rotateOffsets, 1);
    AddField8(&repeat, 1);
    AddField16(&xOffset, 1);
    AddField16(&xOffsetStep, 1);
    AddField16(&yOffset, 1);
    AddField16(&yOffsetStep, 1);
    AddField8(&mirrorXOffset, 1);
    AddField8(&mirrorYOffset, 1);
    AddField16(&graphic, 1);
    AddField8(&reservedA, 1);
    AddField8(&hidden, 1);
    AddField8(&firersGroup, 1);
    AddField8(&group, 1);
    AddField8(&reservedB, 1);
    AddField8(&size, 1);
    AddField8(&reservedC, 1);
    AddField8(&guidance, 1);
    AddField16(guidanceParams, 3);
    if (version >= 211) AddField8(&scrollSync, 1);
    AddField16(&speed, 1);
    AddField16(&speedStep, 1);
    if (version >= 213) {
        AddField8(&accelerate, 1);
        AddField16(&acceleration, 1);
        AddField16(&accelerationStep, 1);
    }
    AddField16(&range, 1);
    AddField8(&rangeLimit, 1);
    AddField16(&rangeStep, 1);
    AddField8(&stopAtRange, 1);
    AddField8(&timeLimit, 1);
    AddField16(&lifeTime, 1);
    AddField16(&lifeTimeStep, 1);
    AddField8(&passesBlocks, 1);
    AddField8(&pierceCharacters, 1);
    if (version >= 636) AddField8(&pierceBlockCharacters, 1);
    AddField8(&hitsShots, 1);
    AddField8(&shotStrength, 1);
    AddField32(&power, 1);
    AddField16(&reservedD, 1);
    AddField8(&impact, 1);
    AddField16(&hitEffect, 1);
    AddField8(&itemPalette, 1);
    AddField16(&itemNumber, 1);
    AddField8(&blockMode, 1);
    AddField8(&spareHero, 1);
    if (version >= 197) AddField8(&spareCharacters, 1);
    AddField8(&summonPalette, 1);
    AddField16(&summonNumber, 1);
    AddField8(&summonGroup, 1);
    AddField8(&noScore, 1);
    AddField8(&oppositeFacing, 1);
}

// The upgrades copy from members that were just read, so they have to follow the base load.
void cEdShot::Load(RecordFile& file) {
    RecordOf::Load(file);
    if (FileOlderThan(693)) {
        if (FileOlderThan(158)) mirrorAngle = 0;
        // Older data has a single spare flag, so its value is applied to hero and characters
        // alike.
        if (FileOlderThan(197)) spareCharacters = spareHero;
        // Derived from the guidance: the homing kinds 4 to 7 give 1, so 5 gives 1 while 8 (wave)
        // gives 0.
        if (FileOlderThan(212)) scrollSync = (guidance >= 4 && guidance <= 7) ? 1 : 0;
        if (FileOlderThan(213)) {
            accelerate = 0;
            acceleration = 0;
            accelerationStep = 0;
        }
        if (FileOlderThan(636)) pierceBlockCharacters = pierceCharacters;
        if (FileOlderThan(671)) origin = 0;
    }
    Normalize();
}

// Normalizes the object itself before writing, so saving can change the members in memory.
void cEdShot::Save(RecordFile& file) {
    Normalize();
    RecordOf::Save(file);
}

// Depends on the Effect table as it stands at the call. With 10 entries, 9 is kept while 10 and -1
// become 0; with an empty table every hit effect becomes 0, so the table must be filled before
// shots are loaded.
void cEdShot::Normalize() {
    if (size <= 0) size = 1;
    // Unsigned, so a negative number is past the table too.
    if (static_cast<uint32_t>(static_cast<int32_t>(hitEffect)) >= EffectTableSize()) hitEffect = 0;
}

// The step grows with the firing index, which starts at 0 for the plain offset. With offset 10 and
// step 8, index 2 gives 26, or -26 when facing is 1 and the mirror flag is set.
double cEdShot::ShotOffsetX(int firingIndex, int facing) const {
    const int32_t offset = firingIndex * xOffsetStep + xOffset;
    return (facing == 1 && mirrorXOffset) ? -offset : offset;
}

double cEdShot::ShotOffsetY(int firingIndex, int facing) const {
    const int32_t offset = firingIndex * yOffsetStep + yOffset;
    return (facing == 1 && mirrorYOffset) ? -offset : offset;
}

// Only this pointer is redirected; another holder of the old object keeps it. The result is always
// 1.
int CreateMove(std::shared_ptr<cEdMove>& target) {
    target = std::make_shared<cEdMove>();
    return 1;
}

int CreateShot(std::shared_ptr<cEdShot>& target) {
    target = std::make_shared<cEdShot>();
    return 1;
}

void CopyMoveSettings(std::shared_ptr<cEdMove>& target, const std::shared_ptr<cEdMove>& source) {
    if (!source) {
        target.reset();
        return;
    }
    const std::shared_ptr<cEdMove> keep = source;  // target and source may be one pointer
    CreateMove(target);
    *target = *keep;
}

void CopyShotSettings(std::shared_ptr<cEdShot>& target, const std::shared_ptr<cEdShot>& source) {
    if (!source) {
        target.reset();
        return;
    }
    // Holds the old object alive through the replacement. If both arguments are the same pointer,
    // CreateShot also changes source, and copying from it would yield defaults instead of the
    // settings.
    const std::shared_ptr<cEdShot> keep = source;
    CreateShot(target);
    *target = *keep;
}
