/*
 * Turns paragraphs into screen lines, cutting after each soft break as well as at each paragraph
 * end. For example, one paragraph "AB\vC" gives "AB\v" and "C". PlainTextLineCount applies the
 * same rules by counting alone.
 */
#include "view/PlainText.h"

#include <string_view>

namespace wp1 {

std::vector<std::u16string> PlainTextLines(const std::vector<Paragraph>& paragraphs) {
    std::vector<std::u16string> lines;
    for (const Paragraph& p : paragraphs) {
        std::u16string line;
        for (const Run& run : p.runs) {
            // Whole stretches up to each soft break, which ends its line.
            const std::u16string_view text = run.text;
            std::size_t from = 0;
            for (std::size_t soft = text.find(kSoftBreak); soft != text.npos; soft = text.find(kSoftBreak, from)) {
                // The slice runs through soft + 1, so the break character stays at the end of its
                // line.
                line.append(text.substr(from, soft + 1 - from));
                lines.push_back(std::move(line));
                line.clear();
                from = soft + 1;
            }
            line.append(text.substr(from));
        }
        lines.push_back(std::move(line));
    }
    // Only one trailing empty line is dropped, so a single empty paragraph gives no lines.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

std::vector<std::u16string> PlainTextLines(const RichDocument& doc) { return PlainTextLines(doc.paragraphs); }

std::size_t PlainTextLineCount(const RichDocument& doc) {
    std::size_t count = 0;
    bool lastEmpty = false;  // the line after the last line end has no character
    for (const Paragraph& p : doc.paragraphs) {
        // Each paragraph starts with an empty line, so a paragraph with no text leaves lastEmpty
        // true.
        lastEmpty = true;
        for (const Run& run : p.runs) {
            for (const char16_t c : run.text) {
                if (c == kSoftBreak) {
                    ++count;
                    lastEmpty = true;
                } else {
                    lastEmpty = false;
                }
            }
        }
        ++count;
    }
    // Paragraphs "A" and "" count 2 with lastEmpty true, giving 1, as PlainTextLines does.
    return count > 0 && lastEmpty ? count - 1 : count;
}

}  // namespace wp1
