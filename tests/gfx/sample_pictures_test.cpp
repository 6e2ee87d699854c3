// The surface table loaded from the sample project's pictures and a frame drawn from them.
#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>

#include "gfx_fixture.h"

namespace {

using gfxtest::LayerSession;

struct SampleCase {
  bool gl;
  int bpp;
  int windowed;
};

std::vector<std::uint32_t> LoadAndDraw(const SampleCase& c) {
  BuildSurfaceFileTable();
  LayerSession s(c.gl, c.bpp, c.windowed);
  EXPECT_TRUE(s.Started());
  if (c.gl) AliasSurfaceTableEntries();
  EXPECT_TRUE(DDLoadPaletteFromFile(BasePalette, SurfaceFileTable[0].szFileName));
  std::copy(BasePalette, BasePalette + 256, WorkPalette);
  EXPECT_TRUE(DDSetTransmit(SurfaceFileTable[0].szFileName));
  std::vector<int> all(kSurfaceTableSize - 1);
  std::iota(all.begin(), all.end(), 1);
  EXPECT_TRUE(DDLoadSurfaceTable(SurfaceTable, all.data(), static_cast<int>(all.size())));
  EXPECT_EQ(SurfaceTable[47].nWidth, 640);
  EXPECT_EQ(SurfaceTable[4].nHeight, 256);

  DDFillSurface(&BackBuffer, 16);
  DDBltFast(&BackBuffer, 0, 0, 640, 480, &SurfaceTable[47], 0, 0, 0);
  for (int i = 0; i < 20; ++i) DDBltFast(&BackBuffer, i * 32, 448, 32, 32, &SurfaceTable[2], 32 * (i % 4 + 1), 0, 1);
  DDBltFast(&BackBuffer, 100, 416, 32, 32, &SurfaceTable[4], 0, 0, 1);
  DDBltFast(&BackBuffer, 140, 416, 32, 32, &SurfaceTable[5], 0, 0, 1);  // the mirrored cell
  DDBltFast(&BackBuffer, 200, 420, 16, 16, &SurfaceTable[20], 0, 0, 1);
  DDBitmapText(&BackBuffer, 8, 8, 8, 16, &SurfaceTable[1], "FPS60(60)");
  std::vector<std::uint32_t> frame = gfxtest::ReadRgb(&BackBuffer);
  EXPECT_TRUE(DDSaveBackBufferPng((std::string(c.gl ? "gl" : "soft") + std::to_string(c.bpp) + ".png").c_str()));
  for (auto& sd : SurfaceTable) DDReleaseSurface(&sd);
  for (auto& sd : SurfaceTable) ClearSurfaceData(&sd);
  return frame;
}

TEST(SamplePictures, EveryBackEndLoadsTheTableAndDrawsTheSameFrame) {
  // The table names background pictures that the sample project does not hold.
  AllowReportLine("LoadImage Err 背景その");
  ScopedGameFolder folder;
  std::error_code ec;
  std::filesystem::copy(std::string(VELMAROTH_GAME_DIR) + "/bmp", folder.Path() + "/bmp",
                        std::filesystem::copy_options::recursive, ec);
  ASSERT_FALSE(ec) << "the build writes the sample pictures: " << ec.message();
  const SampleCase cases[] = {{false, 8, 0}, {false, 16, 1}, {false, 32, 1}, {true, 16, 1}, {true, 32, 0}};
  std::vector<std::vector<std::uint32_t>> frames;
  for (const SampleCase& c : cases) frames.push_back(LoadAndDraw(c));
  // Same palette colours everywhere at 8 and 32 bits; the 16-bit frames lose the low bits.
  const std::vector<std::uint32_t>& ref = frames[2];
  for (size_t k = 0; k < frames.size(); ++k) {
    int tolerance = cases[k].bpp == 16 ? 9 : 0;  // a 5-bit step plus the truncation of widening
    int bad = 0;
    for (size_t i = 0; i < ref.size() && bad < 5; ++i)
      for (int shift : {16, 8, 0}) {
        int a = static_cast<int>((ref[i] >> shift) & 255), b = static_cast<int>((frames[k][i] >> shift) & 255);
        if (std::abs(a - b) > tolerance) {
          ADD_FAILURE() << "case " << k << " pixel " << i % 640 << "," << i / 640 << std::hex << " " << ref[i] << " " << frames[k][i];
          ++bad;
          break;
        }
      }
  }
  // The picture is not empty: the title, the ground and the text differ from the background.
  EXPECT_NE(ref[100 * 640 + 300], ref[460 * 640 + 300]);
  EXPECT_TRUE(std::filesystem::exists(folder.Path() + "/gl32.png"));
}

}  // namespace
