// What stands under a file's name in the game folder is not always a file: a folder, a pipe, a
// link to an endless device. Every reader takes only regular files, never blocks on the open,
// reads no more than its kind allows, and names anything else in the report log.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "gfx/bitmap_file.h"
#include "platform/path_layer.h"
#include "records/system_data.h"
#include "runtime/player_input.h"
#include "sound/wave_file.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

enum class Odd { Folder, Pipe, EndlessDevice, Socket };

// Puts the odd thing under the name (host form, "/" separators).
void MakeOdd(Odd kind, const std::string& name) {
  fs::create_directories(fs::path(name).parent_path());
  switch (kind) {
    case Odd::Folder: fs::create_directory(name); break;
    case Odd::Pipe: ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0); break;
    case Odd::EndlessDevice: fs::create_symlink("/dev/zero", name); break;
    case Odd::Socket: {
      int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", name.c_str());
      ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
      ::close(s);
      break;
    }
  }
}

const char* ReasonOf(Odd kind) {
  switch (kind) {
    case Odd::Folder: return "a folder, not a file";
    case Odd::Pipe: return "a pipe, not a file";
    case Odd::EndlessDevice: return "a device, not a file";
    default: return "a socket, not a file";
  }
}

// Runs the read on its own thread so a reader that blocks fails the test instead of hanging it;
// a pipe's open is then released by opening its other end.
bool ReadsWithoutBlocking(const std::function<void()>& read, const std::string& name) {
  auto done = std::async(std::launch::async, read);
  if (done.wait_for(std::chrono::seconds(20)) == std::future_status::ready) return true;
  int fd = ::open(name.c_str(), O_WRONLY | O_NONBLOCK);
  if (fd >= 0) ::close(fd);
  done.wait();
  return false;
}

struct Reader {
  const char* what;
  std::string name;  // as the program writes it
  std::function<bool(const std::string&)> read;  // true when the read succeeded
};

TEST(FileKinds, EveryReaderRefusesWhatIsNoRegularFileAndNamesIt) {
  const std::vector<Reader> readers = {
      {"picture", "bmp\\Title.bmp",
       [](const std::string& n) {
         BitmapImage image;
         return LoadBitmapFile(n, image) == BitmapLoadResult::Ok;
       }},
      {"sound", "se\\Jump.wav",
       [](const std::string& n) {
         WaveRecord wave;
         return ReadWaveFile(n, wave);
       }},
      {"record", "data\\System.dat", [](const std::string& n) { return SystemData.LoadFile(n.c_str()) == 1; }},
      {"key configuration", "user_data\\KeyConfig.dat",
       [](const std::string& n) {
         KeyConfigData config;
         return ReadKeyConfig(n.c_str(), config);
       }},
  };
  SavedGlobals globals;
  globals.Keep(SystemData);
  for (Odd kind : {Odd::Folder, Odd::Pipe, Odd::EndlessDevice, Odd::Socket}) {
    for (const Reader& r : readers) {
      ScopedGameFolder folder;
      const std::string host = NormalizeSeparators(r.name);
      MakeOdd(kind, host);
      ExpectReportLine(r.name + " が壊れています（" + ReasonOf(kind) + "）");
      AllowReportLine(r.name);  // the reader's own line about the failed load
      bool ok = true;
      EXPECT_TRUE(ReadsWithoutBlocking([&] { ok = r.read(r.name); }, host)) << r.what << " " << ReasonOf(kind);
      EXPECT_FALSE(ok) << r.what << " " << ReasonOf(kind);
    }
  }
}

TEST(FileKinds, AFileLargerThanItsKindAllowsIsRefusedAndOneAtTheLimitIsRead) {
  ScopedGameFolder folder;
  folder.WriteFile("data/Big.dat", std::string(100, 'x'));
  std::vector<unsigned char> bytes;
  ExpectReportLine("data\\Big.dat が壊れています（larger than such a file can be）");
  EXPECT_FALSE(ReadWholeFile("data\\Big.dat", bytes, 99));
  EXPECT_TRUE(bytes.empty());
  EXPECT_TRUE(ReadWholeFile("data\\Big.dat", bytes, 100));
  EXPECT_EQ(bytes.size(), 100u);
  // A file that is not there is no damage: it is only missing.
  EXPECT_FALSE(ReadWholeFile("data\\None.dat", bytes, 100));
  EXPECT_EQ(ObservedReportLines().size(), 1u);
}

TEST(FileKinds, OpeningForWritingRefusesAPipeWithoutWaitingForAReader) {
  ScopedGameFolder folder;
  MakeOdd(Odd::Pipe, "user_data/Option.dat");
  ExpectReportLine("user_data\\Option.dat が壊れています（a pipe, not a file）");
  FILE* f = reinterpret_cast<FILE*>(1);
  EXPECT_TRUE(ReadsWithoutBlocking([&] { f = OpenFile("user_data\\Option.dat", "wb"); }, "user_data/Option.dat"));
  EXPECT_EQ(f, nullptr);
}

}  // namespace
