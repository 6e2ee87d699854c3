// The audio device's own thread runs the mix; what a source throws there must not end the
// program on the spot.
#include "platform/audio_mixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>

#include "platform/clock.h"
#include "support/test_support.h"

namespace {

struct ThrowingSource : AudioSource {
  std::atomic<int> calls{0};
  void MixInto(float*, int, int) override {
    ++calls;
    throw std::runtime_error("decoder broke");
  }
};

bool ReportedAudioFailure() {
  for (const std::string& line : ObservedReportLines())
    if (line.find("audio thread: decoder broke; the sound stops") != std::string::npos) return true;
  return false;
}

TEST(AudioThread, AnExceptionInTheMixIsReportedOnceAndTheSoundStops) {
  ExpectReportLine("audio thread: decoder broke; the sound stops");
  ASSERT_TRUE(AudioDeviceAcquire()) << AudioDeviceErrorText();
  ThrowingSource source;
  AudioAddSource(&source);
  // The device's thread calls the mix on its own; wait for it (generously) to have failed.
  for (int i = 0; i < 20000 && !ReportedAudioFailure(); ++i) Sleep(1);
  EXPECT_TRUE(ReportedAudioFailure());
  const int callsAtFailure = source.calls.load();
  // Later rounds of the device play silence without mixing (and without throwing) again.
  for (int i = 0; i < 200; ++i) Sleep(1);
  EXPECT_EQ(source.calls.load(), callsAtFailure);
  AudioRemoveSource(&source);
  AudioDeviceRelease();
  size_t lines = 0;
  for (const std::string& line : ObservedReportLines()) lines += line.find("audio thread") != std::string::npos;
  EXPECT_EQ(lines, 1u);
}

}  // namespace
