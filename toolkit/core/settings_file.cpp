#include "toolkit/core/settings_file.h"

// Values are Windows-1251 bytes: SimpleIni in its plain "char" mode, no UTF conversion.
// Its template code is compiled here (Debian's header keeps it behind SI_IMPLEMENTATION),
// so the toolkit links no SimpleIni library.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "storage/platform/file_names.h"
#include "toolkit/core/ui_services.h"

namespace toolkit {

namespace {

// The file's bytes, or nothing when it does not exist or cannot be read.
std::optional<std::string> readBytes(const std::string& path) {
    const std::optional<std::string> existing = storage::platform::findExisting(path);
    if (!existing) {
        return std::nullopt;
    }
    std::ifstream in(storage::platform::osPath(*existing), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void load(CSimpleIniA& ini, const std::string& bytes) {
    ini.SetUnicode(false);  // values are Windows-1251 bytes, taken as they are
    ini.SetSpaces(false);
    ini.LoadData(bytes);
}

// SimpleIni's text in the file's layout: lines ended by CR LF, and no more than one blank
// line in a row (SimpleIni puts two between sections).
std::string fileLayout(const std::string& text) {
    std::string result;
    std::size_t start = 0;
    bool previousBlank = false;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const bool blank = line.empty();
        if (!(blank && previousBlank)) {
            result.append(line);
            result += "\r\n";
        }
        previousBlank = blank;
        start = end + 1;
    }
    return result;
}

std::string oneLine(std::string_view value) {
    std::string result(value);
    for (char& c : result) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return result;
}

// Replaces the file by a new one holding `bytes`: written beside it under a temporary name,
// then renamed over it, so that a failure never leaves a half-written settings file.
void replaceFile(const std::string& path, const std::string& bytes) {
    const std::string target = storage::platform::osPath(path);
    const std::string temporary = target + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw SettingsError("Unable to write to " + path);
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, target, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        throw SettingsError("Unable to write to " + path);
    }
}

}  // namespace

SettingsFile::SettingsFile(std::string path) : path_(std::move(path)) {}

bool SettingsFile::exists() const {
    return storage::platform::exists(path_);
}

bool SettingsFile::createIfMissing(const std::vector<SettingsEntry>& entries) {
    if (exists()) {
        return false;
    }
    writeEntries(entries, true);
    return true;
}

std::string SettingsFile::read(std::string_view section, std::string_view key,
                               std::string_view fallback) const {
    const std::optional<std::string> bytes = readBytes(path_);
    if (!bytes) {
        return std::string(fallback);
    }
    CSimpleIniA ini;
    load(ini, *bytes);
    const char* value =
        ini.GetValue(std::string(section).c_str(), std::string(key).c_str(), nullptr);
    return value != nullptr ? std::string(value) : std::string(fallback);
}

void SettingsFile::write(std::string_view section, std::string_view key, std::string_view value) {
    writeEntries({{std::string(section), std::string(key), oneLine(value)}}, false);
}

void SettingsFile::writeEntries(const std::vector<SettingsEntry>& entries, bool startEmpty) {
    CSimpleIniA ini;
    load(ini, startEmpty ? std::string() : readBytes(path_).value_or(std::string()));
    for (const SettingsEntry& entry : entries) {
        ini.SetValue(entry.section.c_str(), entry.key.c_str(), oneLine(entry.value).c_str());
    }
    std::string text;
    if (ini.Save(text) < 0) {
        throw SettingsError("Unable to write to " + path_);
    }
    const std::optional<std::string> existing = storage::platform::findExisting(path_);
    replaceFile(existing.value_or(path_), fileLayout(text));
}

void createSettingsOrReport(SettingsFile& file, const std::vector<SettingsEntry>& entries) {
    try {
        file.createIfMissing(entries);
    } catch (const SettingsError& error) {
        ui().showError(error.what());
    }
}

}  // namespace toolkit
