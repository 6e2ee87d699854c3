/*
 * Reads a WAV file whole and walks its RIFF chunks to collect the PCM format and the samples.
 * ReadWaveFile fetches the bytes and passes them to ParseWaveImage, which checks each chunk size
 * against the bytes left before it moves on. The format chunk has to come before the data chunk,
 * because the block size decides how many bytes are kept.
 */
#include "sound/wave_file.h"

#include <cstdio>
#include <cstring>

#include "platform/path_layer.h"
#include "runtime/report_log.h"

namespace {

// The top byte is widened before the shift, since 0x80 or more would not fit a signed int. The
// bytes 44 AC 00 00 give 44100.
DWORD Le32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }
WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }


}  // namespace

WaveParseResult ParseWaveImage(const std::vector<BYTE>& bytes, WaveRecord& wave, std::string& reason) {
  wave = WaveRecord{};
  const std::size_t total = bytes.size();
  if (total < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    reason = "no RIFF WAVE header";
    return WaveParseResult::Damaged;
  }
  DWORD riffSize = Le32(bytes.data() + 4);
  // The RIFF size counts from byte 8 and includes the four bytes of "WAVE", so a 44-byte file may
  // state 4 to 36. Bytes after the stated end are ignored.
  if (riffSize < 4 || riffSize > total - 8) {
    reason = "RIFF size larger than the file";
    return WaveParseResult::Damaged;
  }
  const std::size_t end = 8 + static_cast<std::size_t>(riffSize);
  std::size_t pos = 12;
  bool haveFormat = false;
  while (pos < end) {
    if (end - pos < 8) {
      reason = "chunk header cut short";
      return WaveParseResult::Damaged;
    }
    const BYTE* header = bytes.data() + pos;
    DWORD size = Le32(header + 4);
    pos += 8;
    // Comparing with the bytes left, rather than adding size to pos, cannot overflow.
    if (size > end - pos) {
      reason = "chunk size larger than the file";
      return WaveParseResult::Damaged;
    }
    const BYTE* body = bytes.data() + pos;
    if (std::memcmp(header, "fmt ", 4) == 0 && !haveFormat) {
      if (size < 16) {
        reason = "fmt chunk shorter than 16 bytes";
        return WaveParseResult::Damaged;
      }
      // Fields past the first 16 bytes (extensions) are not read.
      wave.format.formatTag = Le16(body);
      wave.format.channels = Le16(body + 2);
      wave.format.samplesPerSec = Le32(body + 4);
      wave.format.avgBytesPerSec = Le32(body + 8);
      wave.format.blockAlign = Le16(body + 12);
      wave.format.bitsPerSample = Le16(body + 14);
      if (wave.format.formatTag != AUDIO_FORMAT_PCM) {
        reason = "not PCM";
        return WaveParseResult::NotPcm;
      }
      if (!IsPlayablePcmFormat(wave.format)) {
        reason = "unusable PCM format";
        return WaveParseResult::Damaged;
      }
      haveFormat = true;
    } else if (std::memcmp(header, "data", 4) == 0 && haveFormat) {
      // Only whole sample frames are kept.
      DWORD usable = size - size % wave.format.blockAlign;
      // Ten bytes with a block align of 4 keep 8; a chunk shorter than one frame gives Ok with no
      // samples.
      wave.data.assign(body, body + usable);
      wave.size = usable;
      return WaveParseResult::Ok;
    }
    // Other chunks (and a data chunk before the format) are skipped with their pad byte;
    // a missing pad byte at the very end is tolerated.
    pos += size;
    // Chunks start on even offsets, so a 5-byte body moves pos on by 6.
    if ((size & 1) && pos < end) ++pos;
  }
  reason = haveFormat ? "no data chunk" : "no fmt chunk";
  return WaveParseResult::Damaged;
}

bool ReadWaveFile(const std::string& fileName, WaveRecord& wave) {
  wave = WaveRecord{};
  std::vector<BYTE> bytes;
  if (fileName.empty() || !AcceptDataName(fileName) || !ReadWholeFile(fileName, bytes, kSoundFileLimit)) return false;
  std::string reason;
  WaveParseResult result = ParseWaveImage(bytes, wave, reason);
  if (result == WaveParseResult::Damaged) {
    WriteReport("%s は壊れたWAVファイルです（%s）", fileName.c_str(), reason.c_str());
  }
  if (result != WaveParseResult::Ok) {
    // The parser may have filled in the format before refusing the file, so the caller gets an
    // empty record instead.
    wave = WaveRecord{};
    return false;
  }
  return true;
}

void FreeWaveData(WaveRecord& wave) {
  wave.data.clear();
  wave.data.shrink_to_fit();
  wave.size = 0;
}
