#pragma once

// The user's regional decimal separator, which other programs of the workstation follow:
// on Windows the string value "sDecimal" of the current user's key
// "Control Panel\International". waterbook makes it "." while it runs when it was ","
// (numbers it hands to other programs are written with a point) and sets it back to ","
// when its main window closes. Systems without that registry have no such setting: there
// nothing is read or changed (the process's own separator is decimal_separator.h).
namespace toolkit {

// When the user's separator is ",", writes "." and returns true: the change to undo at
// shutdown. Otherwise (another value, a missing key or value, a system without the registry)
// changes nothing and returns false. A refused write is ignored (and still returns true).
bool switchUserDecimalSeparatorToPoint();

// Writes "," back as the user's separator; a missing key or a refused write is ignored.
void restoreUserDecimalComma();

}  // namespace toolkit
