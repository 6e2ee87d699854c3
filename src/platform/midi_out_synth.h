// The General MIDI synthesiser behind the MIDI stream output: one FluidSynth instance and
// one SoundFont load for the whole run, made on first use (never inside the audio callback).
#pragma once
#include <string>

#include "platform/midi_out.h"

// $VELMAROTH_SOUNDFONT when set, else the General MIDI SoundFont Debian installs.
std::string MidiSoundFontPath();

// The program's synthesiser sink. It makes the synthesiser and loads the SoundFont the
// first time it is asked for; when either fails it stays silent and MidiSynthError says why.
MidiEventSink* ProgramMidiSynth();
bool MidiSynthReady();
std::string MidiSynthError();
