// Text-to-integer conversion.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// Converts `text` to a signed 32-bit integer. Accepted forms, nothing else:
//   - decimal digits with an optional leading "+" or "-" ("067" is 67);
//   - hexadecimal digits after "$", "X", "x", "0X" or "0x", no sign, at least
//     one digit.
// No blanks are skipped. A value outside the signed 32-bit range fails (it
// never wraps). Returns false on failure and leaves `value` unchanged.
bool TryStrToInt(std::string_view text, std::int32_t& value);

}  // namespace platform
