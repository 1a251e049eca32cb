// Windows command lines for the flux reader: each word must come back from
// the C runtime's splitting exactly as it went in. The splitter below follows
// CommandLineToArgvW's documented rules, independently of the quoting code;
// on Windows scripts/windows-check runs the stand-in reader with such words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/CommandLine.h"

namespace wp1 {
namespace {

// Splits a command line as the Microsoft C runtime does for argv[1..].
std::vector<std::u16string> SplitLikeTheRuntime(std::u16string_view line) {
    std::vector<std::u16string> words;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
        if (i == line.size()) return words;
        std::u16string word;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != u' ' && line[i] != u'\t'))) {
            std::size_t slashes = 0;
            while (i < line.size() && line[i] == u'\\') {
                ++slashes;
                ++i;
            }
            if (i < line.size() && line[i] == u'"') {
                word.append(slashes / 2, u'\\');
                if (slashes % 2 == 1) {
                    word.push_back(u'"');
                } else if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
                    word.push_back(u'"');  // "" inside quotes: a literal quote
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                word.append(slashes, u'\\');
                if (i < line.size() && (quoted || (line[i] != u' ' && line[i] != u'\t'))) word.push_back(line[i++]);
            }
        }
        words.push_back(std::move(word));
    }
}

struct QuoteCase {
    std::u16string word, quoted;
};

TEST(WindowsCommandLine, QuotesOnlyWhatNeedsItAndEveryWordComesBack) {
    const std::vector<QuoteCase> cases{
        {u"read", u"read"},
        {u":d=1", u":d=1"},
        {u"", u"\"\""},
        {u"Disk 1.img", u"\"Disk 1.img\""},
        {u"tab\there", u"\"tab\there\""},
        {u"say \"hi\"", u"\"say \\\"hi\\\"\""},
        {u"\"", u"\"\\\"\""},
        // Backslashes are literal unless a quote follows them.
        {u"C:\\WP1\\fluxengine.exe", u"C:\\WP1\\fluxengine.exe"},
        {u"C:\\Meine Disketten\\", u"\"C:\\Meine Disketten\\\\\""},
        {u"ends\\", u"ends\\"},
        {u"two \\\\", u"\"two \\\\\\\\\""},
        {u"a\\\"b", u"\"a\\\\\\\"b\""},
        {u"D:\\Disketten\\Brief f\u00FCr M\u00FCller.img", u"\"D:\\Disketten\\Brief f\u00FCr M\u00FCller.img\""},
    };
    std::vector<std::u16string> words;
    for (const auto& c : cases) {
        EXPECT_EQ(QuoteWindowsArgument(c.word), c.quoted) << std::string(c.word.begin(), c.word.end());
        EXPECT_EQ(SplitLikeTheRuntime(QuoteWindowsArgument(c.word)), std::vector<std::u16string>{c.word});
        words.push_back(c.word);
    }
    // All of them in one line: no word runs into the next.
    EXPECT_EQ(SplitLikeTheRuntime(WindowsCommandLine(words)), words);
}

}  // namespace
}  // namespace wp1
