// The one place where program text (Shift-JIS, code page 932) meets the UTF-8 of the system.
#pragma once
#include <string>
#include <string_view>

// Bytes that do not convert become U+FFFD (or "?" towards CP932); never fails.
std::string Cp932ToUtf8(std::string_view sjis);
std::string Utf8ToCp932(std::string_view utf8);
