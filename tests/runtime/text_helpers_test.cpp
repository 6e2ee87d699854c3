/*
 * Pins down the exact results of small free functions for formatting, Shift-JIS characters, padded
 * numbers, substrings, path names, numbered files, rectangles and sound requests. Many write into
 * a string or buffer owned by the caller, and the path functions return 1 or 0, so some cases
 * check that a failure leaves the buffer as it was. Paths and Shift-JIS meet in one trap: a
 * double-byte character may end in 0x5C, the backslash byte.
 */
#include "runtime/text_helpers.h"
#include "runtime/window_requests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/messages.h"
#include "platform/path_layer.h"
#include "support/test_support.h"

TEST(TextHelpers, FormatCutsAtTheWorkBuffer) {
  std::string s;
  FormatString(s, "%d-%s", 5, "x");
  EXPECT_EQ(s, "5-x");
  AppendFormat(s, "[%03d]", 7);
  EXPECT_EQ(s, "5-x[007]");
  std::string big(6000, 'a');
  FormatString(s, "%s", big.c_str());
  // One place of the work buffer goes to the terminating zero.
  EXPECT_EQ(s.size(), kFormatBuffer - 1);
}

TEST(TextHelpers, ShiftJisCharacters) {
  // The literal is split so that the a is not read as another hex digit of the escape. The pair
  // counts as one character, the a as one and the line feed as none.
  EXPECT_EQ(CountCharacters("\x83\x5C" "a\n"), 2);
  EXPECT_TRUE(IsDoubleByteAt("\x83\x5C"));
  EXPECT_FALSE(IsDoubleByteAt("\x83"));  // lead byte without a trail
  EXPECT_FALSE(IsDoubleByteAt("a\x83"));
  EXPECT_EQ(CountCharacters("エラー"), 3);
}

// With keep 1 the padding is zeros, with 0 it is blanks. The width counts digits only and the sign
// stands in front: -5 in width 3 is a minus, two blanks and the 5. A number wider than its field
// is not cut, and plus also marks 0.
TEST(TextHelpers, PaddedNumbers) {
  struct Case {
    int value, width, keep, plus;
    const char* text;
  } cases[] = {{5, 3, 1, 0, "005"},   {5, 3, 0, 0, "  5"},       {-5, 3, 0, 0, "-  5"}, {0, 3, 0, 0, "  0"},
               {1234, 2, 1, 0, "1234"}, {7, 0, 0, 1, "+7"},      {0, 0, 1, 1, "+0"},
               {2147483647, 0, 1, 0, "2147483647"}, {-2147483647, 12, 1, 0, "-002147483647"}};
  for (const auto& c : cases) {
    std::string s = "old";
    FormatPaddedNumber(s, c.value, c.width, c.keep, c.plus);
    EXPECT_EQ(s, c.text) << c.value << " w" << c.width;
  }
  EXPECT_EQ(CountDigits(0), 1);
  EXPECT_EQ(CountDigits(-999), 3);
  EXPECT_EQ(CountDigits(2147483647), 10);
}

// A start before the text eats into the count: -2 with 4 leaves two characters, -2 with 2 leaves
// none. A negative count means up to the end, while 0 means nothing.
TEST(TextHelpers, Substring) {
  std::string s = "abcdef";
  EXPECT_EQ(Substring(s, 2, 2), "cd");
  EXPECT_EQ(Substring(s, -2, 4), "ab");  // start -2: count becomes 2
  EXPECT_EQ(Substring(s, -2, 2), "");
  EXPECT_EQ(Substring(s, 9, 1), "");
  EXPECT_EQ(Substring(s, 1, 0), "");
  EXPECT_EQ(Substring(s, 4, -1), "ef");
  EXPECT_EQ(Substring(s, 4, 100), "ef");
  // A zero byte ends the text, even though the std::string goes on to length 5.
  EXPECT_EQ(Substring(std::string("ab\0cd", 5), 0, 5), "ab");
}

TEST(TextHelpers, PathNames) {
  char buf[MAX_PATH];
  EXPECT_EQ(ReplaceExtension(buf, "a.b.c", "d"), 1);
  EXPECT_STREQ(buf, "a.b.d");
  // A null extension takes the dot away as well.
  EXPECT_EQ(ReplaceExtension(buf, "a.b.c", nullptr), 1);
  EXPECT_STREQ(buf, "a.b");
  std::strcpy(buf, "keep");
  EXPECT_EQ(ReplaceExtension(buf, "nodot", "x"), 0);
  EXPECT_STREQ(buf, "keep");

  char p[MAX_PATH] = "data\\\x83\x5C\\x.stg4";  // the 0x5C inside the double-byte character is no separator
  StripDirectory(p);
  EXPECT_STREQ(p, "x.stg4");
  // Cutting after the last 0x5C byte would leave an empty name here.
  char q[MAX_PATH] = "dir\\\x83\x5C";
  StripDirectory(q);
  EXPECT_STREQ(q, "\x83\x5C");

  EXPECT_EQ(InsertNumberSuffix(buf, "stage.rpl4", 0, 3), 1);
  EXPECT_STREQ(buf, "stage_03.rpl4");
  EXPECT_EQ(GetExtension(buf, "x.stg4_012"), 1);
  EXPECT_STREQ(buf, "stg4_012");
  // Only the last component has an extension.
  EXPECT_EQ(ReplaceExtension(buf, "game.v2\\x", "stg4"), 0);
  EXPECT_EQ(ReplaceExtension(buf, "..\\x.txt", "stg4"), 1);
  EXPECT_STREQ(buf, "..\\x.stg4");
  std::string r = "a/b.c";
  EXPECT_EQ(RemoveExtensionString(r), 1);
  EXPECT_EQ(r, "a/b");
}

// The given name's extension is exchanged for the wanted one, and the highest three-digit number
// behind it wins, so 012 beats the 007 written after it. The result keeps the folder text and
// letter case of the caller.
TEST(TextHelpers, FindNumberedFileTakesTheHighestNumber) {
  ScopedGameFolder game;
  char out[MAX_PATH] = "unchanged";
  EXPECT_EQ(FindNumberedFile(out, "x.stg4", "stg4"), 0);
  EXPECT_STREQ(out, "unchanged");
  game.WriteFile("x.stg4_000", "a");
  game.WriteFile("x.stg4_012", "b");
  game.WriteFile("x.stg4_007", "c");
  EXPECT_EQ(FindNumberedFile(out, "x.stg4", "stg4"), 1);
  EXPECT_STREQ(out, "x.stg4_012");
  EXPECT_EQ(FindNumberedFile(out, "x.rpl4_693", "stg4"), 1);  // any extension names the stage
  EXPECT_STREQ(out, "x.stg4_012");
  game.WriteFile("data/stg4/Field.stg4_003", "d");
  game.WriteFile("data/stg4/Field.stg4_005", "e");
  game.WriteFile("data/stg4/Field.stg4_05", "not a version");
  EXPECT_EQ(FindNumberedFile(out, "data\\stg4\\field.txt", "stg4"), 1);
  EXPECT_STREQ(out, "data\\stg4\\field.stg4_005");
  // The name on disk has a capital F and forward slashes around it, so FileExists has to match
  // across both differences.
  EXPECT_TRUE(FileExists(out));
}

TEST(TextHelpers, FullAndRelativePaths) {
  ScopedGameFolder game;
  char p[MAX_PATH] = "Report_Game.txt";
  EXPECT_EQ(MakeFullPath(p), 1);
  EXPECT_EQ(std::filesystem::path(p), std::filesystem::current_path() / "Report_Game.txt");
  EXPECT_EQ(MakeRelativePath(p), 1);
  EXPECT_STREQ(p, "Report_Game.txt");
  char rel[MAX_PATH] = "data\\x";
  EXPECT_EQ(MakeRelativePath(rel), 1);
  EXPECT_STREQ(rel, "data\\x");
}

// Edges belong to the rectangle: sharing the corner (10, 10) is an overlap, a gap of 0.5 or 0.1 is
// not.
TEST(TextHelpers, RectanglesTouchingOverlap) {
  RectD a{0, 0, 10, 10};
  EXPECT_TRUE(RectDOverlap(a, RectD{10, 10, 20, 20}));
  EXPECT_FALSE(RectDOverlap(a, RectD{10.5, 0, 20, 10}));
  EXPECT_FALSE(RectDOverlap(a, RectD{0, -5, 10, -0.1}));
}

TEST(TextHelpers, ObjectSoundCodes) {
  CloseRequestProbe probe;  // a main window on this thread receives the sends directly
  // The window procedure below captures nothing, so what it records has to sit in statics. These
  // outlive the test body, hence the reset of calls.
  static int last = -1, calls = 0;
  calls = 0;
  SetWindowProc(probe.Window(), [](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT {
    if (m == WM_USER + 5) {
      last = static_cast<int>(w);
      ++calls;
    }
    return 0;
  });
  RequestObjectSound(0);
  RequestObjectSound(0x10000);  // 0 as a 16-bit code
  EXPECT_EQ(calls, 0);
  // An object sound arrives 16 above its code, 3 as 19, while RequestSound passes its 2 on
  // unchanged.
  RequestObjectSound(3);
  EXPECT_EQ(last, 19);
  RequestSound(2);
  EXPECT_EQ(last, 2);
  EXPECT_EQ(calls, 2);
}
