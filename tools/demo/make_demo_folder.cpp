/*
 * Command-line tool that builds the demo folder. It reads the water objects, the named site nodes
 * and the offices from three CSV files, writes the site tree as a text file with CRLF line ends,
 * and then writes the water-body and office tables through the demo table functions. Any exception
 * ends the run with status 1: a missing file, a missing column reached through at(), or a failed
 * write. A wrong argument count gives status 2.
 */
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "storage/text/code_page.h"
#include "toolkit/core/decimal_separator.h"
#include "tools/demo/demo_csv.h"
#include "tools/demo/demo_site_tree.h"
#include "tools/demo/demo_tables.h"
#include "waterbook/core/water_body_table.h"

// make-demo-folder DATA_FOLDER OUT_FOLDER
//
// Builds the demo directories folder of waterbook from the demo data (demo-data/ of the
// repository): SVOGVR.DBF + svogvr.mdx, BVUOVR.DBF + BVUOVR.mdx and VHU.tvf. The output
// folder is created when missing; tables already in it are replaced.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-demo-folder DATA_FOLDER OUT_FOLDER\n");
        return 2;
    }
    try {
        // Set before any table is written, because WriteWaterBodies passes the CSV's number texts
        // to the table unchanged.
        toolkit::setDecimalSeparator('.');
        const std::string data = std::string(argv[1]) + "/";
        std::filesystem::create_directories(argv[2]);
        // The table layer gets the output path in Windows-1251, while the tree file below is
        // opened through the unconverted argument.
        const std::string out = storage::text::utf8ToCp1251(argv[2]) + "/";

        const std::vector<demo::CsvRow> objects = demo::ReadCsv(data + "water_objects.csv");
        std::map<std::string, std::string> named;
        for (const demo::CsvRow& row : demo::ReadCsv(data + "vhu.csv")) {
            // A code listed twice in vhu.csv keeps the name from its later row.
            named[row.at("code")] = row.at("name");
        }
        std::set<std::string> sites;
        for (const demo::CsvRow& row : objects) {
            sites.insert(demo::SiteCodeOf(row.at("code23")));
        }
        std::ofstream tree(std::filesystem::path(argv[2]) / waterbook::kSiteTreeFile,
                           std::ios::binary | std::ios::trunc);
        int lines = 0;
        for (const std::string& line :
             demo::SiteTreeLines(named, std::vector<std::string>(sites.begin(), sites.end()))) {
            tree << line << "\r\n";
            ++lines;
        }
        tree.close();
        if (!tree) {
            throw std::runtime_error("cannot write VHU.tvf");
        }
        const int waterBodies = demo::WriteWaterBodies(out, objects);
        const int offices = demo::WriteOffices(out, demo::ReadCsv(data + "offices.csv"));
        std::printf("%s: SVOGVR.DBF %d rows, BVUOVR.DBF %d rows, VHU.tvf %d nodes\n", argv[2],
                    waterBodies, offices, lines);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make-demo-folder: %s\n", error.what());
        return 1;
    }
}
