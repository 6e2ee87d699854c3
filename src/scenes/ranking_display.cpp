#include "scenes/ranking_display.h"

#include <algorithm>

#include "runtime/program_state.h"
#include "runtime/window_requests.h"
#include "scene/scene_manager.h"
#include "gfx/dd_blit.h"
#include "gfx/font.h"
#include "gfx/surface_table.h"
#include "records/stage_data.h"
#include "records/system_data.h"
#include "runtime/checked_access.h"
#include "records/system_ini.h"
#include "runtime/text_helpers.h"
#include "scenes/menu_cursor.h"
#include "scenes/rankings.h"

// 12345 splits into 12345 / 6000 = 2 minutes, 123 % 60 = 3 seconds and 45 hundredths, giving
// "02:03.45". Division truncates towards zero, so minutes and seconds each carry their own sign:
// -12345 gives "-02:-03.45".
void FormatCentiseconds(std::string& out, int32_t v) {
  auto part = [](int32_t n) {
    std::string s;
    FormatPaddedNumber(s, n < 0 ? -n : n, 2, 1, 0);
    return n < 0 ? "-" + s : s;
  };
  std::string hundredths;
  FormatPaddedNumber(hundredths, v % 100 < 0 ? -(v % 100) : v % 100, 2, 1, 0);
  FormatString(out, "%s:%s.%s", part(v / 6000).c_str(), part((v / 100) % 60).c_str(), hundredths.c_str());
}

namespace {
// Font 1's extra text option is off while names (and the English caption) are drawn.
struct TextOptionOff {
  // The destructor puts this value back, so the block in which the object lives sets how long the
  // option stays off.
  int saved;
  TextOptionOff() : saved(Fonts[1].m_bSymbol) { Fonts[1].m_bSymbol = 0; }
  ~TextOptionOff() { Fonts[1].m_bSymbol = saved; }
};
}  // namespace

void DrawRankingTable(RankingTable& table, DDSURFACEDATA* surface, int x, int y, int c, int row) {
  Font& font = Fonts[1];
  font.DrawWindow(surface, x + 1, y + 1, 270, 350);
  const std::string& caption = CheckedAt(SystemData.MessageTable, 5 + std::clamp(c, 0, 4));
  if (SystemIni.English) {
    TextOptionOff off;
    font.DrawStringF(surface, x, y, "Ranking     %s", caption.c_str());
  } else {
    font.DrawStringF(surface, x, y, "ランキング    %s", caption.c_str());
  }
  // The first entry's digit count sets the width of the value column.
  const int w = c == RANKING_CLEAR_TIME ? 8 : table.entries.empty() ? 1 : CountDigits(table.entries[0].score);
  for (size_t i = 0; i < table.entries.size(); ++i) {
    const RankingEntry& e = table.entries[i];
    // An unused entry is skipped but keeps its line, because yi follows from the index.
    if (!e.used) continue;
    const int yi = y + 16 * static_cast<int>(i + 1);
    font.DrawStringF(surface, x + 16, yi, "%d", static_cast<int>(i + 1));
    {
      TextOptionOff off;
      font.DrawStringF(surface, x + 64, yi, "%s", e.name.c_str());
    }
    if (c == RANKING_CLEAR_TIME) {
      std::string time;
      FormatCentiseconds(time, e.score);
      font.DrawStringF(surface, x + 144, yi, "%s", time.c_str());
    } else {
      const int d = CountDigits(e.score);
      // Aligns numbers on the right. With w = 5, a value of five digits starts at x + 144 and one
      // of three digits at x + 176, so both end at the same column.
      font.DrawStringF(surface, x + 16 * (w - d + 9), yi, "%d", e.score);
    }
  }
  // The hint is shown when there is another category to switch to, the same test RankingViewLoop
  // makes before stepping. It is centred on x + 136, on the line after the last entry.
  if (CountEnabledRankings(SystemData, SceneManager.GameKind) > 1) {
    const std::string& hint = CheckedAt(SystemData.MessageTable, 24);
    const int n = CountCharacters(hint.c_str());
    font.DrawString(surface, x + 136 - 8 * n, y + 16 + 16 * static_cast<int>(table.entries.size()), hint.c_str());
  }
  // The caption takes the first line, so the mark for row 0 belongs at y + 16.
  if (row != -1) DDBltFast(surface, x, y + 16 * (row + 1), 16, 16, &SurfaceTable[49], 16, 48, 1);
}

void DrawRanking(RankingFileRecord& file, DDSURFACEDATA* surface, int x, int y, int category, int row) {
  if (file.tables.empty()) return;
  DrawRankingTable(CheckedAt(file.tables, category), surface, x, y, category, row);
}

// A category beyond the end of either switch list counts as off. The stage's switch is needed even
// in test play.
bool ResultPanelLineShown(int i) {
  const bool stageOn = i < static_cast<int>(CurrentStage.rankingSwitches.size()) && CurrentStage.rankingSwitches[i];
  const RankingSettings& settings = CheckedAt(SystemData.rankingSettings, SceneManager.GameKind);
  const bool kindOn = i < static_cast<int>(settings.categories.size()) && settings.categories[i];
  return stageOn && (TestPlay || kindOn);
}

// Works in two passes: the first counts the shown lines and finds the widest caption and value,
// the second draws. Both must use the same line test, or the window would not fit its contents.
void DrawResultPanel(DDSURFACEDATA* surface, int x, int y, const int32_t positions[5], const int32_t values[5]) {
  int shown = 0, w = 1, n = 1;
  for (int i = 0; i < 5; ++i) {
    if (!ResultPanelLineShown(i)) continue;
    ++shown;
    w = std::max(w, CountCharacters(CheckedAt(SystemData.MessageTable, 5 + i).c_str()));
    n = std::max(n, i == RANKING_CLEAR_TIME ? 8 : CountDigits(values[i]));
  }
  if (!shown) return;
  Font& font = Fonts[1];
  // The 3 extra columns are the margin, the gap and the right edge. With w = 4 and n = 8 the
  // window is 240 wide, and the value runs from x + 96 to x + 224.
  font.DrawWindow(surface, x, y, (n + w + 3) * 16, shown * 16);
  int k = 0;
  for (int i = 0; i < 5; ++i) {
    if (!ResultPanelLineShown(i)) continue;
    // k counts shown lines, so a hidden category leaves no gap.
    const int rowY = y + 16 * k++;
    font.DrawStringF(surface, x + 16, rowY, "%s", CheckedAt(SystemData.MessageTable, 5 + i).c_str());
    if (i == RANKING_CLEAR_TIME) {
      std::string time;
      FormatCentiseconds(time, values[i]);
      font.DrawStringF(surface, x + 16 * w + 32, rowY, "%s", time.c_str());
    } else {
      font.DrawStringF(surface, x + 16 * w + 32, rowY, "%d", values[i]);
    }
    if (positions[i] != -1) DDBltFast(surface, x, rowY, 16, 16, &SurfaceTable[49], 16, 48, 1);
  }
}
