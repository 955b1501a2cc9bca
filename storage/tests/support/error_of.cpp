/*
 * Runs `action` and turns a thrown storage::DbfError into its message text.
 */
#include "error_of.h"

#include "storage/platform/engine_error.h"

namespace storagetest {

std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const storage::DbfError& error) {
        return error.what();
    }
    return "<no error>";
}

}  // namespace storagetest
