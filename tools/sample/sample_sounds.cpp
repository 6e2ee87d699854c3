// Sound effects and screen music of the sample project, generated: 16-bit WAV files and
// Standard MIDI files, written into the game folder where the database names them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "sample/sample_parts.h"
#include "sound/midi_file.h"
#include "sound/wave_file.h"

namespace {

// Builds sounds and tunes as byte strings in memory, writes them to files and reads them back to
// check them. Wave samples a function of time into a WAV image, and Song turns lists of notes into
// a MIDI image. SystemSound picks a waveform by number, and WriteSounds runs the whole job,
// reporting failure through its result. Le appends the lowest bytes of a number from the low end,
// as WAV fields need, and Be does so from the high end for MIDI.
void Le(std::string& s, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}
// Bytes above the given count are dropped: a tempo of 500000 in 3 bytes becomes 07 A1 20.
void Be(std::string& s, std::uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) s.push_back(static_cast<char>(v >> (8 * i)));
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::string p = path;
  // File names are kept with backslashes, which not every system takes as a folder separator,
  // while forward slashes also work on Windows.
  for (char& c : p)
    if (c == '\\') c = '/';
  FILE* f = std::fopen(p.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "cannot write %s\n", p.c_str());
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The close comes first in the test so that it runs even after a short write. Buffered data may
  // reach the disk only here, so its result counts too.
  return std::fclose(f) == 0 && ok;
}

// 22050 Hz, 16-bit mono; `tone(t)` gives the signal at t seconds.
template <class Tone>
std::string Wave(double seconds, Tone tone) {
  const int rate = 22050;
  // The fraction is cut off: 0.05 seconds give 1102 frames, or 2204 bytes of data.
  const int frames = static_cast<int>(seconds * rate);
  std::string data;
  for (int i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / rate;
    double fade = 1.0 - static_cast<double>(i) / frames;
    // The tone should stay within -1 to 1, for a peak of 12000. The product has to fit 16 bits, as
    // converting a larger double is undefined. The linear fade brings the end close to silence,
    // which avoids a click.
    Le(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(12000 * fade * tone(t))), 2);
  }
  std::string s = "RIFF";
  // The RIFF size leaves out its own 8 byte header: 4 for WAVE, 24 for the format chunk and 8 for
  // the data header make 36.
  Le(s, 36 + static_cast<std::uint32_t>(data.size()), 4);
  s += "WAVEfmt ";
  // The format chunk follows in fixed order: size 16, PCM, one channel, sample rate, bytes per
  // second, bytes per frame and bits per sample.
  Le(s, 16, 4);
  Le(s, 1, 2);
  Le(s, 1, 2);
  Le(s, rate, 4);
  Le(s, rate * 2, 4);
  Le(s, 2, 2);
  Le(s, 16, 2);
  s += "data";
  Le(s, static_cast<std::uint32_t>(data.size()), 4);
  return s + data;
}

// The phase counts cycles, so 2.75 lies in the low half and gives -1. It must not be negative,
// since fmod keeps the sign and the result would stick at 1.
double Square(double phase) { return std::fmod(phase, 1.0) < 0.5 ? 1.0 : -1.0; }

// A short tune: one track per voice (format 1), 480 ticks a quarter note.
struct Voice {
  // The channel is merged into the low four bits of a status byte and must be 0 to 15. The program
  // is a MIDI data byte, 0 to 127.
  int channel, program;
  std::vector<int> notes;  // one per eighth note; 0 rests
};

void VarLen(std::string& s, std::uint32_t v) {
  // Seven bits go in a byte, high group first, with the top bit set on all but the last: 240
  // becomes 81 70. Zero still yields one byte.
  std::string bytes(1, static_cast<char>(v & 0x7F));
  while (v >>= 7) bytes.insert(bytes.begin(), static_cast<char>((v & 0x7F) | 0x80));
  s += bytes;
}

std::string TrackChunk(const std::string& events) {
  std::string s = "MTrk";
  // The length counts the events alone, without the 8 bytes of chunk header.
  Be(s, static_cast<std::uint32_t>(events.size()), 4);
  return s + events;
}

std::string Song(int tempoMicros, const std::vector<Voice>& voices) {
  std::string tempo;
  VarLen(tempo, 0);
  // The first track carries just the tempo, in microseconds per quarter note: 500000 is 120 beats
  // a minute.
  tempo += "\xFF\x51\x03";
  Be(tempo, static_cast<std::uint32_t>(tempoMicros), 3);
  // The explicit length is needed because the text begins with a zero byte, where a plain C string
  // would end.
  tempo += std::string("\x00\xFF\x2F\x00", 4);
  std::string s = "MThd";
  Be(s, 6, 4);
  Be(s, 1, 2);
  // The tempo track counts as well, so a tune of two voices declares three tracks.
  Be(s, static_cast<std::uint32_t>(voices.size() + 1), 2);
  Be(s, 480, 2);
  s += TrackChunk(tempo);
  for (const Voice& v : voices) {
    std::string e;
    VarLen(e, 0);
    e.push_back(static_cast<char>(0xC0 | v.channel));
    e.push_back(static_cast<char>(v.program));
    // Ticks from the previous event to the next one. An eighth is 240 ticks: 220 sounding and 20
    // silent. After a note and one rest the wait is 20 + 240 = 260, so the next note starts 480
    // ticks after the first.
    int wait = 0;
    for (int note : v.notes) {
      if (note == 0) {
        wait += 240;
        continue;
      }
      VarLen(e, static_cast<std::uint32_t>(wait));
      e.push_back(static_cast<char>(0x90 | v.channel));
      e.push_back(static_cast<char>(note));
      e.push_back(static_cast<char>(96));
      VarLen(e, 220);
      e.push_back(static_cast<char>(0x80 | v.channel));
      e.push_back(static_cast<char>(note));
      e.push_back(0);
      wait = 20;
    }
    // Rests at the end go into the delay of the end mark, so the track keeps its full length.
    VarLen(e, static_cast<std::uint32_t>(wait));
    e += std::string("\xFF\x2F\x00", 3);
    s += TrackChunk(e);
  }
  return s;
}

// The system sounds, each its own: 0 cursor, 1 decide, 2 cancel, 3 refusal, 4 a menu opens,
// 5 saved, 6 ranking page, 7 hit, 8 hero down, 9 defeated, 10 jump block, 11 a message opens,
// 12 it closes, 13 time warning, 14 run ends, 15 extra life, 16 ranking entered.
std::string SystemSound(int i) {
  const double pi = 3.14159265358979;
  auto sine = [pi](double f, double t) { return std::sin(2 * pi * f * t); };
  // Notes one after another, each `step` seconds long.
  auto notes = [&](std::vector<double> freqs, double step, bool square) {
    return Wave(step * static_cast<double>(freqs.size()), [=](double t) {
      // The minimum guards the index should rounding put the last samples at the end of the list.
      // The list must not be empty.
      const size_t k = std::min(freqs.size() - 1, static_cast<size_t>(t / step));
      return square ? 0.5 * Square(freqs[k] * t) : 0.8 * std::sin(2 * pi * freqs[k] * t);
    });
  };
  // A rough noise from a fixed sequence, for hits.
  auto noise = [](double t) {
    // The sample number is scrambled by a wrapping multiplication, and 8 of its bits are scaled to
    // -1 to 1. The 22050 matches the rate in Wave.
    const unsigned n = static_cast<unsigned>(t * 22050) * 2654435761u;
    return static_cast<double>((n >> 16) & 0xFF) / 127.5 - 1.0;
  };
  switch (i) {
    case 0: return Wave(0.05, [](double t) { return 0.5 * Square(1200 * t); });
    case 1: return notes({784, 1047}, 0.07, true);
    case 2: return notes({1047, 659}, 0.07, true);
    case 3: return Wave(0.25, [](double t) { return 0.6 * Square((180 + 30 * std::sin(60 * t)) * t); });
    // In a sweep the pitch heard changes twice as fast as the factor on t suggests, as t
    // multiplies the frequency again. This one climbs from 500 to 980 Hz, not 740.
    case 4: return Wave(0.12, [&](double t) { return sine(500 + 2000 * t, t); });
    case 5: return notes({523, 659, 784, 1047}, 0.1, false);
    case 6: return Wave(0.08, [](double t) { return 0.5 * Square(900 * t); });
    case 7: return Wave(0.15, [&](double t) { return 0.7 * noise(t) * (1 - t / 0.15) + 0.3 * Square(220 * t); });
    case 8: return Wave(0.8, [](double t) { return 0.6 * Square((800 - 400 * t) * t); });
    case 9: return Wave(0.2, [&](double t) { return t < 0.06 ? sine(300 + 8000 * t, t) : 0.6 * noise(t); });
    case 10: return Wave(0.3, [&](double t) { return sine(200 + 800 * t + 40 * std::sin(80 * t), t); });
    case 11: return Wave(0.1, [&](double t) { return sine(880 + 2200 * t, t); });
    // The reverse of sound 11: that one rises from 880 to 1320 Hz, and this one falls from 1320 to
    // 880.
    case 12: return Wave(0.1, [&](double t) { return sine(1320 - 2200 * t, t); });
    case 13: return Wave(0.1, [](double t) { return 0.5 * Square(1760 * t); });
    // The last frequency appears twice to hold the final note for two steps.
    case 14: return notes({784, 1047, 1319, 1568, 1568}, 0.16, true);
    case 15: return notes({523, 659, 784, 1047, 1319, 1568}, 0.07, false);
    default: return Wave(0.5, [&](double t) { return 0.5 * sine(1047, t) + 0.5 * sine(1319, t); });
  }
}

bool WriteSounds() {
  // The folders are made before anything is written, since opening a file for writing does not
  // create its folder.
  MakeSampleFolder("wav");
  MakeSampleFolder("bgm");
  const double pi = 3.14159265358979;
  const std::vector<std::pair<std::string, std::string>> effects = {
      {"wav\\jump.wav", Wave(0.25, [&](double t) { return std::sin(2 * pi * (300 + 1200 * t) * t); })},
      {"wav\\coin.wav", Wave(0.3, [](double t) { return 0.6 * Square((t < 0.08 ? 988 : 1319) * t); })},
      {"wav\\shot.wav", Wave(0.12, [](double t) { return 0.5 * Square((1400 - 6000 * t) * t); })},
      {"wav\\enemy_shot.wav", Wave(0.2, [&](double t) { return 0.6 * std::sin(2 * pi * (500 - 900 * t) * t); })},
      {"wav\\heal.wav", Wave(0.4,
                             [&](double t) {
                               const double f = t < 0.1 ? 660 : t < 0.2 ? 880 : t < 0.3 ? 990 : 1320;
                               return 0.5 * std::sin(2 * pi * f * t);
                             })},
  };
  bool ok = true;
  // After a failed write the remaining files are skipped, here and in the loops below.
  for (const auto& [file, bytes] : effects) ok = ok && WriteBytes(file, bytes);
  for (int i = 0; i < kSampleSystemSounds && ok; ++i) ok = WriteBytes(SampleSystemSoundFile(i), SystemSound(i));
  // Sixteen eighths, as long as the lead voices it accompanies. Song does not pad a shorter voice,
  // so the lengths have to be kept equal by hand.
  const std::vector<int> bass = {36, 0, 43, 0, 41, 0, 43, 0, 36, 0, 43, 0, 45, 0, 43, 0};
  struct Tune {
    const char* file;
    int tempo;
    std::vector<Voice> voices;
  } tunes[] = {
      {"bgm\\Title.mid",
       500000,
       {{0, 0, {60, 64, 67, 72, 67, 64, 60, 0, 62, 65, 69, 74, 69, 65, 62, 0}}, {1, 32, bass}}},
      {"bgm\\WorldMap.mid",
       450000,
       {{0, 73, {67, 69, 71, 72, 71, 69, 67, 64, 65, 67, 69, 67, 65, 64, 62, 0}}, {1, 32, bass}}},
      {"bgm\\Stage.mid", 380000, {{0, 80, {72, 0, 72, 74, 76, 0, 74, 72, 71, 0, 71, 72, 74, 0, 67, 0}}, {1, 33, bass}}},
      {"bgm\\Challenge.mid",
       340000,
       {{0, 30, {64, 64, 67, 64, 69, 67, 64, 62, 64, 64, 67, 64, 71, 69, 67, 0}}, {1, 33, bass}}},
      {"bgm\\Cave.mid",
       520000,
       {{0, 11, {57, 0, 60, 0, 64, 63, 0, 60, 57, 0, 55, 0, 57, 0, 0, 0}},
        {1, 33, {33, 0, 0, 0, 33, 0, 0, 0, 31, 0, 0, 0, 33, 0, 0, 0}}}},
      {"bgm\\Castle.mid",
       330000,
       {{0, 19, {62, 65, 69, 74, 73, 69, 65, 61, 62, 65, 69, 74, 76, 74, 73, 0}},
        {1, 33, {38, 0, 38, 38, 37, 0, 37, 37, 34, 0, 34, 34, 33, 0, 33, 0}}}},
      {"bgm\\Option.mid", 600000, {{0, 11, {72, 67, 64, 67, 72, 76, 79, 0, 77, 74, 71, 74, 77, 74, 71, 0}}}},
  };
  for (const Tune& t : tunes) ok = ok && WriteBytes(t.file, Song(t.tempo, t.voices));
  // Read back with the program's own readers.
  WaveRecord wave;
  std::vector<std::string> waves;
  for (const auto& effect : effects) waves.push_back(effect.first);
  for (int i = 0; i < kSampleSystemSounds; ++i) waves.push_back(SampleSystemSoundFile(i));
  for (const std::string& file : waves) {
    // Testing ok first limits the output to one message, and no read is tried after a failed
    // write.
    if (ok && !ReadWaveFile(file.c_str(), wave)) {
      std::fprintf(stderr, "%s does not read back\n", file.c_str());
      ok = false;
    }
  }
  for (const Tune& t : tunes) {
    if (ok && !MidiFile(t.file).HasImage()) {
      std::fprintf(stderr, "%s does not read back\n", t.file);
      ok = false;
    }
  }
  return ok;
}

// WriteSounds is local to this source file and is handed on through this object alone.
const SamplePart soundPart(40, "sound effects and music", &WriteSounds);

}  // namespace
