/*
 * Turns the LOCKWAIT setting into the storage engine's wait policy. lockWaitPatience reads and
 * bounds the seconds. lockWaitPolicy adds a hook that builds lockWaitText on each report and
 * returns the answer of ui().showWaiting. installLockWait sets this policy for the process from
 * the settings as they are at that call.
 */
#include "toolkit/core/lock_wait.h"

#include <charconv>

#include "storage/platform/file_path.h"
#include "toolkit/core/cp1251.h"
#include "toolkit/core/text_helpers.h"
#include "toolkit/core/ui_services.h"

namespace toolkit {

std::chrono::seconds lockWaitPatience(const SettingsFile& file) {
    const std::string text = TrimText(file.read("PATH", "LOCKWAIT", ""));
    long long seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // Blank, negative or partly numeric text such as "12s" gives the 60-second default; from_chars
    // refuses a leading "+", so "+30" also gives the default.
    if (text.empty() || error == std::errc::invalid_argument || seconds < 0 ||
        end != text.data() + text.size()) {
        return kDefaultLockWait;
    }
    // A number too long for long long, or above 3600, is capped: "4000" gives 3600.
    if (error == std::errc::result_out_of_range || seconds > kLongestLockWait.count()) {
        return kLongestLockWait;
    }
    return std::chrono::seconds(seconds);
}

std::string lockWaitText(const std::string& file, std::chrono::milliseconds waited,
                         std::chrono::milliseconds patience) {
    const bool index = storage::platform::extensionIs(file, ".mdx");
    std::string text = cp1251(index ? "Ожидание: индекс " : "Ожидание: таблица ");
    text += storage::platform::fileNameOf(file);
    text += cp1251(index ? " занят другой рабочей станцией или программой."
                         : " занята другой рабочей станцией или программой.");
    text += "\r\n";
    // Elapsed seconds are rounded down and the patience up, so 1999 ms waited of 1500 ms reads 1
    // of 2 seconds.
    text += cp1251("Прошло ") + std::to_string(waited.count() / 1000) + cp1251(" с из ") +
            std::to_string((patience.count() + 999) / 1000) +
            cp1251(". \"Отмена\" прекращает ожидание.");
    return text;
}

storage::DbfLockWaitPolicy lockWaitPolicy(std::chrono::milliseconds patience) {
    storage::DbfLockWaitPolicy policy;
    policy.patience = patience;
    policy.hook = [patience](const std::string& file, std::chrono::milliseconds waited) {
        return ui().showWaiting(lockWaitText(file, waited, patience));
    };
    return policy;
}

void installLockWait(const SettingsFile& file) {
    storage::setDbfLockWaitPolicy(lockWaitPolicy(lockWaitPatience(file)));
}

}  // namespace toolkit
