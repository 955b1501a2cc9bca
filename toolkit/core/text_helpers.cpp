/*
 * Fixed-width text helpers that count single bytes, so a Windows-1251 Cyrillic letter is one
 * character; PadCentre relies on PadRight for its exact width and cut.
 */
#include "toolkit/core/text_helpers.h"

#include <cstddef>

namespace toolkit {

std::string PadRight(std::string_view text, int width) {
    if (width <= 0) {
        return {};
    }
    std::string result(text.substr(0, static_cast<std::size_t>(width)));
    result.resize(static_cast<std::size_t>(width), ' ');
    return result;
}

std::string PadCentre(std::string_view text, int width) {
    // Computed in long so that a text wider than `width` gives a negative room rather than
    // wrapping; e.g. width 7, "abc": room 4, before 2, "  abc  "; width 6: room 3, before 1, " abc
    // ".
    const long room = static_cast<long>(width) - static_cast<long>(text.size());
    const long before = room / 2;  // rounded toward zero
    if (before > 0) {
        return PadRight(std::string(static_cast<std::size_t>(before), ' ') + std::string(text),
                        width);
    }
    return PadRight(text, width);
}

std::string TrimText(std::string_view text) {
    // Control bytes count as blanks too, so tabs and line ends are trimmed with the spaces.
    const auto isSpace = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isSpace(text[begin])) {
        ++begin;
    }
    while (end > begin && isSpace(text[end - 1])) {
        --end;
    }
    return std::string(text.substr(begin, end - begin));
}

std::string RepeatText(std::string_view text, int count) {
    std::string result;
    if (count <= 0) {
        return result;
    }
    result.reserve(text.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        result += text;
    }
    return result;
}

std::string UpperCyr(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        const auto byte = static_cast<unsigned char>(c);
        // In Windows-1251 bytes 224-255 are а-я, which sit 32 above А-Я just as a-z sit above A-Z.
        if ((byte >= 97 && byte <= 122) || byte >= 224) {
            c = static_cast<char>(byte - 32);
        }
    }
    return result;
}

std::string FieldOf(std::string_view text, int number, char separator) {
    int count = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != separator) {
            continue;
        }
        ++count;
        // A number of 0 or less never matches here or below, giving an empty text; "a|b|c" with
        // number 3 ends the loop at count 2 and returns "c".
        if (count == number) {
            return std::string(text.substr(start, i - start));
        }
        start = i + 1;
    }
    if (count + 1 == number) {
        return std::string(text.substr(start));
    }
    return {};
}

}  // namespace toolkit
