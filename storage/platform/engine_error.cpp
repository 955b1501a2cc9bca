/*
 * Fills message placeholders left to right and raises file errors that carry the file name both in
 * the message and in the error context.
 */
#include "storage/platform/engine_error.h"

namespace storage {

std::string formatMessage(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(pattern.size() + 64);
    auto next = args.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const bool placeholder = pattern[i] == '%' && i + 1 < pattern.size() &&
                                 (pattern[i + 1] == 's' || pattern[i + 1] == 'd');
        // Once the arguments run out, the else branch copies '%' and its letter one at a time: "%s
        // of %d" with {"a"} gives "a of %d".
        if (placeholder && next != args.end()) {
            out += *next++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

void raiseFileError(DbfErrorKind kind, std::string_view pattern, const std::string& file) {
    DbfErrorContext context;
    context.file = file;
    throw DbfError(kind, formatMessage(pattern, {file}), std::move(context));
}

}  // namespace storage
