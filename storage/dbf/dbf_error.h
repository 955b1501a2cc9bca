#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace storage {

// What went wrong, so that the layer above can react without parsing the message.
enum class DbfErrorKind {
    Corrupt,       // a file's bytes cannot be right (header, descriptor, index page ...)
    Io,            // the operating system refused a read, write, flush, rename ...
    NotFound,      // a file, field or tag that must exist does not
    LockConflict,  // another process holds a lock or an incompatible open
    Access,        // the operating system refuses this user the file (permissions)
    Argument,      // a value handed to the engine is not acceptable (field value, tag name ...)
    State,         // the operation is not allowed in the object's current state
};

// Where it went wrong. Zero / empty means "not known" or "not applicable".
struct DbfErrorContext {
    std::string file;
    std::uint64_t offset = 0;
    std::uint32_t record = 0;
    std::uint32_t page = 0;
    int systemError = 0;  // errno of the refused operating-system call, when there was one
    std::string detail;   // what exactly was wrong, for people (not part of the message)
};

// The engine's exception. The message is the engine's fixed English text with its
// arguments filled in ("File %s could not be found"); kind and context travel beside it.
class DbfError : public std::runtime_error {
  public:
    // Defined here (not in a source file) so that the platform layer below the engine can
    // raise it without linking the engine library.
    DbfError(DbfErrorKind kind, const std::string& message, DbfErrorContext context = {})
        : std::runtime_error(message), kind_(kind), context_(std::move(context)) {}

    DbfErrorKind kind() const noexcept { return kind_; }
    const DbfErrorContext& context() const noexcept { return context_; }

  private:
    DbfErrorKind kind_;
    DbfErrorContext context_;
};

// A problem with the key of an enciphered table.
class DbfEncryptionError : public DbfError {
  public:
    using DbfError::DbfError;
};

// Fills the "%s" and "%d" placeholders of a message template, left to right, with the
// given texts. Placeholders without an argument stay as they are; extra arguments are
// ignored. Used for every message of the engine so that the texts stay verbatim.
inline std::string formatMessage(std::string_view pattern,
                                 std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(pattern.size() + 64);
    auto next = args.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const bool placeholder = pattern[i] == '%' && i + 1 < pattern.size() &&
                                 (pattern[i + 1] == 's' || pattern[i + 1] == 'd');
        if (placeholder && next != args.end()) {
            out += *next++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

}  // namespace storage
