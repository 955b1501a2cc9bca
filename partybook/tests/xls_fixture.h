#pragma once

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "storage/tests/support/host_command.h"

// Workbooks written by an independent writer: the description is handed to
// partybook/tests/make_xls.py (Python's xlwt) as JSON, and the script writes the ".xls".
namespace partybook::testing {

// A cell: empty, a number cell or a text cell (UTF-8).
using XlsCell = std::variant<std::monostate, double, std::string>;
using XlsRow = std::vector<XlsCell>;
using XlsSheet = std::vector<XlsRow>;

inline std::string jsonText(const std::string& text) {
    std::string json = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            static constexpr char kHex[] = "0123456789abcdef";
            json += "\\u00";
            json += kHex[(c >> 4) & 0xF];
            json += kHex[c & 0xF];
        } else {
            json += c;
        }
    }
    return json + "\"";
}

inline std::string jsonOf(const std::vector<XlsSheet>& sheets) {
    std::string json = "[";
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        json += s == 0 ? "[" : ",\n[";
        for (std::size_t r = 0; r < sheets[s].size(); ++r) {
            json += r == 0 ? "[" : ",\n[";
            for (std::size_t c = 0; c < sheets[s][r].size(); ++c) {
                json += c == 0 ? "" : ",";
                const XlsCell& cell = sheets[s][r][c];
                if (const auto* number = std::get_if<double>(&cell)) {
                    char buffer[64];
                    json.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, *number).ptr);
                } else if (const auto* text = std::get_if<std::string>(&cell)) {
                    json += jsonText(*text);
                } else {
                    json += "null";
                }
            }
            json += "]";
        }
        json += "]";
    }
    return json + "]\n";
}

// Writes the workbook to `target` with the script `script` (make_xls.py).
inline void writeXls(const std::filesystem::path& script, const std::filesystem::path& target,
                     const std::vector<XlsSheet>& sheets) {
    std::filesystem::path description = target;
    description += ".json";
    std::ofstream(description, std::ios::binary) << jsonOf(sheets);
    // Debian's interpreter, which carries python3-xlwt (the build machine's own, also for
    // the Windows build's tests under Wine)
    using storagetest::hostPath;
    using storagetest::shellQuoted;
    const std::string command = "/usr/bin/python3 " + shellQuoted(hostPath(script)) + " " +
                                shellQuoted(hostPath(description)) + " " +
                                shellQuoted(hostPath(target));
    const storagetest::HostCommandResult result = storagetest::runHostCommand(command);
    std::filesystem::remove(description);
    if (result.status != 0) {
        throw std::runtime_error("make_xls.py failed: " + command + "\n" + result.output);
    }
}

}  // namespace partybook::testing
