// Movement settings (cEdMove) and shot settings (cEdShot) of a command:
// straight, turn-back, circle, charge, homing, avoid and warp moves; shots,
// swords and summons. A command holds them through std::shared_ptr, but no
// two commands ever share one: every copy makes its own object.
#pragma once

#include <cstdint>
#include <memory>

#include "records/record_base.h"

// DirectionCode: 0 ahead, 1 behind, 2 left, 3 right, 4 ahead (vertical axis),
// 5 behind (vertical axis), 6 up, 7 down, 8 up-left, 9 down-left, 10 up-right,
// 11 down-right, 12 the input direction when the flow started.
// ShotPattern: 0 straight A, 1 straight B, 2 spread, 3 lightning,
// 4 explosion, 5 surround.
// ShotGuidance: 0 straight, 1 aim at hero, 2 aim at nearest, 3 aim at target,
// 4 home on hero, 5 home on nearest (stops when it dies), 6 home on target,
// 7 home on nearest (picks another), 8 wave, 9 fall.

class cEdMove : public RecordOf<cEdMove> {
public:
    cEdMove();
    // Record assignment (descriptors re-pointed), then every member,
    // registered or not.
    ~cEdMove() override = default;

    void RegisterFields(DataVersion version) override;
    void Load(RecordFile& file) override;
    void Save(RecordFile& file) override;

    // Members in memory order (also their file order). Other names used for
    // the same bytes by the movement code: finishOnArrival = "time from
    // arrival", reverseWithFacing = "follow facing", extentMode = "time
    // mode", radius/radiusStep = "count base/step", keepAnimation =
    // "no move animation", howGiven = "move method".
    int8_t howGiven = 0;
    int8_t direction = 0;  // DirectionCode; circle move: turning sense
    int16_t angle = 0;
    int16_t angleStep = 0;
    int8_t mirrorAngle = 1;
    int8_t useX = 1;
    int8_t useY = 1;
    int16_t targetXCells = 0;
    int16_t targetYCells = 0;
    int16_t targetXDots = 0;
    int16_t targetYDots = 0;
    int8_t coordinateKind = 0;
    int8_t finishOnArrival = 1;
    int8_t noHorizontal = 0;
    int8_t noVertical = 0;
    int8_t mirrorX = 1;
    int8_t mirrorY = 0;
    int8_t reverseWithFacing = 1;
    int8_t stopAtPoint = 0;
    int8_t keepFacing = 0;
    int8_t extentMode = 0;
    int16_t speed = 10;
    int16_t speedStep = 0;
    int16_t distance = 0;  // circle move: end angle
    int16_t distanceStep = 0;
    int8_t distanceUnit = 0;  // 0 hbl, 1 dots
    int16_t radius = 0;       // circle: radius in hbl; homing: follow delay
    int16_t radiusStep = 0;
    int8_t inertia = 0;
    int16_t inertiaMaxSpeed = 0;
    double reverseFactor = 1.0;
    int8_t keepAnimation = 0;
};

class cEdShot : public RecordOf<cEdShot> {
public:
    cEdShot();
    ~cEdShot() override = default;

    void RegisterFields(DataVersion version) override;
    void Load(RecordFile& file) override;
    void Save(RecordFile& file) override;

    // Size at least 1; a hit effect past the Effect table becomes none.
    void Normalize();

    // Offset from the firer to firing point i; mirrored while the firer
    // faces right (facing 1) when the axis's mirror flag is set.
    double ShotOffsetX(int firingIndex, int facing) const;
    double ShotOffsetY(int firingIndex, int facing) const;

    int8_t count = 0;
    int8_t pattern = 0;  // ShotPattern
    int16_t patternParams[3] = {0, 0, 0};  // also called spacing, line count, line spacing
    int8_t origin = 0;     // lightning, surround: 0 target, 1 hero, 2 firer
    int8_t direction = 0;  // DirectionCode
    int8_t aimAtTarget = 0;
    int16_t angle = 0;
    int16_t angleStep = 0;
    int8_t mirrorAngle = 1;
    int16_t randomSpread = 0;
    int8_t rotateOffsets = 0;  // "rotate row"
    int8_t repeat = 0;  // the pattern fires repeat + 1 times
    int16_t xOffset = 0;
    int16_t xOffsetStep = 0;
    int16_t yOffset = 0;
    int16_t yOffsetStep = 0;
    int8_t mirrorXOffset = 1;
    int8_t mirrorYOffset = 0;
    int16_t graphic = 0;
    int8_t reservedA = 0;  // kept and saved, no behaviour
    int8_t hidden = 0;  // "invisible"
    int8_t firersGroup = 1;  // "group from firer"
    int8_t group = 0;
    int8_t reservedB = 0;
    int8_t size = 1;  // "scale"
    int8_t reservedC = 0;
    int8_t guidance = 0;  // ShotGuidance; sword commands: SwordType entry
    int16_t guidanceParams[3] = {0, 0, 0};
    int8_t scrollSync = 0;
    int16_t speed = 0;
    int16_t speedStep = 0;
    int8_t accelerate = 0;
    int16_t acceleration = 0;
    int16_t accelerationStep = 0;
    int8_t rangeLimit = 0;  // "range switch"
    int16_t range = 0;
    int16_t rangeStep = 0;
    int8_t stopAtRange = 0;  // "stay when the range ends"
    int8_t timeLimit = 0;  // "life switch"
    int16_t lifeTime = 0;
    int16_t lifeTimeStep = 0;
    int8_t passesBlocks = 0;
    // The stored layout calls these two bytes "vanish on character" and
    // "vanish on block character"; the hit rules read them as 1 = the shot
    // flies on after hitting (a character / a block character).
    int8_t pierceCharacters = 0;
    int8_t pierceBlockCharacters = 0;
    int8_t hitsShots = 0;  // the shoot-down flag; shotStrength its strength
    int8_t shotStrength = 0;
    int32_t power = 0;
    int16_t reservedD = 0;
    int8_t impact = 0;
    int16_t hitEffect = 0;
    int8_t itemPalette = 0;  // 0 none, 1 common, 2 stage
    int16_t itemNumber = 0;
    int8_t blockMode = 0;  // "block change mode"
    int8_t summonPalette = 0;  // 0 common, 1 stage (a summon's "palette")
    int16_t summonNumber = 0;  // "palette index" of a summon
    int8_t summonGroup = 0;
    int8_t spareHero = 0;
    int8_t spareCharacters = 0;
    int8_t noScore = 0;
    int8_t oppositeFacing = 0;  // "reverse facing"
};

// Make a new object with the defaults in the pointer (releasing what it held).
int CreateMove(std::shared_ptr<cEdMove>& target);
int CreateShot(std::shared_ptr<cEdShot>& target);

// Deep copies: the target gets its own object, or none when the source has none.
void CopyMoveSettings(std::shared_ptr<cEdMove>& target, const std::shared_ptr<cEdMove>& source);
void CopyShotSettings(std::shared_ptr<cEdShot>& target, const std::shared_ptr<cEdShot>& source);
