// Device and surface recovery by injected loss, dialog mode and the full-screen message box.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>

#include "gfx_fixture.h"
#include "platform/video_output.h"
#include "runtime/report_log.h"

namespace {

using gfxtest::LayerSession;
using gfxtest::MakeBmp;
using gfxtest::RawPixel;
using gfxtest::U8;

// Sessions are local to the test bodies, so TearDown releases the table after the session has
// ended. It also stops the trace log when a failed assertion has left a test early.
class Recovery : public ::testing::Test {
 protected:
  void SetUp() override { BuildSurfaceFileTable(); }
  void TearDown() override {
    for (auto& sd : SurfaceTable) DDReleaseSurface(&sd);
    for (auto& sd : SurfaceTable) ClearSurfaceData(&sd);
    SetTraceLog(0, nullptr);
  }
};

TEST_F(Recovery, LostDeviceIsResetOnceItCanBe) {
  ScopedGameFolder folder;
  SetTraceLog(1, "EC_Game.txt");
  LayerSession s(true, 32);
  ASSERT_TRUE(s.Started());
  // Makes entry 3 share the picture of entry 2; the draw from entry 3 after the reset depends on
  // it.
  AliasSurfaceTableEntries();
  DDSetTransmit(255, 0, 255);
  // The second pixel has the transparent colour set above, so it is expected to load as 0 while
  // the first gains an opaque alpha.
  folder.WriteFile("bmp/Block.bmp", MakeBmp(2, 1, 24, {0x112233, 0xFF00FF}));
  // One entry of each kind: 2 has a picture file, 3 is its alias, 67 has no file and 70 lives in
  // system memory.
  const int group[] = {2, 3, 67, 70};
  ASSERT_TRUE(DDLoadSurfaceTable(SurfaceTable, group, 4));
  DDFillRectColor(&SurfaceTable[70], 0, 0, 4, 4, 0xFF445566);
  EXPECT_EQ(DDPresent(60, 0, nullptr), 1);

  // While the device is Lost, both the present and the restore must report 0; only the NotReset
  // state below lets the restore succeed.
  DDSimulateDeviceState(DDDeviceState::Lost);
  EXPECT_EQ(DDPresent(60, 0, nullptr), 0) << "a lost device shows as a failed present";
  EXPECT_EQ(DDRestoreSurface(), 0);
  // Drawing from the released textures meanwhile fails quietly.
  EXPECT_EQ(DDBltFast(&BackBuffer, 0, 0, 2, 1, &SurfaceTable[2], 0, 0, 1), 0);

  DDSimulateDeviceState(DDDeviceState::NotReset);
  EXPECT_EQ(DDRestoreSurface(), 1);
  EXPECT_EQ(RawPixel(&SurfaceTable[2], 0, 0), 0xFF112233u) << "a picture comes back from its file";
  EXPECT_EQ(RawPixel(&SurfaceTable[2], 1, 0), 0u);
  EXPECT_EQ(SurfaceTable[67].bLost, 1) << "a surface without a file is marked for its owner";
  // The mark is set even though the pixels survive, as the next check shows, so bLost alone does
  // not mean the contents are gone.
  EXPECT_EQ(SurfaceTable[70].bLost, 1);
  EXPECT_EQ(RawPixel(&SurfaceTable[70], 1, 1), 0xFF445566u) << "system-memory textures keep their pixels";
  EXPECT_EQ(DDPresent(60, 0, nullptr), 1);
  EXPECT_EQ(DDBltFast(&BackBuffer, 0, 0, 2, 1, &SurfaceTable[3], 0, 0, 1), 1) << "the alias draws again";
  EXPECT_EQ(RawPixel(&BackBuffer, 0, 0) & 0xFFFFFF, 0x112233u);
  // A second release after the restore must not free anything twice.
  DDReleaseSurface(&SurfaceTable[2]);
  DDReleaseSurface(&SurfaceTable[2]);

  // Tracing is switched off before the file is read, so the log is complete by then.
  SetTraceLog(0, nullptr);
  std::string trace = folder.ReadFile("EC_Game.txt");
  EXPECT_NE(trace.find(U8(u8"復旧失敗…リセット可能な状態ではありません…")), std::string::npos);
  EXPECT_NE(trace.find("Restore Out"), std::string::npos);
}

TEST_F(Recovery, LostSoftwareSurfacesAreRestoredFromTheirFiles) {
  ScopedGameFolder folder;
  LayerSession s(false, 16);
  ASSERT_TRUE(s.Started());
  folder.WriteFile("bmp/Block.bmp", MakeBmp(2, 1, 24, {0xFF0000, 0x0000FF}));
  // Entry 2 is reloaded from its file, 3 and 65 are system-memory surfaces that keep their pixels,
  // and 67 has no file to reload.
  const int group[] = {2, 3, 65, 67};
  ASSERT_TRUE(DDLoadSurfaceTable(SurfaceTable, group, 4));
  DDFillRectColor(&SurfaceTable[65], 0, 0, 4, 4, 0x1234);  // system memory
  EXPECT_FALSE(DDIsPrimaryLost());
  EXPECT_TRUE(DDRestore()) << "nothing lost, nothing to do";
  EXPECT_EQ(SurfaceTable[67].bLost, 0);

  DDSimulateSurfaceLoss();
  EXPECT_TRUE(DDIsPrimaryLost());
  // Proves that the loss really changed the pixel; otherwise the check after DDRestore would pass
  // without any reload.
  ASSERT_NE(RawPixel(&SurfaceTable[2], 0, 0), 0xF800u);
  EXPECT_TRUE(DDRestore());
  EXPECT_FALSE(DDIsPrimaryLost());
  // At 16 bits, red 0xFF0000 packs into the top five bits as 0xF800 and blue 0x0000FF into the low
  // five as 0x001F.
  EXPECT_EQ(RawPixel(&SurfaceTable[2], 0, 0), 0xF800u);
  EXPECT_EQ(RawPixel(&SurfaceTable[2], 1, 0), 0x001Fu);
  EXPECT_EQ(SurfaceTable[67].bLost, 1);
  EXPECT_EQ(SurfaceTable[65].bLost, 0);
  EXPECT_EQ(RawPixel(&SurfaceTable[65], 2, 2), 0x1234u);
  EXPECT_EQ(RawPixel(&SurfaceTable[3], 0, 0), 0xF800u) << "the system copy kept its picture";
}

TEST_F(Recovery, DialogModeAndMessageBoxes) {
  AllowReportLine("[c");  // headless boxes go to the log
  // The log line holds the caption in brackets and then the text, as produced by the
  // ShowMessageBox call in full screen below.
  ExpectReportLine("[caption] question");
  ReportLogCapture log;
  {
    // The last argument selects a window with 1 and full screen with 0. Each session sits in its
    // own block so that it ends before the next step.
    LayerSession window(false, 32, 1);
    EXPECT_EQ(DDSetDialogMode(1), 1);
    EXPECT_EQ(DDSetDialogMode(0), 1);
    EXPECT_FALSE(VideoIsFullScreen()) << "a window stays a window";
    EXPECT_EQ(DDMesBox("q", "c", MB_YESNO), IDYES) << "a window shows a plain box and gives its answer";
  }
  {
    LayerSession full(true, 32, 0);
    ASSERT_TRUE(full.Started());
    EXPECT_TRUE(VideoIsFullScreen());
    EXPECT_EQ(DDSetDialogMode(1), 1);
    EXPECT_FALSE(VideoIsFullScreen()) << "dialogs are shown outside the full screen";
    EXPECT_EQ(DDSetDialogMode(0), 1);
    EXPECT_TRUE(VideoIsFullScreen());
    // In full screen every message box goes through the layer and keeps its answer.
    EXPECT_EQ(ShowMessageBox("question", "caption", MB_YESNO), IDYES);
    // The box may leave full screen while it is shown, but the mode must be back once it returns.
    EXPECT_TRUE(VideoIsFullScreen());
    // With the switch to dialog mode made to fail, DDMesBox returns 0, which is no button's answer
    // (IDOK is 1).
    DDFailNextDialogMode();
    EXPECT_EQ(DDMesBox("lost text", "cap", MB_OK), 0);
  }
  EXPECT_EQ(ShowMessageBox("after", "c", MB_OK), IDOK) << "shut down: boxes no longer go through the layer";
}

}  // namespace

namespace {

// The restore list holds plain pointers to surfaces, and a growing vector moves its elements. Nine
// additions force reallocations, after which the list must hold the new addresses.
TEST(SurfaceLists, GrowingVectorsKeepTheRestoreListPointingAtLiveSurfaces) {
  gfxtest::LayerSession s(true, 32);
  ASSERT_TRUE(s.Started());
  std::vector<DDSURFACEDATA> surfaces;
  std::vector<DDSURFACEFILE> files;
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(DDCreateSurfaceInVector(surfaces, files, 8 + i, 8, 1, 0, 0, 0));
  ASSERT_EQ(files.size(), 9u);
  // Surface i was made 8 + i wide, so entry 3 must record 11; this shows that the file entries
  // keep the order of the surfaces.
  EXPECT_EQ(files[3].nEmptyWidth, 11);
  for (auto& sd : surfaces)
    EXPECT_NE(std::find(SurfaceRestoreList.begin(), SurfaceRestoreList.end(), &sd), SurfaceRestoreList.end());
  DDSimulateDeviceState(DDDeviceState::NotReset);
  ASSERT_EQ(DDRestoreSurface(), 1);
  for (auto& sd : surfaces) {
    EXPECT_NE(sd.lpDT->texture, 0u);
    // The textures exist again, but with no picture file behind them their owner has to redraw the
    // contents.
    EXPECT_EQ(sd.bLost, 1);
  }
  DDReleaseSurfaceVector(surfaces);
  EXPECT_TRUE(SurfaceRestoreList.empty() ||
              std::none_of(SurfaceRestoreList.begin(), SurfaceRestoreList.end(), [&](DDSURFACEDATA* p) {
                return p >= surfaces.data() && p < surfaces.data() + surfaces.size();
              }));
}

TEST(SurfaceLists, RemovingASurfaceTakesItsFileEntryWithIt) {
  gfxtest::LayerSession s(false, 16);
  ASSERT_TRUE(s.Started());
  std::list<DDSURFACEDATA> surfaces;
  std::list<DDSURFACEFILE> files;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(DDCreateSurfaceInList(surfaces, files, 4 + i, 4, 0, 1, 0, 0));
  // This surface was never added, so removal must return 0 and leave the list as it was.
  DDSURFACEDATA stranger;
  EXPECT_EQ(DDRemoveSurfaceFromList(surfaces, files, &stranger), 0);
  EXPECT_EQ(surfaces.size(), 3u);
  DDSURFACEDATA* middle = &*std::next(surfaces.begin());
  EXPECT_EQ(DDRemoveSurfaceFromList(surfaces, files, middle), 1);
  ASSERT_EQ(files.size(), 2u);
  // The widths were 4, 5 and 6; with 4 and 6 left, the entry that went is the one belonging to the
  // removed middle surface.
  EXPECT_EQ(files.front().nEmptyWidth, 4);
  EXPECT_EQ(files.back().nEmptyWidth, 6);
  DDReleaseSurfaceList(surfaces);
}

}  // namespace

namespace {

TEST(MirrorRestore, MirroredCellsComeBackMirroredAfterAReset) {
  ScopedGameFolder folder;
  gfxtest::LayerSession s(true, 32);
  ASSERT_TRUE(s.Started());
  DDSetTransmit(255, 0, 255);
  folder.WriteFile("m.bmp", gfxtest::MakeBmp(4, 1, 24, {0x000001, 0x000002, 0x000003, 0x000004}));
  DDSURFACEDATA sd;
  // Returns 0 on success, unlike the calls here that return 1. The 2 is the cell width: columns 1
  // 2 | 3 4 are stored as 2 1 | 4 3.
  ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "m.bmp", 1, 32, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0, 2, 0, 0), 0);
  const DWORD mirrored[4] = {0xFF000002, 0xFF000001, 0xFF000004, 0xFF000003};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(gfxtest::RawPixel(&sd, x, 0), mirrored[x]) << x;
  DDSimulateDeviceState(DDDeviceState::NotReset);
  ASSERT_EQ(DDRestoreSurface(), 1);
  // The restore reads m.bmp again, so mirroring must be applied anew; a plain reload would put
  // 0xFF000001 first.
  for (int x = 0; x < 4; ++x) EXPECT_EQ(gfxtest::RawPixel(&sd, x, 0), mirrored[x]) << "after the reset " << x;
  DDReleaseSurface(&sd);
}

}  // namespace
