#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

// The engine's one error type, raised by every part of it from the platform up.
namespace storage {

// What went wrong, so that the layer above can react without parsing the message.
enum class DbfErrorKind {
    Corrupt,         // a file's bytes cannot be right (header, descriptor, index page ...)
    Io,              // the operating system refused a read, write, flush, rename ...
    NotFound,        // a file, field or tag that must exist does not
    LockConflict,    // another process holds a lock or an incompatible open
    Access,          // the operating system refuses this user the file (permissions)
    Argument,        // a value handed to the engine is not acceptable (field value, tag name ...)
    State,           // the operation is not allowed in the object's current state
    LocksNotShared,  // writing refused: the folder's byte-range locks stay on this machine
};

// Where it went wrong. Zero / empty means "not known" or "not applicable".
struct DbfErrorContext {
    std::string file;
    std::uint64_t offset = 0;
    std::uint32_t record = 0;
    std::uint32_t page = 0;
    int systemError = 0;  // error code of the refused operating-system call, when there was one
    std::string detail;   // what exactly was wrong, for people (not part of the message)
};

// The engine's exception. The message is the engine's fixed English text with its
// arguments filled in ("File %s could not be found"); kind and context travel beside it.
class DbfError : public std::runtime_error {
  public:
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
std::string formatMessage(std::string_view pattern, std::initializer_list<std::string_view> args);

// Raises `pattern` (one "%s" for the file name) for `file` with the given kind: a refusal
// the engine decides itself, with no operating-system error behind it.
[[noreturn]] void raiseFileError(DbfErrorKind kind, std::string_view pattern,
                                 const std::string& file);

}  // namespace storage
