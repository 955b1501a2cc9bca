#pragma once

#include <filesystem>
#include <string>

#include "storage/tests/support/temp_folder.h"
#include "storage/tests/support/whole_file.h"

namespace partybook::testing {

// The shared temporary folder, with whole files of it read and written by name.
class TempFolder : public storagetest::TempFolder {
  public:
    TempFolder() : storagetest::TempFolder("partybook") {}

    std::string read(const std::string& name) const { return storagetest::readText(file(name)); }
    void write(const std::string& name, const std::string& bytes) const {
        storagetest::writeText(file(name), bytes);
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(folder() / name); }
};

}  // namespace partybook::testing
