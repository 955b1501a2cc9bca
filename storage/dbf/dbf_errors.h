#pragma once

#include "storage/platform/platform_errors.h"

// The messages the table engine and the dataset raise, verbatim: "%s" and "%d" are filled
// by formatMessage, left to right. A message the platform raises as well is its constant.
// The dataset's "Cannot find index tag %s" is the index's (storage/mdx/mdx_errors.h).
namespace storage::dbf {

// Header, records and fields.
inline constexpr const char* kInvalidHeader = "Table Header for %s is invalid";
inline constexpr const char* kReadFailed = platform::kReadFailed;
inline constexpr const char* kCannotLock = platform::kCannotLock;
inline constexpr const char* kCouldNotCreate = platform::kCouldNotCreate;
inline constexpr const char* kRecordNotInTable = "Record number %d is not in table %s";
inline constexpr const char* kUnknownDeletionFlag =
    "Record %d of table %s is marked neither live nor deleted";
inline constexpr const char* kTableReplaced = "Table %s was replaced by a table of another layout";
inline constexpr const char* kFullAccessRequired = "%s requires full access to file %s";
// Pack or zap ("Pack", "Zap"), the table, the room the new files may take, the room free.
inline constexpr const char* kNoRoomForCopy =
    "The disk is full: %s of %s needs up to %s bytes free in its folder, %s are free";
inline constexpr const char* kInvalidFieldList = "Invalid field list %s";
inline constexpr const char* kNoFieldName = "There is no field name %s";
inline constexpr const char* kIncorrectType = "Field %s is the incorrect type";
inline constexpr const char* kInvalidValue = "Invalid %s value for field %s";
inline constexpr const char* kInvalidNumeric = "Invalid numeric value in field %s";
inline constexpr const char* kInvalidDate = "Invalid date in field %s";
inline constexpr const char* kNumberTooBig = "numeric value too big in field %s";

// Enciphered tables.
inline constexpr const char* kNoPassword = "No Password for encrypted file %s";
inline constexpr const char* kInvalidPassword = "Invalid Password for encrypted file %s";
inline constexpr const char* kUnexpectedPassword = "A Password is included for unencrypted file %s";

// The dataset.
inline constexpr const char* kTableNameMissing = "Table name missing";
inline constexpr const char* kCannotFindFile = "Cannot find file %s";
inline constexpr const char* kDatasetOpen = "Cannot perform this operation on an open dataset";
inline constexpr const char* kDatasetClosed = "Cannot perform this operation on a closed dataset";
inline constexpr const char* kBuildingIndex = "Table is busy building an index";
inline constexpr const char* kNotEditing = "Dataset not in edit or insert mode";
inline constexpr const char* kFieldReadOnly = "Field '%s' cannot be modified";
inline constexpr const char* kRecordLocked = "Record is locked by another user";
inline constexpr const char* kCannotDelete = "Cannot delete the record";
inline constexpr const char* kIndexAlreadyOpen = "Index file %s already open";
inline constexpr const char* kNotAnMdxFile = "Index file %s is not an .mdx file";
inline constexpr const char* kNoIndexForFind = "No index is assigned for Find operation";
inline constexpr const char* kNotADate = "'%s' is not a valid date for field '%s'";
inline constexpr const char* kNotAFloat = "'%s' is not a valid floating point value for field '%s'";
inline constexpr const char* kNotAnInteger = "'%s' is not a valid integer value for field '%s'";

// Creating a table through the dataset.
inline constexpr const char* kNoTableAssigned = "A table is not assigned to this object";
inline constexpr const char* kTableOpen = "Cannot perform this operation on an open table";
inline constexpr const char* kFieldListInvalid = "Field list is invalid";
inline constexpr const char* kOverwriteQuestion = "Table exists.  Do you want to overwrite?";

}  // namespace storage::dbf
