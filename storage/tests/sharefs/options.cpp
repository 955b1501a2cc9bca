/*
 * Turns the `-o` text into an Options value. applyOptions splits the text at commas and each item
 * at its first '=', then hands the name and value to applyOne. applyOne matches the name and
 * parses the value with number or choice; a bad name or value throws std::invalid_argument,
 * through refuse where the value is at fault. Fields are written in place as items are read, so a
 * throw leaves the earlier items applied, and a repeated name keeps its last value.
 */
#include "storage/tests/sharefs/options.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace sharefs {

namespace {

[[noreturn]] void refuse(std::string_view name, std::string_view value) {
    throw std::invalid_argument("bad value for " + std::string(name) + ": '" + std::string(value) +
                                "'");
}

template <typename Number>
Number number(std::string_view name, std::string_view value) {
    Number result{};
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, result);
    // from_chars must use up the whole text: "12x" stops at 'x' and is refused, and a number out
    // of the type's range gives result_out_of_range. For unsigned long a leading '-' is not
    // accepted, so "latency_us=-5" fails.
    if (value.empty() || error != std::errc() || stop != end) {
        refuse(name, value);
    }
    return result;
}

template <typename Choice>
Choice choice(std::string_view name, std::string_view value,
              std::initializer_list<std::pair<std::string_view, Choice>> choices) {
    for (const auto& [word, meaning] : choices) {
        if (value == word) {
            return meaning;
        }
    }
    refuse(name, value);
}

void applyOne(std::string_view name, std::string_view value, Options& options) {
    if (name == "attr_timeout") {
        options.attrTimeout = number<double>(name, value);
        // from_chars for double accepts "inf" and "nan", which isfinite rejects; "-0.5" parses but
        // is refused here, while "0" is kept.
        if (!std::isfinite(options.attrTimeout) || options.attrTimeout < 0) {
            refuse(name, value);
        }
    } else if (name == "data_cache") {
        options.dataCache = choice<DataCache>(name, value,
                                              {{"none", DataCache::None},
                                               {"lock", DataCache::Lock},
                                               {"coherent", DataCache::Coherent}});
    } else if (name == "mtime") {
        options.mtime =
            choice<Mtime>(name, value, {{"posix", Mtime::Posix}, {"samba", Mtime::Samba}});
    } else if (name == "rename") {
        options.rename = choice<Rename>(
            name, value, {{"atomic", Rename::Atomic}, {"refuse_open", Rename::RefuseOpen}});
    } else if (name == "locks") {
        options.locks =
            choice<Locks>(name, value, {{"forward", Locks::Forward}, {"local", Locks::Local}});
    } else if (name == "latency_us") {
        options.latencyUs = number<unsigned long>(name, value);
    } else {
        throw std::invalid_argument("unknown option: '" + std::string(name) + "'");
    }
}

}  // namespace

void applyOptions(std::string_view text, Options& options) {
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        // With no comma left, the rest becomes empty and the loop ends. Empty items, as in
        // "a=1,,b=2" or after a trailing comma, are skipped: "latency_us=500,,locks=local" sets
        // latencyUs to 500 and locks to Locks::Local.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        if (item.empty()) {
            continue;
        }
        const std::size_t equals = item.find('=');
        if (equals == std::string_view::npos) {
            throw std::invalid_argument("option without a value: '" + std::string(item) + "'");
        }
        applyOne(item.substr(0, equals), item.substr(equals + 1), options);
    }
}

std::string sourceName(const Options& options) {
    return options.locks == Locks::Local ? "sharefs:nobrl" : "sharefs";
}

}  // namespace sharefs
