#include "toolkit/core/user_decimal_separator.h"

#include <windows.h>

#include <string>

namespace toolkit {

namespace {

constexpr const wchar_t* kKey = L"Control Panel\\International";
constexpr const wchar_t* kValue = L"sDecimal";

// The key of the current user, opened for `access`; null when it is missing or refused.
HKEY openKey(REGSAM access) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, access, &key) != ERROR_SUCCESS) {
        return nullptr;
    }
    return key;
}

// "sDecimal" as stored; empty when missing or not a string.
std::wstring readSeparator(HKEY key) {
    wchar_t buffer[16] = {};
    DWORD type = 0;
    DWORD size = sizeof buffer - sizeof(wchar_t);  // room for the terminating zero
    if (::RegQueryValueExW(key, kValue, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ) {
        return {};
    }
    return std::wstring(buffer);
}

void writeSeparator(HKEY key, const wchar_t* separator) {
    const DWORD size = static_cast<DWORD>((std::wstring(separator).size() + 1) * sizeof(wchar_t));
    ::RegSetValueExW(key, kValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(separator), size);
}

}  // namespace

bool switchUserDecimalSeparatorToPoint() {
    HKEY key = openKey(KEY_QUERY_VALUE | KEY_SET_VALUE);
    if (key == nullptr) {
        // read-only access still tells whether the user's separator is a comma
        key = openKey(KEY_QUERY_VALUE);
        if (key == nullptr) {
            return false;
        }
    }
    const bool comma = readSeparator(key) == L",";
    if (comma) {
        writeSeparator(key, L".");
    }
    ::RegCloseKey(key);
    return comma;
}

void restoreUserDecimalComma() {
    const HKEY key = openKey(KEY_SET_VALUE);
    if (key == nullptr) {
        return;
    }
    writeSeparator(key, L",");
    ::RegCloseKey(key);
}

}  // namespace toolkit
