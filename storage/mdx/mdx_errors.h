/*
 * Holds the message patterns of index errors and turns a pattern, its argument and the file
 * concerned into a thrown DbfError. raiseCorrupt and raiseArgument never return.
 */
#pragma once

#include <cstdint>
#include <string>

#include "storage/platform/engine_error.h"

// The messages the index raises, and short helpers that raise them as DbfError.
namespace storage::mdx {

// formatMessage fills each %s or %d from the argument list in order; kSortKeyLength takes two
// arguments, the others one.
inline constexpr const char* kCorrupted = "Index file %s is corrupted";
inline constexpr const char* kTagNotFound = "Cannot find index tag %s";
inline constexpr const char* kFileNotFound = "File %s could not be found";
inline constexpr const char* kCannotLock = "Can not Lock file %s";
inline constexpr const char* kSortKeyLength = "Sort key length must be 1-%d bytes, is %d";
inline constexpr const char* kTooManyTags = "Index file %s has no room for another tag";
// 10 is kMaxTagNameLength of the file header.
inline constexpr const char* kTagNameTooLong = "Index tag name %s is longer than 10 characters";
inline constexpr const char* kExpressionTooLong =
    "Index expression %s is longer than 219 characters";
inline constexpr const char* kForExpressionTooLong =
    "Index FOR expression %s is longer than 261 characters";
inline constexpr const char* kUnsupportedExpression =
    "Index expression %s is not supported: only a single field name of the table is "
    "indexed";
inline constexpr const char* kUnsupportedForExpression = "Index FOR expression %s is not supported";

// Returns a context that names only the file; its other fields keep their defaults.
inline DbfErrorContext fileContext(const std::string& file) {
    DbfErrorContext context;
    context.file = file;
    return context;
}

// "Index file %s is corrupted" for `file`; `page` is the block where the fault was seen.
[[noreturn]] inline void raiseCorrupt(const std::string& file, std::uint32_t page = 0) {
    DbfErrorContext context;
    context.file = file;
    // The page is 0 when the caller knows no block.
    context.page = page;
    throw DbfError(DbfErrorKind::Corrupt, formatMessage(kCorrupted, {file}), context);
}

[[noreturn]] inline void raiseArgument(const char* pattern, const std::string& argument,
                                       const std::string& file = {}) {
    DbfErrorContext context;
    context.file = file;
    // With no file given, the context's file stays empty, as for an unsupported key expression
    // raised by KeyExpression.
    throw DbfError(DbfErrorKind::Argument, formatMessage(pattern, {argument}), context);
}

}  // namespace storage::mdx
