/*
 * Formats the upper status line from a gutter place and a caret column, maps a screen line to its
 * page and line number, and computes the pixel positions of the ruler and the cursor mark. Each
 * function is pure: none keeps state, so they can be called in any order.
 */
#include "view/ScreenStatus.h"

#include <string>

namespace wp1 {

std::u16string FormatStatus(std::u16string_view format, std::u16string_view name, const int* numbers,
                            std::size_t count) {
    std::u16string out;
    out.reserve(format.size() + name.size() + 16);
    bool nameUsed = false;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char16_t c = format[i];
        // A '%' that is the format's last character is copied as it stands, as is every other
        // character.
        if (c != u'%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        const char16_t k = format[i + 1];
        if (k == u'%') {
            out += u'%';
            ++i;
        } else if (k == u's' && !nameUsed) {
            out += name;
            nameUsed = true;
            ++i;
        } else if (k == u'd' && next < count) {
            for (char ch : std::to_string(numbers[next++])) out += static_cast<char16_t>(ch);
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

GutterPlace PlaceOfScreenLine(const DocumentConversion& conversion, std::size_t line) {
    const std::vector<TypedLine>& lines = conversion.page.text.lines;
    if (lines.empty()) return {static_cast<unsigned>((line + 1) % 256), 1};
    if (line < lines.size()) return {lines[line].number, lines[line].page};
    // The gutter's counter is 8 bits wide.
    const TypedLine& last = lines.back();
    return {static_cast<unsigned>((last.number + (line - lines.size() + 1)) % 256), last.page};
}

std::u16string StatusLine(std::u16string_view format, std::u16string_view name, GutterPlace place, int caretColumn) {
    // This order matches the three %d of kStatusHint: page for SEI., line for ZEI., then the
    // column shown from 1.
    const int numbers[3] = {static_cast<int>(place.page), static_cast<int>(place.number), caretColumn + 1};
    std::u16string s = FormatStatus(format, name.empty() ? kNewDocumentName : name, numbers, 3);
    if (s.size() > kStatusMaxLength) s.resize(kStatusMaxLength);
    return s;
}

int CursorMarkLeft(int caretColumn, int cpi, int w, int rulerLeft) {
    return (caretColumn + cpi) * w + rulerLeft;
}

int RulerLeft(int textLeft, int cpi, int w) {
    return textLeft - w * cpi;
}

std::size_t GutterLine(std::size_t caretLine, std::size_t gutterLines) {
    if (gutterLines == 0) return 0;
    return caretLine < gutterLines ? caretLine : gutterLines - 1;
}

}  // namespace wp1
