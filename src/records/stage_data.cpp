/*
 * Builds a stage with defaults, reads it from a record file of some older or newer version,
 * repairs it and writes it back. RegisterFields decides which settings a given version holds and
 * in what order; Load reads those, then the lists, fills in what the version lacked and ends with
 * Normalize. Saving runs Normalize first as well, so it can change the stage it writes. Palette
 * links are resolved through the shared StagePaletteLists, which point at CurrentStage by default
 * and are switched to another stage for the length of a load, check or save.
 */
#include "records/stage_data.h"

#include <algorithm>

#include "records/common_palette.h"
#include "records/database.h"
#include "runtime/checked_access.h"
#include "runtime/report_log.h"

StageData CurrentStage;
StageData StageOriginal;

namespace {

// Placed objects: each record follows an int32 that is written as 0 and ignored.
template <class T>
bool LoadPlacedList(RecordFile& file, std::vector<T>& list, size_t minRecordBytes) {
  // On a bad count the list is left empty. On a failure further in it keeps its full length, with
  // default elements after the one that failed, so a false result means the contents are not to be
  // used.
  int32_t count = 0;
  list.clear();
  // The extra 4 bytes are the int32 in front of each record, so the smallest size given for an
  // entry covers both parts.
  if (!file.ReadCount(count, minRecordBytes + 4)) return false;
  list.resize(static_cast<size_t>(count));
  for (T& element : list) {
    int32_t ignored = 0;
    if (!file.ReadInt32(ignored)) return false;
    element.Load(file);
    if (file.Damaged()) return false;
  }
  return true;
}

template <class T>
void SavePlacedList(RecordFile& file, std::vector<T>& list) {
  // The layout must mirror LoadPlacedList: the count, then a 0 and the record for each element.
  file.WriteInt32(static_cast<int32_t>(list.size()));
  for (T& element : list) {
    file.WriteInt32(0);
    element.Save(file);
  }
}

// Grows the list with default elements up to the size; a list already that long is left alone,
// never cut.
template <class T>
void PadList(std::vector<T>& list, size_t size) {
  while (list.size() < size) list.emplace_back();
}

// While a stage is read or checked, stage-palette links (kind 2) mean its own palette.
class StagePaletteBinding {
 public:
  // Bindings nest: Load binds this stage and then calls Normalize, which binds it again. Each
  // destructor puts back what its own constructor found, so the lists unwind in order on every
  // return path.
  explicit StagePaletteBinding(StageData& stage) : saved_(StagePaletteLists()) {
    StagePaletteLists() = {&stage.paletteBlocks, &stage.paletteCharacters, &stage.paletteItems};
  }
  ~StagePaletteBinding() { StagePaletteLists() = saved_; }
  // A copy would restore the saved lists a second time, at the end of its own life, so copying is
  // ruled out.
  StagePaletteBinding(const StagePaletteBinding&) = delete;
  StagePaletteBinding& operator=(const StagePaletteBinding&) = delete;

 private:
  PaletteLists saved_;
};

// Signed count of the project's music entries, the upper bound for a stage's music number.
int32_t BgmCount() { return static_cast<int32_t>(ProjectDatabase.Bgm.size()); }

}  // namespace

// The working stage's palette is what definitions elsewhere (play, commands) link to.
static const bool kStagePaletteBound = [] {
  // The addresses are those of the vectors, not of their elements, so the binding holds when
  // CurrentStage is loaded anew or its palettes grow.
  StagePaletteLists() = {&CurrentStage.paletteBlocks, &CurrentStage.paletteCharacters,
                         &CurrentStage.paletteItems};
  return true;
}();

// ---- StageSettingGroup

StageSettingGroup::StageSettingGroup() { ClearFields(); }
// Registration order is the file order. Before version 125 a group holds five values, left and the
// four margins; from 125 on it holds eight. The tables are emptied first so that registering for
// another version does not add to the earlier fields.
void StageSettingGroup::RegisterFields(DataVersion version) {
  ClearFieldTables();
  AddField32(&left, 1);
  if (version >= 125) {
    AddField32(&right, 1);
    AddField32(&top, 1);
    AddField32(&bottom, 1);
  }
  AddField32(&leftMargin, 1);
  AddField32(&rightMargin, 1);
  AddField32(&topMargin, 1);
  AddField32(&bottomMargin, 1);
}
// Sides come first, then margins, both in the order left, right, top, bottom.
void StageSettingGroup::Set(int32_t l, int32_t r, int32_t t, int32_t b, int32_t ml, int32_t mr, int32_t mt,
                            int32_t mb) {
  left = l;
  right = r;
  top = t;
  bottom = b;
  leftMargin = ml;
  rightMargin = mr;
  topMargin = mt;
  bottomMargin = mb;
}

// ---- BackgroundLayer

BackgroundLayer::BackgroundLayer() { SetDefaults(); }
// The layout changed at versions 61 and 62. Below 61 two 32-bit values stand where the factors and
// auto-scroll now are; in 61 alone two 32-bit values follow the picture name where 62 has two
// doubles. Those old values must still be registered, or every later field would be read from the
// wrong place. Both go to scratch_, the second overwriting the first.
void BackgroundLayer::RegisterFields(DataVersion version) {
  ClearFieldTables();
  if (version >= 62) AddField32(&shown, 1);
  AddField32(&colourFill, 1);
  AddField32(&fillColour, 1);
  AddField32(&front, 1);
  if (version >= 61) {
    AddField64(&factorX, 1);
    AddField64(&factorY, 1);
    AddField32(&autoScrollX, 1);
    AddField32(&autoScrollY, 1);
  } else {
    AddField32(&scratch_, 1);
    AddField32(&scratch_, 1);
  }
  AddStringField(&pictureFile, 1);
  if (version >= 62) {
    AddField64(&positionX, 1);
    AddField64(&positionY, 1);
  } else if (version == 61) {
    AddField32(&scratch_, 1);
    AddField32(&scratch_, 1);
  }
}
void BackgroundLayer::SetDefaults() {
  // Must come before the assignments below, which set the values that differ from the cleared
  // state.
  ClearFields();
  shown = 1;
  fillColour = 16;
  factorX = 0.1;
  factorY = 0.1;
}

// ---- StageTextEntry

StageTextEntry::StageTextEntry() { ClearFields(); }
void StageTextEntry::RegisterFields(DataVersion) {
  ClearFieldTables();
  AddStringField(&text, 1);
}

bool LoadBackgroundList(std::vector<BackgroundLayer>& list, RecordFile& file) {
  // The default-built layer is handed over as the model for the list's records.
  return LoadRecordList(file, list, BackgroundLayer());
}
bool LoadStageTextList(std::vector<StageTextEntry>& list, RecordFile& file) {
  return LoadRecordList(file, list, StageTextEntry());
}

// ---- StageData

StageData::StageData() { SetDefaults(); }


// The order of these calls is the file layout, so moving one shifts everything read after it. A
// field that depends on the version needs a fallback in Load under the same version number:
// musicLoops is registered from 166 and set to 1 there for anything below. The derived sub-step
// values are registered too, but Normalize replaces what was read.
void StageData::RegisterFields(DataVersion version) {
  ClearFieldTables();
  for (int32_t* member : {&width, &unused12, &unused16, &height, &scrollLimitStartX, &scrollLimitEndX,
                          &scrollLimitStartY, &scrollLimitEndY, &scrollFirstColumn, &scrollColumnCount,
                          &scrollFirstRow, &scrollRowCount, &frameRate, &timeLimitOn, &timeLimit,
                          &timeWarning, &autoScrollXOn, &autoScrollYOn, &autoScrollXSpeed, &autoScrollYSpeed})
    AddField32(member, 1);
  AddField64(&gravity, 1);
  AddField32(&hitCheckLevel, 1);
  AddField32(&groupHitsPerFrame, 1);
  AddField32(&music, 1);
  if (version >= 166) AddField32(&musicLoops, 1);
  if (version >= 199) AddField32(&keepMusic, 1);
  AddField32(&depthLayers, 1);
  AddField32(&restoreCarried, 1);
  AddField32(&storeCarried, 1);
  if (version >= 183) AddField32(&showStatusBar, 1);
  if (version >= 184) AddField32(&resultWithoutRankings, 1);
  AddField32(&showStageBanner, 1);
  if (version >= 225) AddField32(&showSecondBanner, 1);
  AddField32(&showClearBanner, 1);
  AddField32(&showGameOverBanner, 1);

  const bool v155 = version >= 155, v200 = version >= 200;
  // Registers the member when the version has it. A version 180 file, for example, has the flying
  // chara sizes (from 155) but no body boxes (from 200).
  auto add = [this](bool present, int32_t* member) {
    if (present) AddField32(member, 1);
  };
  add(v200, &heroBodyW);
  add(v200, &heroBodyH);
  add(v200, &heroBodyFlyW);
  add(v200, &heroBodyFlyH);
  add(true, &heroCharaW);
  add(true, &heroCharaH);
  add(v155, &heroCharaFlyW);
  add(v155, &heroCharaFlyH);
  add(true, &heroShotW);
  add(true, &heroShotH);
  add(true, &heroItemW);
  add(true, &heroItemH);
  add(v200, &heroBodyBottom);
  add(v200, &heroBodyFlyBottom);
  add(v155, &heroCharaBottom);
  add(v155, &heroCharaFlyBottom);
  add(v200, &heroBodyDisplay);
  add(true, &heroCharaDisplay);
  add(true, &heroShotDisplay);
  add(true, &heroItemDisplay);
  add(v200, &heroBodyColour);
  add(true, &heroCharaColour);
  add(true, &heroShotColour);
  add(true, &heroItemColour);
  add(v200, &otherBodyW);
  add(v200, &otherBodyH);
  add(v200, &otherBodyFlyW);
  add(v200, &otherBodyFlyH);
  add(true, &otherCharaW);
  add(true, &otherCharaH);
  add(v155, &otherCharaFlyW);
  add(v155, &otherCharaFlyH);
  add(true, &otherShotW);
  add(true, &otherShotH);
  add(v200, &otherBodyBottom);
  add(v200, &otherBodyFlyBottom);
  add(v155, &otherCharaBottom);
  add(v155, &otherCharaFlyBottom);
  for (int32_t* member : {&itemW, &itemH, &playerShotW, &playerShotH, &unused320, &unused324, &computerShotW,
                          &computerShotH, &unused336, &unused340, &unused344, &outerBoundX, &outerBoundY,
                          &subSteps})
    AddField32(member, 1);
  for (double* member : {&subStepsD, &subStepsSquared, &terminalSpeedPerFrame, &gravityPerSubStep,
                         &terminalSpeedPerSubStep})
    AddField64(member, 1);
  for (int32_t* member : {&fallingThreshold, &onScreenOnly, &playerHitHold, &playerInvincibleFrames,
                          &computerHitHold, &computerInvincibleFrames})
    AddField32(member, 1);
  AddStringField(&stageName, 1);
}

// Leaves each palette with just its reserved entry 0; Normalize adds entry 1. The sub-step members
// are not derived here, so Normalize or ApplyHitCheckLevel has to run before they are used.
void StageData::SetDefaults() {
  ClearFields();
  placedBlocks.clear();
  placedCharacters.clear();
  placedItems.clear();
  paletteBlocks.assign(1, BlockDefinition());
  paletteCharacters.assign(1, CharacterDefinition());
  paletteItems.assign(1, ItemDefinition());
  frameRate = 60;
  timeLimit = 200;
  timeWarning = 20;
  gravity = 0.4;
  hitCheckLevel = 10;
  depthLayers = 1;
  showStatusBar = 1;
  showSecondBanner = 1;
  showClearBanner = 1;
  showGameOverBanner = 1;
  backgrounds.assign(1, BackgroundLayer());
  backgrounds[0].colourFill = 1;
  rankingSwitches.assign(5, 1);
  // Groups 0 to 2 delete on no side. Group 3 deletes on all four sides with no margin, and group 4
  // does so 10 tiles, or 320 pixels, beyond the view.
  for (int i = 0; i < 3; ++i) groups[i].Set(0, 0, 0, 0, 0, 0, 0, 0);
  groups[3].Set(1, 1, 1, 1, 0, 0, 0, 0);
  groups[4].Set(1, 1, 1, 1, 10, 10, 10, 10);

  heroBodyW = 16, heroBodyH = 24, heroBodyFlyW = 16, heroBodyFlyH = 16;
  heroCharaW = 16, heroCharaH = 24, heroCharaFlyW = 16, heroCharaFlyH = 16;
  heroShotW = 12, heroShotH = 8, heroItemW = 16, heroItemH = 16;
  heroBodyBottom = 1, heroBodyFlyBottom = 0, heroCharaBottom = 1, heroCharaFlyBottom = 0;
  otherBodyW = 16, otherBodyH = 24, otherBodyFlyW = 16, otherBodyFlyH = 16;
  otherCharaW = 12, otherCharaH = 24, otherCharaFlyW = 12, otherCharaFlyH = 16;
  otherShotW = 30, otherShotH = 30;
  otherBodyBottom = 1, otherBodyFlyBottom = 0, otherCharaBottom = 1, otherCharaFlyBottom = 0;
  itemW = 28, itemH = 28;
  playerShotW = 16, playerShotH = 16, unused320 = 16, unused324 = 16;
  computerShotW = 16, computerShotH = 16, unused336 = 16, unused340 = 16, unused344 = 1;
  onScreenOnly = 1;
  playerHitHold = 30;
  computerHitHold = 30;
}

void StageData::ApplyHitCheckLevel(int32_t level) {
  hitCheckLevel = level;
  // The level is stored as the editor wrote it and played as the nearest of the editor's 1..19:
  // below 1 there would be no sub-step, and a level in the thousands would run as many a frame.
  const int32_t played = std::clamp(level, 1, 19);
  // Levels 1 to 10 give that many sub-steps, and the terminal speed grows with them at 6 per
  // sub-step. Levels 11 to 19 give 1 to 9 sub-steps but keep the terminal speed at 60 per frame.
  // Level 3 yields 3 sub-steps, 18 per frame and 6 per sub-step; level 13 also yields 3 sub-steps,
  // but 60 per frame and 20 per sub-step.
  const bool coarse = played >= 11;
  const int32_t b = coarse ? played - 10 : played;
  subSteps = b;
  subStepsD = b;
  subStepsPerTenth = 6 * b;
  subStepsSquared = static_cast<double>(b) * b;
  terminalSpeedPerFrame = coarse ? 60.0 : 6.0 * b;
  terminalSpeedPerSubStep = terminalSpeedPerFrame / b;
  fallingThreshold = 8 * b;
  // Divided by b twice: once because speed is counted per sub-step, once because the gain is
  // spread over b sub-steps. Gravity 0.4 at level 10 gives 0.004. It uses the gravity of this
  // moment, so a later change to gravity needs another call.
  gravityPerSubStep = gravity / (static_cast<double>(b) * b);
}

void StageData::Normalize() {
  // The outer max wins on stages smaller than the view: width 100 turns a first column of 95 into
  // 80, while width 12 gives a limit of -8 and so 0.
  scrollFirstColumn = std::max(0, std::min(scrollFirstColumn, width - 20));
  scrollColumnCount = std::max(0, std::min(scrollColumnCount, width - 1));
  scrollFirstRow = std::max(0, std::min(scrollFirstRow, height - 15));
  scrollRowCount = std::max(0, std::min(scrollRowCount, height - 1));
  // The derived values go to this stage, whichever stage it is.
  ApplyHitCheckLevel(hitCheckLevel);
  // The unsigned comparison catches negative numbers too, since -1 becomes the largest value. With
  // no music entries at all, the result is 0.
  if (static_cast<uint32_t>(music) >= static_cast<uint32_t>(BgmCount())) music = 0;
  StagePaletteBinding binding(*this);
  // Padding comes before the checks so that added entries are checked like the rest, and after the
  // binding so that links are looked up in this stage's palettes.
  PadList(paletteBlocks, 2);
  PadList(paletteCharacters, 2);
  PadList(paletteItems, 2);
  for (BlockDefinition& b : paletteBlocks) {
    b.ValidateLink();
    b.ValidateItemLink();
  }
  for (CharacterDefinition& c : paletteCharacters) {
    c.Validate();
    c.ValidateFlowLinks();
  }
  for (ItemDefinition& i : paletteItems) {
    i.Validate();
    i.ValidateCommandLinks();
  }
  for (BlockDefinition& b : placedBlocks) {
    b.ValidateLink();
    b.ValidateItemLink();
  }
  for (CharacterDefinition& c : placedCharacters) {
    c.Validate();
    c.ValidateFlowLinks();
  }
  for (ItemDefinition& i : placedItems) {
    i.Validate();
    i.ValidateCommandLinks();
  }
}

// An early return leaves the stage part-read, without the fallbacks for old versions and without
// Normalize.
void StageData::Load(RecordFile& file) {
  const DataVersion version = ReadVersion;
  StagePaletteBinding binding(*this);
  // The qualified call reads just the registered fields; an unqualified one would call this method
  // again.
  DataRecord::Load(file);
  if (file.Damaged() || !LoadValueList(file, rankingSwitches)) return;
  for (StageSettingGroup& group : groups) {
    group.Load(file);
    if (file.Damaged()) return;
  }
  if (!LoadBlockList(file, paletteBlocks) || !LoadCharacterList(file, paletteCharacters) ||
      !LoadItemList(file, paletteItems))
    return;
  // Entry 0 is reserved; a list stored empty has no entry 0 to reset, so pad first.
  PadList(paletteBlocks, 2);
  PadList(paletteCharacters, 2);
  PadList(paletteItems, 2);
  ResetReservedEntries(paletteBlocks[0], paletteCharacters[0], paletteItems[0]);
  if (!LoadPlacedList(file, placedBlocks, kMinRecordBytes) ||
      !LoadPlacedList(file, placedCharacters, kMinRecordBytes) ||
      !LoadPlacedList(file, placedItems, kMinRecordBytes) || !LoadBackgroundList(backgrounds, file) ||
      !LoadStageTextList(texts, file))
    return;
  int32_t marker = 0;
  // Versions above 172 close with the int32 that saving writes as StageEndMarker. Here it has to
  // be readable; its value is not compared.
  if (version > 172 && !file.ReadInt32(marker)) return;
  // Files this old have one chara size per side, so the flying size takes over the standing one.
  if (version < 155) {
    heroCharaFlyW = heroCharaW;
    heroCharaFlyH = heroCharaH;
    otherCharaFlyW = otherCharaW;
    otherCharaFlyH = otherCharaH;
    heroCharaBottom = heroCharaFlyBottom = otherCharaBottom = otherCharaFlyBottom = 0;
  }
  if (version < 166) musicLoops = 1;
  if (version < 181) {
    // Resizing first makes indexes 3 and 4 valid whatever length was stored: 1, 1, 1 becomes 1, 1,
    // 1, 0, 0, and a longer list is cut to five.
    rankingSwitches.resize(5, 0);
    rankingSwitches[3] = rankingSwitches[4] = 0;
  }
  if (version < 183) showStatusBar = 1;
  if (version < 184) resultWithoutRankings = 0;
  if (version < 199) keepMusic = 0;
  // These are not all the SetDefaults values: the other characters' body box is 30 high here,
  // standing and flying, with both bottom switches on, against 24 and 16 for a new stage.
  if (version < 200) {
    heroBodyW = 16, heroBodyH = 24, heroBodyFlyW = 16, heroBodyFlyH = 16;
    heroBodyBottom = 1, heroBodyFlyBottom = 0;
    heroBodyDisplay = 0, heroBodyColour = 5;
    otherBodyW = 16, otherBodyH = 30, otherBodyFlyW = 16, otherBodyFlyH = 30;
    otherBodyBottom = 1, otherBodyFlyBottom = 1;
  }
  if (version < 225) showSecondBanner = 0;
  // Last, because it works on the final values, including the fallbacks above, and derives the
  // sub-step members from them.
  Normalize();
}

void StageData::Save(RecordFile& file) { SaveStageForReplay(file, *this); }

// The order of writes has to match the order of reads in Load. Save passes the stage itself as
// settings, which gives an ordinary stage body.
void StageData::SaveStageForReplay(RecordFile& file, StageData& settings) {
  Normalize();
  // Qualified so that just the registered fields are written; the virtual Save would lead back
  // into this method without end.
  settings.DataRecord::Save(file);
  SaveValueList(file, settings.rankingSwitches);
  for (StageSettingGroup& group : settings.groups) group.Save(file);
  StagePaletteBinding binding(*this);
  SaveBlockList(file, paletteBlocks);
  SaveCharacterList(file, paletteCharacters);
  SaveItemList(file, paletteItems);
  SavePlacedList(file, placedBlocks);
  SavePlacedList(file, placedCharacters);
  SavePlacedList(file, placedItems);
  SaveRecordList(file, settings.backgrounds);
  SaveRecordList(file, settings.texts);
  file.WriteInt32(StageEndMarker);
}

void StageData::CopySettingsFrom(const StageData& source) {
  if (this == &source) return;
  // The cast limits the assignment to the settings struct; assigning the whole stage would also
  // replace the palettes and placed objects. stageName is registered with the settings but lives
  // outside that struct, so it is copied by itself.
  static_cast<StageSettingValues&>(*this) = source;
  stageName = source.stageName;
  backgrounds = source.backgrounds;
  texts = source.texts;
  for (int i = 0; i < 5; ++i) groups[i] = source.groups[i];
  rankingSwitches = source.rankingSwitches;
}

// Returns the index of the first placed character that has a graphic and whose operatedBy is 0, or
// -1 if there is none. With several such placements the lowest index wins.
int StageData::FindHeroPlacement() const {
  for (size_t i = 0; i < placedCharacters.size(); ++i) {
    const CharacterDefinition& c = placedCharacters[i];
    if (c.graphicNumber != 0 && c.operatedBy == 0) return static_cast<int>(i);
  }
  return -1;
}

bool HasHeroPlacement(const StageData& stage) { return stage.FindHeroPlacement() != -1; }
