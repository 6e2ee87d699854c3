// Labels of the stored values of block, character, item and condition
// properties (row n labels value n). Every list but ConditionKindLabels
// ends with one empty text, counted in the declared size; the giant-scale
// and size-factor lists carry one more empty slot after it.
#pragma once

extern const char* const SwitchALabels[3];
extern const char* const PaletteChoiceLabels[3];
extern const char* const PaletteLinkLabels[4];            // PaletteKind of a stage definition
extern const char* const PaletteLinkCommonLabels[3];      // offered for a common-palette entry
extern const char* const PaletteLinkStageOnlyLabels[3];
extern const char* const NoLinkLabels[2];
extern const char* const GraphicKindALabels[6];           // GraphicKind
extern const char* const GraphicKindBLabels[6];
extern const char* const SwitchBLabels[3];
extern const char* const DisplayLabels[4];
extern const char* const BlockHitLabels[4];
extern const char* const LayerLabels[10];
extern const char* const FootActionLabels[7];             // FootAction
extern const char* const ItemLinkLabels[4];
extern const char* const ItemLinkCommonOnlyLabels[3];
// Value 0 is an empty label; the list has no closing entry.
extern const char* const ConditionKindLabels[8];
extern const char* const ConditionModeLabels[3];
extern const char* const DistanceSubjectLabels[3];
extern const char* const DistanceAxisLabels[8];
extern const char* const DistanceInsideLabels[3];
extern const char* const OperatedByLabels[3];
extern const char* const OneLabels[2];
extern const char* const FlyingLabels[5];
extern const char* const InvincibleLabels[4];
extern const char* const SwitchCLabels[3];
extern const char* const GiantScaleLabels[12];            // scale 1..10
extern const char* const SizeFactorLabels[11];            // factor 2..10
extern const char* const SightShapeLabels[6];
extern const char* const HitBoxSourceLabels[5];
extern const char* const ActiveRangeLabels[5];
extern const char* const AppearanceRuleLabels[4];
extern const char* const ItemTakeLabels[4];               // ItemTakeMode
