// Reading WAV sound files (RIFF "WAVE" with a "fmt " and a "data" chunk).
#pragma once
#include <string>
#include <vector>

#include "platform/audio_mixer.h"

struct WaveRecord {
  PcmFormat format;
  std::vector<BYTE> data;
  DWORD size = 0;
};

// Result of parsing a WAV image: accepted, refused (valid but not PCM) or damaged.
enum class WaveParseResult { Ok, NotPcm, Damaged };

// Parses a whole file image. Every chunk size is checked against the bytes that follow;
// `reason` names what was wrong when the result is not Ok.
WaveParseResult ParseWaveImage(const std::vector<BYTE>& bytes, WaveRecord& wave, std::string& reason);

// Reads a WAV file through the path layer. A missing or non-PCM file gives false; a damaged
// one also writes a report-log line with its name.
bool ReadWaveFile(const std::string& fileName, WaveRecord& wave);
void FreeWaveData(WaveRecord& wave);
