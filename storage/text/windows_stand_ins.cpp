#include "storage/text/windows_stand_ins.h"

#include "storage/text/stand_in_table.h"

namespace storage::text {

namespace {

// Keep it ordered by character.
constexpr StandIn kStandIns[] = {
    {U'\u00B4', U'\''},      // ´ acute accent
    {U'\u00D7', U'x'},       // × multiplication sign
    {U'\u02B9', U'\''},      // ʹ modifier prime
    {U'\u02BA', U'"'},       // ʺ modifier double prime
    {U'\u02BB', U'\''},      // ʻ modifier turned comma
    {U'\u02BC', U'\''},      // ʼ modifier apostrophe
    {U'\u02C8', U'\''},      // ˈ modifier vertical line
    {U'\u2000', U' '},       // en quad
    {U'\u2001', U' '},       // em quad
    {U'\u2002', U' '},       // en space
    {U'\u2003', U' '},       // em space
    {U'\u2004', U' '},       // three-per-em space
    {U'\u2005', U' '},       // four-per-em space
    {U'\u2006', U' '},       // six-per-em space
    {U'\u2007', U'\u00A0'},  // figure space (does not break)
    {U'\u2008', U' '},       // punctuation space
    {U'\u2009', U' '},       // thin space
    {U'\u200A', U' '},       // hair space
    {U'\u2010', U'-'},       // ‐ hyphen
    {U'\u2011', U'-'},       // ‑ non-breaking hyphen
    {U'\u2012', U'\u2013'},  // ‒ figure dash to –
    {U'\u2015', U'\u2014'},  // ― horizontal bar to —
    {U'\u201B', U'\''},      // ‛ reversed comma quotation mark
    {U'\u201F', U'"'},       // ‟ reversed double comma quotation mark
    {U'\u2024', U'.'},       // ․ one dot leader
    {U'\u2027', U'\u00B7'},  // ‧ hyphenation point to ·
    {U'\u202F', U'\u00A0'},  // narrow no-break space to the no-break space
    {U'\u2032', U'\''},      // ′ prime
    {U'\u2033', U'"'},       // ″ double prime
    {U'\u2035', U'\''},      // ‵ reversed prime
    {U'\u2043', U'-'},       // ⁃ hyphen bullet
    {U'\u2044', U'/'},       // ⁄ fraction slash
    {U'\u205F', U' '},       // medium mathematical space
    {U'\u2212', U'-'},       // − minus sign
    {U'\u2215', U'/'},       // ∕ division slash
    {U'\u2219', U'\u2022'},  // ∙ bullet operator to •
    {U'\u2236', U':'},       // ∶ ratio
    {U'\u3000', U' '},       // ideographic space
    {U'\uFE58', U'-'},       // ﹘ small em dash
    {U'\uFE63', U'-'},       // ﹣ small hyphen-minus
    {U'\uFF02', U'"'},       // ＂ fullwidth quotation mark
    {U'\uFF07', U'\''},      // ＇ fullwidth apostrophe
    {U'\uFF0D', U'-'},       // － fullwidth hyphen-minus
};

static_assert(isOrderedByCharacter(kStandIns));

}  // namespace

std::optional<char32_t> windowsStandIn(char32_t codePoint) {
    return standInFrom(kStandIns, codePoint);
}

}  // namespace storage::text
