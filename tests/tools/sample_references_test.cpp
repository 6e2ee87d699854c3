// Everything the sample's records name is there: a picture cell that is drawn for every block,
// character frame, item frame and shot they use, a sound file for every sound they play, a song
// for every screen and stage, and the animation, screen effect and picture entries of their
// commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gfx/bitmap_file.h"
#include "records/common_palette.h"
#include "records/database.h"
#include "records/project_paths.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "records/world_map.h"
#include "sound/wave_file.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kKeyColour = 0xFF00FF;

class SampleReferences : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path game(VELMAROTH_GAME_DIR);
    ASSERT_TRUE(fs::exists(game / "default" / ".sample-built")) << "build the sample_project target first";
    fs::copy(game / "default", "data", fs::copy_options::recursive);
    for (const char* folder : {"bmp", "wav", "bgm"}) fs::copy(game / folder, folder, fs::copy_options::recursive);
    globals_.Keep(ProjectDatabase);
    globals_.Keep(SystemData);
    globals_.Keep(CommonPalette);
    WriteVersion = 693;
    StripCR = 1;
    ASSERT_EQ(LoadDatabase(ProjectDatabase), 1);
    ASSERT_EQ(SystemData.LoadFile(PathTable[kPathSystemData]), 1);
    ASSERT_EQ(CommonPalette.LoadFile(PathTable[kPathCommonPalette]), 1);
    for (const char* name : {"Stage01", "Stage02", "Stage03", "c01-1", "c01-2", "c01-3", "c02-1", "c03-1"})
      LoadStage(std::string("data\\stg4\\") + name + ".stg4_000");
  }

  void LoadStage(const std::string& file) {
    stages_.emplace_back();
    ASSERT_EQ(stages_.back().LoadFile(file), 1) << file;
  }

  // Drawn pixels of a cell of a picture file (those not of the colour key).
  int DrawnPixels(const std::string& file, int x, int y, int w, int h) {
    BitmapImage& image = pictures_[file];
    if (image.pixels.empty() && !LoadBitmapFileOk(file, image)) return -1;
    int drawn = 0;
    for (int j = y; j < y + h && j < image.height; ++j)
      for (int i = x; i < x + w && i < image.width; ++i) drawn += (image.At(i, j) & 0xFFFFFF) != kKeyColour;
    return drawn;
  }

  // Every command of the palette's characters and items and of the stages' own flows.
  void ForEachCommand(const std::function<void(const std::string&, const CommandRecord&)>& visit) {
    auto flows = [&](const std::string& owner, const std::vector<FlowRecord>& list) {
      for (const FlowRecord& f : list)
        for (const CommandRecord& c : f.commands) visit(owner, c);
    };
    for (const CharacterDefinition& c : CommonPalette.characters) flows(c.name, c.flows);
    for (const ItemDefinition& i : CommonPalette.items)
      for (const CommandRecord& c : i.commands) visit(i.name, c);
    for (const StageData& s : stages_)
      for (const CharacterDefinition& c : s.placedCharacters) flows(s.stageName + " " + c.name, c.flows);
  }

  SavedGlobals globals_;
  ScopedGameFolder game_;
  ReportLogCapture log_;
  std::vector<StageData> stages_;
  std::map<std::string, BitmapImage> pictures_;
};

TEST_F(SampleReferences, EveryUsedPictureCellIsDrawn) {
  std::set<int> chips;
  for (const StageData& s : stages_)
    for (const BlockDefinition& b : s.placedBlocks) chips.insert(b.graphicNumber);
  for (int chip : chips) {
    SCOPED_TRACE("chip " + std::to_string(chip));
    EXPECT_GT(DrawnPixels("bmp\\Block.bmp", (chip / 15) * 32, (chip % 15) * 32, 32, 32), 100);
  }
  // Characters: four walking frames and their four blinking copies on the row of the sheet.
  for (size_t i = 1; i < CommonPalette.characters.size(); ++i) {
    const CharacterDefinition& c = CommonPalette.characters[i];
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.graphicKind, 1);
    const std::string sheet = "bmp\\Character" + std::to_string(c.graphicNumber / 15 + 1) + ".bmp";
    for (int column = c.graphicFrame; column < c.graphicFrame + 8; ++column)
      EXPECT_GT(DrawnPixels(sheet, column * 32, (c.graphicNumber % 15) * 32, 32, 32), 60) << "column " << column;
  }
  // Items: two frames, and the small picture of the status bar and pop-ups.
  for (size_t i = 1; i < CommonPalette.items.size(); ++i) {
    const ItemDefinition& item = CommonPalette.items[i];
    SCOPED_TRACE(item.name);
    const int n = item.graphicNumber;
    for (int frame = 0; frame < 2; ++frame)
      EXPECT_GT(DrawnPixels("bmp\\Item.bmp", (n / 15) * 64 + frame * 32, (n % 15) * 32, 32, 32), 60);
    EXPECT_GT(DrawnPixels("bmp\\Item_Mini.bmp", (n / 15) * 32, (n % 15) * 16, 16, 16), 15);
  }
  // Shots that are seen: both frames of their cell.
  int shots = 0;
  ForEachCommand([&](const std::string& owner, const CommandRecord& c) {
    if (c.kind != 11 || c.itemFlag != 0 || !c.shot || c.shot->hidden) return;
    SCOPED_TRACE(owner);
    ++shots;
    const int n = c.shot->graphic;
    for (int frame = 0; frame < 2; ++frame)
      EXPECT_GT(DrawnPixels("bmp\\Shot.bmp", (n / 30) * 32 + frame * 16, (n % 30) * 16, 16, 16), 20) << "shot " << n;
  });
  EXPECT_GE(shots, 3);
  for (const StageData& s : stages_) {
    for (const BackgroundLayer& b : s.backgrounds)
      EXPECT_GT(DrawnPixels(b.pictureFile, 0, 0, 640, 480), 0) << b.pictureFile;
  }
  EXPECT_TRUE(log_.Lines().empty()) << log_.Text();
}

// The screens copy these pictures unstretched: a window from the window picture's top-left corner
// at the window's size, a banner or digit as one cell of the word sheet. A picture smaller than
// what is copied leaves the colour key on the screen; a word wider than its cell is cut.
TEST_F(SampleReferences, WindowsAndBannersFitWhatTheScreensCopy) {
  // The full-screen menus (challenge select, options) are the largest windows.
  BitmapImage window, sheet;
  ASSERT_TRUE(LoadBitmapFileOk("bmp\\Window.bmp", window));
  EXPECT_GE(window.width, 638);
  EXPECT_GE(window.height, 478);
  EXPECT_EQ(DrawnPixels("bmp\\Window.bmp", 0, 0, 638, 478), 638 * 478);

  struct Cell {
    const char* what;
    int x, y, w, h;
    int clearRight;  // sheet columns right of the cell that belong to no other cell
  };
  std::vector<Cell> cells = {{"stage", 0, 0, 128, 32, 32},
                             {"replay", 0, 32, 128, 32, 24},
                             {"go", 160, 0, 80, 32, 24},
                             {"clear", 0, 64, 128, 32, 24},
                             {"game over", 0, 96, 144, 32, 24}};
  for (int d = 0; d <= 9; ++d) {
    cells.push_back({"stage digit", 32 * d, 128, 32, 32, 0});
    cells.push_back({"time digit", 32 * d, 160, 32, 32, 0});
  }
  ASSERT_TRUE(LoadBitmapFileOk("bmp\\Word.bmp", sheet));
  for (const Cell& c : cells) {
    SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
    std::set<std::uint32_t> ink;
    int left = c.w, right = -1, top = c.h, bottom = -1;
    for (int j = 0; j < c.h; ++j)
      for (int i = 0; i < c.w; ++i) {
        const std::uint32_t p = sheet.At(c.x + i, c.y + j) & 0xFFFFFF;
        if (p == kKeyColour) continue;
        ink.insert(p);
        left = std::min(left, i), right = std::max(right, i), top = std::min(top, j), bottom = std::max(bottom, j);
      }
    ASSERT_FALSE(ink.empty());
    // A margin on every side: a word that runs to an edge goes on past it.
    EXPECT_GT(left, 0);
    EXPECT_LT(right, c.w - 1);
    EXPECT_GT(top, 0);
    EXPECT_LT(bottom, c.h - 1);
    int outside = 0;
    for (int j = 0; j < c.h; ++j)
      for (int i = c.w; i < c.w + c.clearRight; ++i) outside += ink.count(sheet.At(c.x + i, c.y + j) & 0xFFFFFF) > 0;
    EXPECT_EQ(outside, 0) << "the word goes on right of its cell";
  }
}

// A sound number outside the Sound table is dropped to 0 when a command is read, so a sound that
// went missing shows as a command that plays nothing.
TEST_F(SampleReferences, SoundsAndMusicNameFilesThatPlay) {
  WaveRecord wave;
  for (size_t i = 1; i < ProjectDatabase.Sound.size(); ++i) {
    SCOPED_TRACE(ProjectDatabase.Sound[i].fileName);
    EXPECT_TRUE(ReadWaveFile(ProjectDatabase.Sound[i].fileName, wave));
  }
  for (const std::string& file : SystemData.systemSoundFiles) EXPECT_TRUE(ReadWaveFile(file, wave)) << file;
  std::set<int> played;
  ForEachCommand([&](const std::string& owner, const CommandRecord& c) {
    if (c.sound != 0) played.insert(c.sound);
    // Jumps and seen shots are heard.
    if ((c.kind == 10 || (c.kind == 11 && c.shot && !c.shot->hidden)) && c.itemFlag == 0) {
      EXPECT_NE(c.sound, 0) << owner << " command " << int(c.kind);
    }
  });
  for (const ItemDefinition& item : CommonPalette.items) {
    if (item.takeSound != 0) played.insert(item.takeSound);
  }
  for (size_t i = 1; i < ProjectDatabase.Sound.size(); ++i)
    EXPECT_TRUE(played.count(static_cast<int>(i))) << "sound " << i;
  std::vector<int32_t> songs(SystemData.screenMusic.begin(), SystemData.screenMusic.end());
  for (const StageData& s : stages_) songs.push_back(s.music);
  for (int32_t song : songs) {
    ASSERT_GT(song, 0);
    ASSERT_LT(static_cast<size_t>(song), ProjectDatabase.Bgm.size());
    std::string file = ProjectDatabase.Bgm[static_cast<size_t>(song)].fileName;
    std::replace(file.begin(), file.end(), '\\', '/');
    EXPECT_TRUE(fs::exists(file)) << file;
  }
  EXPECT_TRUE(log_.Lines().empty()) << log_.Text();
}

TEST_F(SampleReferences, CommandsNameEntriesThatExist) {
  // Every character walks by the walking animation set, whose frames are on its sheet row.
  for (size_t i = 1; i < CommonPalette.characters.size(); ++i) {
    const CharacterDefinition& c = CommonPalette.characters[i];
    if (c.baseAnimeSet == 0) continue;
    ASSERT_LT(static_cast<size_t>(c.baseAnimeSet), ProjectDatabase.AnimeSet.size()) << c.name;
    const AnimeSetRecord& set = ProjectDatabase.AnimeSet[static_cast<size_t>(c.baseAnimeSet)];
    for (const AnimeRecord& a : set.animations) {
      ASSERT_FALSE(a.frames.empty()) << c.name << " " << a.name;
      for (const AnimeFrameRecord& f : a.frames) EXPECT_LT(f.image + set.invincibleOffset, 8) << c.name;
    }
  }
  int effects = 0, pictures = 0, messages = 0;
  ForEachCommand([&](const std::string& owner, const CommandRecord& c) {
    if (c.itemFlag != 0) return;
    if (c.kind == 30) {
      ++effects;
      ASSERT_LT(static_cast<size_t>(c.params[0]), ProjectDatabase.ScrEffect.size()) << owner;
      EXPECT_NE(ProjectDatabase.ScrEffect[static_cast<size_t>(c.params[0])].type, 0) << owner;
    }
    if (c.kind == 31) {
      ++pictures;
      ASSERT_LT(static_cast<size_t>(c.params[0]), ProjectDatabase.Picture.size()) << owner;
      std::string file = ProjectDatabase.Picture[static_cast<size_t>(c.params[0])].fileName;
      std::replace(file.begin(), file.end(), '\\', '/');
      EXPECT_TRUE(fs::exists(file)) << file;
    }
    if (c.kind == 19) {
      ++messages;
      EXPECT_FALSE(c.text.empty()) << owner;
    }
  });
  EXPECT_GE(effects, 1);
  EXPECT_GE(pictures, 1);
  EXPECT_GE(messages, 2);
  EXPECT_TRUE(log_.Lines().empty()) << log_.Text();
}

}  // namespace
