// Per-frame cost of game text and of each full-screen effect, on each back end: a page of
// Japanese text through the glyph atlases and drawn directly, and every effect blit over the
// whole 640 x 480 back buffer.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "gfx/draw_helpers.h"
#include "gfx/effect_blits.h"
#include "gfx/effect_colour.h"
#include "gfx/font.h"
#include "gfx/gpu_bridge.h"
#include "gfx/graphics.h"

namespace {

struct Backend {
  bool gl;
  int bpp;
};
// The first benchmark argument is an index into this table. TextArgs and EffectArgs count to 5, so
// their loops must change with its length.
const Backend kBackends[] = {{false, 8}, {false, 16}, {false, 32}, {true, 16}, {true, 32}};

std::string Label(const Backend& b) { return std::string(b.gl ? "OpenGL " : "software ") + std::to_string(b.bpp) + " bits"; }

// Starts one back end with the palette, blend table, source picture and fonts that the benchmarks
// draw with. Much of this is global state, so one Stage should live at a time; each benchmark call
// makes its own before the timed loop.
class Stage {
 public:
  explicit Stage(const Backend& b) : b_(b) {
    // The last argument 0 keeps a video driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ok_ = DDInit(b.gl ? 1 : 0, nullptr, 640, 480, b.bpp, 0, 1, 1, 60, 0, SurfaceTable, SurfaceFileTable,
                 kSurfaceTableSize);
    // A failed start leaves the picture and fonts uncreated; the destructor checks ok_ for that
    // reason.
    if (!ok_) return;
    // Red rises, green falls and blue wraps round at 256: entry 40 becomes 40, 215, 24. Entry 241
    // is then replaced by white.
    for (int i = 0; i < 256; ++i)
      BasePalette[i] = PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 7), 255};
    BasePalette[241] = PALETTEENTRY{255, 255, 255, 255};
    DDSetTransmit(255, 0, 255);
    // Each entry is the mean of the two bytes of its index: 0x40C0 gives (192 + 64) / 2 = 128.
    for (int i = 0; i < 65536; ++i) BlendTable[i] = static_cast<BYTE>(((i & 255) + (i >> 8)) / 2);
    DDCreateSurface(&picture_, 640, 480, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0);
    // Covers the picture with 16-pixel squares of differing colour numbers; the one at x = 32, y =
    // 16 gets 2 + 4 + 1 = 7. The + 1 keeps number 0 out.
    for (int y = 0; y < 480; y += 16)
      for (int x = 0; x < 640; x += 16) DDFillRect(&picture_, x, y, 16, 16, static_cast<DWORD>((x / 16 + y / 4) % 250 + 1));
    InitFontDefinitions();
    CreateFontTable(fonts_, FontDefinitions, 3);
  }
  // Fonts and picture are released while the back end still runs, and DDUnInit comes last.
  ~Stage() {
    if (ok_) {
      ReleaseFontTable(fonts_, nullptr, 3);
      DDReleaseSurface(&picture_);
    }
    DDUnInit();
  }
  bool Ok() const { return ok_; }
  // Called inside the timed loops, because OpenGL may return from a drawing call before the work
  // is done.
  void Finish() const {
    if (b_.gl) GpuFinish();
  }
  Font& font(int i) { return fonts_[i]; }
  DDSURFACEDATA* picture() { return &picture_; }

 private:
  Backend b_;
  bool ok_ = false;
  // The size must agree with the count 3 passed when the table is created and released.
  Font fonts_[3];
  DDSURFACEDATA picture_;
};

// 30 lines of 40 characters: kana, kanji, full-width Latin and half-width text.
const std::string& Page() {
  // Built on the first call only; later frames get the same string, so joining the lines does not
  // weigh on the timing.
  static const std::string page = [] {
    const std::string line = "吾輩は猫である。名前はまだ無い。ＳＣＯＲＥ 012345 Stage1 ｽﾃｰｼﾞ 表示能力";
    std::string p;
    for (int i = 0; i < 30; ++i) p += line + "\n";
    return p;
  }();
  return page;
}

void BM_TextPage(benchmark::State& state) {
  const Backend& b = kBackends[state.range(0)];
  const int fontIndex = static_cast<int>(state.range(1));
  Stage stage(b);
  if (!stage.Ok()) {
    state.SkipWithError("back end did not start");
    return;
  }
  Font& f = stage.font(fontIndex);
  for (auto _ : state) {
    // Clears the last frame's text, so each pass draws on the same background. The fill is part of
    // the measured time.
    DDFillRect(&BackBuffer, 0, 0, 640, 480, 16);
    f.DrawString(&BackBuffer, 0, 0, Page().c_str());
    stage.Finish();
  }
  // The label follows the pointer the font really holds, not the font's index: null means drawn
  // directly.
  state.SetLabel(Label(b) + (f.m_lpFastFont_Half ? ", through the atlases" : ", drawn directly"));
}

// The order must match kEffectNames, which is indexed by these values. A new effect goes before
// kEffectCount and needs a name there and a case in the switch; EffectArgs then picks it up by
// itself.
enum Effect { kBlur, kMosaic, kColour, kTranslucent, kLens, kRotate, kWave, kSplit, kCircle, kFade, kEffectCount };
const char* const kEffectNames[kEffectCount] = {"blur radius 2", "mosaic 8", "colour change level 2", "translucency",
                                                "lens radius 200", "rotation 30 degrees", "wave", "split", "circle",
                                                "fade"};

void BM_FullScreenEffect(benchmark::State& state) {
  const Backend& b = kBackends[state.range(0)];
  const auto effect = static_cast<Effect>(state.range(1));
  // Checked before a Stage is made, so no back end is started for this pair.
  if (effect == kBlur && !b.gl && b.bpp == 8) {
    state.SkipWithError("no 8-bit blur");
    return;
  }
  Stage stage(b);
  if (!stage.Ok()) {
    state.SkipWithError("back end did not start");
    return;
  }
  DDSURFACEDATA* src = stage.picture();
  PALETTEENTRY work[256];
  // Moves the animated effects on: the wave gets frame * 5 and the split frame % 32, so their
  // passes are not all the same picture.
  int frame = 0;
  for (auto _ : state) {
    switch (effect) {
      case kBlur: DDBlurBlt(&BackBuffer, 0, 0, 640, 480, 2, 2, src, 0, 0, 0); break;
      case kMosaic: DDMosaicBlt(&BackBuffer, 0, 0, 640, 480, 8, src, 0, 0, 0); break;
      case kColour: DDColorChangeBlt(&BackBuffer, 0, 0, 640, 480, src, 0, 0, 0, BasePalette, BlendTable, 200, 2); break;
      case kTranslucent: DDTranslucentBlt(&BackBuffer, 0, 0, 640, 480, src, 0, 0, 1, BlendTable, 128); break;
      case kLens: DDLensBlt(&BackBuffer, 320, 240, 200, 100, src, 320, 240, 0, 0); break;
      case kRotate: DDRotateBlt(&BackBuffer, 320, 240, 640, 480, 320, 240, 30, src, 0, 0, 1); break;
      case kWave: DDWaveBlt(&BackBuffer, 0, 0, 640, 480, 2, 8.0, frame * 5, 2, src, 0, 0, 0, 0); break;
      case kSplit: DDSplitBlt(&BackBuffer, 0, 0, 640, 480, 16, frame % 32, src, 0, 0, 0, 1); break;
      case kCircle: DDCircleBlt(&BackBuffer, 320, 240, 320, 240, 200, 1, src, 320, 240, 0); break;
      // Takes palettes and no surface, so unlike the other cases it does not draw the picture.
      case kFade: DDFadeOut(work, 0, 255, 0, 0, 0, 1, BasePalette, false); break;
      default: break;
    }
    stage.Finish();
    ++frame;
  }
  state.SetLabel(Label(b) + ", " + kEffectNames[effect]);
}

// Five back ends with fonts 1 and 2 give ten runs; font 0 is created but not measured.
void TextArgs(benchmark::internal::Benchmark* bm) {
  for (int b = 0; b < 5; ++b)
    for (int f : {1, 2}) bm->Args({b, f});
}
// Five back ends by ten effects give 50 pairs, of which the software 8-bit blur is skipped.
void EffectArgs(benchmark::internal::Benchmark* bm) {
  for (int b = 0; b < 5; ++b)
    for (int e = 0; e < kEffectCount; ++e) bm->Args({b, e});
}

BENCHMARK(BM_TextPage)->Apply(TextArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullScreenEffect)->Apply(EffectArgs)->Unit(benchmark::kMicrosecond);

}  // namespace
