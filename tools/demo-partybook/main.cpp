// demo-partybook FOLDER [COUNT]
//
// Writes INN.DBF and inn.mdx of made-up water users into FOLDER (created when missing):
// COUNT users (default 2000) in every office and region, legal entities, sole traders and
// persons, some with a bad INN, OKPO or OGRN (marked in ERR), some INNs entered twice in
// other offices, and the version record. The files are what partybook's table layer
// writes. Exit status 0 on success, 1 on a failure, 2 on a wrong command line.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "partybook/demo/directory_file.h"
#include "partybook/demo/synthetic_users.h"
#include "storage/platform/engine_error.h"
#include "storage/text/code_page.h"
#include "toolkit/core/folders.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: demo-partybook FOLDER [COUNT]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        return usage();
    }
    std::size_t count = 2000;
    if (argc == 3) {
        const std::string_view text = argv[2];
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
        if (error != std::errc{} || end != text.data() + text.size() || count == 0) {
            return usage();
        }
    }
    const std::filesystem::path folder = argv[1];
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure) {
        std::fprintf(stderr, "demo-partybook: cannot create %s: %s\n", argv[1],
                     failure.message().c_str());
        return 1;
    }
    const std::string path =
        toolkit::withTrailingSeparator(storage::text::utf8ToCp1251(folder.string()));
    try {
        if (!partybook::demo::writeDirectory(path, partybook::demo::syntheticUsers(count))) {
            return 1;
        }
    } catch (const storage::DbfError& error) {
        std::fprintf(stderr, "demo-partybook: %s\n", error.what());
        return 1;
    }
    std::printf("%s: INN.DBF and inn.mdx with %zu water users and the version record\n", argv[1],
                count);
    return 0;
}
