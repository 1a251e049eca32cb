#include "capture/CommandLine.h"

namespace wp1 {

std::u16string QuoteWindowsArgument(std::u16string_view word) {
    if (!word.empty() && word.find_first_of(u" \t\n\v\"") == std::u16string_view::npos) return std::u16string(word);
    std::u16string out = u"\"";
    std::size_t backslashes = 0;
    for (const char16_t c : word) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped;
        // elsewhere they stand for themselves.
        if (c == u'"') {
            out.append(2 * backslashes + 1, u'\\');
        } else {
            out.append(backslashes, u'\\');
        }
        backslashes = 0;
        out.push_back(c);
    }
    // Before the closing quote they would escape it: doubled.
    out.append(2 * backslashes, u'\\');
    return out + u"\"";
}

std::u16string WindowsCommandLine(const std::vector<std::u16string>& words) {
    std::u16string line;
    for (const auto& w : words) {
        if (!line.empty()) line.push_back(u' ');
        line += QuoteWindowsArgument(w);
    }
    return line;
}

}  // namespace wp1
