#pragma once

#include <string>
#include <vector>

#include "tools/demo/demo_csv.h"

// The tables of the demo folder, written through the table helper layer so that the files
// are what the programs' own engine writes.
namespace demo {

// SVOGVR.DBF with svogvr.mdx (tag IND on ID): the water objects, the seas and oceans and the
// version record. Returns the number of rows written.
int WriteWaterBodies(const std::string& folder, const std::vector<CsvRow>& objects);

// BVUOVR.DBF with BVUOVR.mdx (tag KOD on KOD): the offices.
int WriteOffices(const std::string& folder, const std::vector<CsvRow>& offices);

// The text of the directory's version record.
std::string DemoVersionText();

}  // namespace demo
