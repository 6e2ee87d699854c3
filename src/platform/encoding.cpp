/*
 * Converts text between CP932 and UTF-8 with iconv, putting a replacement where a character can't
 * be converted. If iconv offers no such conversion, the input comes back unchanged.
 */
#include "platform/encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace {

// iconv handles are not thread safe; each thread keeps its own pair.
struct Converter {
  iconv_t cd;
  Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Converter() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
};

// Length from the lead byte alone; a stray continuation byte counts as 1, so stepping always
// advances.
size_t Utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

std::string Convert(Converter& c, std::string_view in, std::string_view replacement, bool utf8Source) {
  std::string out;
  if (c.cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  // Clears any state left by this thread's previous conversion.
  iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
  out.reserve(in.size() * 2 + 4);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char buf[1024];
  while (srcLeft > 0) {
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    size_t r = iconv(c.cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buf, dst - buf);
    if (r == static_cast<size_t>(-1)) {
      // Only the output buffer is full: iconv has moved src on, so the next round continues with
      // an emptied buffer.
      if (errno == E2BIG) continue;
      // Invalid or incomplete sequence: replace and step over it.
      out.append(replacement);
      // The step is capped at what remains, so a cut-off sequence at the end can't run past the
      // input. CP932 input steps one byte, giving the byte after a bad one its own try.
      size_t step = std::min(utf8Source ? Utf8SequenceLength(static_cast<unsigned char>(*src)) : size_t{1}, srcLeft);
      src += step;
      srcLeft -= step;
      iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  char* dst = buf;
  size_t dstLeft = sizeof buf;
  iconv(c.cd, nullptr, nullptr, &dst, &dstLeft);
  out.append(buf, dst - buf);
  return out;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view sjis) {
  thread_local Converter c("UTF-8", "CP932");
  return Convert(c, sjis, "\xEF\xBF\xBD", false);
}

std::string Utf8ToCp932(std::string_view utf8) {
  thread_local Converter c("CP932", "UTF-8");
  // Step over a whole UTF-8 sequence when it cannot be represented.
  return Convert(c, utf8, "?", true);
}
