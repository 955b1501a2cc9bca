#pragma once

// The decimal separator with which the dataset shows floating-point fields as text and
// reads them back. Process-wide, "." until someone sets another one (the table helper
// layer hands down the toolkit's separator).
namespace storage {

char dbfDecimalSeparator();
void setDbfDecimalSeparator(char separator);

}  // namespace storage
