// The General MIDI synthesiser behind the MIDI stream output: one FluidSynth instance and
// one SoundFont load for the whole run, made on a worker thread of its own (never on the
// caller's path, never inside the audio callback). Songs started before it is made begin
// when it is.
//
// Only the samples of the instruments in use are read: the SoundFont's headers at the load,
// then, on the same worker, the instruments a song selects, when the song is told to the
// synthesiser (before it plays), so no sample is read on the audio thread.
#pragma once
#include <memory>
#include <string>

#include "platform/midi_out.h"

// $VELMAROTH_SOUNDFONT when set, else the General MIDI SoundFont Debian installs.
std::string MidiSoundFontPath();

// A synthesiser sink with its SoundFont loader.
class MidiSynth : public MidiEventSink {
 public:
  // Waits until the SoundFont is loaded and the instruments of the songs told so far are read.
  virtual void WaitReady() = 0;
  // These wait for the load to end.
  virtual bool Ready() = 0;
  virtual std::string Error() = 0;
};

// A synthesiser of its own on a SoundFont (tests: the program has one, ProgramMidiSynth). With
// everySample it reads all the SoundFont's samples at its load, as FluidSynth does by default.
std::unique_ptr<MidiSynth> MakeMidiSynth(const std::string& soundFont, bool everySample);

// Sample reads the synthesisers have made inside BeginPlay ... EndPlay, on the audio thread:
// each is an instrument that was not ready when its song played.
long MidiSampleReadsWhilePlaying();

// The program's synthesiser sink. The first call starts making the synthesiser and loading
// the SoundFont; when either fails it stays silent and MidiSynthError says why.
MidiEventSink* ProgramMidiSynth();
// Starts the load without waiting (the same as the first ProgramMidiSynth).
void StartMidiSynth();
// Waits until the load and the instruments of the songs told so far are done; the program does
// so before it ends.
void WaitMidiSynth();
// These wait for the load to end.
bool MidiSynthReady();
std::string MidiSynthError();
// Called once, on the loader thread, when the load fails (at once when it already has).
void SetMidiSynthFailureHook(void (*hook)(const std::string& error));
