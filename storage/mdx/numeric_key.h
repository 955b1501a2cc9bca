#pragma once

#include <array>
#include <cstdint>

// The 12-byte decimal form of "N" keys.
//
// OFFSET  SIZE  MEANING
// 0       1     decimal exponent + 52 (0x34); the value is 0.d1d2d3... x 10^exponent
// 1       1     digit positions x 4 + 1, plus 0x80 for a negative value; digit positions
//               are twice the digit bytes in use (trailing all-zero bytes not counted)
// 2       10    the digits d1 d2 ... as packed decimal, high nibble first; an odd last
//               digit is followed by a 0 nibble; unused bytes zero
//
// Values keep 15 significant digits; 16 or more digits before the decimal point are
// stored as 999999999999999 with exponent 15. Zero is 0x34 0x01 and ten zero bytes.
// Example: 123.45 is 37 19 12 34 50 00 00 00 00 00 00 00.
namespace storage::mdx {

using NumericKey = std::array<std::uint8_t, 12>;

NumericKey encodeNumericKey(double value);
double decodeNumericKey(const std::uint8_t* key);

// The value as it compares once stored: encoded and decoded again.
inline double storedNumericValue(double value) {
    return decodeNumericKey(encodeNumericKey(value).data());
}

}  // namespace storage::mdx
