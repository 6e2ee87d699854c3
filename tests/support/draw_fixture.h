// Shared set-up of the stage-drawing tests: the graphics layer on one back end at 32 bits, a
// palette with known colours, and the scratch surfaces of the fixed table.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/gfx_fixture.h"
#include "actors/sprite_cells.h"
#include "gfx/graphics.h"
#include "support/test_support.h"

namespace drawtest {

// Palette numbers with colours of their own (16 is the colour of empty screen areas).
constexpr int kGrey = 16, kRed = 20, kGreen = 21, kBlue = 22, kYellow = 23, kWhite = 24;
constexpr std::uint32_t kRgbGrey = 0x404040, kRgbRed = 0xFF0000, kRgbGreen = 0x00FF00, kRgbBlue = 0x0000FF,
                        kRgbYellow = 0xFFFF00, kRgbWhite = 0xFFFFFF;

inline std::string BackEndName(const testing::TestParamInfo<bool>& info) { return info.param ? "OpenGL" : "Software"; }

class DrawTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    std::vector<PALETTEENTRY> base(BasePalette, BasePalette + 256), work(WorkPalette, WorkPalette + 256);
    globals_.Defer([base, work] {
      std::copy(base.begin(), base.end(), BasePalette);
      std::copy(work.begin(), work.end(), WorkPalette);
    });
    layer_ = std::make_unique<gfxtest::LayerSession>(GetParam(), 32);
    ASSERT_TRUE(layer_->Started());
    SetColour(kGrey, kRgbGrey);
    SetColour(kRed, kRgbRed);
    SetColour(kGreen, kRgbGreen);
    SetColour(kBlue, kRgbBlue);
    SetColour(kYellow, kRgbYellow);
    SetColour(kWhite, kRgbWhite);
    SetColour(241, kRgbWhite);  // the fonts' colour
    DDSetTransmit(255, 0, 255);
    const int scratch[] = {63, 64, 65, 66, 67, 68, 69, 70};
    AliasSurfaceTableEntries();
    ASSERT_TRUE(DDLoadSurfaceTable(SurfaceTable, scratch, 8));
    SelectSpriteSurfaces();
  }
  void TearDown() override {
    for (int i = 0; i < kSurfaceTableSize; ++i) {
      DDReleaseSurface(&SurfaceTable[i]);
      SurfaceTable[i].lpAlias = nullptr;
    }
    layer_.reset();
  }
  static void SetColour(int n, std::uint32_t rgb) {
    BasePalette[n].peRed = static_cast<BYTE>(rgb >> 16);
    BasePalette[n].peGreen = static_cast<BYTE>(rgb >> 8);
    BasePalette[n].peBlue = static_cast<BYTE>(rgb);
    WorkPalette[n] = BasePalette[n];
  }
  // An empty keyed surface of the fixed table, filled with one palette colour.
  static void MakeTableSurface(int i, int w, int h, int colour) {
    DDReleaseSurface(&SurfaceTable[i]);
    ASSERT_TRUE(DDCreateSurface(&SurfaceTable[i], w, h, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
    DDFillSurface(&SurfaceTable[i], static_cast<DWORD>(colour));
  }
  static std::vector<std::uint32_t> Frame() { return gfxtest::ReadRgb(&BackBuffer); }
  static std::uint32_t At(const std::vector<std::uint32_t>& f, int x, int y) {
    return f[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)] & 0xFFFFFF;
  }
  SavedGlobals globals_;
  std::unique_ptr<gfxtest::LayerSession> layer_;
};

}  // namespace drawtest
