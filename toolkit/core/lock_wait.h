#pragma once

#include <chrono>
#include <string>

#include "storage/dbf/dbf_lock_wait.h"
#include "toolkit/core/settings_file.h"

// How the programs wait for a lock that another workstation (or another program) holds on a
// shared table: a write waits as long as the settings file says, and from half a second on a
// box tells the user which table is busy and for how long, and lets the user stop waiting
// (the write then fails with the engine's lock conflict, shown as every engine error).
//
//   SECTION  KEY       MEANING                                            DEFAULT
//   PATH     LOCKWAIT  seconds a write waits for another workstation's    60
//                      lock, 0 to 3600 (above: 3600; not a number: 60)
namespace toolkit {

inline constexpr std::chrono::seconds kDefaultLockWait{60};
inline constexpr std::chrono::seconds kLongestLockWait{3600};

// The patience LOCKWAIT of [PATH] gives.
std::chrono::seconds lockWaitPatience(const SettingsFile& file);

// The text of the waiting box for `file` (a table or its index), `waited` of `patience`.
std::string lockWaitText(const std::string& file, std::chrono::milliseconds waited,
                         std::chrono::milliseconds patience);

// The engine's waiting rules with `patience`, and a hook that shows lockWaitText through the
// UI services (ui().showWaiting) and stops waiting when the user asks.
storage::DbfLockWaitPolicy lockWaitPolicy(std::chrono::milliseconds patience);

// Installs lockWaitPolicy with the patience of the settings file for the process (the
// programs' start-up).
void installLockWait(const SettingsFile& file);

}  // namespace toolkit
