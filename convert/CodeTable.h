// The WP-1 code table: what every byte value of a text stream stands for.
//
// The codes are grouped in named tables (control codes, copied codes, fixed
// outputs, accent codes, codes without a meaning); each byte 0x00-0xFF belongs
// to exactly one of them. CodeFor() gives the merged view that the converter's
// main loop dispatches on.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace wp1 {

enum class CodeKind : std::uint8_t {
    Control,  // handled by the converter itself (multi-byte codes, state, layout)
    Copied,   // appended as the character with the same code
    Fixed,    // appended as one fixed RTF text
    Accent,   // a dead-key accent: the next byte is the base letter
    Unknown,  // no meaning: the currency sign "\'a4"
};

// Control codes and what the converter does with them.
enum class ControlAction : std::uint8_t {
    Nothing,         // appends nothing
    DecimalTab,      // "\tqdec\'20"
    ParagraphEnd,    // closes the paragraph
    Keyboard1,       // "\cpg1252 ", keyboard 1
    Keyboard2,       // "\cpg1252 ", keyboard 2
    Keyboard3,       // "\cpg1253 ", keyboard 3, advanced characters
    Centre,          // "\qc ", gutter "z"
    Right,           // "\qr ", gutter "R"
    LineEndPrefix,   // 0x0B: line break, end mark or hard-space count
    Stop,            // italic group or "\'d7"
    HardSpace,       // "\~"
    PageBreak,       // "\*\page", gutter "p"
    LineStart,       // "\pard ", gutter line
    Indent,          // closes the paragraph, "\pard\li0 ", gutter line
    Blank,           // blank or the blank mark
    FormatRecord,    // layout record follows
    Space,           // "\'20" or the space mark
    Overprint,       // two bytes printed over each other
    HardHyphen,      // "\_"
    BoldOn,          // "\b "
    BoldOff,         // "\b0 "
    UnderlineOn,     // "\ul "
    UnderlineOff,    // "\ul0 "
    Superscript,     // next byte raised
    Subscript,       // next byte lowered
    Corrupt,         // a run of corrupt text follows
};

struct CodeEntry {
    CodeKind kind = CodeKind::Unknown;
    ControlAction control = ControlAction::Nothing;  // for CodeKind::Control
    std::u16string_view text;            // output for Copied, Fixed and Unknown; empty otherwise
    char16_t character = 0;              // the character that text writes (Copied, Fixed, Unknown)
    std::uint8_t font = 0;               // the font the text switches to for it, 0: none
};

// The entries of all byte values, indexed by the byte.
const std::array<CodeEntry, 256>& CodeEntries();
inline const CodeEntry& CodeFor(std::uint8_t code) { return CodeEntries()[code]; }

struct ControlCode {
    std::uint8_t code;
    ControlAction action;
};

struct CopiedRange {
    std::uint8_t first;
    std::uint8_t last;
};

struct FixedCode {
    std::uint8_t code;
    std::u16string_view output;
    char16_t character;     // what the output writes
    std::uint8_t font = 0;  // the font the output switches to for it, 0: none
};

struct AccentOutput {
    std::uint8_t base;
    std::u16string_view output;
    char16_t character;  // what the output writes
};

inline constexpr std::uint8_t kCircumflex = 0x8B;
inline constexpr std::uint8_t kDiaeresis = 0x8C;
inline constexpr std::uint8_t kGrave = 0x8D;
inline constexpr std::uint8_t kAcute = 0x8E;
inline constexpr std::uint8_t kTilde = 0x8F;

inline constexpr std::u16string_view kUnknownOutput = u"\\'a4";
inline constexpr char16_t kUnknownCharacter = u'\u00A4';

// The named tables, for the converter and for checks.
std::span<const ControlCode> ControlCodes();   // table 1
std::span<const CopiedRange> CopiedCodes();    // table 2
std::span<const FixedCode> FixedCodes();       // table 3
std::span<const std::uint8_t> AccentCodes();   // table 4: 0x8B-0x8F
std::span<const std::uint8_t> UnknownCodes();  // list 5

// Output of an accent code followed by a base letter; empty when the pair has
// none (the letter is then lost).
std::u16string_view AccentOutputFor(std::uint8_t accent, std::uint8_t base);
// Output of grave, acute and a letter (the caron forms); empty when none.
std::u16string_view CaronOutputFor(std::uint8_t base);

// The same as table rows, with the character each output writes; null when
// the pair has none.
const AccentOutput* AccentFor(std::uint8_t accent, std::uint8_t base);
const AccentOutput* CaronFor(std::uint8_t base);

// Byte values that the tables cover zero times or more than once (empty when
// the table is sound).
std::vector<int> CoverageFaults();

}  // namespace wp1
