// Byte-level fixtures for the record file tests: files are written and
// compared as raw bytes, independent of the record code under test.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace records_test {

using Bytes = std::vector<unsigned char>;

inline Bytes I32(int32_t v) {
  Bytes b(4);
  std::memcpy(b.data(), &v, 4);
  return b;
}
inline Bytes I16(int16_t v) {
  Bytes b(2);
  std::memcpy(b.data(), &v, 2);
  return b;
}
inline Bytes U8(uint8_t v) { return Bytes{v}; }
inline Bytes F64(double v) {
  Bytes b(8);
  std::memcpy(b.data(), &v, 8);
  return b;
}
// A stored string: int32 length plus 1, then the text and its NUL.
inline Bytes Str(const std::string& s) {
  if (s.empty()) return I32(1);
  Bytes b = I32(static_cast<int32_t>(s.size() + 1));
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
  return b;
}
inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
inline void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

// Paths here are host paths ("/" separators, plain ASCII names).
inline Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline void WriteAll(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace records_test
