/*
 * Converts a double to the 12-byte decimal key and back. Encoding formats the magnitude in
 * scientific notation with 15 significant digits and adds one to the exponent to turn d.ddd into
 * 0.ddd. It then clamps values with too many integer digits, drops trailing zeros and packs two
 * digits per byte. Decoding rebuilds the digit bytes as one integer and scales it by a single
 * power of ten.
 */
#include "storage/mdx/numeric_key.h"

#include <charconv>
#include <cmath>
#include <string>

namespace storage::mdx {

namespace {

constexpr int kExponentBias = 52;
constexpr int kSignificantDigits = 15;

// Exact powers of ten, so that decoding divides or multiplies once and rounds once.
double powerOfTen(int n) {
    static const double table[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    return n <= 22 ? table[n] : std::pow(10.0, n);
}

NumericKey zeroKey() {
    NumericKey key{};
    key[0] = kExponentBias;
    key[1] = 0x01;
    return key;
}

}  // namespace

NumericKey encodeNumericKey(double value) {
    if (value == 0 || std::isnan(value)) {
        return zeroKey();
    }
    const bool negative = value < 0;
    const double magnitude = std::fabs(value);

    std::string digits;
    int exponent = 0;  // value = 0.d1d2... x 10^exponent
    char text[64];
    // A precision of 14 after the point gives 15 significant digits: 123.45 becomes
    // 1.23450000000000e+02, so the digits are 123450000000000 and the exponent is 3.
    const auto result = std::to_chars(text, text + sizeof text, magnitude,
                                      std::chars_format::scientific, kSignificantDigits - 1);
    const std::string scientific(text, result.ptr);  // d.dddddddddddddde+XX
    const auto e = scientific.find('e');
    // Infinity is written without an 'e', so it takes an exponent above 15 and is clamped below.
    if (std::isinf(magnitude) || e == std::string::npos) {
        exponent = kSignificantDigits + 1;
    } else {
        digits = scientific.substr(0, 1) + scientific.substr(2, e - 2);
        exponent = std::stoi(scientific.substr(e + 1)) + 1;
    }
    if (exponent > kSignificantDigits) {
        digits.assign(kSignificantDigits, '9');
        exponent = kSignificantDigits;
    }
    if (exponent + kExponentBias < 0) {
        return zeroKey();
    }
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
    }
    NumericKey key{};
    // For 123.45 the digits shrink to 12345, five digits in three bytes, so the second byte is
    // 3*2*4+1 = 25 (0x19).
    const std::size_t digitBytes = (digits.size() + 1) / 2;
    key[0] = static_cast<std::uint8_t>(exponent + kExponentBias);
    key[1] = static_cast<std::uint8_t>(digitBytes * 2 * 4 + 1 + (negative ? 0x80 : 0));
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const int nibble = digits[i] - '0';
        key[2 + i / 2] |= static_cast<std::uint8_t>(i % 2 == 0 ? nibble << 4 : nibble);
    }
    return key;
}

double decodeNumericKey(const std::uint8_t* key) {
    const int exponent = int{key[0]} - kExponentBias;
    // Dividing by 8 and keeping the value mod 16 drops both the added 1 and the sign bit: 0x19
    // gives 3 digit bytes, and 0x99 gives 3 as well.
    int digitBytes = (key[1] / 8) % 16;
    if (digitBytes > 10) {
        digitBytes = 10;
    }
    double digits = 0;
    for (int i = 0; i < digitBytes; ++i) {
        digits = digits * 100 + (key[2 + i] >> 4) * 10 + (key[2 + i] & 0x0F);
    }
    // For 37 19 12 34 50 the digits read 123450 and the scale is 3 - 6 = -3, giving 123.45.
    const int scale = exponent - 2 * digitBytes;
    double value = scale >= 0 ? digits * powerOfTen(scale) : digits / powerOfTen(-scale);
    return (key[1] & 0x80) != 0 ? -value : value;
}

}  // namespace storage::mdx
