// The options screen's song as an Ogg Vorbis file, so the sample plays both kinds of music.
#include <cmath>
#include <cstdio>

#include "ogg_writer.h"
#include "sample/sample_parts.h"

namespace {

bool WriteOptionSong() {
  MakeSampleFolder("bgm");
  constexpr int kRate = 22050;
  constexpr double kNoteSeconds = 0.25;
  // A short pentatonic phrase, repeated; each note fades so the loop point is clean.
  const double notes[] = {523.25, 587.33, 659.25, 783.99, 880.00, 783.99, 659.25, 587.33,
                          523.25, 659.25, 783.99, 1046.5, 880.00, 783.99, 659.25, 0.0};
  const long noteFrames = static_cast<long>(kNoteSeconds * kRate);
  const long frames = noteFrames * static_cast<long>(sizeof notes / sizeof notes[0]) * 2;
  bool ok = WriteOggVorbis("bgm/Option.ogg", kRate, 1, frames, [&](long i, int) {
    long note = (i / noteFrames) % static_cast<long>(sizeof notes / sizeof notes[0]);
    double t = static_cast<double>(i % noteFrames) / kRate;
    double envelope = std::exp(-6.0 * t);
    double f = notes[note];
    return f == 0.0 ? 0.0f : static_cast<float>(0.35 * envelope * std::sin(2.0 * M_PI * f * t));
  });
  if (!ok) std::fprintf(stderr, "cannot write bgm/Option.ogg\n");
  return ok;
}

const SamplePart oggPart(45, "options song (Ogg Vorbis)", &WriteOptionSong);

}  // namespace
