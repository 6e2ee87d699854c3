// Labels of the stored values of stage and world-map settings (row i labels
// value i). Every list ends with one empty text, counted in the size.
#pragma once

extern const char* const ScrollModeLabels[3];
extern const char* const MapExtendHorizontalLabels[3];
extern const char* const MapExtendVerticalLabels[3];
extern const char* const HitCheckLevelLabels[20];   // row i is level i + 1
extern const char* const GroupHitCheckLabels[7];
extern const char* const AlignmentALabels[3];
extern const char* const AlignmentBLabels[3];
extern const char* const HitRangeDisplayLabels[4];
extern const char* const HitRangeColourLabels[9];
extern const char* const AxisLabels[3];
extern const char* const WorldMapEntryKindLabels[4];
extern const char* const AfterClearLabels[4];
extern const char* const FourPositionLabels[5];
