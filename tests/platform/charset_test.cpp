#include <gtest/gtest.h>

#include <string>

#include "platform/encoding.h"

// Program literals must be the same bytes as the data files' Shift-JIS.
TEST(Charset, JapaneseLiteralsAreCodePage932Bytes) {
  EXPECT_EQ(std::string("エラー"), std::string("\x83\x47\x83\x89\x81\x5B"));
  EXPECT_EQ(std::string("～"), std::string("\x81\x60"));
  EXPECT_EQ(std::string("ソ"), std::string("\x83\x5C"));  // trail byte 0x5C
  EXPECT_EQ(std::string("\\"), std::string("\x5C"));
}

TEST(Charset, ConversionRoundTripsAndReplacesBadBytes) {
  EXPECT_EQ(Cp932ToUtf8("\x83\x47\x83\x89\x81\x5B"), "\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC");
  EXPECT_EQ(Utf8ToCp932(Cp932ToUtf8("ソフト\\a")), "ソフト\\a");
  // A lone lead byte at the end and an invalid pair never crash and show U+FFFD.
  EXPECT_EQ(Cp932ToUtf8("a\x83"), "a\xEF\xBF\xBD");
  EXPECT_NE(Cp932ToUtf8("\xFF\xFFz").find("z"), std::string::npos);
  EXPECT_EQ(Utf8ToCp932("\xE2\x98\x83!"), "?!");  // a snowman has no CP932 code
}
