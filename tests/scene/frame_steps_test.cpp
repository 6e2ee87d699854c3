// Surface recovery of the frame driver on the software back end.
#include "scene/frame_steps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "gfx/gfx_fixture.h"
#include "gfx/graphics.h"
#include "support/test_support.h"

namespace {

using gfxtest::LayerSession;
using gfxtest::MakeBmp;
using gfxtest::RawPixel;
using gfxtest::WriteRaw;

class SurfaceRecovery : public ::testing::Test {
 protected:
  void SetUp() override { BuildSurfaceFileTable(); }
  void TearDown() override {
    for (DDSURFACEDATA* sd : {&picture, &empty, &system}) DDReleaseSurface(sd);
  }
  static void Lose(DDSURFACEDATA& sd) {
    sd.lpDDS->lpSurface->lost = true;
    WriteRaw(&sd, 0, 0, 0x0841);  // a lost surface's pixels are gone
  }
  ScopedGameFolder folder;
  DDSURFACEDATA picture{}, empty{}, system{};
};

TEST_F(SurfaceRecovery, LostSurfacesComeBackFromTheirFilesOrAreMarkedForTheirOwners) {
  LayerSession layer(false, 16);
  ASSERT_TRUE(layer.Started());
  folder.WriteFile("bmp/Pic.bmp", MakeBmp(2, 1, 24, {0xFF0000, 0x0000FF}));
  ASSERT_EQ(DDCreateSurfaceFromFile(&picture, "bmp\\Pic.bmp", 0, 16, 0, 0, 0, 0, 0, 0, 0), 0);
  ASSERT_TRUE(DDCreateSurface(&empty, 4, 4, 0, 0, 0, 0, 0));
  ASSERT_TRUE(DDCreateSurface(&system, 4, 4, 0, 1, 0, 0, 0));
  DDFillRectColor(&system, 0, 0, 4, 4, 0x1234);

  // Nothing lost: nothing changes.
  EXPECT_TRUE(RestoreSurface(picture));
  EXPECT_EQ(picture.bLost, 0);

  for (DDSURFACEDATA* sd : {&picture, &empty, &system}) Lose(*sd);
  EXPECT_TRUE(RestoreSurface(picture));
  EXPECT_EQ(RawPixel(&picture, 0, 0), 0xF800u);  // red again, from the file
  EXPECT_EQ(picture.bLost, 1);
  EXPECT_TRUE(RestoreSurface(empty));
  EXPECT_EQ(empty.bLost, 1);  // no file: its owner draws it again
  EXPECT_TRUE(RestoreSurface(system));
  EXPECT_EQ(system.bLost, 0);  // system memory is never lost on its own
  for (DDSURFACEDATA* sd : {&picture, &empty, &system}) EXPECT_FALSE(sd->lpDDS->lpSurface->lost);

  // A picture whose file went away cannot come back.
  Lose(picture);
  std::filesystem::remove("bmp/Pic.bmp");
  EXPECT_FALSE(RestoreSurface(picture));
}

TEST_F(SurfaceRecovery, AFrameRestoresALostDisplayFirst) {
  LayerSession layer(false, 16);
  ASSERT_TRUE(layer.Started());
  DDSimulateSurfaceLoss();
  ASSERT_TRUE(DDIsPrimaryLost());
  EXPECT_TRUE(RestoreLostSurfaces());
  EXPECT_FALSE(DDIsPrimaryLost());
}

}  // namespace
