// The sample project's pictures of play: parallax backgrounds, the status bar, a message window
// at the start of stage 1, a screen shake, a picture and a message at the start of stage 2, and characters
// that flash while invincible after a hit.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "records/common_palette.h"
#include "records/database.h"
#include "records/project_paths.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "sample/sample_parts.h"

namespace {

struct Rgb {
  std::uint8_t r, g, b;
};
constexpr Rgb kKey{255, 0, 255};  // the colour key of the sample palette

// A 24-bit picture written bottom-up.
class Picture24 {
 public:
  Picture24(int w, int h, Rgb fill) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, fill) {}
  void Set(int x, int y, Rgb c) {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[static_cast<size_t>(y) * w_ + x] = c;
  }
  void Fill(int x, int y, int w, int h, Rgb c) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) Set(i, j, c);
  }
  bool Save(const std::string& name) const {
    const int stride = (w_ * 3 + 3) & ~3;
    std::string f = "BM";
    auto le32 = [&f](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) f += static_cast<char>(v >> (8 * i));
    };
    auto le16 = [&f](std::uint16_t v) {
      f += static_cast<char>(v);
      f += static_cast<char>(v >> 8);
    };
    le32(54 + static_cast<std::uint32_t>(stride * h_));
    le32(0);
    le32(54);
    le32(40);
    le32(static_cast<std::uint32_t>(w_));
    le32(static_cast<std::uint32_t>(h_));
    le16(1);
    le16(24);
    le32(0);
    le32(static_cast<std::uint32_t>(stride * h_));
    le32(2835);
    le32(2835);
    le32(0);
    le32(0);
    for (int y = h_ - 1; y >= 0; --y) {
      std::string row(static_cast<size_t>(stride), '\0');
      for (int x = 0; x < w_; ++x) {
        const Rgb& c = px_[static_cast<size_t>(y) * w_ + x];
        row[static_cast<size_t>(x) * 3] = static_cast<char>(c.b);
        row[static_cast<size_t>(x) * 3 + 1] = static_cast<char>(c.g);
        row[static_cast<size_t>(x) * 3 + 2] = static_cast<char>(c.r);
      }
      f += row;
    }
    std::ofstream out(name, std::ios::binary);
    out << f;
    return static_cast<bool>(out);
  }

 private:
  int w_, h_;
  std::vector<Rgb> px_;
};

Rgb Mix(Rgb a, Rgb b, double t) {
  auto m = [t](int x, int y) { return static_cast<std::uint8_t>(x + (y - x) * t); };
  return Rgb{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// Far layer: a sky from deep to pale blue with a few clouds; it tiles seamlessly across.
Picture24 Sky() {
  Picture24 p(640, 480, kKey);
  for (int y = 0; y < 480; ++y) p.Fill(0, y, 640, 1, Mix(Rgb{40, 90, 200}, Rgb{170, 215, 250}, y / 479.0));
  const int clouds[][3] = {{80, 70, 30}, {300, 120, 40}, {520, 60, 26}, {430, 190, 22}};
  for (const auto& c : clouds)
    for (int j = -c[2]; j <= c[2]; ++j)
      for (int i = -3 * c[2]; i <= 3 * c[2]; ++i)
        if (i * i / 9 + j * j <= c[2] * c[2]) p.Set((c[0] + i + 640) % 640, c[1] + j, Rgb{245, 248, 255});
  return p;
}

// Near layer: green hills along the bottom; everything above them is transparent.
Picture24 Hills() {
  Picture24 p(640, 480, kKey);
  for (int x = 0; x < 640; ++x) {
    const double a = 2 * 3.14159265358979 * x / 640;
    const int top = 330 + static_cast<int>(40 * std::sin(a) + 20 * std::sin(3 * a));
    for (int y = top; y < 480; ++y) p.Set(x, y, Mix(Rgb{90, 170, 80}, Rgb{40, 100, 50}, (y - top) / 150.0));
  }
  return p;
}

// Far layer of the cave: dark rock with hanging stone, lighter toward a glow at the bottom.
Picture24 CaveBack() {
  Picture24 p(640, 480, Rgb{20, 18, 30});
  for (int y = 0; y < 480; ++y) p.Fill(0, y, 640, 1, Mix(Rgb{18, 16, 28}, Rgb{60, 48, 70}, y / 479.0));
  for (int x = 0; x < 640; ++x) {
    const double a = 2 * 3.14159265358979 * x / 640;
    const int drop = 40 + static_cast<int>(30 * std::fabs(std::sin(5 * a)) + 18 * std::sin(13 * a));
    for (int y = 0; y < drop; ++y) p.Set(x, y, Mix(Rgb{50, 44, 62}, Rgb{28, 24, 38}, y / double(drop)));
    const int rise = 420 - static_cast<int>(40 * std::fabs(std::sin(4 * a + 1)) + 10 * std::sin(11 * a));
    for (int y = rise; y < 480; ++y) p.Set(x, y, Mix(Rgb{56, 50, 70}, Rgb{30, 26, 40}, (y - rise) / 80.0));
  }
  // a few glowing crystals
  const int crystals[][2] = {{90, 200}, {260, 140}, {420, 260}, {560, 180}};
  for (const auto& c : crystals)
    for (int j = 0; j < 14; ++j)
      for (int i = -(j / 3); i <= j / 3; ++i)
        p.Set(c[0] + i, c[1] + j, Mix(Rgb{120, 220, 255}, Rgb{40, 90, 160}, j / 14.0));
  return p;
}

// Near layer of the cave: dark columns of stone in front of the far wall, open between them.
Picture24 CaveNear() {
  Picture24 p(640, 480, kKey);
  const int columns[][2] = {{40, 26}, {250, 18}, {470, 30}};
  for (const auto& c : columns)
    for (int y = 0; y < 480; ++y) {
      const int half = c[1] + static_cast<int>(6 * std::sin(y / 23.0 + c[0]));
      for (int i = -half; i <= half; ++i)
        p.Set(c[0] + i, y, Mix(Rgb{44, 38, 56}, Rgb{22, 20, 30}, (i + half) / (2.0 * half + 1)));
    }
  return p;
}

// Far layer of the castle: a stone hall with arched windows on a night sky.
Picture24 CastleBack() {
  Picture24 p(640, 480, Rgb{40, 40, 52});
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const int row = y / 16, shift = (row % 2) * 16;
      const bool mortar = y % 16 == 0 || (x + shift) % 32 == 0;
      p.Set(x, y, mortar ? Rgb{28, 28, 38} : Mix(Rgb{66, 64, 80}, Rgb{46, 44, 58}, ((x / 32 + row) % 3) / 2.0));
    }
  for (int k = 0; k < 4; ++k) {
    const int wx = 40 + k * 160, wy = 120;
    for (int y = 0; y < 140; ++y)
      for (int x = 0; x < 60; ++x) {
        const int dx = x - 30, dy = y - 30;
        if (y < 30 && dx * dx + dy * dy > 900) continue;
        p.Set(wx + x, wy + y, Mix(Rgb{20, 30, 80}, Rgb{50, 70, 140}, y / 140.0));
      }
    p.Fill(wx + 28, wy, 4, 140, Rgb{30, 30, 40});
    p.Fill(wx - 4, wy + 140, 68, 6, Rgb{90, 88, 104});
    // a torch between the windows
    const int tx = wx + 110, ty = 200;
    p.Fill(tx, ty, 6, 24, Rgb{90, 60, 30});
    for (int j = 0; j < 14; ++j)
      p.Fill(tx + 3 - (14 - j) / 4, ty - j, (14 - j) / 2 + 1, 1, Mix(Rgb{255, 240, 120}, Rgb{240, 90, 20}, j / 14.0));
  }
  return p;
}

// The picture of stage 2: a framed notice board.
Picture24 Board() {
  Picture24 p(200, 80, Rgb{120, 70, 30});
  p.Fill(6, 6, 188, 68, Rgb{240, 220, 160});
  for (int i = 0; i < 5; ++i) p.Fill(24 + 32 * i, 30, 20, 20, Rgb{200, 60, 40});
  return p;
}

CommandRecord Command(int kind, std::vector<int32_t> params, const char* text = "") {
  CommandRecord c;
  c.kind = static_cast<int8_t>(kind);
  c.params = std::move(params);
  c.text = text;
  c.Normalize();
  return c;
}

// A flow run once before the stage starts.
FlowRecord StartFlow(std::vector<CommandRecord> commands) {
  FlowRecord f;
  f.trigger = 18;
  f.commands = std::move(commands);
  return f;
}

BackgroundLayer Layer(const char* file, double factorX) {
  BackgroundLayer b;
  b.colourFill = 0;
  b.pictureFile = file;
  b.factorX = factorX;
  b.factorY = 0.0;
  return b;
}

bool EditStage(const std::string& file, const std::vector<BackgroundLayer>& backgrounds,
               const std::vector<CommandRecord>& startCommands) {
  StageData stage;
  if (!stage.LoadFile(file)) {
    std::fprintf(stderr, "cannot read back %s\n", file.c_str());
    return false;
  }
  stage.backgrounds = backgrounds;
  stage.showStatusBar = 1;
  for (CharacterDefinition& c : stage.placedCharacters) {
    if (c.operatedBy != 0 || startCommands.empty()) continue;
    // The placed hero keeps the palette hero's flows and adds the stage's start.
    if (c.inheritFlags.size() > 36) c.inheritFlags[36] = 0;
    c.InheritFromPalette();
    c.flows.push_back(StartFlow(startCommands));
  }
  if (!stage.SaveFile(file)) {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    return false;
  }
  return true;
}

bool WriteDrawingParts() {
  if (!MakeSampleFolder("bmp/back") || !MakeSampleFolder("bmp/picture")) return false;
  if (!Sky().Save("bmp/back/Sky.bmp") || !Hills().Save("bmp/back/Hills.bmp") || !Board().Save("bmp/picture/sky.bmp") ||
      !CaveBack().Save("bmp/back/Cave.bmp") || !CaveNear().Save("bmp/back/CaveNear.bmp") ||
      !CastleBack().Save("bmp/back/Castle.bmp")) {
    std::fprintf(stderr, "cannot write the background pictures\n");
    return false;
  }
  // A horizontal shake (amplitude 6, three swings in one second) for stage 2.
  ProjectDatabaseTables db;
  db.SetDefaults();
  for (int t = 0; t < kDatabaseTableCount; ++t) {
    std::string path = DatabaseTablePath(t);
    path.replace(0, 4, "default");
    if (!LoadDatabaseTable(db, t, path)) {
      std::fprintf(stderr, "cannot read back %s\n", path.c_str());
      return false;
    }
  }
  db.ScrEffect.resize(2);
  db.ScrEffect[1].type = 2;
  db.ScrEffect[1].name = "ゆれ";
  db.ScrEffect[1].params[0] = 10, db.ScrEffect[1].params[1] = 6, db.ScrEffect[1].params[2] = 3;
  if (!SaveDatabase(db, "default\\database")) return false;

  // The hero and the slime flash while they are invincible after a hit (a draw colour, where
  // the graphics layer has draw colours).
  for (size_t i : {size_t{1}, size_t{2}})
    if (i < CommonPalette.characters.size()) CommonPalette.characters[i].flashNumber = 1;
  if (!CommonPalette.SaveFile(PathTable[kPathCommonPalette + 1])) {
    std::fprintf(stderr, "cannot write the common palette\n");
    return false;
  }
  SystemDataRecord system;
  if (!system.LoadFile("default\\System.dat")) {
    std::fprintf(stderr, "cannot read back default/System.dat\n");
    return false;
  }
  system.direct3DGraphicLookup = 1;
  if (!system.SaveFile("default\\System.dat")) return false;

  // Stage 1: a message window at the screen's centre for four seconds, in the font's window.
  std::vector<int32_t> message(17, 0);
  message[4] = -96;  // above the centre
  message[5] = 1;    // kept on the screen
  message[6] = 2;    // shown for a time
  message[7] = 40;   // four seconds
  message[14] = 1;   // in a window that opens
  const std::vector<CommandRecord> stage1 = {Command(19, message, "ようこそ！　右のゴールの旗をめざそう")};
  // Stage 2: the shake, and the notice board fixed near the top of the screen for five seconds.
  std::vector<int32_t> picture(14, 0);
  picture[0] = 1;     // Picture 1
  picture[1] = 0;     // screen centre
  picture[5] = -150;  // above it
  picture[6] = 1;     // in front of the stage
  picture[7] = 100;   // unscaled
  picture[8] = 2;     // for a time
  picture[9] = 50;
  picture[11] = 1;  // fixed on the screen
  // Stage 2 also opens with a message window of its own, below the board.
  std::vector<int32_t> warning = message;
  warning[4] = 64;
  const std::vector<CommandRecord> stage2 = {
      Command(30, {1, 0, 0}), Command(31, picture),
      Command(19, warning, "洞窟の中では大砲に気をつけて！　ボタン２でうち落とせる")};
  // Meadows have the sky and hills, the cave and the castle their own walls.
  const std::vector<BackgroundLayer> meadow = {Layer("bmp\\back\\Sky.bmp", 0.1), Layer("bmp\\back\\Hills.bmp", 0.4)};
  const std::vector<BackgroundLayer> cave = {Layer("bmp\\back\\Cave.bmp", 0.2), Layer("bmp\\back\\CaveNear.bmp", 0.5)};
  const std::vector<BackgroundLayer> castle = {Layer("bmp\\back\\Castle.bmp", 0.3)};
  bool ok = EditStage(SampleStoryLayouts()[0].file, meadow, stage1) &&
            EditStage(SampleStoryLayouts()[1].file, cave, stage2) &&
            EditStage(SampleStoryLayouts()[2].file, castle, {});
  for (const SampleStageLayout& layout : SampleChallengeLayouts())
    ok = ok && EditStage(layout.file, layout.music == kSampleBgmCastle ? castle : meadow, {});
  return ok;
}

const SamplePart drawingPart(60, "backgrounds, status bar, message, screen effect and picture", &WriteDrawingParts);

}  // namespace
