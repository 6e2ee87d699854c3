/*
 * Checks three separate sources of facts about the display: the driver release parsed out of a GL
 * version text, the device details read from a current GL context, and the video memory figures
 * published in a card's files. The parser works on plain strings and the memory query on a
 * temporary folder, so only the middle test opens a window, a hidden one with a 3.3 core context.
 * Both queries report failure by returning false, and the values checked after a failure must be
 * as the caller left them.
 */
#include "platform/display_info.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <string>

#include "platform/gl_driver_info.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

TEST(GlDriverVersion, TheDriversOwnReleaseIsTakenFromTheVersionText) {
  struct Case {
    const char* text;
    int parts[4];
  };
  const Case cases[] = {
      {"4.5 (Core Profile) Mesa 22.3.6", {22, 3, 6, 0}},
      {"4.6.0 NVIDIA 535.104.05", {535, 104, 5, 0}},
      {"3.3.0", {3, 3, 0, 0}},  // no driver release: the context version
      {"4.6 (Compatibility Profile) Mesa 23.1.0-devel (git-1a2b3c)", {23, 1, 0, 0}},
      {"2.1 ATI-4.7.29", {4, 7, 29, 0}},
      {"4.6.14761 Compatibility Profile Context 21.40.1.2.3", {21, 40, 1, 2}},  // four parts at most
      {"1.0 Driver 999999.1", {65535, 1, 0, 0}},                                // kept within 16 bits
      {"", {0, 0, 0, 0}},
      {"no numbers", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Starts at -1, which is never a right answer, so a part the parser fails to write is caught.
    // Missing parts must come back as 0.
    int parts[4] = {-1, -1, -1, -1};
    ParseDriverVersion(c.text, parts);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(parts[i], c.parts[i]) << c.text << " part " << i;
  }
}

TEST(GlDriverInfo, NothingIsQueriedWithoutAContextAndTheContextTellsItsDevice) {
  GlDriverInfo info;
  info.renderer = "untouched";
  // No context is current yet, so the query has to refuse before it touches the structure.
  EXPECT_FALSE(QueryGlDriverInfo(&info));
  EXPECT_EQ(info.renderer, "untouched");

  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_Window* window = SDL_CreateWindow("gl", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  SDL_GLContext context = SDL_GL_CreateContext(window);
  ASSERT_NE(context, nullptr) << SDL_GetError();
  ASSERT_TRUE(QueryGlDriverInfo(&info));
  EXPECT_FALSE(info.renderer.empty());
  EXPECT_FALSE(info.vendor.empty());
  // Folds the version into one number so that major and minor compare together: 3.3 is 33, 4.5 is
  // 45.
  EXPECT_GE(info.coreMajor * 10 + info.coreMinor, 33) << info.version;
  EXPECT_GE(info.maxTextureSize, 1024);
  EXPECT_GE(info.maxTextureUnits, 16);  // what a 3.3 context must offer
  EXPECT_GE(info.maxCombinedTextureUnits, info.maxTextureUnits);
  // The headless context is Mesa's software rasteriser.
  if (info.renderer.find("llvmpipe") != std::string::npos) {
    EXPECT_FALSE(info.accelerated);
  }
  EXPECT_FALSE(ListDisplays().empty());
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(VideoMemory, ReadFromTheFirstCardWhoseDriverPublishesIt) {
  ScopedGameFolder dir;
  // A null text leaves that file out, which is how a card with half an answer is made.
  auto write = [&](const std::string& card, const char* total, const char* used) {
    fs::create_directories(dir.Path() + "/" + card + "/device");
    if (total) dir.WriteFile(card + "/device/mem_info_vram_total", total);
    if (used) dir.WriteFile(card + "/device/mem_info_vram_used", used);
  };
  std::uint64_t total = 1, free = 1;
  EXPECT_FALSE(QueryVideoMemory(&total, &free, dir.Path()));  // no card at all
  write("card0", nullptr, nullptr);                             // a card without the files
  write("card1", "0", "0");                                     // a card that says nothing
  write("card2", "12", nullptr);                                // half the answer
  // None of the three cards gives a usable pair, so the query fails and total keeps its starting
  // 1.
  EXPECT_FALSE(QueryVideoMemory(&total, &free, dir.Path()));
  EXPECT_EQ(total, 1u);
  write("card3", "8589934592", "1073741824");
  ASSERT_TRUE(QueryVideoMemory(&total, &free, dir.Path()));
  EXPECT_EQ(total, 8589934592u);
  // Free memory is not published but derived: 8589934592 - 1073741824 = 7516192768.
  EXPECT_EQ(free, 7516192768u);
  write("card3", "100", "200");  // more in use than there is: none free
  ASSERT_TRUE(QueryVideoMemory(&total, &free, dir.Path()));
  // In unsigned arithmetic 100 - 200 would wrap to an enormous amount, so the result has to be
  // held at 0.
  EXPECT_EQ(free, 0u);
}
