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
#include "app/window_placement.h"
#include "records/system_data.h"
#include "records/system_ini.h"
#include "runtime/player_input.h"
#include "sound/wave_file.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

enum class Odd { Folder, Pipe, EndlessDevice, Socket };

// Puts the odd thing under the name (host form, "/" separators).
void MakeOdd(Odd kind, const std::string& name) {
  if (fs::path(name).has_parent_path()) fs::create_directories(fs::path(name).parent_path());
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
  int lines;  // report lines in all: the refusal, and the reader's own when it has one
};

TEST(FileKinds, EveryReaderRefusesWhatIsNoRegularFileAndNamesIt) {
  const std::vector<Reader> readers = {
      {"picture", "bmp\\Title.bmp",
       [](const std::string& n) {
         BitmapImage image;
         return LoadBitmapFile(n, image) == BitmapLoadResult::Ok;
       },
       2},
      {"sound", "se\\Jump.wav",
       [](const std::string& n) {
         WaveRecord wave;
         return ReadWaveFile(n, wave);
       },
       1},
      {"record", "data\\System.dat", [](const std::string& n) { return SystemData.LoadFile(n.c_str()) == 1; }, 1},
      // The settings files fall back to their defaults after the one line.
      {"key configuration", "user_data\\KeyConfig.dat",
       [](const std::string& n) {
         KeyConfigData config;
         return ReadKeyConfig(n.c_str(), config);
       },
       1},
      {"window placement", "user_data\\Window.dat",
       [](const std::string& n) { return WindowPlacement.LoadFile(n.c_str()) == 1; }, 1},
      {"System.ini", "System.ini",
       [](const std::string& n) {
         SystemIniSettings settings;
         return ReadSystemIni(n.c_str(), settings, SystemData.iniKeys) == 1;
       },
       1},
  };
  SavedGlobals globals;
  globals.Keep(SystemData);
  globals.Keep(WindowPlacement);
  for (Odd kind : {Odd::Folder, Odd::Pipe, Odd::EndlessDevice, Odd::Socket}) {
    for (const Reader& r : readers) {
      ScopedGameFolder folder;
      const std::string host = NormalizeSeparators(r.name);
      MakeOdd(kind, host);
      ExpectReportLine(r.name + " を開きません（" + ReasonOf(kind) + "）");
      AllowReportLine(r.name);  // the reader's own line about the failed load
      bool ok = true;
      const size_t before = ObservedReportLines().size();
      EXPECT_TRUE(ReadsWithoutBlocking([&] { ok = r.read(r.name); }, host)) << r.what << " " << ReasonOf(kind);
      EXPECT_FALSE(ok) << r.what << " " << ReasonOf(kind);
      EXPECT_EQ(ObservedReportLines().size() - before, static_cast<size_t>(r.lines)) << r.what << " " << ReasonOf(kind);
    }
  }
}

// A name from project data that leads out of the game folder is not opened, and says so once.
TEST(FileKinds, NamesFromProjectDataThatLeaveTheGameFolderAreNamedAndNotOpened) {
  ScopedGameFolder outside;
  outside.WriteFile("Secret.wav", "RIFF");
  ScopedGameFolder folder;
  const std::string climbing = "se\\..\\..\\" + std::filesystem::path(outside.Path()).filename().string() + "\\Secret.wav";
  for (const std::string& name : {climbing, outside.Path() + "/Secret.wav"}) {
    ExpectReportLine(name + " を開きません（the name leads out of the game folder）");
    const size_t before = ObservedReportLines().size();
    WaveRecord wave;
    EXPECT_FALSE(ReadWaveFile(name, wave)) << name;
    EXPECT_EQ(ObservedReportLines().size() - before, 1u) << name;
  }
  EXPECT_TRUE(AcceptDataName("se\\sub\\..\\Jump.wav"));  // stays inside: no line
  EXPECT_EQ(ObservedReportLines().size(), 2u);
}

TEST(FileKinds, AFileLargerThanItsKindAllowsIsRefusedAndOneAtTheLimitIsRead) {
  ScopedGameFolder folder;
  folder.WriteFile("data/Big.dat", std::string(100, 'x'));
  std::vector<unsigned char> bytes;
  ExpectReportLine("data\\Big.dat を開きません（larger than such a file can be）");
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
  ExpectReportLine("user_data\\Option.dat を開きません（a pipe, not a file）");
  FILE* f = reinterpret_cast<FILE*>(1);
  EXPECT_TRUE(ReadsWithoutBlocking([&] { f = OpenFile("user_data\\Option.dat", "wb"); }, "user_data/Option.dat"));
  EXPECT_EQ(f, nullptr);
}

}  // namespace
