// The project and user file paths, relative to the game folder, and the first
// start's copy of the sample project into "data".
#pragma once

#include <string>

#include "platform/win_types.h"

constexpr int kPathTableSize = 48;
constexpr int kFileExtensionCount = 4;
constexpr int kStartupFolderCount = 22;
constexpr int kColourNameCount = 11;

// Indices of the PathTable entries that code reads by name.
enum PathIndex {
  kPathData = 0,
  kPathDefault = 1,
  kPathCommonPalette = 7,
  kPathWorldMap = 13,
  kPathDatabaseAnimeSet = 15,
  kPathSystemData = 35,
  kPathChallengeStagePrefix = 37,
  kPathRankingStory = 38,
  kPathStorySlotPrefix = 41,
  kPathChallengeProgress = 42,
  kPathOptions = 43,
  kPathUserData = 44,
  kPathKeyConfig = 45,
  kPathBoot = 46,
  kPathWindow = 47,
};

// A folder path ends with a backslash.
extern const std::string PathTable[kPathTableSize];
// "cplt4", "stg4", "plt4", "rkg" (without the dot).
extern const std::string FileExtensions[kFileExtensionCount];
// The folders start-up creates, in order, closed by a null pointer.
extern const char* const StartupFolders[kStartupFolderCount + 1];
// Colour names, closed by the empty string (not read by the player).
extern const std::string ColourNames[kColourNameCount];

// Makes sure the project folder "data\" exists: kDefaultDataReady when it does afterwards (it
// was there, or "default\" was copied after the user agreed), kDefaultDataFailed when it does
// not, kDefaultDataNoSpace when the copy ran out of disk space, kDefaultDataStopped when a close
// request to the owner window came during the copy (it stays queued). The copy goes into a
// temporary sibling folder that is renamed to "data" only once the whole copy succeeded, so an
// interrupted or failed copy never leaves a half project behind.
constexpr int kDefaultDataReady = 1;
constexpr int kDefaultDataFailed = 0;
constexpr int kDefaultDataStopped = -1;
constexpr int kDefaultDataNoSpace = -2;
int CreateDefaultData(HWND owner);

// Creates every folder of StartupFolders that is missing (results ignored).
void CreateStartupFolders();
// Removes from those folders the temporaries left by saves that were killed half-way (their
// process is gone), one report line each.
void RemoveInterruptedSaveTemporaries();

// "data\stg4\c07-1.stg4" for challenge stage 7.
std::string ChallengeStageFileName(int stageNumber);
