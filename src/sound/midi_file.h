// Standard MIDI files (format 0 or 1) read into one merged format-0 image: a single track
// with every event written with its own status byte, ending in one end-of-track event.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/midi_out.h"
#include "platform/win_types.h"

// Offsets of the format-0 image.
constexpr std::size_t MIDI_IMAGE_DIVISION = 12;
constexpr std::size_t MIDI_IMAGE_TRACK_LENGTH = 18;
constexpr std::size_t MIDI_IMAGE_EVENTS = 22;

class MidiFile {
 public:
  explicit MidiFile(const std::string& fileName);
  virtual ~MidiFile();
  MidiFile(const MidiFile&) = delete;
  MidiFile& operator=(const MidiFile&) = delete;

  void LoadMidiFile(const std::string& fileName);
  bool HasImage() const { return !m_Image.empty(); }
  const std::vector<BYTE>& Image() const { return m_Image; }
  const std::string& FileName() const { return m_FileName; }

 protected:
  std::string m_FileName;
  std::vector<BYTE> m_Image;  // empty when the file was refused
};

// Checks the header and converts; an empty result means refused (already reported).
std::vector<BYTE> ParseSmfHeader(const std::vector<BYTE>& bytes, const std::string& fileName);

// Reads every track (inside its chunk length), merges them by time and builds the image;
// empty when the tracks are damaged (already reported).
std::vector<BYTE> ConvertToFormat0(const std::vector<BYTE>& bytes, const std::string& fileName);

// Reads a variable-length number from at most `available` bytes: the bytes read (1..4),
// or 0 when four bytes all carry the continuation bit or the bytes run out first.
int ReadVarLen(const BYTE* bytes, std::size_t available, DWORD& value);
// Writes a variable-length number; returns the bytes written (1..4), 0 above 0x0FFFFFFF
// (the count alone: no caller needs the value back).
int WriteVarLen(BYTE* out, DWORD value);

// The program changes of a format-0 image with the bank each one selects from, for the
// synthesiser to ready their instruments before the song plays. The song is read twice: a
// looping song starts again with the banks its end left on the channels.
MidiSongPrograms ProgramsOfImage(const std::vector<BYTE>& image);
