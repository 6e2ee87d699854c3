// Byte fixtures and capture helpers shared by the sound tests.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio_mixer.h"
#include "support/test_support.h"

// Writes the most significant byte first, the reverse of Le32: 0x00010203 becomes the bytes 00 01
// 02 03.
inline std::string Be32s(std::uint32_t v) {
  return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                     static_cast<char>(v)};
}
// The braces choose the initializer-list constructor; with parentheses the two bytes would be
// taken as a repeat count and a fill character.
inline std::string Be16s(std::uint16_t v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v)}; }
inline std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

// The size field counts the body alone and no pad byte is added, so after an odd body the caller
// appends one if another chunk follows.
inline std::string Chunk(const std::string& id, const std::string& body) { return id + Le32(static_cast<std::int32_t>(body.size())) + body; }

// Two channels of 16 bits give an alignment of 4, and at 44100 Hz 176400 bytes per second.
inline std::string FmtBody(int tag, int channels, int rate, int bits) {
  int align = channels * bits / 8;
  return Le16(static_cast<std::int16_t>(tag)) + Le16(static_cast<std::int16_t>(channels)) + Le32(rate) +
         Le32(rate * align) + Le16(static_cast<std::int16_t>(align)) + Le16(static_cast<std::int16_t>(bits));
}

// The extra 4 counts the "WAVE" tag, which makes the size field the file length minus 8.
inline std::string Riff(const std::string& chunks) { return "RIFF" + Le32(static_cast<std::int32_t>(4 + chunks.size())) + "WAVE" + chunks; }

// 16-bit mono samples all of one value.
inline std::string ConstantSamples16(int frames, std::int16_t value) {
  std::string s;
  for (int i = 0; i < frames; ++i) s += Le16(value);
  return s;
}

inline std::string Wav16Mono(int rate, const std::string& samples) {
  return Riff(Chunk("fmt ", FmtBody(1, 1, rate, 16)) + Chunk("data", samples));
}

// Renders `frames` stereo frames through the mixer.
inline std::vector<float> Capture(int frames) {
  std::vector<float> out(static_cast<std::size_t>(frames) * 2);
  AudioRender(out.data(), frames);
  return out;
}

// The range is half open and counts floats, not frames: stereo frame n starts at 2n.
inline float PeakOf(const std::vector<float>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  float peak = 0;
  for (std::size_t i = from; i < s.size() && i < to; ++i) peak = std::max(peak, std::fabs(s[i]));
  return peak;
}
