/*
 * Checks how game names, written with backslashes in double-byte text and in whatever letter case,
 * are turned into UTF-8 host paths, and how saves go through a temporary file. The file tests work
 * in a scoped game folder, against which relative names are resolved. The later tests cover
 * cleaning up temporaries whose writing process has ended: a name has to match the writer's exact
 * form, and the entry has to be a regular file.
 */
#include "platform/path_layer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"

// The second byte of a double-byte character can be 0x5C, the code of a backslash, so the text has
// to be read character by character.
TEST(PathLayer, BackslashesBecomeSlashesExceptTrailBytes) {
  EXPECT_EQ(NormalizeSeparators("data\\stg4\\a.stg4"), "data/stg4/a.stg4");
  EXPECT_EQ(NormalizeSeparators("\x83\x5C\\x"), "\x83\x5C/x");  // "ソ" keeps its 0x5C
  // A lead byte at the very end has no second byte and is kept as it is.
  EXPECT_EQ(NormalizeSeparators("a\x83"), "a\x83");
}

TEST(PathLayer, FindsNamesIgnoringCaseAndConvertsToUtf8) {
  ScopedGameFolder game;
  game.WriteFile("Data/Database/Bgm.dat", "x");
  game.WriteFile("\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88/a.txt", "y");  // "ソフト"
  EXPECT_EQ(HostPath("data\\database\\BGM.DAT"), "Data/Database/Bgm.dat");
  EXPECT_TRUE(FileExists("DATA\\database\\bgm.dat"));
  EXPECT_TRUE(DirectoryExists("data\\DATABASE"));
  // The name is double-byte text while the folder on disk has a UTF-8 name, so this needs the
  // conversion as well as the search that ignores case.
  FILE* f = OpenFile("ソフト\\A.TXT", "rt");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fgetc(f), 'y');
  std::fclose(f);
  // A missing name keeps the rest as written, so it can be created.
  EXPECT_EQ(HostPath("data\\New\\x.dat"), "Data/New/x.dat");
  // The new folder goes into the existing Data, not into a second one named data, which is why the
  // listing below finds two entries: Database and New.
  EXPECT_TRUE(CreateDirectoryPath("data\\New"));
  EXPECT_TRUE(CreateDirectoryPath("data\\New"));  // already there
  EXPECT_TRUE(std::filesystem::is_directory("Data/New"));
  auto names = ListDirectory("data");
  EXPECT_EQ(names.size(), 2u);
}

TEST(PathLayer, DataNamesStayInsideTheGameFolder) {
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {{"bmp\\chara.bmp", true},  {"a\\..\\b.bmp", true},        {"..\\secret", false},
               {"a\\..\\..\\x", false},   {"/etc/passwd", false},        {"\\root", false},
               {"C:\\Windows\\x", false}, {"\x83\x5C\\..\\ok.bmp", true}, {"", true}};
  // A step up is accepted while it stays at or below the starting folder: a\..\b.bmp returns to
  // the start, but a\..\..\x climbs one above it. In the name beginning with 0x83 0x5C, those two
  // bytes are one character and so one folder, which the following .. leaves again.
  for (const auto& c : cases) EXPECT_EQ(IsConfinedDataName(c.name), c.ok) << c.name;
}

TEST(PathLayer, AtomicWriteKeepsTheOldFileOnFailure) {
  ScopedGameFolder game;
  game.WriteFile("save.dat", "good");
  // The callback's false makes the whole write fail. What it had written went to a temporary, so
  // save.dat keeps its old content.
  EXPECT_FALSE(WriteFileAtomically("save.dat", [](FILE* f) {
    std::fputs("half", f);
    return false;
  }));
  EXPECT_EQ(game.ReadFile("save.dat"), "good");
  EXPECT_TRUE(WriteFileAtomically("save.dat", [](FILE* f) { return std::fputs("new", f) >= 0; }));
  EXPECT_EQ(game.ReadFile("save.dat"), "new");
  EXPECT_EQ(ListDirectory(".").size(), 1u);  // no temporary left behind
}

namespace {

// The id of a process that has ended and been waited for.
long GoneProcessId() {
  // The shell writes its own id and exits, and std::system returns only after waiting for it, so
  // the id no longer names a running process. If nothing can be read back, pid stays 0 and the
  // caller's check fails.
  EXPECT_EQ(std::system("sh -c 'echo $$ > gone.pid'"), 0);
  std::ifstream in("gone.pid");
  long pid = 0;
  in >> pid;
  std::filesystem::remove("gone.pid");
  return pid;
}

std::string WithIds(std::string name, long gone) {
  // Each mark is replaced until none is left; digits cannot form a new mark, so the loop ends.
  // With 4242 as the ended process, a.tmp{gone}_3 becomes a.tmp4242_3.
  for (const auto& [mark, pid] : {std::pair<std::string, long>{"{gone}", gone}, {"{alive}", ::getpid()}})
    for (std::size_t at; (at = name.find(mark)) != std::string::npos;)
      name.replace(at, mark.size(), std::to_string(pid));
  return name;
}

}  // namespace

TEST(SaveTemporaries, TheWritersOwnNameIsRecognised) {
  ScopedGameFolder game;
  std::string seen;
  ASSERT_TRUE(WriteFileAtomically("save.dat", [&seen](FILE* f) {
    // The callback runs while the temporary exists and before save.dat does, so the only name in
    // the folder is the temporary's.
    for (const std::string& name : ListDirectory(".")) seen = name;
    return std::fputs("x", f) >= 0;
  }));
  EXPECT_EQ(SaveTemporaryOwner(seen), ::getpid()) << seen;
  EXPECT_EQ(SaveTemporaryOwner("save.dat"), 0);
}

TEST(SaveTemporaries, OnlyFilesNamedByTheWriterWhoseProcessIsGoneAreRemoved) {
  ScopedGameFolder game;
  const long gone = GoneProcessId();
  ASSERT_GT(gone, 0);
  // Signal 0 delivers nothing and only checks that the process exists, so a failure confirms that
  // the id has not been taken by a new process.
  ASSERT_NE(::kill(static_cast<pid_t>(gone), 0), 0);
  enum Kind { kFile, kFolder, kLink, kPipe };
  // A removable name is a non-empty target, then .tmp in lower case, a process id, an underscore
  // and a counter of at most 4294967295, with nothing after it. Signs and leading zeros rule a
  // name out, because the writer does not produce them.
  struct Case {
    const char* name;
    Kind kind;
    bool removed;
  } cases[] = {
      {"Story01.dat.tmp{gone}_0", kFile, true},
      {"Option.dat.tmp{gone}_4294967295", kFile, true},
      {"a.tmp1_2.tmp{gone}_3", kFile, true},  // a target whose own name looks like one
      // "ランキング", as on disk
      {"\xE3\x83\xA9\xE3\x83\xB3\xE3\x82\xAD\xE3\x83\xB3\xE3\x82\xB0.rkg.tmp{gone}_7", kFile, true},
      {"Story01.dat.tmp{alive}_0", kFile, false},  // its process may still be saving
      {"Story01.dat", kFile, false},
      {"Story01.dat.tmp", kFile, false},
      {"Story01.dat.tmp{gone}", kFile, false},
      {"Story01.dat.tmp{gone}_", kFile, false},
      {"Story01.dat.tmp_{gone}_0", kFile, false},
      {"Story01.dat.tmp0{gone}_0", kFile, false},
      {"Story01.dat.tmp{gone}_01", kFile, false},
      {"Story01.dat.tmp{gone}_0.bak", kFile, false},
      {"Story01.dat.tmp{gone}_0_1", kFile, false},
      {"Story01.dat.TMP{gone}_0", kFile, false},
      {"Story01.dat.tmp+{gone}_0", kFile, false},
      {"Story01.dat.tmp-{gone}_0", kFile, false},
      {"Story01.dat.tmp0_0", kFile, false},  // no process has id 0
      {"Story01.dat.tmp4194305_0", kFile, false},
      {"Story01.dat.tmp99999999999999999999_0", kFile, false},
      {"Story01.dat.tmp{gone}_4294967296", kFile, false},
      {".tmp{gone}_0", kFile, false},
      {"Story02.dat.tmp{gone}_0", kFolder, false},
      {"Story03.dat.tmp{gone}_0", kLink, false},
      {"Story04.dat.tmp{gone}_0", kPipe, false},
  };
  namespace fs = std::filesystem;
  fs::create_directory("user_data");
  game.WriteFile("link_target.dat", "kept");
  for (const Case& c : cases) {
    const fs::path p = fs::path("user_data") / WithIds(c.name, gone);
    switch (c.kind) {
      case kFile: game.WriteFile(p.string(), "half"); break;
      case kFolder: fs::create_directory(p); break;
      // The link's target is resolved from user_data, so it leads to the file one level up, which
      // must survive along with the link.
      case kLink: fs::create_symlink("../link_target.dat", p); break;
      case kPipe: ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); break;
    }
  }
  std::vector<std::string> removed = RemoveStaleSaveTemporaries("user_data");
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    const std::string name = WithIds(c.name, gone);
    // symlink_status looks at the link itself; following it would report on the target instead.
    EXPECT_EQ(!fs::exists(fs::symlink_status(fs::path("user_data") / name)), c.removed) << name;
    if (c.removed) expected.push_back(name);
  }
  // Folder listings come in no fixed order, so both lists are sorted before they are compared.
  std::sort(removed.begin(), removed.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(removed, expected);
  EXPECT_EQ(game.ReadFile("link_target.dat"), "kept");
  // A folder that does not exist gives an empty list.
  EXPECT_TRUE(RemoveStaleSaveTemporaries("no_such_folder").empty());
}
