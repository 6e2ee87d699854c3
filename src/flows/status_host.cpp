/*
 * Reads and writes a stored value through an untyped pointer, letting width and signedness choose
 * the real type, so that callers can treat statuses of different sizes as 32-bit integers.
 */
#include "flows/status_host.h"


// The sign flag decides how the top bit is read: the byte 0xFF gives -1 when signed and 255 when
// unsigned.
std::int32_t StatusSlot::Read() const {
  if (!target) return 0;
  switch (width) {
    case 1:
      return isSigned ? *static_cast<const std::int8_t*>(target) : *static_cast<const std::uint8_t*>(target);
    case 2:
      return isSigned ? *static_cast<const std::int16_t*>(target) : *static_cast<const std::uint16_t*>(target);
    default: return *static_cast<const std::int32_t*>(target);
  }
}

// Narrows without clamping, so callers limit the value first: 300 written to an unsigned byte
// would be stored as 44.
void StatusSlot::Write(std::int32_t v) const {
  if (!target) return;
  switch (width) {
    case 1:
      if (isSigned)
        *static_cast<std::int8_t*>(target) = static_cast<std::int8_t>(v);
      else
        *static_cast<std::uint8_t*>(target) = static_cast<std::uint8_t>(v);
      break;
    case 2:
      if (isSigned)
        *static_cast<std::int16_t*>(target) = static_cast<std::int16_t>(v);
      else
        *static_cast<std::uint16_t*>(target) = static_cast<std::uint16_t>(v);
      break;
    default: *static_cast<std::int32_t*>(target) = v; break;
  }
}
