#include "convert/Overprint.h"

#include <algorithm>

#include "convert/WP1convert.h"

namespace wp1 {

std::vector<std::u16string> DefaultOwnDefinitions() {
    return {
        u"O/\u00D8",   // O over / : Ø
        u"o/\u00F8",   // o over / : ø
        u"0/\u00D8",   // zero over / : Ø
        u"/O\u00D8",   // / over O : Ø
        u"/o\u00F8",   // / over o : ø
        u"/0\u00D8",   // / over zero : Ø
        u"+-\u00B1",   // + over - : ±
        u"-+\u00B1",   // - over + : ±
        u":-\u00F7",   // : over - : ÷
        u"-:\u00F7",   // - over : : ÷
        u",c\u00E7",   // comma over c : ç
        u"c,\u00E7",   // c over comma : ç
        u",C\u00C7",   // comma over C : Ç
        u"C,\u00C7",   // C over comma : Ç
        u"c/\u00A2",   // c over / : ¢
        u"C/\u00A2",   // C over / : ¢
        u"/c\u00A2",   // / over c : ¢
        u"/C\u00A2",   // / over C : ¢
        u"=C\u20AC",   // = over C : €
        u"C=\u20AC",   // C over = : €
        u"'.!",        // apostrophe over full stop : !
    };
}

std::u16string OwnDefinitionsHelpText() {
    static constexpr std::u16string_view kLines[] = {
        u"Here you may define used TOT-characters became thru overprint.",
        u"The Richtext-format supporting overprints, but maybe any combination is unknown.",
        u"",
        u"Use windows-tool \"Charmap\" for available characters or other font-table-tools",
        u"to find out the unicode-number of a special character.",
        u"",
        u"Then here write the order of chars to get the special character:",
        u"1st char, then 2nd char, then result char - e.g. /O\u00D8",
    };
    std::u16string text;
    for (std::size_t i = 0; i < std::size(kLines); ++i) {
        if (i > 0) text += u'\r';
        text += kLines[i];
    }
    return text;
}

std::optional<std::u16string> MatchOwnDefinition(const std::vector<std::u16string>& lines,
                                                 std::u16string_view converted) {
    for (const std::u16string& line : lines) {
        const std::u16string_view pair = std::u16string_view(line).substr(0, 2);
        if (pair == converted) return line.substr(std::min<std::size_t>(2, line.size()));
    }
    return std::nullopt;
}

}  // namespace wp1
