// The sample project is written by parts, each in its own file under tools/sample/, that
// register themselves; the builder runs them in the order of their rank.
#pragma once
#include <string>

// Runs with the working directory at the game folder; returns false on failure (after
// printing why).
using SamplePartWriter = bool (*)();

struct SamplePart {
  SamplePart(int rank, const char* name, SamplePartWriter writer);
};

// Creates the folder (and its parents) below the game folder; "\" or "/" separators.
bool MakeSampleFolder(const std::string& relative);

// Challenge stages the sample writes; its system data counts exactly these.
inline constexpr int kSampleChallengeStages = 3;

// The system sounds of the sample: "wav\system00.wav" .. "wav\system16.wav".
constexpr int kSampleSystemSounds = 17;
std::string SampleSystemSoundFile(int i);
