// Vocabulary of the event-script editor: command names with their parameter
// counts and the labels of every stored choice of flows, conditions,
// commands, movement and shot settings. Code n of a stored value is row n.
// The player reads only the two parameter counts; the rest fixes meanings.
#pragma once

#include "records/tables/label_types.h"

// Rows of the command tables (index = command kind).
inline constexpr int kFlowCommandKindCount = 37;
inline constexpr int kItemCommandKindCount = 22;
// Item kinds 2..21 are flow kinds 17..36.
inline constexpr int kItemToFlowKindOffset = 15;

extern const LabelledCount FlowCommandNames[kFlowCommandKindCount];
extern const LabelledCount ItemCommandNames[kItemCommandKindCount];

// Flows and conditions. Every list ends with one empty text (counted in the
// declared size).
extern const char* const FlowIdLabels[28];             // "-", "A".."Z"
extern const char* const SwitchLetterLabels[28];       // "-", "a".."z"
extern const char* const FlowTriggerLabels[21];        // FlowTrigger 0..19
extern const char* const FlowOperationLabels[7];
extern const char* const FlowOperationTargetLabels[4];
extern const char* const SubjectSelfTargetLabels[3];
extern const char* const SubjectSelfTargetSystemLabels[4];
extern const char* const SubjectHeroTargetLabels[3];
extern const char* const SubjectHeroTargetSystemLabels[4];
extern const char* const StatusLeftSideLabels[3];
extern const char* const StatusRightSideLabels[5];
extern const char* const VariableKindLabels[3];
extern const char* const CalculationKindLabels[4];
extern const char* const SingleOnLabels[2];
extern const char* const PoseItemLabels[5];
extern const char* const KeyConditionRuleLabels[4];
extern const char* const KeyStateLabels[4];
extern const char* const StageClearDestinationLabels[4];
extern const char* const StageClearFacingLabels[4];
extern const char* const MessagePositionLabels[10];
extern const char* const MessageDurationLabels[4];
extern const char* const TargetKindLabels[5];
extern const char* const SearchRangeLabels[4];
extern const char* const CommandPaletteLabels[3];
extern const char* const CommandPaletteCommonOnlyLabels[2];
extern const char* const PicturePositionLabels[6];
extern const char* const PictureDurationLabels[4];
extern const char* const AnimeRunModeLabels[4];
extern const char* const ShowHideLabels[4];
extern const char* const ChangeFlowsModeLabels[4];
extern const char* const FlowToChangeLabels[28];       // "全て削除", "A".."Z"

// Status items (CharaStatusItem) and the system's status items.
inline constexpr int kCharaStatusItemCount = 15;
inline constexpr int kSystemStatusItemCount = 5;
extern const LabelledRange CharaStatusItems[kCharaStatusItemCount];
extern const LabelledRange SystemStatusItems[kSystemStatusItemCount];

// Character states (CharaState) with their choice lists, and a second
// choice table that is built empty.
inline constexpr int kCharaStateCount = 7;
extern const LabelledChoice CharaStates[kCharaStateCount];
extern const LabelledChoice EmptyChoiceTable[2];

// Movement settings.
extern const char* const StraightMoveGivenLabels[3];
extern const char* const WarpGivenLabels[4];
extern const char* const DirectionCodeLabels[14];      // DirectionCode 0..12
extern const char* const StraightCoordinateKindLabels[5];
extern const char* const WarpCoordinateKindLabels[4];
extern const char* const CircleTurnLabels[5];
extern const char* const FacingChangeLabels[7];
extern const char* const ExtentModeLabels[4];
extern const char* const CircleExtentModeLabels[3];
extern const char* const JumpHeightControlLabels[4];
extern const char* const DistanceUnitLabels[3];

// Shot settings.
extern const char* const ShotPatternLabels[7];         // ShotPattern 0..5
extern const char* const ShotOriginLabels[4];
extern const char* const ShotGuidanceLabels[11];       // ShotGuidance 0..9
extern const char* const BlockModeLabels[4];
extern const char* const SummonPaletteLabels[3];
extern const char* const SummonPaletteCommonOnlyLabels[2];
extern const char* const SummonGroupLabels[4];

// Parameters per pattern and per guidance kind: row 3 * kind + parameter.
inline constexpr int kShotPatternParamRows = 18;
inline constexpr int kShotGuidanceParamRows = 30;
extern const ParamDescriptor ShotPatternParams[kShotPatternParamRows];
extern const ParamDescriptor ShotGuidanceParams[kShotGuidanceParamRows];

// Parameter count of a command kind: the flow table for item flag 0, the
// item table otherwise. A kind outside its table has no row; it counts 0.
bool CommandKindInRange(int itemFlag, int kind);
int CommandParameterCount(int itemFlag, int kind);
