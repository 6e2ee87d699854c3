/*
 * Scans a message text once from left to right and swaps each usable variable escape for the
 * formatted value. The scan steps over two-byte characters as pairs, reads an escape up to the
 * first character that does not fit, and then either replaces it or leaves it standing.
 * FormatEscapeValue builds the digits and the sign.
 */
#include "play/message_text.h"

#include <cstdlib>

namespace {

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool IsTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr int kLowestNumber = 1, kHighestNumber = 255;

}  // namespace

std::string FormatEscapeValue(std::int32_t value, int width, bool keepZeros, bool plus) {
  // Widened first, because the lowest 32-bit value has no positive counterpart in 32 bits.
  long long magnitude = std::llabs(static_cast<long long>(value));
  std::string digits = std::to_string(magnitude);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
  if (!keepZeros) {
    // Stops before the last digit, so 0 at width 3 still shows as two blanks and "0". The sign
    // goes in front of the blanks: -5 at width 3 gives "-", two blanks, "5".
    for (size_t i = 0; i + 1 < digits.size() && digits[i] == '0'; ++i) digits[i] = ' ';
  }
  if (value < 0) return "-" + digits;
  if (plus) return "+" + digits;
  return digits;
}

void ExpandMessageText(std::string& text, const std::vector<std::int32_t>& common,
                       const std::vector<std::int32_t>& stage) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (IsLeadByte(c) && i + 1 < text.size() && IsTrailByte(static_cast<unsigned char>(text[i + 1]))) {
      i += 2;
      continue;
    }
    if (c != '#') {
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool formatPart = false, isCommon = false, isStage = false, keepZeros = false, plus = false;
    int width = 0, numberDigits = 0;
    // Every digit counts, leading zeros too; past the highest number the value stays above it,
    // so a long run of digits cannot overflow.
    int number = 0;
    for (; j < text.size(); ++j) {
      char e = text[j];
      if (!formatPart) {
        if (IsDigit(e)) {
          ++numberDigits;
          if (number <= kHighestNumber) number = number * 10 + (e - '0');
        } else if (e == 'C' || e == 'c') {
          isCommon = true;
        } else if (e == 'S' || e == 's') {
          isStage = true;
        } else if (e == '_') {
          formatPart = true;
        } else {
          break;
        }
      } else if (IsDigit(e)) {
        width = e - '0';
      } else if (e == 'P' || e == 'p') {
        plus = true;
      } else if (e == 'Z' || e == 'z') {
        keepZeros = true;
      } else {
        break;
      }
    }
    // The closing '.' is swallowed, which lets a digit follow directly: "#C3.5" is variable 3 and
    // then "5", while "#C35" is variable 35.
    size_t end = j < text.size() && text[j] == '.' ? j + 1 : j;
    const std::vector<std::int32_t>* table = isCommon ? &common : (isStage ? &stage : nullptr);
    bool valid = table && numberDigits >= 1 && number >= kLowestNumber && number <= kHighestNumber &&
                 static_cast<size_t>(number) < table->size();
    if (!valid) {
      // Resumes at the character that stopped the scan, so in "#C#C3" the second escape is still
      // found.
      i = j > i + 1 ? j : i + 1;
      continue;
    }
    std::string shown = FormatEscapeValue((*table)[static_cast<size_t>(number)], width, keepZeros, plus);
    text.replace(i, end - i, shown);
    // Continues behind the inserted value. With variable 3 at 57, "#C3_4Z." becomes "0057" and i
    // moves on by 4.
    i += shown.size();
  }
}
