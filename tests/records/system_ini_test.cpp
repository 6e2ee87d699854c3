/*
 * Checks how the settings in System.ini are read through a table of ten keys. Read writes a text
 * to a scoped game folder, fills the settings from the table's defaults and then parses, so
 * nothing set by an earlier case remains. The result is 1 once an Exit line or a zero byte ends
 * the text, and 0 when the file is missing or simply runs out.
 */
#include "records/system_ini.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

std::vector<IniKeyRecord> ShippedKeys() {
  const char* names[] = {"Direct3D", "WindowMode", "Bpp", "VSync", "D3D_FontCache", "DD_FontCache",
                         "DD_VideoStretch", "ShowFps", "FreeStage", "English"};
  const int defaults[] = {2, 0, 0, 2, 0, 1, 0, 1, 0, 0};
  std::vector<IniKeyRecord> keys(10);
  for (int i = 0; i < 10; ++i) {
    // Key 8 is the one text key, so the 0 at its place in defaults goes unused.
    if (i == 8)
      keys[i].SetText(names[i], "");
    else
      keys[i].SetNumber(names[i], defaults[i]);
  }
  return keys;
}

struct Ini : ::testing::Test {
  ScopedGameFolder game;
  std::vector<IniKeyRecord> keys = ShippedKeys();
  SystemIniSettings s;
  int Read(const std::string& text) {
    game.WriteFile("System.ini", text);
    SystemIniDefaults(s, keys);
    return ReadSystemIni("System.ini", s, keys);
  }
};

TEST_F(Ini, DefaultsComeFromTheKeyTable) {
  keys[8].SetText("FreeStage", "data\\stg4\\a.stg4");
  SystemIniDefaults(s, keys);
  EXPECT_EQ(s.Direct3D, 2);
  EXPECT_EQ(s.VSync, 2);
  EXPECT_EQ(s.DD_FontCache, 1);
  EXPECT_EQ(s.ShowFps, 1);
  EXPECT_EQ(s.English, 0);
  EXPECT_STREQ(s.FreeStage, "data\\stg4\\a.stg4");
}

TEST_F(Ini, KeysValuesAndComments) {
  // White space around a name or value is dropped and a number ends at the first other character:
  // "1 // use OpenGL" gives 1 and "32/x" gives 32.
  EXPECT_EQ(Read("Direct3D = 1 // use OpenGL\nWindowMode=2\nbpp=16\nBpp=32/x\n\tShowFps\t=\t0\nEnglish=7\nExit\n"),
            1);
  EXPECT_EQ(s.Direct3D, 1);
  EXPECT_EQ(s.WindowMode, 2);
  EXPECT_EQ(s.Bpp, 32);  // "bpp" differs in case and is ignored
  EXPECT_EQ(s.ShowFps, 0);
  EXPECT_EQ(s.English, 7);
  EXPECT_EQ(s.VSync, 2);  // untouched
}

TEST_F(Ini, EndOfFileRules) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    int result;
  } cases[] = {
      {"VSync=0\nExit\n"s, 1},
      {"VSync=0\nExit"s, 1},  // a last line without its line feed
      {"VSync=0\n"s, 0},
      {"VSync=0\nEx"s, 0},
      {"VSync=0\n\0garbage"s, 1},
      {"VSync=0\0garbage"s, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Read(c.text), c.result) << c.text;
    EXPECT_EQ(s.VSync, 0) << c.text;  // what was read stays set either way
  }
  EXPECT_EQ(Read(""), 0);
  EXPECT_EQ(Read("Exit\nVSync=1\n"), 1);
  EXPECT_EQ(s.VSync, 2);  // nothing after "Exit" is read
  EXPECT_EQ(ReadSystemIni("missing.ini", s, keys), 0);
}

TEST_F(Ini, FreeStageLengthAndWindowsLineEnds) {
  // One character and 300 are both refused, leaving the empty default, while the 16-character path
  // is kept without its carriage return.
  EXPECT_EQ(Read("FreeStage=a\nExit\n"), 1);
  EXPECT_STREQ(s.FreeStage, "");
  EXPECT_EQ(Read("FreeStage=data\\stg4\\x.stg4\r\nVSync=1\r\nExit\r\n"), 1);
  EXPECT_STREQ(s.FreeStage, "data\\stg4\\x.stg4");
  EXPECT_EQ(s.VSync, 1);
  EXPECT_EQ(Read("FreeStage=" + std::string(300, 'x') + "\nExit\n"), 1);
  EXPECT_STREQ(s.FreeStage, "");
}

TEST_F(Ini, KeyPositionsComeFromTheTable) {
  // A project that renamed a key: the position, not the name, picks the setting.
  keys[3].SetNumber("Sync", 2);
  EXPECT_EQ(Read("VSync=0\nSync=1\nExit\n"), 1);
  EXPECT_EQ(s.VSync, 1);
}

}  // namespace
