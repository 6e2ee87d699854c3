#include "sound/midi_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/path_layer.h"
#include "runtime/report_log.h"

namespace {

DWORD Be32(const BYTE* p) { return (static_cast<DWORD>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
WORD Be16(const BYTE* p) { return static_cast<WORD>((p[0] << 8) | p[1]); }

constexpr DWORD kMaxTime = 0x0FFFFFFF;  // the largest delta a variable-length number holds

struct TrackEvent {
  DWORD time = 0;
  BYTE status = 0;
  BYTE metaType = 0;
  std::vector<BYTE> data;  // channel data bytes, or the sysex / meta payload
};

// Data bytes after a channel status (and after the other system statuses, which a file
// does not normally hold).
int ChannelDataLength(BYTE status) { return (status >= 0xC0 && status <= 0xDF) ? 1 : 2; }

// Reads the events of one track chunk [pos, end). False when the chunk is damaged.
bool ReadTrack(const BYTE* bytes, std::size_t pos, std::size_t end, std::vector<TrackEvent>& events,
               DWORD& lastTime) {
  DWORD time = 0;
  BYTE running = 0;
  while (pos < end) {
    DWORD delta = 0;
    int n = ReadVarLen(bytes + pos, end - pos, delta);
    if (n == 0) return false;
    pos += static_cast<std::size_t>(n);
    if (delta > kMaxTime - time) return false;
    time += delta;
    if (pos >= end) return false;  // a delta time with no event after it
    TrackEvent e;
    e.time = time;
    if (bytes[pos] & 0x80) {
      e.status = bytes[pos++];
      // Meta and sysex events leave the channel running status as it was.
      if (e.status < 0xF0) running = e.status;
    } else {
      if (running == 0) return false;
      e.status = running;
    }
    if (e.status == 0xFF || e.status == 0xF0 || e.status == 0xF7) {
      if (e.status == 0xFF) {
        if (pos >= end) return false;
        e.metaType = bytes[pos++];
      }
      DWORD length = 0;
      n = ReadVarLen(bytes + pos, end - pos, length);
      if (n == 0) return false;
      pos += static_cast<std::size_t>(n);
      if (length > end - pos) return false;
      if (e.status == 0xFF && e.metaType == 0x2F) {
        lastTime = time;  // end of track: not stored; what follows in the chunk is ignored
        return true;
      }
      e.data.assign(bytes + pos, bytes + pos + length);
      pos += length;
    } else {
      std::size_t length = static_cast<std::size_t>(ChannelDataLength(e.status));
      if (length > end - pos) return false;
      e.data.assign(bytes + pos, bytes + pos + length);
      pos += length;
    }
    events.push_back(std::move(e));
  }
  // A track without an end-of-track event ends with its chunk.
  lastTime = time;
  return true;
}

void AppendVarLen(std::vector<BYTE>& out, DWORD value) {
  BYTE buf[4];
  int n = WriteVarLen(buf, value);
  out.insert(out.end(), buf, buf + n);
}

void Refuse(const char* what, const std::string& fileName) {
  WriteReportAndTrace("Midi %s Init %s", fileName.c_str(), what);
}

}  // namespace

int ReadVarLen(const BYTE* bytes, std::size_t available, DWORD& value) {
  value = 0;
  for (int i = 0; i < 4 && static_cast<std::size_t>(i) < available; ++i) {
    value += bytes[i] & 0x7F;
    if (!(bytes[i] & 0x80)) return i + 1;
    value <<= 7;
  }
  value = 0;
  return 0;
}

int WriteVarLen(BYTE* out, DWORD value) {
  if (value > kMaxTime) return 0;
  int n = 1;
  if (value >= 0x80) n = 2;
  if (value >= 0x4000) n = 3;
  if (value >= 0x200000) n = 4;
  for (int i = 0; i < n; ++i) {
    int shift = 7 * (n - 1 - i);
    BYTE b = static_cast<BYTE>((value >> shift) & 0x7F);
    if (i < n - 1) b |= 0x80;
    out[i] = b;
  }
  return n;
}

namespace {

bool ReadTrackEvents(const std::vector<BYTE>& bytes, std::vector<TrackEvent>& events, DWORD& latest,
                     const char*& refusal) {
  // Each track is read inside its own chunk length; chunks of other kinds between tracks
  // are skipped. A chunk that claims more bytes than the file holds, or fewer track chunks
  // than the header counts, marks the file as damaged.
  const std::size_t size = bytes.size();
  const BYTE* p = bytes.data();
  const WORD trackCount = Be16(p + 10);
  latest = 0;
  std::size_t pos = 14;
  for (WORD track = 0; track < trackCount;) {
    if (size - pos < 8) {
      refusal = "標準MIDIでない(4)";
      return false;
    }
    DWORD length = Be32(p + pos + 4);
    std::size_t body = pos + 8;
    if (length > size - body) {
      refusal = "標準MIDIでない";
      return false;
    }
    if (std::memcmp(p + pos, "MTrk", 4) == 0) {
      DWORD last = 0;
      if (!ReadTrack(p, body, body + length, events, last)) {
        refusal = "標準MIDIでない";
        return false;
      }
      latest = std::max(latest, last);
      ++track;
    }
    pos = body + length;
  }
  return true;
}

// Time order; at equal times the earlier track, and within a track the file order (the
// events arrive track by track, so a stable sort keeps exactly that).
void MergeTracks(std::vector<TrackEvent>& events) {
  std::stable_sort(events.begin(), events.end(),
                   [](const TrackEvent& a, const TrackEvent& b) { return a.time < b.time; });
}

std::vector<BYTE> BuildFormat0Image(const std::vector<TrackEvent>& events, DWORD latest, BYTE division0,
                                    BYTE division1) {
  std::vector<BYTE> image = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, division0, division1,
                             'M', 'T', 'r', 'k', 0, 0, 0, 0};
  DWORD previous = 0;
  for (const TrackEvent& e : events) {
    AppendVarLen(image, e.time - previous);
    image.push_back(e.status);
    if (e.status == 0xFF) image.push_back(e.metaType);
    if (e.status == 0xFF || e.status == 0xF0 || e.status == 0xF7) {
      AppendVarLen(image, static_cast<DWORD>(e.data.size()));
    }
    image.insert(image.end(), e.data.begin(), e.data.end());
    previous = e.time;
  }
  // One end of track at the latest end over all tracks.
  AppendVarLen(image, std::max(latest, previous) - previous);
  image.insert(image.end(), {0xFF, 0x2F, 0x00});
  DWORD trackLength = static_cast<DWORD>(image.size() - MIDI_IMAGE_EVENTS);
  for (int i = 0; i < 4; ++i) image[MIDI_IMAGE_TRACK_LENGTH + i] = static_cast<BYTE>(trackLength >> (24 - 8 * i));
  return image;
}

}  // namespace

std::vector<BYTE> ConvertToFormat0(const std::vector<BYTE>& bytes, const std::string& fileName) {
  std::vector<TrackEvent> events;
  DWORD latest = 0;
  const char* refusal = nullptr;
  if (!ReadTrackEvents(bytes, events, latest, refusal)) {
    Refuse(refusal, fileName);
    return {};
  }
  MergeTracks(events);
  return BuildFormat0Image(events, latest, bytes[12], bytes[13]);
}

std::vector<BYTE> ParseSmfHeader(const std::vector<BYTE>& bytes, const std::string& fileName) {
  const std::size_t size = bytes.size();
  const BYTE* p = bytes.data();
  if (size < 4 || std::memcmp(p, "MThd", 4) != 0) {
    Refuse("標準MIDIでない(4)", fileName);
    return {};
  }
  if (size < 14 || Be32(p + 4) != 6) {
    Refuse("標準MIDIでない(6)", fileName);
    return {};
  }
  WORD format = Be16(p + 8);
  if (format == 2) {
    Refuse("対応フォーマットが2でない", fileName);
    return {};
  }
  if (format > 2) {
    Refuse("対応フォーマットが0または1でない", fileName);
    return {};
  }
  if (size < 22 || std::memcmp(p + 14, "MTrk", 4) != 0) {
    Refuse("標準MIDIでない(4)", fileName);
    return {};
  }

  return ConvertToFormat0(bytes, fileName);
}

MidiFile::MidiFile(const std::string& fileName) { LoadMidiFile(fileName); }

MidiFile::~MidiFile() = default;

void MidiFile::LoadMidiFile(const std::string& fileName) {
  m_Image.clear();
  m_FileName = fileName;
  std::vector<BYTE> bytes;
  if (!AcceptDataName(fileName) || !ReadWholeFile(fileName, bytes, kMusicFileLimit)) {
    WriteReportAndTrace("Midi %s Create ファイルが開けません", fileName.c_str());
    return;
  }
  m_Image = ParseSmfHeader(bytes, fileName);
}

MidiSongPrograms ProgramsOfImage(const std::vector<BYTE>& image) {
  MidiSongPrograms song;
  if (image.size() < MIDI_IMAGE_EVENTS) return song;
  const BYTE* bytes = image.data();
  const std::size_t end =
      std::min(image.size(), MIDI_IMAGE_EVENTS + static_cast<std::size_t>(Be32(bytes + MIDI_IMAGE_TRACK_LENGTH)));
  int banks[16];
  std::fill(std::begin(banks), std::end(banks), -1);
  std::uint16_t programmed = 0;
  for (int pass = 0; pass < 2; ++pass) {
    std::size_t p = MIDI_IMAGE_EVENTS;
    while (p < end) {
      DWORD delta = 0;
      int n = ReadVarLen(bytes + p, end - p, delta);
      if (n == 0 || p + static_cast<std::size_t>(n) >= end) break;
      p += static_cast<std::size_t>(n);
      const BYTE status = bytes[p++];
      if (status == 0xF0 || status == 0xF7 || status == 0xFF) {
        if (status == 0xFF && p++ >= end) break;
        DWORD length = 0;
        n = p < end ? ReadVarLen(bytes + p, end - p, length) : 0;
        if (n == 0 || length > end - p - static_cast<std::size_t>(n)) break;
        p += static_cast<std::size_t>(n) + length;
        if (status != 0xFF) song.systemExclusive = true;
        continue;
      }
      if (status < 0x80) break;  // the image writes every status; anything else is not an image
      const std::size_t length = static_cast<std::size_t>(ChannelDataLength(status));
      if (length > end - p) break;
      const int channel = status & 0x0F;
      if ((status & 0xF0) == 0xB0 && bytes[p] == 0x00) banks[channel] = bytes[p + 1] & 0x7F;
      const std::uint16_t bit = static_cast<std::uint16_t>(1u << channel);
      if ((status & 0xF0) == 0x90 && bytes[p + 1] != 0 && !(programmed & bit)) song.notesBeforeAProgram |= bit;
      if ((status & 0xF0) == 0xC0) {
        programmed |= bit;
        const MidiProgramUse use{channel, banks[channel], bytes[p] & 0x7F};
        if (std::find(song.uses.begin(), song.uses.end(), use) == song.uses.end()) song.uses.push_back(use);
      }
      p += length;
    }
  }
  return song;
}
