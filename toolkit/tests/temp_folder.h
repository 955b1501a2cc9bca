#pragma once

#include "storage/tests/support/temp_folder.h"
#include "storage/tests/support/working_folder.h"

// The shared temporary and working folders under the names the toolkit's and the
// programs' tests use.
namespace toolkit::test_support {

using TempFolder = storagetest::TempFolder;
using WorkingFolder = storagetest::WorkingFolder;

}  // namespace toolkit::test_support
