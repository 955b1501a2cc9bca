/*
 * Checks against the real registry that switchUserDecimalSeparatorToPoint changes the user's
 * sDecimal value only when it is exactly a comma, reporting true then, and that
 * restoreUserDecimalComma puts the comma back. The fixture reads the value before each test and
 * writes it back after, so the user's setting survives even a failing test.
 */
#include "toolkit/core/user_decimal_separator.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

// Against the real key of the current user (under Wine, the key of the test's own prefix);
// the user's value is put back after each test.
namespace toolkit {
namespace {

constexpr const wchar_t* kKey = L"Control Panel\\International";
constexpr const wchar_t* kValue = L"sDecimal";

std::optional<std::wstring> stored() {
    wchar_t buffer[64] = {};
    // The size is in bytes; one character is held back so the zero-filled last element always ends
    // the string.
    DWORD size = sizeof buffer - sizeof(wchar_t);
    if (::RegGetValueW(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(buffer);
}

// An empty optional deletes the value, so a user who had no sDecimal is left without one; the
// written size counts the terminator, four bytes for L",".
void store(const std::optional<std::wstring>& value) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                &key, nullptr),
              ERROR_SUCCESS);
    if (value) {
        ::RegSetValueExW(key, kValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(value->c_str()),
                         static_cast<DWORD>((value->size() + 1) * sizeof(wchar_t)));
    } else {
        ::RegDeleteValueW(key, kValue);
    }
    ::RegCloseKey(key);
}

class UserDecimalSeparatorTest : public ::testing::Test {
  protected:
    void SetUp() override { users_ = stored(); }
    void TearDown() override { store(users_); }

  private:
    std::optional<std::wstring> users_;
};

TEST_F(UserDecimalSeparatorTest, ACommaIsAPointWhileTheProgramRunsAndACommaAfterwards) {
    store(L",");
    EXPECT_TRUE(switchUserDecimalSeparatorToPoint());
    EXPECT_EQ(stored(), L".");
    restoreUserDecimalComma();
    EXPECT_EQ(stored(), L",");
}

// None of these is a lone comma, so each call must report false and leave the value, or its
// absence, as it was.
TEST_F(UserDecimalSeparatorTest, AnyOtherValueOrNoneIsNeverTouched) {
    for (const std::optional<std::wstring>& value :
         {std::optional<std::wstring>(L"."), std::optional<std::wstring>(L" "),
          std::optional<std::wstring>(L",,"), std::optional<std::wstring>()}) {
        store(value);
        EXPECT_FALSE(switchUserDecimalSeparatorToPoint());
        EXPECT_EQ(stored(), value);
    }
}

}  // namespace
}  // namespace toolkit
