// The sample's menus: the title, map-menu and options items drawn as text, rankings in every
// game kind but replays, and the menu pictures the screens read from the accessory and word
// sheets (cursors, signs, the map hero, the lives icon, the result and game-over banners),
// drawn over the generic tiles that the picture part wrote. Each screen's music is the system
// data's screen music list (title, world map, challenge, options).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "records/database.h"
#include "records/record_base.h"
#include "records/system_data.h"
#include "sample/sample_parts.h"

namespace {

// Indices of the sample palette (see the picture part).
constexpr int kKey = 0, kBlack = 1, kWhite = 2, kRed = 3, kGreen = 4, kBlue = 5, kYellow = 6, kGrey = 8, kSky = 15;

// An 8-bit bottom-up bitmap file, edited in place.
class Bitmap8 {
 public:
  bool Load(const std::string& path) {
    path_ = path;
    std::ifstream in(path, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytes_.size() < 54 || bytes_[0] != 'B' || bytes_[1] != 'M' || Int(28, 2) != 8) return false;
    offset_ = Int(10, 4);
    w_ = Int(18, 4);
    h_ = Int(22, 4);
    stride_ = (w_ + 3) & ~3;
    return h_ > 0 && offset_ + static_cast<size_t>(stride_) * h_ <= bytes_.size();
  }
  bool Save() const {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
    return static_cast<bool>(out);
  }
  void Set(int x, int y, int c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    bytes_[offset_ + static_cast<size_t>(h_ - 1 - y) * stride_ + x] = static_cast<unsigned char>(c);
  }
  void Rect(int x, int y, int w, int h, int c) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) Set(i, j, c);
  }
  // Rows of '#' (colour) and '.' (transparent) scaled by s from (x, y).
  void Shape(int x, int y, int s, const std::vector<const char*>& rows, int c) {
    for (size_t j = 0; j < rows.size(); ++j)
      for (size_t i = 0; rows[j][i]; ++i)
        Rect(x + static_cast<int>(i) * s, y + static_cast<int>(j) * s, s, s, rows[j][i] == '#' ? c : kKey);
  }
  // Capital letters and digits of a 3x5 font, each cell scaled by s.
  void Text(int x, int y, int s, const char* text, int c) {
    for (int k = 0; text[k]; ++k) {
      const char* g = Glyph(text[k]);
      for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 3; ++i)
          if (g[j * 3 + i] == '1') Rect(x + (k * 4 + i) * s, y + j * s, s, s, c);
    }
  }

 private:
  int Int(size_t at, int n) const {
    int v = 0;
    for (int i = n - 1; i >= 0; --i) v = v * 256 + bytes_[at + static_cast<size_t>(i)];
    return v;
  }
  static const char* Glyph(char c) {
    switch (c) {
      case 'A': return "010101111101101";
      case 'C': return "011100100100011";
      case 'E': return "111100110100111";
      case 'G': return "011100101101011";
      case 'L': return "100100100100111";
      case 'M': return "101111111101101";
      case 'O': return "010101101101010";
      case 'P': return "110101110100100";
      case 'R': return "110101110101101";
      case 'S': return "011100010001110";
      case 'T': return "111010010010010";
      case 'V': return "101101101101010";
      case 'Y': return "101101010010010";
      case '0': return "111101101101111";
      case '1': return "010110010010111";
      case '2': return "110001010100111";
      case '3': return "110001010001110";
      case '4': return "101101111001001";
      case '5': return "111100110001110";
      case '6': return "011100111101111";
      case '7': return "111001010010010";
      case '8': return "111101111101111";
      case '9': return "111101111001110";
      default: return "000000000000000";
    }
  }
  std::string path_;
  std::vector<unsigned char> bytes_;
  size_t offset_ = 0;
  int w_ = 0, h_ = 0, stride_ = 0;
};

const std::vector<const char*> kArrow = {"#.......", "##......", "###.....", "####....",
                                         "####....", "###.....", "##......", "#......."};
const std::vector<const char*> kStar = {"...#....", "...#....", "#######.", ".#####..",
                                        "..###...", ".##.##..", "##...##.", "........"};
const std::vector<const char*> kCoin = {"..####..", ".##..##.", "##.##.##", "##.##.##",
                                        "##.##.##", "##.##.##", ".##..##.", "..####.."};
const std::vector<const char*> kHeart = {"........", ".##.##..", "#######.", "#######.",
                                         ".#####..", "..###...", "...#....", "........"};
// The map hero: a round head over a body, two steps.
const std::vector<const char*> kHeroA = {"..####..", ".######.", ".#.##.#.", ".######.",
                                         "..####..", ".######.", ".#....#.", "##....##"};
const std::vector<const char*> kHeroB = {"..####..", ".######.", ".#.##.#.", ".######.",
                                         "..####..", ".######.", "..#..#..", "..#..#.."};

bool DrawAccessories() {
  Bitmap8 sheet;
  if (!sheet.Load("bmp/Accessory.bmp")) {
    std::fprintf(stderr, "cannot read bmp/Accessory.bmp\n");
    return false;
  }
  sheet.Shape(0, 0, 4, kArrow, kWhite);    // 32x32 cursor
  sheet.Shape(64, 0, 2, kArrow, kWhite);   // 16x16 cursor
  sheet.Shape(80, 0, 2, kArrow, kYellow);  // the chosen slot's sign
  sheet.Shape(96, 0, 4, kStar, kYellow);   // cleared sign
  sheet.Shape(0, 48, 2, kHeart, kRed);     // lives icon
  sheet.Shape(16, 48, 2, kStar, kYellow);  // new-record sign
  // Status bar icons: total score, score, HP, SP, lives; then the two gauges (frame, full, low).
  sheet.Shape(0, 32, 2, kStar, kYellow);
  sheet.Shape(16, 32, 2, kCoin, kYellow);
  sheet.Shape(32, 32, 2, kHeart, kRed);
  sheet.Shape(48, 32, 2, kStar, kBlue);
  sheet.Shape(64, 32, 2, kHeroA, kGreen);
  for (int column : {0, 64}) {
    sheet.Rect(column, 128, 50, 16, kKey);
    sheet.Rect(column, 131, 50, 10, kBlack);
    sheet.Rect(column + 1, 132, 48, 8, kGrey);
    sheet.Rect(column, 144, 50, 16, kKey);
    sheet.Rect(column + 1, 132 + 12, 48, 8, column == 0 ? kGreen : kBlue);
    sheet.Rect(column, 160, 50, 16, kKey);
    sheet.Rect(column + 1, 132 + 28, 48, 8, kRed);
  }
  // Map hero rows: down (0,64), up (64,64), left (64,96), right (0,96); two frames each.
  const int colours[4] = {kBlue, kGreen, kSky, kRed};
  const int where[4][2] = {{0, 64}, {64, 64}, {64, 96}, {0, 96}};
  for (int f = 0; f < 4; ++f) {
    sheet.Shape(where[f][0], where[f][1], 4, kHeroA, colours[f]);
    sheet.Shape(where[f][0] + 32, where[f][1], 4, kHeroB, colours[f]);
  }
  return sheet.Save();
}

bool DrawBanners() {
  Bitmap8 sheet;
  if (!sheet.Load("bmp/Word.bmp")) {
    std::fprintf(stderr, "cannot read bmp/Word.bmp\n");
    return false;
  }
  // The play scene copies each banner as a cell of the sheet: the word is drawn as large as it
  // fits inside its cell with a margin, and centred there.
  auto banner = [&](int x, int y, int w, const char* text) {
    constexpr int kHeight = 32, kMargin = 2;
    const int letters = static_cast<int>(std::strlen(text));
    int scale = 6;
    while (scale > 1 && (letters * 4 - 1) * scale > w - 2 * kMargin) --scale;
    const int width = (letters * 4 - 1) * scale, height = 5 * scale;
    sheet.Rect(x, y, w, kHeight, kKey);
    sheet.Text(x + (w - width) / 2, y + (kHeight - height) / 2, scale, text, kYellow);
  };
  banner(0, 0, 128, "STAGE");
  banner(0, 32, 128, "REPLAY");
  banner(160, 0, 80, "GO");
  banner(0, 64, 128, "CLEAR");
  banner(0, 96, 144, "GAME OVER");
  // Digits: the stage number of the banner (row 128) and the time left (row 160).
  for (int d = 0; d <= 9; ++d) {
    char digit[2] = {static_cast<char>('0' + d), 0};
    sheet.Rect(32 * d, 128, 32, 32, kKey);
    sheet.Text(32 * d + 7, 129, 6, digit, kYellow);
    sheet.Rect(32 * d, 160, 32, 32, kKey);
    sheet.Text(32 * d + 11, 167, 4, digit, kBlack);
    sheet.Text(32 * d + 10, 166, 4, digit, kWhite);
  }
  return sheet.Save();
}

bool WriteMenus() {
  WriteVersion = kCurrentDataVersion;
  // Saving checks the screens' music against the live Bgm table.
  if (!LoadDatabaseTable(ProjectDatabase, kTableBgm, "default\\database\\Bgm.dat")) {
    std::fprintf(stderr, "cannot read back default/database/Bgm.dat\n");
    return false;
  }
  SystemDataRecord system;
  if (!system.LoadFile("default\\System.dat")) {
    std::fprintf(stderr, "cannot read back default/System.dat\n");
    return false;
  }
  // The game-mode sheet holds no words: the title menu is drawn as text.
  system.pictureTitleMenu = 0;
  for (int kind = 0; kind < 3 && kind < static_cast<int>(system.rankingSettings.size()); ++kind) {
    system.rankingSettings[static_cast<size_t>(kind)].rankingsOn = 1;
    system.rankingSettings[static_cast<size_t>(kind)].categories.assign(5, 1);
  }
  // Title, world map, challenge and options each play their own song of the Bgm table.
  system.screenMusic = {1, 2, 4, 5};
  system.screenMusicLoop = {1, 1, 1, 1};
  // The hero has no special points: the status bar shows score, HP (red at its last point) and
  // lives.
  if (system.statusItems.size() > 3) {
    system.statusItems[2].warningThreshold = 1;
    system.statusItems[3].shown = 0;
  }
  // The options screen shows right of row i the value of option i (palette set, music, sound
  // volume, entry mode, ranking name, back): the labels name those values.
  static const char* const kOptionLabels[6] = {"256色パレット",    "BGM",   "効果音の音量", "ランキング登録",
                                               "ランキング登録名", "もどる"};
  system.optionsMenu.clear();
  for (const char* label : kOptionLabels) system.optionsMenu.emplace_back(1, label);
  system.livesOnWorldMap = 1;
  system.bestScoreOnWorldMap = 1;
  system.totalScoreOnMapMenu = 1;
  system.challengeHighScores = 1;
  system.challengeTotalScore = 1;
  if (!system.SaveFile("default\\System.dat")) {
    std::fprintf(stderr, "cannot write default/System.dat\n");
    return false;
  }
  return DrawAccessories() && DrawBanners();
}

const SamplePart menusPart(35, "menus, rankings and their pictures", &WriteMenus);

}  // namespace
