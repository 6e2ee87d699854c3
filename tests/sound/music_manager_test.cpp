#include <gtest/gtest.h>

#include "midi_fixtures.h"
#include "platform/audio_module.h"
#include "platform/clock.h"
#include "platform/encoding.h"
#include "platform/midi_out_synth.h"
#include "sound/music_manager.h"

namespace {

const std::string kShortSong = Smf0(96, Bytes({0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00}) + EndOfTrack());

// The manager without the OGG module (pointed at a folder where it is not).
class MusicManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AllowReportLine("oggの初期化に失敗");  // no module on purpose: MIDI must go on without it
    // An earlier test of this program may have reported the missing module already.
    ForgetMusicModuleReport();
    savedOgg = OggMusicFiles;
    savedMidi = MidiMusicFiles;
    SetAudioModuleDirectory(folder.Path() + "/no-module-here");
    AudioSetManualRendering(true);
  }
  void TearDown() override {
    ShutdownMusicManager();
    AudioSetManualRendering(false);
    SetAudioModuleDirectory("");
    OggMusicFiles = savedOgg;
    MidiMusicFiles = savedMidi;
  }
  void Init() { ASSERT_EQ(InitMusicManager(1, OggMusicFiles, MidiMusicFiles, 5), 1); }
  int PlayingKind() { return MusicManager.playingKinds.at(0); }
  ScopedGameFolder folder;
  std::vector<std::string> savedOgg, savedMidi;
};

TEST_F(MusicManagerTest, MissingModuleTurnsOggOffButMidiStillPlays) {
  ReportLogCapture log;
  Init();
  EXPECT_TRUE(MusicManagerInitialised());
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains(Cp932ToUtf8("oggの初期化に失敗！")));
  folder.WriteFile("bgm/Title.mid", kShortSong);
  folder.WriteFile("bgm/Title.ogg", "an OGG file nobody can play now");
  // Slot kind 0 tries the OGG name first, then the MIDI name of the same slot.
  EXPECT_EQ(PlayMusicSlot(0, MUSIC_SLOT_TITLE, 1, 0, 1), 1);
  EXPECT_EQ(PlayingKind(), MUSIC_PLAYING_MIDI);
  EXPECT_EQ(MusicManager.currentSlot, MUSIC_SLOT_TITLE);
  // An OGG-only slot cannot play: everything stops.
  SetMusicSlotFile(MUSIC_SLOT_STAGE, "bgm\\Title.ogg");
  EXPECT_EQ(PlayMusicSlot(0, MUSIC_SLOT_STAGE, 0, 0, 1), 0);
  EXPECT_EQ(PlayingKind(), MUSIC_PLAYING_NOTHING);
  EXPECT_EQ(MusicManager.currentSlot, -1);
  EXPECT_EQ(MusicManager.midiChannels.At(0)->State(), MIDI_STOPPED);
  // Switching music off and on again (the options screen) does not repeat the line.
  ShutdownMusicManager();
  Init();
  EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(MusicManagerTest, SlotFileByExtension) {
  Init();
  struct Case {
    const char* file;
    int result, kind;
    const char* ogg;
    const char* mid;
  };
  const Case cases[] = {
      {"bgm\\Boss.mid", 1, MUSIC_MIDI_ONLY, "bgm\\Stage.ogg", "bgm\\Boss.mid"},
      {"bgm\\Boss.MID", 1, MUSIC_MIDI_ONLY, "bgm\\Stage.ogg", "bgm\\Boss.mid"},
      {"bgm\\Boss.ogg", 1, MUSIC_OGG_ONLY, "bgm\\Boss.ogg", "bgm\\Stage.mid"},
      {"bgm\\Boss.OGG", 1, MUSIC_OGG_ONLY, "bgm\\Boss.OGG", "bgm\\Stage.mid"},
      {"bgm\\Boss.Mid", 0, MUSIC_TRY_OGG_THEN_MIDI, "bgm\\Boss.Mid", "bgm\\Boss.Mid"},
      {"bgm\\Boss.wav", 0, MUSIC_TRY_OGG_THEN_MIDI, "bgm\\Boss.wav", "bgm\\Boss.wav"},
      {"bgm\\Boss", 0, MUSIC_TRY_OGG_THEN_MIDI, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    OggMusicFiles[MUSIC_SLOT_STAGE] = "bgm\\Stage.ogg";
    MidiMusicFiles[MUSIC_SLOT_STAGE] = "bgm\\Stage.mid";
    EXPECT_EQ(SetMusicSlotFile(MUSIC_SLOT_STAGE, c.file), c.result);
    EXPECT_EQ(MusicManager.slotKinds[MUSIC_SLOT_STAGE], c.kind);
    EXPECT_EQ(OggMusicFiles[MUSIC_SLOT_STAGE], c.ogg);
    EXPECT_EQ(MidiMusicFiles[MUSIC_SLOT_STAGE], c.mid);
  }
}

TEST_F(MusicManagerTest, MixedCaseMidiNameAndNamesWithoutExtensionPlayNothing) {
  Init();
  folder.WriteFile("bgm/Boss.Mid", kShortSong);
  SetMusicSlotFile(MUSIC_SLOT_STAGE, "bgm\\Boss.Mid");
  EXPECT_EQ(PlayMusicSlot(0, MUSIC_SLOT_STAGE, 0, 0, 1), 0);
  SetMusicSlotFile(MUSIC_SLOT_STAGE, "bgm\\Boss");
  EXPECT_EQ(PlayMusicSlot(0, MUSIC_SLOT_STAGE, 0, 0, 1), 0);
  EXPECT_EQ(MusicManager.currentSlot, -1);
}

TEST_F(MusicManagerTest, SameSlotWithoutForceChangesNothingAndForceRestarts) {
  Init();
  folder.WriteFile("bgm/Option.mid", kShortSong);
  ASSERT_EQ(PlayMusicSlot(0, MUSIC_SLOT_OPTION, 0, 0, 1), 1);
  MidiPlayer* first = MusicManager.midiChannels.At(0);
  EXPECT_EQ(PlayMusicSlot(0, MUSIC_SLOT_OPTION, 0, 0, 0), 1);
  EXPECT_EQ(MusicManager.midiChannels.At(0), first);
  EXPECT_EQ(PlayMusicSlot(0, MUSIC_SLOT_OPTION, 0, 0, 1), 1);
  EXPECT_NE(MusicManager.midiChannels.At(0), nullptr);
  EXPECT_EQ(MusicManager.midiChannels.At(0)->State(), MIDI_PLAYING);
  StopMusic();
  EXPECT_EQ(MusicManager.midiChannels.At(0)->State(), MIDI_STOPPED);
}

TEST_F(MusicManagerTest, RequestsFromTheMainWindow) {
  Init();
  folder.WriteFile("bgm/Field.mid", kShortSong);
  PlayRequestedMusic(MUSIC_SLOT_WORLDMAP, 3, "bgm\\Field.mid", 1);
  EXPECT_EQ(MusicManager.currentSlot, MUSIC_SLOT_WORLDMAP);
  EXPECT_EQ(MusicManager.midiChannels.At(0)->LoopFlag(), 1);
  // Music number 0 stops; for a screen it leaves the slot's file alone...
  PlayRequestedMusic(MUSIC_SLOT_WORLDMAP, 0, "bgm\\Other.mid", 0);
  EXPECT_EQ(MusicManager.midiChannels.At(0)->State(), MIDI_STOPPED);
  EXPECT_EQ(MidiMusicFiles[MUSIC_SLOT_WORLDMAP], "bgm\\Field.mid");
  // ...while the stage slot takes the file first.
  PlayRequestedMusic(MUSIC_SLOT_STAGE, 0, "bgm\\Field.mid", 0);
  EXPECT_EQ(MidiMusicFiles[MUSIC_SLOT_STAGE], "bgm\\Field.mid");
  PlayRequestedMusic(7, 1, "bgm\\Field.mid", 0);  // not a music slot: nothing
  EXPECT_EQ(MusicManager.currentSlot, MUSIC_SLOT_WORLDMAP);
}

TEST_F(MusicManagerTest, NotInitialisedDoesNothingAndNamesSurviveAReinitialisation) {
  EXPECT_FALSE(MusicManagerInitialised());
  folder.WriteFile("bgm/Title.mid", kShortSong);
  EXPECT_EQ(SetMusicSlotFile(MUSIC_SLOT_TITLE, "bgm\\x.wav"), 1);
  EXPECT_EQ(PlayMusicSlot(0, MUSIC_SLOT_TITLE, 0, 0, 1), 1);
  PlayRequestedMusic(MUSIC_SLOT_TITLE, 1, "bgm\\Title.mid", 0);
  StopMusic();
  EXPECT_EQ(MidiMusicFiles[MUSIC_SLOT_TITLE], "bgm\\Title.mid");
  Init();
  SetMusicSlotFile(MUSIC_SLOT_TITLE, "bgm\\Theme.mid");
  ShutdownMusicManager();
  EXPECT_FALSE(MusicManagerInitialised());
  Init();
  EXPECT_EQ(MidiMusicFiles[MUSIC_SLOT_TITLE], "bgm\\Theme.mid");
  EXPECT_EQ(MusicManager.currentSlot, -1);
}

float PeakOfMix(int frames) {
  std::vector<float> out(static_cast<std::size_t>(frames) * 2);
  AudioRender(out.data(), frames);
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::fabs(v));
  return peak;
}

// The General MIDI synthesiser through the mixer: signal after the note's delta time,
// silence after its note off.
TEST_F(MusicManagerTest, MidiNoteIsHeardAfterItsDeltaAndSilentAfterItsNoteOff) {
  Init();
  if (!MidiSynthReady()) GTEST_SKIP() << "no General MIDI SoundFont at " << MidiSoundFontPath();
  // 96 ticks = 0.5 s: note on at 0.5 s, off at 1.0 s, song end at 3.0 s.
  folder.WriteFile("bgm/Note.mid", Smf0(96, Bytes({0x00, 0xC0, 0x00, 0x60, 0x90, 0x45, 0x7F, 0x60, 0x80, 0x45, 0x00,
                                                   0x83, 0x00, 0xFF, 0x2F, 0x00})));
  SetMusicSlotFile(MUSIC_SLOT_STAGE, "bgm\\Note.mid");
  ASSERT_EQ(PlayMusicSlot(0, MUSIC_SLOT_STAGE, 0, 0, 1), 1);
  WaitMidiSynth();                        // the song waits for its instrument to be read
  EXPECT_LT(PeakOfMix(20000), 1e-4f);     // 0 .. 0.45 s
  PeakOfMix(4000);                        // the attack
  EXPECT_GT(PeakOfMix(16000), 0.01f);     // 0.55 .. 0.9 s
  PeakOfMix(44100);                       // note off at 1.0 s, then the release
  EXPECT_LT(PeakOfMix(22050), 1e-3f);     // 2.0 .. 2.5 s
}

}  // namespace

namespace {

// The synthesiser is made once per run, so this runs in a fresh process of its own.
TEST(MidiSynth, SoundFontFromTheEnvironmentAndAMissingOneIsReportedOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("VELMAROTH_SOUNDFONT", "/nonexistent/none.sf2", 1);
        ScopedGameFolder folder;
        ReportLogCapture log;
        SetAudioModuleDirectory(folder.Path());
        AudioSetManualRendering(true);
        folder.WriteFile("bgm/Title.mid", kShortSong);
        bool ok = InitMusicManager(1, OggMusicFiles, MidiMusicFiles, 5) == 1;
        ok = ok && !MidiSynthReady() && MidiSoundFontPath() == "/nonexistent/none.sf2";
        ok = ok && MidiSynthError().find("/nonexistent/none.sf2") != std::string::npos;
        // The song still runs (silently): the game goes on.
        ok = ok && PlayMusicSlot(0, MUSIC_SLOT_TITLE, 1, 0, 1) == 1;
        ok = ok && PeakOfMix(4096) < 1e-6f;
        ShutdownMusicManager();
        ok = ok && InitMusicManager(1, OggMusicFiles, MidiMusicFiles, 5) == 1;
        ShutdownMusicManager();
        int synthLines = 0;
        for (const std::string& line : log.Lines())
          if (line.find("/nonexistent/none.sf2") != std::string::npos) ++synthLines;
        ok = ok && synthLines == 1;
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
