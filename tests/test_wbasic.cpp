#include <gtest/gtest.h>

#include "base/Cp1252.h"
#include "base/SmallList.h"
#include "base/TextScan.h"
#include "base/wbasic.h"

namespace wp1 {
namespace {

// A list past its inline room keeps every value through copies, moves and
// assignments either way between the two kinds of storage.
TEST(SmallList, KeepsItsValuesInlineAndOnTheHeapThroughCopiesAndMoves) {
    for (const int count : {0, 3, 4, 5, 20}) {
        SCOPED_TRACE(count);
        SmallList<int, 4> list;
        for (int i = 0; i < count; ++i) list.push_back(i * 10);
        ASSERT_EQ(list.size(), static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) EXPECT_EQ(list[static_cast<std::size_t>(i)], i * 10);

        SmallList<int, 4> copy(list);
        EXPECT_EQ(copy, list);
        SmallList<int, 4> assigned{1, 2, 3, 4, 5, 6};
        assigned = list;
        EXPECT_EQ(assigned, list);
        SmallList<int, 4> moved(std::move(copy));
        EXPECT_EQ(moved, list);
        EXPECT_TRUE(copy.empty());
        copy = std::move(moved);
        EXPECT_EQ(copy, list);
        copy.push_back(-1);
        EXPECT_FALSE(copy == list);
        EXPECT_EQ(copy.back(), -1);
    }
}

TEST(ReplaceChars, ReplacesMembersOnlyAndIgnoresCharactersAbove255) {
    const CharSet set{u'*', u'+', u';', u'<', u'>', u'?'};
    std::u16string s = u"a*b?c\u012A";
    ReplaceChars(set, u'_', s);
    EXPECT_EQ(s, u"a_b_c\u012A");
    std::u16string empty;
    ReplaceChars(set, u'_', empty);
    EXPECT_EQ(empty, u"");
}

TEST(ChooseStr, PicksByFlag) {
    EXPECT_EQ(ChooseStr(true, u"A", u"B"), u"A");
    EXPECT_EQ(ChooseStr(false, u"A", u"B"), u"B");
}

TEST(ReplaceAll, Cases) {
    struct Case {
        std::u16string find, replace, s, expected;
    };
    const Case cases[] = {
        {u"x", u"y", u"abc", u"abc"},                                   // not found
        {u"\\line", u" ", u"a\\line b\\line c\\line", u"a  b  c "},     // all occurrences
        {u"  ", u" ", u"a     b  c", u"a b c"},                         // runs shrink to one blank
        {u"", u"z", u"abc", u"abc"},                                    // empty Find never found
        {u"%1", u" \\pgnstart1\\chpgn ", u"S %1 von %1", u"S  \\pgnstart1\\chpgn  von  \\pgnstart1\\chpgn "},
        {u"aa", u"a", u"aaaaaaa", u"a"},                                // made text takes part again
        {u"%", u" \\pgnstart\\chpgn ", u"%-%", u" \\pgnstart\\chpgn - \\pgnstart\\chpgn "},
        {u"a", u"aa", u"bab", u"baab"},                                 // Replace holds Find: ends
    };
    for (const auto& c : cases) EXPECT_EQ(ReplaceAll(c.find, c.replace, c.s), c.expected) << U16ToUtf8(c.s);
}

TEST(PadStr, Cases) {
    EXPECT_EQ(PadStr(u"7", '0', 3, 0), u"007");
    EXPECT_EQ(PadStr(u"12345", '0', 3, 0), u"123");
    EXPECT_EQ(PadStr(u"12345", '0', 3, 2), u"123");
    EXPECT_EQ(PadStr(u"", 'I', 2, 0), u"II");
    EXPECT_EQ(PadStr(u"abc", '0', 3, 0), u"abc");
    EXPECT_EQ(PadStr(u"abc", '0', 0, 0), u"");
    EXPECT_EQ(PadStr(u"ab", '0', 5, 1), u"ab");
    EXPECT_EQ(PadStr(u"ab", '-', 4, 2), u"ab--");
}

TEST(TrimBlanks, RemovesOnlyBlanksAtTheEnds) {
    EXPECT_EQ(TrimBlanks(u"   "), u"");
    EXPECT_EQ(TrimBlanks(u"  a b  "), u"a b");
    EXPECT_EQ(TrimBlanks(u"\ta\u00A0 "), u"\ta\u00A0");
    EXPECT_EQ(TrimBlanks(u""), u"");
}

TEST(Cp1252, EveryByteRoundTripsAndUndefinedBytesAreDefined) {
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        const std::u16string u = DecodeCp1252(std::string_view(&byte, 1));
        ASSERT_EQ(u.size(), 1u);
        EXPECT_EQ(EncodeCp1252(u), std::string(1, byte)) << b;
    }
    EXPECT_EQ(Cp1252ToUnicode(0x80), u'\u20AC');
    EXPECT_EQ(Cp1252ToUnicode(0x81), u'\u0081');
    EXPECT_EQ(EncodeCp1252(u"\u03B1x"), "?x");
    EXPECT_EQ(EncodeCp1252(u"\U0001F600", '#'), "#");
    EXPECT_FALSE(FitsCp1252(u"\u03B1"));
    EXPECT_TRUE(FitsCp1252(u"\u00C4\u20AC"));
}

// Long texts go through in blocks of characters that are their own byte:
// C1 controls, characters beyond Latin-1 and
// surrogate pairs at every place of a block come out as one at a time would.
TEST(Cp1252, LongTextsAppendAsCharacterByCharacter) {
    const std::u16string specials[] = {u"\u00C4", u"\u20AC", u"\u03B1", u"\U0001F600", std::u16string(1, char16_t{0xD800}),
                                       u"\u0080", u"\u009F", u"\u00A0", u"\u00FF", u"\u0100", u"\u0153"};
    for (const std::u16string& special : specials) {
        for (std::size_t at = 0; at < 18; ++at) {
            const std::u16string text = std::u16string(at, u'a') + special + std::u16string(17 - at, u'b');
            std::string expected = "head";
            for (std::size_t i = 0; i < text.size(); ++i) {
                const bool pair = i + 1 < text.size() && text[i] >= 0xD800 && text[i] <= 0xDBFF &&
                                  text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
                expected += EncodeCp1252(std::u16string_view(text).substr(i, pair ? 2 : 1), '#');
                if (pair) ++i;
            }
            std::string out = "head";
            AppendCp1252(text, out, '#');
            EXPECT_EQ(out, expected) << at;
        }
    }
}

TEST(Utf8, RoundTripAndInvalidInput) {
    const std::u16string s = u"\u00C4\u03B1\u20AC\U0001F600x";
    EXPECT_EQ(Utf8ToU16(U16ToUtf8(s)), s);
    EXPECT_EQ(Utf8ToU16("a\xFF" "b"), u"a\uFFFDb");
    EXPECT_EQ(Utf8ToU16("\xC3"), u"\uFFFD");
}

// ASCII runs go out in one step; the characters around and between them must
// come out the same as one at a time.
TEST(Utf8, AsciiRunsBetweenOtherCharacters) {
    struct Case {
        std::u16string in;
        std::string out;
    };
    const Case cases[] = {
        {u"", ""},
        {u"plain text", "plain text"},
        {u"a\u00E4b", "a\xC3\xA4" "b"},
        {u"\u00E4abc\u20AC", "\xC3\xA4" "abc\xE2\x82\xAC"},
        {u"ab\U0001F600cd", "ab\xF0\x9F\x98\x80" "cd"},
        {std::u16string(u"x") + char16_t(0xD800) + u"y", "x\xEF\xBF\xBDy"},  // a lone surrogate
        {std::u16string(1, char16_t(0x7F)) + char16_t(0x80), "\x7F\xC2\x80"},
    };
    for (const Case& c : cases) EXPECT_EQ(U16ToUtf8(c.in), c.out) << c.out;
}

// The searches that look at several characters at once find what the
// standard library's find finds: a hit at every place of a text of up to
// twenty characters, from every start.
TEST(TextScan, FindsWhatFindFinds) {
    for (std::size_t size = 0; size <= 20; ++size) {
        for (std::size_t at = 0; at <= size; ++at) {
            std::u16string text(size, u'a');
            if (at < size) text[at] = u'-';
            if (at + 1 < size) text[at + 1] = u' ';
            const std::u16string_view t(text);
            for (std::size_t from = 0; from <= size + 1; ++from) {
                EXPECT_EQ(FindChar(t, u'-', from), t.find(u'-', from)) << size << ' ' << at << ' ' << from;
                EXPECT_EQ(FindEither(t, u'x', u' ', from), t.find_first_of(u"x ", from)) << size << ' ' << at;
                EXPECT_EQ(FindPair(t, u'-', u' ', from), t.find(u"- ", from)) << size << ' ' << at << ' ' << from;
                EXPECT_EQ(FindText(t, u"- a", from), t.find(u"- a", from)) << size << ' ' << at << ' ' << from;
                EXPECT_EQ(FindText(t, u"-", from), t.find(u"-", from));
            }
        }
    }
    EXPECT_EQ(FindText(u"\\lin\\line", u"\\line"), 4u);
    EXPECT_EQ(FindChar(std::u16string_view(u"\uFFFF\u00B7"), u'\u00B7'), 1u);
}

}  // namespace
}  // namespace wp1
