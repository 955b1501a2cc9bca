#include "waterbook/core/water_body_code.h"

#include <cstddef>

#include "toolkit/core/text_helpers.h"

namespace waterbook {

namespace {

// Widths of the parts, in the order they follow each other in the code.
constexpr int kSiteKey = 9, kCategory = 1, kType = 2, kVolumeNumber = 2, kVolumeVersion = 1,
              kNumber = 7, kExtra = 1;

// `width` characters from `position` (0-based), or what the text still holds there.
std::string part(std::string_view code, std::size_t& position, int width) {
    const std::string result(position < code.size() ? code.substr(position, width) : "");
    position += static_cast<std::size_t>(width);
    return result;
}

}  // namespace

WaterBodyCode splitWaterBodyCode(std::string_view code) {
    std::size_t position = 0;
    WaterBodyCode parts;
    parts.siteKey = part(code, position, kSiteKey);
    parts.category = part(code, position, kCategory);
    parts.type = part(code, position, kType);
    parts.volumeNumber = part(code, position, kVolumeNumber);
    parts.volumeVersion = part(code, position, kVolumeVersion);
    parts.number = part(code, position, kNumber);
    parts.extra = part(code, position, kExtra);
    return parts;
}

std::string joinWaterBodyCode(const WaterBodyCode& parts) {
    using toolkit::PadRight;
    return PadRight(parts.siteKey, kSiteKey) + PadRight(parts.category, kCategory) +
           PadRight(parts.type, kType) + PadRight(parts.volumeNumber, kVolumeNumber) +
           PadRight(parts.volumeVersion, kVolumeVersion) + PadRight(parts.number, kNumber) +
           PadRight(parts.extra, kExtra);
}

}  // namespace waterbook
