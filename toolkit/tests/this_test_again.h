#pragma once

#include <string>

#include "storage/tests/child_process.h"

namespace toolkit::test_support {

// Starts this test program again, in a process of its own, for the one (disabled) test
// `name` ("Suite.DISABLED_Test"), with `vars` set in its environment. Returns its id.
inline storagetest::ChildId startThisTestAgain(const std::string& name,
                                               const storagetest::EnvVars& vars) {
    const std::size_t dot = name.find('.');
    std::string test = name.substr(dot + 1);
    const std::string disabled = "DISABLED_";
    if (test.rfind(disabled, 0) == 0) {
        test.erase(0, disabled.size());
    }
    return storagetest::spawnChild(name.substr(0, dot), test, vars);
}

// The same with one variable: another workstation doing its part on the same files.
inline storagetest::ChildId startThisTestAgain(const std::string& name, const char* variable,
                                               const std::string& value) {
    return startThisTestAgain(name, {{variable, value}});
}

// The exit status of a process startThisTestAgain started (-1 when killed).
inline int waitForThisTest(storagetest::ChildId id) {
    return storagetest::waitChild(id);
}

// startThisTestAgain, waiting for the process to end: its exit status.
inline int runThisTestAgain(const std::string& name, const char* variable,
                            const std::string& value) {
    return waitForThisTest(startThisTestAgain(name, variable, value));
}

}  // namespace toolkit::test_support
