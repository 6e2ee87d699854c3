// Variable escapes in message texts: "#C3_4Z." shows common variable 3 in four digits with
// leading zeros, "#S10_3." stage variable 10 in three places, "#C3" variable 3 as it is.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Replaces every escape in place. Before '_': the digits of the variable number (leading zeros
// allowed) and C (common variable) or S (stage variable), C winning; after '_': a width digit
// (the last one given), P (plus sign), Z (leading zeros). Any other character ends an escape; a
// closing '.' belongs to it. An escape without C or S, without a number, with a number outside
// 1..255, or naming a variable that does not exist is left as written. Variables are indexed by their
// number, as conditions and status operations index them.
void ExpandMessageText(std::string& text, const std::vector<std::int32_t>& common,
                       const std::vector<std::int32_t>& stage);
// The value as an escape shows it: at least `width` digits of |value|, leading zeros turned to
// blanks unless kept (the last digit always stays), then "-" or, when asked, "+".
std::string FormatEscapeValue(std::int32_t value, int width, bool keepZeros, bool plus);
