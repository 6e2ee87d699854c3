// The General MIDI synthesiser behind the MIDI stream output: one FluidSynth instance and
// one SoundFont load for the whole run, made on a loader thread of its own (never on the
// caller's path, never inside the audio callback). Songs started before it is made begin
// when it is.
#pragma once
#include <string>

#include "platform/midi_out.h"

// $VELMAROTH_SOUNDFONT when set, else the General MIDI SoundFont Debian installs.
std::string MidiSoundFontPath();

// The program's synthesiser sink. The first call starts making the synthesiser and loading
// the SoundFont; when either fails it stays silent and MidiSynthError says why.
MidiEventSink* ProgramMidiSynth();
// Starts the load without waiting (the same as the first ProgramMidiSynth).
void StartMidiSynth();
// Waits until the load has ended (joins the loader); the program does so before it ends.
void WaitMidiSynth();
// These wait for the load to end.
bool MidiSynthReady();
std::string MidiSynthError();
// Called once, on the loader thread, when the load fails (at once when it already has).
void SetMidiSynthFailureHook(void (*hook)(const std::string& error));
