#include "play/message_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct EscapeCase {
  const char* text;
  const char* expected;
};

class MessageTextTest : public ::testing::Test {
 protected:
  MessageTextTest() : common(256, 0), stage(255, 0) {
    common[3] = 42;
    common[5] = 5;
    common[7] = 0;
    common[255] = 123;
    stage[10] = -7;
    stage[1] = 999999;
  }
  std::string Expand(const std::string& s) {
    std::string t = s;
    ExpandMessageText(t, common, stage);
    return t;
  }
  std::vector<std::int32_t> common, stage;
};

TEST_F(MessageTextTest, EscapesAreReplacedByTheirFormattedValue) {
  const EscapeCase cases[] = {
      {"#C3_4Z.", "0042"},
      {"#S10_3.", "-  7"},
      {"#C3", "42"},
      {"#c5", "5"},
      {"#C3_4.", "  42"},
      {"#C3_P.", "+42"},
      {"#S10_P3.", "-  7"},   // the plus sign is for non-negative values only
      {"#C7_3.", "  0"},      // the last digit stays even when it is a zero
      {"#C7_3Z.", "000"},
      {"#C3_19Z.", "000000042"},  // the last width digit wins
      {"#C3_1.", "42"},          // a width below the digits does not cut
      {"#S1_3.", "999999"},
      {"#3C.", "42"},            // the letter may follow the digits
      {"#C3S.", "42"},           // C wins over S
      {"HP #C3 left", "HP 42 left"},
      {"#C3,#C5.", "42,5"},      // a closing character other than '.' stays
      {"#C255.", "123"},
      // Every digit belongs to the number, leading zeros too.
      {"#C0003.", "42"},
      {"#S010_3.", "-  7"},
      {"#C00000000000000000000000255.", "123"},
      {"#C0000000000000000000000003_4Z.", "0042"},
  };
  for (const EscapeCase& c : cases) EXPECT_EQ(Expand(c.text), c.expected) << c.text;
}

TEST_F(MessageTextTest, InvalidEscapesStayAsWritten) {
  const char* cases[] = {
      "#12.",      // neither C nor S
      "#C.",       // no number
      "#C0.",      // below 1
      "#C256.",    // above 255
      "#S255.",    // the stage has no variable 255
      "#C000.",    // all zeros: 0
      "#C2550.",   // the fourth digit takes it past 255
      "#C99999999999999999999.",  // would overflow an int
      "#C00000000000000000000256.",
      "# C3",
      "#",
  };
  for (const char* c : cases) EXPECT_EQ(Expand(c), c) << c;
}

TEST_F(MessageTextTest, DoubleByteCharactersAreSkippedAsPairs) {
  // 0x81 0x94 is the full-width '#': its trail byte is not an escape start.
  std::string fullWidthHash = "\x81\x94" "C3";
  EXPECT_EQ(Expand(fullWidthHash), fullWidthHash);
  // A pair before an escape does not swallow it.
  EXPECT_EQ(Expand("\x83\x5C#C3."), "\x83\x5C" "42");
}

TEST_F(MessageTextTest, ScanningGoesOnAfterTheInsertedText) {
  common[4] = 35;  // '#' would look like an escape start if rescanned; values are digits only
  EXPECT_EQ(Expand("#C3_2.#C4_2."), "4235");
  EXPECT_EQ(Expand("##C3."), "#42");
}

}  // namespace
