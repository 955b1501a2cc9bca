#include "storage/text/dos_stand_ins.h"

#include "storage/text/stand_in_table.h"

namespace storage::text {

namespace {

// Every upper-half character of code page 1251 that code page 866 lacks, apart from those
// with no sensible stand-in: Ђ ђ Ћ ћ Џ џ (no Russian letter is written or sounds like them),
// ™, §, ¶, ± and the unused byte 0x98. Keep it ordered by character.
constexpr StandIn kStandIns[] = {
    {U'\u00A6', U'|'},   // ¦ broken bar
    {U'\u00A9', U'C'},   // ©
    {U'\u00AB', U'"'},   // «
    {U'\u00AC', U'-'},   // ¬ not sign
    {U'\u00AD', U'-'},   // soft hyphen
    {U'\u00AE', U'R'},   // ®
    {U'\u00B5', U'u'},   // µ micro sign
    {U'\u00BB', U'"'},   // »
    {U'\u0403', U'Г'},   // Ѓ
    {U'\u0405', U'S'},   // Ѕ
    {U'\u0406', U'I'},   // І
    {U'\u0408', U'J'},   // Ј
    {U'\u0409', U'Л'},   // Љ
    {U'\u040A', U'Н'},   // Њ
    {U'\u040C', U'К'},   // Ќ
    {U'\u0453', U'г'},   // ѓ
    {U'\u0455', U's'},   // ѕ
    {U'\u0456', U'i'},   // і
    {U'\u0458', U'j'},   // ј
    {U'\u0459', U'л'},   // љ
    {U'\u045A', U'н'},   // њ
    {U'\u045C', U'к'},   // ќ
    {U'\u0490', U'Г'},   // Ґ
    {U'\u0491', U'г'},   // ґ
    {U'\u2013', U'-'},   // – en dash
    {U'\u2014', U'-'},   // — em dash
    {U'\u2018', U'\''},  // ‘
    {U'\u2019', U'\''},  // ’
    {U'\u201A', U'\''},  // ‚
    {U'\u201C', U'"'},   // “
    {U'\u201D', U'"'},   // ”
    {U'\u201E', U'"'},   // „
    {U'\u2020', U'+'},   // † dagger
    {U'\u2021', U'+'},   // ‡ double dagger
    {U'\u2022', U'*'},   // • bullet
    {U'\u2026', U'.'},   // … ellipsis
    {U'\u2030', U'%'},   // ‰ per mille
    {U'\u2039', U'\''},  // ‹
    {U'\u203A', U'\''},  // ›
    {U'\u20AC', U'E'},   // € euro
};

static_assert(isOrderedByCharacter(kStandIns));

}  // namespace

std::optional<char32_t> dosStandIn(char32_t codePoint) {
    return standInFrom(kStandIns, codePoint);
}

}  // namespace storage::text
