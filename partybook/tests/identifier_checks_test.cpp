/*
 * Table tests for the INN, OKPO and OGRN check-digit functions. Each case pairs an input with
 * whether it is valid, covering lengths, check digits, blanks and letters, and for INN the kind of
 * water user passed in code page 1251.
 */
#include "partybook/core/identifier_checks.h"

#include <gtest/gtest.h>

#include "toolkit/core/cp1251.h"

namespace partybook {
namespace {

struct InnCase {
    const char* name;
    const char* number;
    const char* kind;  // UTF-8
    bool valid;
};

TEST(IdentifierChecks, Inn) {
    // Ten digits suit a legal entity or an empty kind; twelve digits suit any other kind or an
    // empty one. With the ten-digit weights 2,4,10,3,5,9,4,6,8, 1234567894 sums to 279, and 279
    // mod 11 is 4, its last digit. For 5000000000 the remainder is 10, which counts as 0.
    const InnCase cases[] = {
        {"legal entity, right check digit", "1234567894", "ЮЛ", true},
        {"legal entity, wrong check digit", "1234567895", "ЮЛ", false},
        {"10 digits for a person", "1234567894", "ФЛ", false},
        {"10 digits without a kind", "1234567894", "", true},
        {"12 digits, both check digits right", "123456789047", "ИП", true},
        {"12 digits without a kind", "123456789047", "", true},
        {"12 digits, second check digit wrong", "123456789048", "ФЛ", false},
        {"12 digits, first check digit wrong", "123456789057", "ФЛ", false},
        {"12 digits for a legal entity", "123456789047", "ЮЛ", false},
        {"check sum 10 counts as 0", "5000000000", "", true},
        {"11 digits", "12345678904", "", false},
        {"9 digits", "123456789", "", false},
        {"empty", "", "", false},
        {"letter among the digits", "12345A7894", "ЮЛ", false},
        {"blank among the digits", "1234 67894", "", false},
        {"trailing blanks count as characters", "1234567894  ", "ФЛ", false},
        {"letter in the check digit", "123456789X", "", false},
        {"Cyrillic letter", "12345678904Ж", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(innValid(c.number, toolkit::cp1251(c.kind)), c.valid) << c.name;
    }
}

struct CodeCase {
    const char* name;
    const char* code;
    bool valid;
};

TEST(IdentifierChecks, Okpo) {
    // An empty or blank code passes. Blanks around the digits are trimmed but not those inside,
    // and no length is required.
    const CodeCase cases[] = {
        {"empty", "", true},
        {"blanks only", "   ", true},
        {"8 digits", "12345678", true},
        {"8 digits, wrong last digit", "12345677", false},
        {"trimmed before the check", " 12345678 ", true},
        {"11 digits, no length rule", "12345678900", true},
        {"one digit 0", "0", true},
        {"one digit 5", "5", false},
        {"sum 10 counts as 0", "050", true},
        {"sum 10, last digit not 0", "051", false},
        {"letter", "1234567A", false},
        {"blank inside", "1234 678", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(okpoValid(c.code), c.valid) << c.name;
    }
}

TEST(IdentifierChecks, Ogrn) {
    // Only 13 or 15 digits pass. 102000000001 mod 11 is 9, the last digit of the first case. The
    // twelve and fourteen nines go past 32-bit range: 10^12−1 mod 11 is 0, giving check digit 0,
    // and 10^14−1 mod 13 is 8, giving check digit 8.
    const CodeCase cases[] = {
        {"empty", "", true},
        {"blanks only", "  ", true},
        {"13 digits", "1020000000019", true},
        {"13 digits, wrong last digit", "1020000000018", false},
        {"15 digits", "304000000000018", true},
        {"15 digits, wrong last digit", "304000000000019", false},
        {"14 digits", "10200000000019", false},
        {"12 digits", "102000000001", false},
        {"trimmed before the check", " 1020000000019 ", true},
        {"12 nines", "9999999999990", true},
        {"14 nines", "999999999999998", true},
        {"letter", "10200000000A9", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ogrnValid(c.code), c.valid) << c.name;
    }
}

}  // namespace
}  // namespace partybook
