// MIDI files from a user's disk: the reader must stay inside the file, and the image it makes
// must convert into stream buffers without leaving them.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/report_log.h"
#include "sound/midi_player.h"

namespace {
class NoSink : public MidiEventSink {
 public:
  void ShortMessage(DWORD) override {}
  void SystemExclusive(const BYTE*, std::size_t) override {}
  void Silence(bool) override {}
  void Render(float*, int, int) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = OpenReportLog("/dev/null");
  (void)quiet;
  std::vector<BYTE> image = ParseSmfHeader(std::vector<BYTE>(data, data + size), "fuzz.mid");
  if (image.empty()) return 0;
  DWORD length = (image[18] << 24) | (image[19] << 16) | (image[20] << 8) | image[21];
  if (image.size() < 26 || length != image.size() - 22 || std::memcmp(&image[image.size() - 3], "\xFF\x2F\x00", 3) != 0)
    __builtin_trap();

  // The player opens names relative to the game folder only: the input goes beside us.
  std::string path = "velmaroth-fuzz-" + std::to_string(getpid()) + ".mid";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  static NoSink sink;
  static MidiRenderer renderer(&sink);
  MidiPlayer player(path, &renderer);
  if (!player.HasImage()) __builtin_trap();
  std::vector<BYTE> block(MIDI_BUFFER_SIZE);
  DWORD position = 22;
  for (int i = 0; i < 1000 && position < image.size(); ++i) {
    MIDIHDR h;
    h.lpData = block.data();
    h.dwBufferLength = MIDI_BUFFER_SIZE;
    DWORD consumed = player.FillStreamBuffer(position, h);
    if (h.dwBytesRecorded > MIDI_BUFFER_SIZE || h.dwBytesRecorded % 4 != 0) __builtin_trap();
    if (consumed == 0) break;
    position += consumed;
  }
  if (position > image.size()) __builtin_trap();
  std::remove(path.c_str());
  return 0;
}
