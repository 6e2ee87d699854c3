#include "platform/path_layer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"

TEST(PathLayer, BackslashesBecomeSlashesExceptTrailBytes) {
  EXPECT_EQ(NormalizeSeparators("data\\stg4\\a.stg4"), "data/stg4/a.stg4");
  EXPECT_EQ(NormalizeSeparators("\x83\x5C\\x"), "\x83\x5C/x");  // "ソ" keeps its 0x5C
  EXPECT_EQ(NormalizeSeparators("a\x83"), "a\x83");
}

TEST(PathLayer, FindsNamesIgnoringCaseAndConvertsToUtf8) {
  ScopedGameFolder game;
  game.WriteFile("Data/Database/Bgm.dat", "x");
  game.WriteFile("\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88/a.txt", "y");  // "ソフト"
  EXPECT_EQ(HostPath("data\\database\\BGM.DAT"), "Data/Database/Bgm.dat");
  EXPECT_TRUE(FileExists("DATA\\database\\bgm.dat"));
  EXPECT_TRUE(DirectoryExists("data\\DATABASE"));
  FILE* f = OpenFile("ソフト\\A.TXT", "rt");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fgetc(f), 'y');
  std::fclose(f);
  // A missing name keeps the rest as written, so it can be created.
  EXPECT_EQ(HostPath("data\\New\\x.dat"), "Data/New/x.dat");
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
  for (const auto& c : cases) EXPECT_EQ(IsConfinedDataName(c.name), c.ok) << c.name;
}

TEST(PathLayer, AtomicWriteKeepsTheOldFileOnFailure) {
  ScopedGameFolder game;
  game.WriteFile("save.dat", "good");
  EXPECT_FALSE(WriteFileAtomically("save.dat", [](FILE* f) {
    std::fputs("half", f);
    return false;
  }));
  EXPECT_EQ(game.ReadFile("save.dat"), "good");
  EXPECT_TRUE(WriteFileAtomically("save.dat", [](FILE* f) { return std::fputs("new", f) >= 0; }));
  EXPECT_EQ(game.ReadFile("save.dat"), "new");
  EXPECT_EQ(ListDirectory(".").size(), 1u);  // no temporary left behind
}
