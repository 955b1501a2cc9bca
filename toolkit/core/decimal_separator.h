#pragma once

// The process-wide decimal separator with which numbers are turned into text and back where
// a table field or a form follows the user's regional setting. It starts as the decimal
// point of the user's locale; a program may set it to "." at start-up. It belongs to this
// process only: on Linux nothing here changes a setting of the user.
namespace toolkit {

char decimalSeparator();
void setDecimalSeparator(char separator);

}  // namespace toolkit
