#include "convert/CodeTable.h"

#include <array>

namespace wp1 {
namespace {

// ---------------------------------------------------------------- table 1
// Control and multi-byte codes; the converter carries them out.
constexpr std::array kControlCodes = {
    ControlCode{0x00, ControlAction::Nothing},       // nothing; as first byte: empty result
    ControlCode{0x01, ControlAction::DecimalTab},    // decimal tab, shows as a blank
    ControlCode{0x02, ControlAction::ParagraphEnd},  // paragraph end, no gutter line
    ControlCode{0x03, ControlAction::Nothing},       // meaning unknown, dropped
    ControlCode{0x04, ControlAction::Nothing},       // meaning unknown, dropped
    ControlCode{0x06, ControlAction::Keyboard1},     // keyboard 1
    ControlCode{0x07, ControlAction::Keyboard2},     // keyboard 2
    ControlCode{0x08, ControlAction::Keyboard3},     // keyboard 3 (Greek), advanced characters
    ControlCode{0x09, ControlAction::Centre},        // centred line
    ControlCode{0x0A, ControlAction::Right},         // right-aligned line
    ControlCode{0x0B, ControlAction::LineEndPrefix}, // 0x0B 0x0F line break, 0x0B 0xFF end mark, else hard spaces
    ControlCode{0x0C, ControlAction::Stop},          // stop code
    ControlCode{0x0D, ControlAction::HardSpace},     // non-breaking space
    ControlCode{0x0E, ControlAction::PageBreak},     // page break, restarts the line numbers
    ControlCode{0x0F, ControlAction::LineStart},     // line start
    ControlCode{0x1E, ControlAction::Indent},        // paragraph end and indented start (indent 0)
    ControlCode{0x20, ControlAction::Blank},         // blank
    ControlCode{0xF1, ControlAction::FormatRecord},  // format record follows
    ControlCode{0xF4, ControlAction::Space},         // fill space
    ControlCode{0xF5, ControlAction::Overprint},     // overprint of the next two bytes
    ControlCode{0xF6, ControlAction::HardHyphen},    // non-breaking hyphen
    ControlCode{0xF7, ControlAction::BoldOn},        // bold on
    ControlCode{0xF8, ControlAction::BoldOff},       // bold off
    ControlCode{0xF9, ControlAction::UnderlineOn},   // underline on
    ControlCode{0xFA, ControlAction::UnderlineOff},  // underline off
    ControlCode{0xFB, ControlAction::Superscript},   // superscript of the next byte
    ControlCode{0xFD, ControlAction::Subscript},     // subscript of the next byte
    ControlCode{0xFF, ControlAction::Corrupt},       // corrupt-text marker
};

// ---------------------------------------------------------------- table 2
// Codes appended as the character with the same code.
constexpr std::array kCopiedCodes = {
    CopiedRange{0x21, 0x29},  // ! " # $ % & ' ( )
    CopiedRange{0x2B, 0x3F},  // + , - . / 0-9 : ; < = > ?
    CopiedRange{0x41, 0x45},  // A-E
    CopiedRange{0x47, 0x5A},  // G-Z (F is escaped, table 3)
    CopiedRange{0x61, 0x7A},  // a-z
};

// ---------------------------------------------------------------- table 3
// Codes with one fixed output.
constexpr std::array kFixedCodes = {
    FixedCode{0x10, uR"(\'a3)", u'\u00A3'},               // £ pound sign
    FixedCode{0x11, uR"(\'a1)", u'\u00A1'},               // ¡ inverted exclamation mark
    FixedCode{0x12, uR"(\'bf)", u'\u00BF'},               // ¿ inverted question mark
    FixedCode{0x13, uR"(\'df)", u'\u00DF'},               // ß sharp s
    FixedCode{0x14, uR"(\'d1)", u'\u00D1'},               // Ñ capital n with tilde
    FixedCode{0x15, uR"(\'f1)", u'\u00F1'},               // ñ small n with tilde
    FixedCode{0x16, uR"(\'a5)", u'\u00A5'},               // ¥ yen sign
    FixedCode{0x17, uR"(\'d7)", u'\u00D7'},               // × multiplication sign
    FixedCode{0x18, u"*", u'\u002A'},                     // * asterisk
    FixedCode{0x46, uR"(\'46)", u'\u0046'},               // F, escaped
    FixedCode{0x5C, uR"(\'b1)", u'\u00B1'},               // ± plus-minus sign
    FixedCode{0x5E, uR"(\'b2)", u'\u00B2'},               // ² superscript two
    FixedCode{0x5F, u"_", u'\u005F'},                     // _ low line
    FixedCode{0x60, uR"(\'b0)", u'\u00B0'},               // ° degree sign
    FixedCode{0x7D, uR"(\'b6)", u'\u00B6'},               // ¶ pilcrow sign
    FixedCode{0x7E, u"\u00A7", u'\u00A7'},                // § section sign
    FixedCode{0x7F, uR"(\'b3)", u'\u00B3'},               // ³ superscript three
    FixedCode{0x83, uR"({\uc1\u-56544})", u'\u2320'},     // U+2320 top half integral
    FixedCode{0x84, uR"({\uc1\u-56543})", u'\u2321'},     // U+2321 bottom half integral
    FixedCode{0x85, uR"({\uc1\u-56407})", u'\u23A9'},     // U+23A9 left curly bracket lower hook
    FixedCode{0x86, uR"({\uc1\u-56409})", u'\u23A7'},     // U+23A7 left curly bracket upper hook
    FixedCode{0x87, uR"({\uc1\u-56403})", u'\u23AD'},     // U+23AD right curly bracket lower hook
    FixedCode{0x88, uR"({\uc1\u-56405})", u'\u23AB'},     // U+23AB right curly bracket upper hook
    FixedCode{0x89, uR"({\uc1\u-56400})", u'\u23B0'},     // U+23B0 upper left curly bracket section
    FixedCode{0x8A, uR"({\uc1\u-56399})", u'\u23B1'},     // U+23B1 upper right curly bracket section
    FixedCode{0x90, uR"({\uc1\u-56736})", u'\u2260'},     // U+2260 not equal to
    FixedCode{0x91, uR"({\uc1\u-65362})", u'\u00AE'},     // U+00AE registered sign
    FixedCode{0x92, uR"({\uc1\u-56789})", u'\u222B'},     // U+222B integral
    FixedCode{0x93, uR"({\uc1\u-56806})", u'\u221A'},     // U+221A square root
    FixedCode{0x94, uR"({\uc1\u-57321})", u'\u2017'},     // U+2017 double low line
    FixedCode{0x95, uR"({\uc1\u-55744})", u'\u2640'},     // U+2640 female sign
    FixedCode{0x96, uR"({\uc1\u-55742})", u'\u2642'},     // U+2642 male sign
    FixedCode{0x98, uR"({\uc1\u-65289})", u'\u00F7'},     // U+00F7 division sign
    FixedCode{0x99, uR"({\uc1\u-56635})", u'\u22C5'},     // U+22C5 dot operator
    FixedCode{0x9B, u"|", u'\u007C'},                     // vertical line, plain
    FixedCode{0x9D, uR"({\uc1\u-65367})", u'\u00A9'},     // U+00A9 copyright sign
    FixedCode{0x9E, uR"({\uc1\u-64573})", u'\u03C3'},     // U+03C3 small sigma
    FixedCode{0x9F, uR"({\uc1\u-64572})", u'\u03C4'},     // U+03C4 small tau
    FixedCode{0xA0, uR"({\uc1\u-57232})", u'\u2070'},     // U+2070 superscript zero
    FixedCode{0xA1, uR"({\uc1\u-65351})", u'\u00B9'},     // U+00B9 superscript one
    FixedCode{0xA2, u"\u00C4", u'\u00C4'},                // Ä
    FixedCode{0xA3, u"\u00E4", u'\u00E4'},                // ä
    FixedCode{0xA4, uR"({\uc1\u-57228})", u'\u2074'},     // U+2074 superscript four
    FixedCode{0xA5, uR"({\uc1\u-57227})", u'\u2075'},     // U+2075 superscript five
    FixedCode{0xA6, uR"({\uc1\u-57226})", u'\u2076'},     // U+2076 superscript six
    FixedCode{0xA7, uR"({\uc1\u-57225})", u'\u2077'},     // U+2077 superscript seven
    FixedCode{0xA8, uR"({\uc1\u-57224})", u'\u2078'},     // U+2078 superscript eight
    FixedCode{0xA9, uR"({\uc1\u-57223})", u'\u2079'},     // U+2079 superscript nine
    FixedCode{0xAA, uR"({\uc1\u-64578})", u'\u03BE'},     // U+03BE small xi
    FixedCode{0xAB, u"\u00DC", u'\u00DC'},                // Ü
    FixedCode{0xAC, uR"({\uc1\u-64588})", u'\u03B4'},     // U+03B4 small delta
    FixedCode{0xAD, uR"({\uc1\u-64569})", u'\u03C7'},     // U+03C7 small chi
    FixedCode{0xAE, uR"({\uc1\u-64571})", u'\u03C5'},     // U+03C5 small upsilon
    FixedCode{0xAF, uR"({\uc1\u-64586})", u'\u03B6'},     // U+03B6 small zeta
    FixedCode{0xB0, uR"({\uc1\u-64589})", u'\u03B3'},     // U+03B3 small gamma
    FixedCode{0xB1, uR"({\uc1\u-56825})", u'\u2207'},     // U+2207 nabla
    FixedCode{0xB2, uR"({\uc1\u-56802})", u'\u221E'},     // U+221E infinity
    FixedCode{0xB3, uR"({\uc1\u-64600})", u'\u03A8'},     // U+03A8 capital psi
    FixedCode{0xB4, uR"({\uc1\u-64602})", u'\u03A6'},     // U+03A6 capital phi
    FixedCode{0xB5, uR"({\uc1\u-56944})", u'\u2190'},     // U+2190 leftwards arrow
    FixedCode{0xB6, u"\u00D6", u'\u00D6'},                // Ö
    FixedCode{0xB7, uR"({\uc1\u-64613})", u'\u039B'},     // U+039B capital lamda
    FixedCode{0xB9, uR"({\uc1\u-56943})", u'\u2191'},     // U+2191 upwards arrow
    FixedCode{0xBA, uR"({\uc1\u-64608})", u'\u03A0'},     // U+03A0 capital pi
    FixedCode{0xBB, u"\u00FC", u'\u00FC'},                // ü
    FixedCode{0xBC, uR"({\uc1\u-64599})", u'\u03A9'},     // U+03A9 capital omega
    FixedCode{0xBD, uR"({\uc1\u-56830})", u'\u2202'},     // U+2202 partial differential
    FixedCode{0xBE, u"~", u'\u007E'},                     // ~ tilde
    FixedCode{0xBF, uR"({\uc1\u-56941})", u'\u2193'},     // U+2193 downwards arrow
    FixedCode{0xC0, uR"({\f5\uc1\u-57069})", u'\u2113', 5},  // U+2113 script small l, in font 5
    FixedCode{0xC1, uR"({\uc1\u-64621})", u'\u0393'},     // U+0393 capital gamma
    FixedCode{0xC2, uR"({\uc1\u-64616})", u'\u0398'},     // U+0398 capital theta
    FixedCode{0xC3, uR"({\uc1\u-64605})", u'\u03A3'},     // U+03A3 capital sigma
    FixedCode{0xC4, uR"({\uc1\u-56942})", u'\u2192'},     // U+2192 rightwards arrow
    FixedCode{0xC5, uR"({\uc1\u-64610})", u'\u039E'},     // U+039E capital xi
    FixedCode{0xC6, uR"({\uc1\u-56803})", u'\u221D'},     // U+221D proportional to
    FixedCode{0xC7, uR"({\uc1\u-64620})", u'\u0394'},     // U+0394 capital delta
    FixedCode{0xC8, uR"({\uc1\u-56735})", u'\u2261'},     // U+2261 identical to
    FixedCode{0xC9, uR"({\uc1\u-64558})", u'\u03D2'},     // U+03D2 upsilon with hook symbol
    FixedCode{0xCA, uR"({\uc1\u-56765})", u'\u2243'},     // U+2243 asymptotically equal to
    FixedCode{0xCB, uR"(\'86)", u'\u2020'},               // † dagger
    FixedCode{0xCC, uR"(\{)", u'\u007B'},                 // { escaped
    FixedCode{0xCD, uR"(\})", u'\u007D'},                 // } escaped
    FixedCode{0xCE, uR"({\uc1\u-56730})", u'\u2266'},     // U+2266 less-than over equal to
    FixedCode{0xCF, uR"({\uc1\u-56729})", u'\u2267'},     // U+2267 greater-than over equal to
    FixedCode{0xD0, uR"({\uc1\u-64584})", u'\u03B8'},     // U+03B8 small theta
    FixedCode{0xD1, uR"({\uc1\u-64591})", u'\u03B1'},     // U+03B1 small alpha
    FixedCode{0xD2, uR"({\uc1\u-64590})", u'\u03B2'},     // U+03B2 small beta
    FixedCode{0xD3, uR"({\uc1\u-64568})", u'\u03C8'},     // U+03C8 small psi
    FixedCode{0xD4, uR"({\uc1\u-64555})", u'\u03D5'},     // U+03D5 phi symbol
    FixedCode{0xD5, uR"({\uc1\u-64587})", u'\u03B5'},     // U+03B5 small epsilon
    FixedCode{0xD7, uR"({\uc1\u-64581})", u'\u03BB'},     // U+03BB small lamda
    FixedCode{0xD8, uR"({\uc1\u-64585})", u'\u03B7'},     // U+03B7 small eta
    FixedCode{0xD9, uR"({\uc1\u-64583})", u'\u03B9'},     // U+03B9 small iota
    FixedCode{0xDA, uR"({\uc1\u-64576})", u'\u03C0'},     // U+03C0 small pi
    FixedCode{0xDB, uR"({\uc1\u-64582})", u'\u03BA'},     // U+03BA small kappa
    FixedCode{0xDC, uR"({\uc1\u-64567})", u'\u03C9'},     // U+03C9 small omega
    FixedCode{0xDD, uR"({\uc1\u-64580})", u'\u03BC'},     // U+03BC small mu
    FixedCode{0xDE, uR"({\uc1\u-64579})", u'\u03BD'},     // U+03BD small nu
    FixedCode{0xE0, uR"({\uc1\u-64575})", u'\u03C1'},     // U+03C1 small rho
    FixedCode{0xE2, u"\u00E8", u'\u00E8'},                // è
    FixedCode{0xE4, u"\u00E9", u'\u00E9'},                // é
    FixedCode{0xE6, u"\u00F6", u'\u00F6'},                // ö
    FixedCode{0xE8, uR"(\'e7)", u'\u00E7'},               // ç
};

// ---------------------------------------------------------------- table 4
// Accent codes, typed as dead keys before the base letter.
constexpr std::array<std::uint8_t, 5> kAccentCodes = {
    kCircumflex,  // ^ ; after acute+grave as well
    kDiaeresis,   // ¨
    kGrave,       // ` ; grave+acute leads to the caron forms
    kAcute,       // ´ ; acute+grave acts as circumflex
    kTilde,       // ~
};

constexpr std::array kCircumflexTable = {
    AccentOutput{'a', u"\u00E2", u'\u00E2'},             // â
    AccentOutput{'A', u"\u00C2", u'\u00C2'},             // Â
    AccentOutput{'e', u"\u00EA", u'\u00EA'},             // ê
    AccentOutput{'E', u"\u00CA", u'\u00CA'},             // Ê
    AccentOutput{'i', u"\u00EE", u'\u00EE'},             // î
    AccentOutput{'I', u"\u00CE", u'\u00CE'},             // Î
    AccentOutput{'o', u"\u00F4", u'\u00F4'},             // ô
    AccentOutput{'O', u"\u00D4", u'\u00D4'},             // Ô
    AccentOutput{'u', u"\u00FB", u'\u00FB'},             // û
    AccentOutput{'U', u"\u00DB", u'\u00DB'},             // Û
    AccentOutput{'y', uR"(\uc1\u-65161*)", u'\u0177'},   // U+0177 ŷ
    AccentOutput{'Y', uR"(\uc1\u-65162*)", u'\u0176'},   // U+0176 Ŷ
    AccentOutput{'c', uR"(\uc1\u-65271*)", u'\u0109'},   // U+0109 ĉ
    AccentOutput{'C', uR"(\uc1\u-65272*)", u'\u0108'},   // U+0108 Ĉ
    AccentOutput{'s', uR"(\uc1\u-65187*)", u'\u015D'},   // U+015D ŝ
    AccentOutput{'S', uR"(\uc1\u-65188*)", u'\u015C'},   // U+015C Ŝ
    AccentOutput{'z', uR"(\uc1\u-65154*)", u'\u017E'},   // U+017E ž (caron form)
    AccentOutput{'Z', uR"(\uc1\u-65155*)", u'\u017D'},   // U+017D Ž (caron form)
};

constexpr std::array kDiaeresisTable = {
    AccentOutput{'a', u"\u00E4", u'\u00E4'},   // ä
    AccentOutput{'A', u"\u00C4", u'\u00C4'},   // Ä
    AccentOutput{'e', uR"(\'eb)", u'\u00EB'},  // ë
    AccentOutput{'E', uR"(\'cb)", u'\u00CB'},  // Ë
    AccentOutput{'i', uR"(\'ef)", u'\u00EF'},  // ï
    AccentOutput{'I', uR"(\'cf)", u'\u00CF'},  // Ï
    AccentOutput{'o', u"\u00F6", u'\u00F6'},   // ö
    AccentOutput{'O', u"\u00D6", u'\u00D6'},   // Ö
    AccentOutput{'u', u"\u00FC", u'\u00FC'},   // ü
    AccentOutput{'U', u"\u00DC", u'\u00DC'},   // Ü
    AccentOutput{'y', uR"(\'ff)", u'\u00FF'},  // ÿ
    AccentOutput{'Y', uR"(\'dd)", u'\u00DD'},  // Ý (not Ÿ)
};

constexpr std::array kGraveTable = {
    AccentOutput{'a', u"\u00E0", u'\u00E0'},  // à
    AccentOutput{'A', u"\u00C0", u'\u00C0'},  // À
    AccentOutput{'e', u"\u00E8", u'\u00E8'},  // è
    AccentOutput{'E', u"\u00C8", u'\u00C8'},  // È
    AccentOutput{'i', u"\u00EC", u'\u00EC'},  // ì
    AccentOutput{'I', u"\u00CC", u'\u00CC'},  // Ì
    AccentOutput{'o', u"\u00F2", u'\u00F2'},  // ò
    AccentOutput{'O', u"\u00D2", u'\u00D2'},  // Ò
    AccentOutput{'u', u"\u00F9", u'\u00F9'},  // ù
    AccentOutput{'U', u"\u00D9", u'\u00D9'},  // Ù
};

constexpr std::array kAcuteTable = {
    AccentOutput{'a', u"\u00E1", u'\u00E1'},  // á
    AccentOutput{'A', u"\u00C1", u'\u00C1'},  // Á
    AccentOutput{'e', u"\u00E9", u'\u00E9'},  // é
    AccentOutput{'E', u"\u00C9", u'\u00C9'},  // É
    AccentOutput{'i', u"\u00ED", u'\u00ED'},  // í
    AccentOutput{'I', u"\u00CD", u'\u00CD'},  // Í
    AccentOutput{'o', u"\u00F3", u'\u00F3'},  // ó
    AccentOutput{'O', u"\u00D3", u'\u00D3'},  // Ó
    AccentOutput{'u', u"\u00FA", u'\u00FA'},  // ú
    AccentOutput{'U', u"\u00DA", u'\u00DA'},  // Ú
    AccentOutput{'y', u"\u00FD", u'\u00FD'},  // ý
    AccentOutput{'Y', u"\u00DD", u'\u00DD'},  // Ý
};

constexpr std::array kTildeTable = {
    AccentOutput{'a', u"\u00E3", u'\u00E3'},             // ã
    AccentOutput{'A', u"\u00C3", u'\u00C3'},             // Ã
    AccentOutput{'i', uR"({\uc1\u-65239})", u'\u0129'},  // U+0129 ĩ
    AccentOutput{'I', uR"({\uc1\u-65240})", u'\u0128'},  // U+0128 Ĩ
    AccentOutput{'o', u"\u00F5", u'\u00F5'},             // õ
    AccentOutput{'O', u"\u00D5", u'\u00D5'},             // Õ
    AccentOutput{'u', uR"({\uc1\u-56736})", u'\u2260'},  // U+2260 (as the WP-1 shows it)
    AccentOutput{'U', uR"({\uc1\u-56736})", u'\u2260'},  // U+2260 (as the WP-1 shows it)
    AccentOutput{'y', uR"({\uc1\u-57607})", u'\u1EF9'},  // U+1EF9 ỹ
    AccentOutput{'Y', uR"({\uc1\u-57608})", u'\u1EF8'},  // U+1EF8 Ỹ
    AccentOutput{'n', u"\u00F1", u'\u00F1'},             // ñ
    AccentOutput{'N', u"\u00D1", u'\u00D1'},             // Ñ
};

// Grave, acute, then the letter.
constexpr std::array kCaronTable = {
    AccentOutput{'a', uR"({\uc1\u-65074})", u'\u01CE'},  // U+01CE ǎ
    AccentOutput{'A', uR"({\uc1\u-56736})", u'\u2260'},  // U+2260
    AccentOutput{'E', uR"({\uc1\u-56736})", u'\u2260'},  // U+2260
    AccentOutput{'I', uR"({\uc1\u-56736})", u'\u2260'},  // U+2260
    AccentOutput{'O', uR"({\uc1\u-56736})", u'\u2260'},  // U+2260
    AccentOutput{'U', uR"({\uc1\u-56736})", u'\u2260'},  // U+2260
    AccentOutput{'e', uR"({\uc1\u-56736})", u'\u2260'},  // U+2260
    AccentOutput{'i', uR"({\uc1\u-56736})", u'\u2260'},  // U+2260
    AccentOutput{'o', uR"({\uc1\u-56736})", u'\u2260'},  // U+2260
    AccentOutput{'u', uR"({\uc1\u-56736})", u'\u2260'},  // U+2260
};

// ---------------------------------------------------------------- list 5
// Codes without a meaning; each shows as the currency sign.
constexpr std::array<std::uint8_t, 38> kUnknownCodes = {
    0x05,                                            // unassigned
    0x19, 0x1A, 0x1B, 0x1C, 0x1D,                    // unassigned
    0x1F,                                            // unassigned
    0x2A,                                            // not the asterisk (that is 0x18)
    0x40, 0x5B, 0x5D, 0x7B, 0x7C,                    // @ [ ] { | are not in the WP-1's set
    0x80, 0x81, 0x82,                                // unassigned
    0x97, 0x9A, 0x9C, 0xB8, 0xD6, 0xDF,              // unassigned
    0xE1, 0xE3, 0xE5, 0xE7,                          // unassigned
    0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xF0,  // unassigned
    0xF2, 0xF3,                                      // format-record terminator, unassigned
    0xFC, 0xFE,                                      // unassigned
};

// For each base byte, its entry in an accent's table plus one (0: none), the
// first entry for a byte that has several: an accented letter is looked up
// with one load instead of a walk through the table.
template <std::size_t N>
constexpr std::array<std::uint8_t, 256> IndexOf(const std::array<AccentOutput, N>& table) {
    static_assert(N < 255);
    std::array<std::uint8_t, 256> index{};
    for (std::size_t i = N; i-- > 0;) index[table[i].base] = static_cast<std::uint8_t>(i + 1);
    return index;
}

template <std::size_t N>
const AccentOutput* Find(const std::array<AccentOutput, N>& table, const std::array<std::uint8_t, 256>& index,
                         std::uint8_t base) {
    const std::uint8_t at = index[base];
    return at != 0 ? &table[at - 1] : nullptr;
}

constexpr std::array kCircumflexIndex = IndexOf(kCircumflexTable);
constexpr std::array kDiaeresisIndex = IndexOf(kDiaeresisTable);
constexpr std::array kGraveIndex = IndexOf(kGraveTable);
constexpr std::array kAcuteIndex = IndexOf(kAcuteTable);
constexpr std::array kTildeIndex = IndexOf(kTildeTable);
constexpr std::array kCaronIndex = IndexOf(kCaronTable);

// Every byte as a character of its own, for the copied codes.
constexpr std::array<char16_t, 256> MakeSelf() {
    std::array<char16_t, 256> self{};
    for (int i = 0; i < 256; ++i) self[static_cast<std::size_t>(i)] = static_cast<char16_t>(i);
    return self;
}
constexpr std::array<char16_t, 256> kSelf = MakeSelf();

constexpr std::array<CodeEntry, 256> Merge() {
    std::array<CodeEntry, 256> t{};
    t.fill(CodeEntry{CodeKind::Unknown, ControlAction::Nothing, kUnknownOutput, kUnknownCharacter});
    for (const ControlCode& c : kControlCodes) t[c.code] = CodeEntry{CodeKind::Control, c.action, {}};
    for (const CopiedRange& r : kCopiedCodes)
        for (int b = r.first; b <= r.last; ++b)
            t[static_cast<std::size_t>(b)] =
                CodeEntry{CodeKind::Copied, ControlAction::Nothing,
                          std::u16string_view(&kSelf[static_cast<std::size_t>(b)], 1), static_cast<char16_t>(b)};
    for (const FixedCode& f : kFixedCodes)
        t[f.code] = CodeEntry{CodeKind::Fixed, ControlAction::Nothing, f.output, f.character, f.font};
    for (std::uint8_t a : kAccentCodes) t[a] = CodeEntry{CodeKind::Accent, ControlAction::Nothing, {}};
    return t;
}

constexpr std::array<CodeEntry, 256> kEntries = Merge();

}  // namespace

const std::array<CodeEntry, 256>& CodeEntries() { return kEntries; }

std::span<const ControlCode> ControlCodes() { return kControlCodes; }
std::span<const CopiedRange> CopiedCodes() { return kCopiedCodes; }
std::span<const FixedCode> FixedCodes() { return kFixedCodes; }
std::span<const std::uint8_t> AccentCodes() { return kAccentCodes; }
std::span<const std::uint8_t> UnknownCodes() { return kUnknownCodes; }

const AccentOutput* AccentFor(std::uint8_t accent, std::uint8_t base) {
    switch (accent) {
    case kCircumflex: return Find(kCircumflexTable, kCircumflexIndex, base);
    case kDiaeresis: return Find(kDiaeresisTable, kDiaeresisIndex, base);
    case kGrave: return Find(kGraveTable, kGraveIndex, base);
    case kAcute: return Find(kAcuteTable, kAcuteIndex, base);
    case kTilde: return Find(kTildeTable, kTildeIndex, base);
    default: return nullptr;
    }
}

const AccentOutput* CaronFor(std::uint8_t base) { return Find(kCaronTable, kCaronIndex, base); }

std::u16string_view AccentOutputFor(std::uint8_t accent, std::uint8_t base) {
    const AccentOutput* a = AccentFor(accent, base);
    return a ? a->output : std::u16string_view();
}

std::u16string_view CaronOutputFor(std::uint8_t base) {
    const AccentOutput* a = CaronFor(base);
    return a ? a->output : std::u16string_view();
}

std::vector<int> CoverageFaults() {
    std::array<int, 256> seen{};
    for (const ControlCode& c : kControlCodes) ++seen[c.code];
    for (const CopiedRange& r : kCopiedCodes)
        for (int b = r.first; b <= r.last; ++b) ++seen[static_cast<std::size_t>(b)];
    for (const FixedCode& f : kFixedCodes) ++seen[f.code];
    for (std::uint8_t a : kAccentCodes) ++seen[a];
    for (std::uint8_t u : kUnknownCodes) ++seen[u];
    std::vector<int> faults;
    for (int b = 0; b < 256; ++b)
        if (seen[static_cast<std::size_t>(b)] != 1) faults.push_back(b);
    return faults;
}

}  // namespace wp1
