#pragma once

#include <functional>
#include <string>

namespace storagetest {

// The message of the engine error (storage::DbfError) that `action` raises, or "<no error>"
// when it returns normally; any other exception goes on to the caller.
std::string errorOf(const std::function<void()>& action);

}  // namespace storagetest
