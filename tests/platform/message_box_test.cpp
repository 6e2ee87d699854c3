// Message boxes: long texts wrapped to the box's width without splitting a double-byte
// character, and the box on screen no wider than the screen (a real GTK box under xvfb-run).
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/encoding.h"
#include "platform/path_layer.h"
#include "support/dialog_driver.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t lf = text.find('\n', start);
    lines.push_back(text.substr(start, lf == std::string::npos ? std::string::npos : lf - start));
    if (lf == std::string::npos) return lines;
    start = lf + 1;
  }
}

// Columns of a line, or -1 when it ends inside a double-byte character.
int Columns(const std::string& line) {
  size_t i = 0;
  while (i < line.size()) {
    if (IsSjisLeadByte(static_cast<unsigned char>(line[i]))) {
      if (i + 1 >= line.size()) return -1;
      i += 2;
    } else {
      ++i;
    }
  }
  return static_cast<int>(i);
}

TEST(WrapBoxText, BreaksLongLinesAtASeparatorOrTheWidth) {
  struct Case {
    const char* name;
    std::string text;
    int columns;
    std::string wrapped;
  };
  const Case cases[] = {
      {"fits", "short text", 10, "short text"},
      {"line feeds stay", "abc\ndef", 3, "abc\ndef"},
      {"at a space, which is dropped", "one two three", 8, "one two\nthree"},
      {"after a path separator, which stays", "data\\stage\\x.rpl4_1", 12, "data\\stage\\\nx.rpl4_1"},
      {"no separator in the second half: at the width", "a bcdefghijkl", 6, "a bcde\nfghijk\nl"},
      // ソ is 0x83 0x5C: its second byte is no separator, and no pair is split at an odd width.
      {"double-byte text at an odd width", "ソソソソ", 5, "ソソ\nソソ"},
      {"mixed widths", "aあいう", 4, "aあ\nいう"},
      {"a width below one double-byte character", "あい", 1, "あ\nい"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WrapBoxText(c.text, c.columns), c.wrapped);
  }
}

// The message of a damaged replay with a deep path: every line fits, nothing is lost, and no
// double-byte character is cut, whatever the width.
TEST(WrapBoxText, KeepsEveryCharacterOfALongMessage) {
  std::string path = "C:\\ゲーム\\";
  for (int i = 0; i < 12; ++i) path += "ソフト表示能力フォルダ" + std::to_string(i) + "\\";
  const std::string text = "ステージファイル " + path + "replay.rpl4_001 の読み込みに失敗しました！";
  for (int columns : {kBoxTextColumns, 31, 17}) {
    SCOPED_TRACE(columns);
    const std::string wrapped = WrapBoxText(text, columns);
    std::string joined;
    for (const std::string& line : Lines(wrapped)) {
      const int width = Columns(line);
      EXPECT_GE(width, 0) << "a line ends inside a character";
      EXPECT_LE(width, columns);
      joined += line;
    }
    // A space may be where a line broke.
    auto spaceless = [](std::string s) {
      std::erase(s, ' ');
      return s;
    };
    EXPECT_EQ(spaceless(joined), spaceless(text));
    EXPECT_EQ(Utf8ToCp932(Cp932ToUtf8(joined)), joined) << "every character still converts";
  }
}

bool FindBox(GtkWidget** box) {
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next)
    if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data))) *box = GTK_WIDGET(w->data);
  g_list_free(windows);
  return *box != nullptr;
}

TEST(MessageBoxOnScreen, ALongMessageFitsTheScreen) {
  if (!UseDisplay()) GTEST_SKIP() << "needs an X server (xvfb-run -a)";
  std::string path;
  for (int i = 0; i < 8; ++i) path += "とても長いフォルダの名前" + std::to_string(i) + "\\";
  const std::string text = "ステージファイル " + path + "replay.rpl4_001 の読み込みに失敗しました！";
  int boxWidth = 0, boxHeight = 0, screenWidth = 0, screenHeight = 0;
  bool seen = false;
  struct Watch {
    int* boxWidth;
    int* boxHeight;
    int* screenWidth;
    int* screenHeight;
    bool* seen;
  } watch{&boxWidth, &boxHeight, &screenWidth, &screenHeight, &seen};
  guint source = g_timeout_add(
      5,
      [](gpointer data) -> gboolean {
        auto* w = static_cast<Watch*>(data);
        GtkWidget* box = nullptr;
        if (!FindBox(&box)) return G_SOURCE_CONTINUE;
        *w->seen = true;
        *w->boxWidth = gtk_widget_get_allocated_width(box);
        *w->boxHeight = gtk_widget_get_allocated_height(box);
        GdkRectangle area{};
        gdk_monitor_get_geometry(gdk_display_get_primary_monitor(gdk_display_get_default()), &area);
        *w->screenWidth = area.width;
        *w->screenHeight = area.height;
        gtk_dialog_response(GTK_DIALOG(box), IDNO);
        return G_SOURCE_REMOVE;
      },
      &watch);
  // A box that never shows would block the call for good.
  ModalDeadline deadline;
  const int answer = PlatformMessageBox(text.c_str(), "エラー", MB_YESNO | MB_ICONERROR);
  if (!seen) g_source_remove(source);
  ASSERT_TRUE(seen) << "no box was shown";
  EXPECT_EQ(answer, IDNO);
  EXPECT_GT(screenWidth, 0);
  EXPECT_LE(boxWidth, screenWidth);
  EXPECT_LE(boxHeight, screenHeight);
  EXPECT_LE(boxWidth, 640) << "the box is not wider than the game's picture";
}

}  // namespace
