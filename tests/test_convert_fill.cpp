// Paragraph ends: fill marks around centred and right-aligned text.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "convert/ParagraphFill.h"
#include "support/FillReference.h"
#include "test_convert_fixture.h"

namespace wp1 {
namespace {

using test::ConvertFixture;
using test::StreamBuilder;

// Tests of paragraph ends under \qc and \qr; the expected strings show which fill marks the
// converter drops before \par.
class FillTest : public ConvertFixture {
protected:
    // Turns on visible spaces, so a Spaces(n) run shows as n marks and can be counted in the
    // output; one test passes an empty mark.
    void ShowSpaces(std::u16string mark) {
        options.showSpaces = true;
        options.spaceMark = std::move(mark);
    }
};

// All three marks on each side of a centred title go, the blank after \qc stays as its delimiter,
// and the centre flag is cleared at the paragraph end.
TEST_F(FillTest, CentredTitleLosesItsFillMarks) {
    ShowSpaces(u"¤");
    StreamBuilder s;
    s.LineStart().Centre().Spaces(3).Text(u"Title").Spaces(3).ParagraphEnd();
    EXPECT_EQ(Convert(s), "\\pard \\qc Title\\par");
    EXPECT_FALSE(converter.State.CentreFlag);
}

// The three leading marks still go, but the pair of trailing marks before \par is kept.
TEST_F(FillTest, TwoTrailingMarksStay) {
    ShowSpaces(u"¤");
    StreamBuilder s;
    s.LineStart().Centre().Spaces(3).Text(u"Title").Spaces(2).ParagraphEnd();
    EXPECT_EQ(Convert(s), "\\pard \\qc Title¤¤\\par");
}

// Five leading marks before right-aligned text go entirely, and the right flag is cleared at the
// paragraph end.
TEST_F(FillTest, RightAlignedNameLosesItsFill) {
    ShowSpaces(u"¤");
    StreamBuilder s;
    s.LineStart().Right().Spaces(5).Text(u"Name").ParagraphEnd();
    EXPECT_EQ(Convert(s), "\\pard \\qr Name\\par");
    EXPECT_FALSE(converter.State.RightFlag);
}

// In "ab¤cd" the lone mark stands two letters before the end and is removed as well, giving
// "abcd".
TEST_F(FillTest, SingleMarkTwoBeforeTheEndGoesToo) {
    ShowSpaces(u"¤");
    StreamBuilder s;
    s.LineStart().Centre().Text(u"ab").Spaces(1).Text(u"cd").ParagraphEnd();
    EXPECT_EQ(Convert(s), "\\pard \\qc abcd\\par");
}

// Of "a¤b¤¤cde¤¤fghi" only the first pair goes; the single mark before it and the later pair stay.
TEST_F(FillTest, FirstRunOfTwoMarksAfterPardGoesWhereverItStands) {
    ShowSpaces(u"¤");
    StreamBuilder s;
    s.LineStart().Centre().Text(u"a").Spaces(1).Text(u"b").Spaces(2).Text(u"cde").Spaces(2).Text(u"fghi").ParagraphEnd();
    EXPECT_EQ(Convert(s), "\\pard \\qc a¤bcde¤¤fghi\\par");
}

TEST_F(FillTest, PlainParagraphKeepsItsMarks) {
    ShowSpaces(u"¤");
    StreamBuilder s;
    s.LineStart().Spaces(3).Text(u"Text").Spaces(3).ParagraphEnd();
    EXPECT_EQ(Convert(s), "\\pard ¤¤¤Text¤¤¤\\par");
}

// With marks off, fill is written as blanks; they are removed, but the one blank closing \qc or
// \qr survives, so the control word never runs into the text.
TEST_F(FillTest, BlankFillKeepsTheControlWordApart) {
    StreamBuilder s;
    s.LineStart().Centre().Blanks(3).Text(u"Title").Blanks(3).ParagraphEnd();
    s.LineStart().Right().Blanks(4).Text(u"Name").ParagraphEnd();
    s.LineStart().Centre().Blanks(3).Text(u"ab").ParagraphEnd();  // trailing step meets "\qc   ab"
    EXPECT_EQ(Convert(s), "\\pard \\qc Title\\par\\pard \\qr Name\\par\\pard \\qc ab\\par");
}

// The three blanks between "x" and "Name" go together, so the words meet directly.
TEST_F(FillTest, BlankFillAfterATextBlankIsRemovedWhole) {
    StreamBuilder s;
    s.LineStart().Right().Text(u"x").Blanks(3).Text(u"Name").ParagraphEnd();
    EXPECT_EQ(Convert(s), "\\pard \\qr xName\\par");
}

// With an empty mark, Spaces() adds nothing and the blanks on both sides are kept, so four blanks
// follow \qc: its delimiter plus three.
TEST_F(FillTest, EmptySpaceMarkRemovesNothing) {
    ShowSpaces(u"");
    StreamBuilder s;
    s.LineStart().Centre().Blanks(3).Spaces(2).Text(u"Title").Blanks(3).ParagraphEnd();
    EXPECT_EQ(Convert(s), "\\pard \\qc    Title   \\par");
}

// Centre set by one Convert call is still in the converter's State at the next, so the second
// paragraph is trimmed though its output has no \qc.
TEST_F(FillTest, AlignmentLeftOpenByOneCallIsTrimmedByTheNext) {
    ShowSpaces(u"¤");
    Convert(StreamBuilder().LineStart().Centre().Data());
    EXPECT_TRUE(converter.State.CentreFlag);
    EXPECT_EQ(Convert(StreamBuilder().LineStart().Spaces(3).Text(u"T").Spaces(3).ParagraphEnd()),
              "\\pard T\\par");
}

// flags 1 to 3 mean centre, right and both; a text of two blanks under centre vanishes, leaving
// only \par.
TEST(FillTrimmer, ShortTextsAreSearchedFromTheFirstPositionOnly) {
    for (const std::u16string start : {u"", u" ", u"  ", u"\\pard", u"   ab", u"\\qc ", u"\\pard  "}) {
        for (int flags = 1; flags < 4; ++flags) {
            std::u16string fast = start;
            std::u16string reference = start;
            FillTrimmer().CloseParagraph(fast, flags & 1, flags & 2, u' ');
            test::ReferenceCloseParagraph(reference, flags & 1, flags & 2, u' ');
            EXPECT_EQ(fast, reference);
        }
    }
    std::u16string text = u"  ";
    FillTrimmer().CloseParagraph(text, true, false, u' ');
    EXPECT_EQ(text, u"\\par");
}

// The index is the position just past a delimiting blank: 4 follows "\qc ", 11 follows "\li-20 ",
// so a signed number counts as part of the word.
TEST(FillTrimmer, ControlWordEnds) {
    const std::u16string text = uR"(\qc \li-20 \'20 x \\qc \b0 )";
    EXPECT_TRUE(EndsControlWord(text, 4));    // "\qc "
    EXPECT_TRUE(EndsControlWord(text, 11));   // "\li-20 "
    EXPECT_FALSE(EndsControlWord(text, 16));  // "\'20 " ends an escaped character
    EXPECT_FALSE(EndsControlWord(text, 18));  // "x "
    EXPECT_FALSE(EndsControlWord(text, 23));  // "\\qc ": an escaped backslash, then text
    EXPECT_TRUE(EndsControlWord(text, 27));   // "\b0 "
    EXPECT_FALSE(EndsControlWord(text, 0));
}

// Many paragraphs in one text: the remembering searches must give what the
// plain step-by-step searches give.
TEST(FillTrimmer, MatchesTheStepByStepSearches) {
    // Pieces of \pard and \qc, the mark and a digit, so random text often looks like control
    // words.
    static constexpr char16_t kAlphabet[] = {u' ', u'¤', u'\\', u'p', u'a', u'r', u'd', u'q', u'c', u'x', u'1'};
    std::mt19937 random(20240517);
    for (int round = 0; round < 300; ++round) {
        // One trimmer serves the whole round, so whatever it remembers between paragraphs is
        // exercised; the reference gets a fresh copy each time.
        FillTrimmer fast;
        std::u16string text;
        const char16_t mark = round % 3 == 0 ? u'¤' : u' ';
        for (int step = 0; step < 400; ++step) {
            // Half the steps add a letter, one in ten a whole control word, two in ten a run of 0
            // to 5 marks, and the rest close a paragraph.
            const unsigned op = random() % 10;
            if (op < 5) {
                text += kAlphabet[random() % std::size(kAlphabet)];
            } else if (op == 5) {
                text += random() % 2 ? u"\\pard " : u"\\qc ";
            } else if (op < 8) {
                text.append(random() % 6, mark);
            } else {
                const bool centre = random() % 2;
                const bool right = random() % 2;
                std::u16string reference = text;
                fast.CloseParagraph(text, centre, right, mark);
                test::ReferenceCloseParagraph(reference, centre, right, mark);
                ASSERT_EQ(text, reference) << "round " << round << " step " << step;
            }
        }
    }
}

}  // namespace
}  // namespace wp1
