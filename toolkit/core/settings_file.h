#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The INI settings file of a program (PROGRAM.ini in its working directory): sections of
// key=value lines, values in Windows-1251. Every read takes the file as it is on disk now
// and every write replaces the file at once, so several objects (or programs) over one file
// never see stale values. The file is found whatever the letter case of its name.
//
// File layout as written: "[SECTION]" lines, "KEY=value" lines without blanks around "=",
// a blank line between sections, every line ended by CR LF as the offices' other (Windows)
// software writes it. Files with LF line ends, blanks around "=" and comments read as well;
// comments and unknown keys survive a write.
namespace toolkit {

struct SettingsEntry {
    std::string section;
    std::string key;
    std::string value;
};

class SettingsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class SettingsFile {
  public:
    // `path` is Windows-1251, as every path in memory.
    explicit SettingsFile(std::string path);

    const std::string& path() const { return path_; }
    bool exists() const;

    // Creates the file with these entries, in this order, when it does not exist yet; true
    // when it was created.
    bool createIfMissing(const std::vector<SettingsEntry>& entries);

    // The value of the key, or `fallback` when the file or the key is missing.
    std::string read(std::string_view section, std::string_view key,
                     std::string_view fallback) const;

    // Sets the key (adding section and key when missing) and writes the file at once. Line
    // breaks in the value become blanks, since a value is one line. Throws SettingsError
    // when the file cannot be written.
    void write(std::string_view section, std::string_view key, std::string_view value);

  private:
    void writeEntries(const std::vector<SettingsEntry>& entries, bool startEmpty);

    std::string path_;
};

// For the programs' start-up: creates the file with these entries when it is missing. A
// file that cannot be created is reported (ui().showError) and the start-up goes on: read
// as missing, the file gives the same first-run values.
void createSettingsOrReport(SettingsFile& file, const std::vector<SettingsEntry>& entries);

}  // namespace toolkit
