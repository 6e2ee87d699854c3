// MIDI fixtures: format-0 files, stream event records and a sink that records what the
// scheduler sends, with the output frame at which it was sent.
#pragma once
#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/midi_out.h"
#include "sound_fixtures.h"

inline std::string SmfTrack(const std::string& events) { return "MTrk" + Be32s(static_cast<std::uint32_t>(events.size())) + events; }
inline std::string Smf0(int division, const std::string& events) {
  return "MThd" + Be32s(6) + Be16s(0) + Be16s(1) + Be16s(static_cast<std::uint16_t>(division)) + SmfTrack(events);
}
inline const std::string& EndOfTrack() {
  static const std::string e = Bytes({0x00, 0xFF, 0x2F, 0x00});
  return e;
}

// One stream event record: delta, stream id 0, event word (and the bytes of a long event).
inline std::string StreamEvent(DWORD delta, DWORD word, const std::string& longBytes = "") {
  std::string s = Le32(static_cast<std::int32_t>(delta)) + Le32(0) + Le32(static_cast<std::int32_t>(word)) + longBytes;
  while (s.size() % 4) s.push_back('\0');
  return s;
}

class RecordingSink : public MidiEventSink {
 public:
  struct Event {
    long long frame;
    DWORD message;           // 0 for a sysex
    std::vector<BYTE> data;  // the sysex bytes
  };
  void ShortMessage(DWORD message) override {
    std::lock_guard<std::mutex> g(m_Lock);
    m_Events.push_back({m_Frame, message, {}});
  }
  void SystemExclusive(const BYTE* data, std::size_t length) override {
    std::lock_guard<std::mutex> g(m_Lock);
    m_Events.push_back({m_Frame, 0, std::vector<BYTE>(data, data + length)});
  }
  void Silence(bool immediately) override {
    std::lock_guard<std::mutex> g(m_Lock);
    ++(immediately ? m_Stops : m_Pauses);
  }
  void Render(float*, int frames, int) override {
    std::lock_guard<std::mutex> g(m_Lock);
    m_Frame += frames;
  }
  bool Available() const override { return available.load(); }
  // False: the sink is still being made (a synthesiser loading its SoundFont).
  std::atomic<bool> available{true};
  std::vector<Event> Events() {
    std::lock_guard<std::mutex> g(m_Lock);
    return m_Events;
  }
  std::vector<long long> FramesOf(DWORD message) {
    std::vector<long long> frames;
    for (const Event& e : Events())
      if (e.message == message) frames.push_back(e.frame);
    return frames;
  }
  int Stops() {
    std::lock_guard<std::mutex> g(m_Lock);
    return m_Stops;
  }
  int Pauses() {
    std::lock_guard<std::mutex> g(m_Lock);
    return m_Pauses;
  }

 private:
  std::mutex m_Lock;
  long long m_Frame = 0;
  std::vector<Event> m_Events;
  int m_Stops = 0, m_Pauses = 0;
};
