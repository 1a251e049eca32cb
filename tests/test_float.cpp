// Float text: the worked examples, and a cross-check of the linear passes
// against a plain step-by-step version that searches the whole text from its
// start after every change (slow, but obviously what the rules say).
#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "base/wbasic.h"
#include "export/FloatText.h"
#include "view/RichText.h"

namespace wp1 {
namespace {

// ---------------------------------------------------------------- reference
namespace ref {

using Str = std::u16string;
// A protected hyphen stands as this middle dot until Finish turns it back into "-", so the joining
// rule cannot remove it.
constexpr char16_t kDot = u'\u00B7';

// 1-based access; outside the text gives NUL, which is neither blank nor letter.
char16_t At(const Str& s, std::size_t p) { return p >= 1 && p <= s.size() ? s[p - 1] : u'\0'; }

// 1-based position of the first occurrence at or after from, 0 when none.
std::size_t Pos(std::u16string_view sub, const Str& s, std::size_t from = 1) {
    const auto hit = s.find(sub, from - 1);
    return hit == Str::npos ? 0 : hit + 1;
}

// Only ASCII letters count, so digits, umlauts and the dot are all treated as non-letters.
bool Letter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Skips blanks from p on and then requires \line. A p past the text's end, or text that ends in
// blanks, gives false.
bool LineFollows(const Str& t, std::size_t p) {
    while (At(t, p) == u' ') ++p;
    return p <= t.size() && t.compare(p - 1, 5, u"\\line") == 0;
}

// Decides which hyphens may later join two words. A hyphen that ends the line stays "-" if a blank
// or ASCII letter comes before it, and any other hyphen becomes the dot, unless the scan hits the
// line's end first. Worked: "1990-\v" has a digit before the break, so it becomes "1990·". "Haus-
// und" has no break after the hyphen, so it becomes "Haus· und" and is kept.
void Protect(Str& line, bool rtf) {
    Str t = TrimBlanks(line);
    if (Pos(u"-", t) == 0) return;
    const std::size_t len = t.size();
    std::size_t p = 1;
    while (std::size_t h = Pos(u"-", t, p)) {
        // When a blank follows the hyphen, the next search starts from that blank.
        p = At(t, h + 1) == u' ' ? h + 1 : h;
        const bool ends = rtf ? LineFollows(t, h + 1) : At(t, h + 1) == kSoftBreak;
        if (ends) {
            const char16_t c = At(t, h - 1);
            if (c == u' ' || Letter(c)) {
                // Left as "-" for Finish, which removes it when a letter comes before it.
                p = h + 1;
            } else {
                t[h - 1] = kDot;
            }
        } else {
            std::size_t k = p + 1;
            while (k <= len && At(t, k) == u' ') ++k;
            // When only blanks remain after the hyphen, or the last character is reached, the scan
            // ends and later hyphens stay as they are.
            if (k >= len) break;
            t[h - 1] = kDot;
            p = k;
        }
    }
    line = t;
}

// An RTF control word at the end of the text, by a regular expression.
bool EndsInControlWord(const Str& s) {
    // The backslash must follow an even number of backslashes, so "\\b" (an escaped backslash,
    // then b) is text. A signed number may end the word, as in \fs-2.
    static const std::regex word(R"((^|[^\\])(\\\\)*\\[A-Za-z]+(-?[0-9]+)?$)");
    return std::regex_search(U16ToUtf8(s), word);
}

// Each run of two or more blanks is removed. One blank goes back only if the run follows text
// other than a line start and at least two non-blank characters follow it. Worked: "a   b c"
// becomes "ab c", since a blank follows the b. "a   bc d" becomes "a bc d", and "ab  c" becomes
// "abc", since nothing follows the c.
void BlankRuns(Str& s, bool rtf = false) {
    std::size_t from = 1;  // runs before it are delimiters left alone
    while (std::size_t i = Pos(u"  ", s, from)) {
        // In RTF, a run's first blank may be the delimiter of a control word. If only one more
        // blank follows, the run is left alone and the search moves on. Otherwise the delimiter is
        // kept and only the blanks after it shrink, so "\b0    x" becomes "\b0 x".
        if (rtf && EndsInControlWord(s.substr(0, i - 1))) {
            if (At(s, i + 2) != u' ') {
                from = i + 1;
                continue;
            }
            ++i;
        }
        std::size_t j = i;
        while (At(s, j) == u' ') ++j;
        s.erase(i - 1, j - i);
        // i > 1 keeps a run at the text's start from getting a blank, and the check for '\n' does
        // the same at each line's start.
        if (i > 1 && At(s, i - 1) != u'\n' && s.size() > i && At(s, i + 1) != u' ') s.insert(i - 1, u" ");
    }
}

// After the blank rule, each hyphen that has an ASCII letter before it and a blank after it is
// removed together with that blank, so "Silben- trennung" becomes "Silbentrennung". Dots turn back
// into "-" only after that, so protected hyphens survive.
void Finish(Str& s, bool rtf = false) {
    BlankRuns(s, rtf);
    if (std::size_t pos = Pos(u"- ", s)) {
        while (pos < s.size()) {
            if (At(s, pos) == u'-' && At(s, pos + 1) == u' ' && Letter(At(s, pos - 1))) {
                // pos stays in place, so the character moved into it is checked next.
                s.erase(pos - 1, 2);
            } else {
                ++pos;
            }
        }
    }
    for (auto& c : s) {
        if (c == kDot) c = u'-';
    }
}

// Every line, the last included, gets CR LF, so Split gives the same lines back.
Str Join(const LineList& lines) {
    Str s;
    for (const auto& l : lines) s += l + u"\r\n";
    return s;
}

// CR, LF and CR LF each end a line. Text after the last line end becomes a line of its own, and an
// empty string gives no lines.
LineList Split(const Str& s) {
    LineList lines;
    Str cur;
    bool open = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'\r' || s[i] == u'\n') {
            lines.push_back(cur);
            cur.clear();
            open = false;
            if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ++i;
        } else {
            cur += s[i];
            open = true;
        }
    }
    if (open) lines.push_back(cur);
    return lines;
}

// Lines before untouched skip hyphen protection and the per-line \line removal. The ReplaceAll and
// Finish below still reach them, so "Kopf-\line zeile" in a header becomes "Kopfzeile".
void Rtf(LineList& lines, std::size_t untouched) {
    for (std::size_t i = untouched; i < lines.size(); ++i) Protect(lines[i], true);
    for (std::size_t i = untouched; i < lines.size(); ++i) {
        Str t = TrimBlanks(lines[i]);
        // Each \line is removed together with the blanks before it, but a blank that delimits a
        // control word before them stays. A blank is then put in its place unless a blank, quote,
        // period or backslash follows. Worked: "a\line\line b" becomes "a\line b" and then "a b".
        while (std::size_t c = Pos(u"\\line", t)) {
            std::size_t start = c;
            while (start > 1 && At(t, start - 1) == u' ') --start;
            if (start < c && EndsInControlWord(t.substr(0, start - 1))) ++start;  // the word's delimiter stays
            t.erase(start - 1, c + 5 - start);
            const char16_t ch = At(t, start);
            if (!(ch == u' ' || ch == u'"' || ch == u'.' || ch == u'\\')) t.insert(start - 1, u" ");
        }
        BlankRuns(t, true);
        lines[i] = t;
    }
    // The \line left here are only those in the untouched lines.
    Str text = ReplaceAll(u"\\line", u" ", Join(lines));
    Finish(text, true);
    lines = Split(text);
}

// Each soft break, the line end after it and the blanks around both become a single blank. When a
// hyphen comes right before the break (after blanks are skipped), the hyphen goes too and no blank
// is added. Worked: "5 -\v" followed by "weiter" gives "5 weiter", and "Silben-\v" followed by
// "trennung" gives "Silbentrennung".
void Plain(LineList& lines) {
    for (auto& l : lines) Protect(l, false);
    Str text = Join(lines);
    while (std::size_t v = Pos(std::u16string_view(&kSoftBreak, 1), text)) {
        std::size_t e = Pos(u"\n", text, v + 1);
        if (e == 0) break;
        std::size_t b = v;
        while (b > 1 && At(text, b - 1) == u' ') --b;
        // Leading blanks of the next line are joined in, unless only blanks remain up to the end
        // of the text.
        if (At(text, e + 1) == u' ') {
            std::size_t f = e + 1;
            while (f <= text.size() && At(text, f) == u' ') ++f;
            if (f > text.size()) break;
            e = f - 1;
        }
        if (At(text, b - 1) == u'-') {
            text.erase(b - 2, e - b + 2);
        } else {
            text.erase(b - 1, e - b + 1);
            text.insert(b - 1, u" ");
        }
        if (e > text.size()) break;
    }
    Finish(text);
    lines = Split(text);
}

}  // namespace ref

// ---------------------------------------------------------------- examples

std::u16string FloatRtfLine(std::u16string line) {
    // Two lines in front make the tested line the first one that gets the full treatment. A
    // different line count comes back as a marker text, so the case fails visibly.
    LineList lines{u"{\\rtf1", u"{\\headerr x}", std::move(line)};
    FloatRtf(lines, 2);
    return lines.size() == 3 ? lines[2] : u"<lines: " + U16(std::to_string(lines.size())) + u">";
}

TEST(FloatRtf, WorkedExamples) {
    struct Case {
        std::u16string line, expected;
    };
    const Case cases[] = {
        {u"Silben-\\line trennung\\par", u"Silbentrennung\\par"},   // joined
        {u"1990-\\line 1995\\par", u"1990- 1995\\par"},             // digit: protected
        {u"E-Mail und Haus- und Hof\\par", u"E-Mail und Haus- und Hof\\par"},
        {u"5 -\\line weiter\\par", u"5 - weiter\\par"},             // dash after a blank stays
        {u"Ende-\\par", u"Ende-\\par"},                             // no break after it
        {u"a\\line\\line b\\par", u"a b\\par"},
        {u"zeile   \\line weiter\\par", u"zeile weiter\\par"},      // blanks before \line go with it
        {u"a\u00B7b\\par", u"a-b\\par"},                            // middle dots come out as "-"
        {u"\\i baldige\\i0  Antwort\\par", u"\\i baldige\\i0  Antwort\\par"},  // delimiter is no run
        {u"\\i x\\i0 \\line weiter\\par", u"\\i x\\i0  weiter\\par"},       // nor goes with \line
        {u"\\b0    x  y\\par", u"\\b0 x y\\par"},                       // the run after it shrinks
        {u"\\\\b  x\\par", u"\\\\b x\\par"},                            // escaped backslash: a text run
        {u"a\\'b7b\\'B7\\par", u"a-b-\\par"},                     // also as the writer escapes them
        {u"a\\\\'b7\\par", u"a\\\\'b7\\par"},                         // an escaped backslash, then text
    };
    for (const auto& c : cases) EXPECT_EQ(FloatRtfLine(c.line), c.expected) << U16ToUtf8(c.line);
}

TEST(FloatRtf, LineInPrologAndHeaderBecomesBlankButIsNotProtected) {
    LineList lines{u"{\\rtf1 a\\line b", u"{\\headerr Kopf-\\line zeile\\par}", u"x\\par", u"}"};
    FloatRtf(lines, 2);
    EXPECT_EQ(lines, (LineList{u"{\\rtf1 a b", u"{\\headerr Kopfzeile\\par}", u"x\\par", u"}"}));
}

TEST(FloatPlain, WorkedExamples) {
    struct Case {
        LineList in, expected;
    };
    const Case cases[] = {
        {{u"Die Silben-\v", u"trennung ist  \v", u"fertig."}, {u"Die Silbentrennung ist fertig."}},
        {{u"E-Mail und Haus- und Hof"}, {u"E-Mail und Haus- und Hof"}},
        {{u"5 -\v", u"weiter"}, {u"5 weiter"}},                 // the dash goes with the break
        {{u"1990-\v", u"1995"}, {u"1990- 1995"}},
        {{u"Ende-", u"neu"}, {u"Ende-", u"neu"}},               // no soft break: stays
        {{u"eins", u"zwei"}, {u"eins", u"zwei"}},               // no soft breaks: lines as shown
        {{u"a   b c"}, {u"ab c"}},
        {{u"ab  c"}, {u"ab c"}},  // the line end follows the c, so one blank stays
        {{u"x", u"   eingerueckt", u" eins"}, {u"x", u"eingerueckt", u" eins"}},  // run at a line start
        {{u"a\u00B7b\u00B7c"}, {u"a-b-c"}},
        {{u"Kopf", u"text\v", u"  weiter", u"Fuss"}, {u"Kopf", u"text weiter", u"Fuss"}},
    };
    for (const auto& c : cases) {
        LineList lines = c.in;
        FloatPlain(lines);
        EXPECT_EQ(lines, c.expected) << U16ToUtf8(JoinLines(c.in));
    }
}

TEST(FloatText, BlankRunRule) {
    struct Case {
        std::u16string in, expected;
    };
    const Case cases[] = {
        {u"a   b c", u"ab c"},       // one-character word and a blank: removed
        {u"a   bc d", u"a bc d"},    // longer word: one blank
        {u"ab  c", u"abc"},          // only the last character follows: removed
        {u"  ab", u"ab"},            // at the start of the text
        {u"a\r\n   b\r\n c", u"a\r\nb\r\n c"},  // at the start of a line; a single blank stays
        {u"a b", u"a b"},
    };
    for (const auto& c : cases) {
        std::u16string s = c.in;
        ShrinkBlankRuns(s);
        EXPECT_EQ(s, c.expected) << U16ToUtf8(c.in);
    }
}

TEST(FloatText, LineFollows) {
    EXPECT_TRUE(LineFollows(u"-\\line x", 1));
    EXPECT_TRUE(LineFollows(u"-   \\line", 1));
    EXPECT_FALSE(LineFollows(u"- x\\line", 1));
    EXPECT_FALSE(LineFollows(u"-", 1));
    EXPECT_FALSE(LineFollows(u"-   ", 1));
    EXPECT_FALSE(LineFollows(u"-", 5));
}

TEST(FloatText, SplitAndJoin) {
    EXPECT_EQ(SplitLines(u"a\r\nb\rc\nd"), (LineList{u"a", u"b", u"c", u"d"}));
    EXPECT_EQ(SplitLines(u"a\r\n\r\n"), (LineList{u"a", u""}));
    EXPECT_EQ(SplitLines(u""), LineList{});
    EXPECT_EQ(JoinLines({u"a", u""}), u"a\r\n\r\n");
}

// ---------------------------------------------------------------- cross-check

class Generator {
public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    // Pieces that make the rules fire: blanks, hyphens before and after letters,
    // digits and blanks, line breaks of both forms, the characters that delimit
    // \line, and middle dots.
    std::u16string Line(bool rtf, std::size_t pieces) {
        static const std::u16string_view kPieces[] = {
            u"a", u"Wort", u"x", u"1", u"19", u" ", u" ", u"  ", u"   ", u"-", u"-", u"- ", u" -", u"\"",
            u".", u"\\", u"\u00B7", u"\u00E4", u"\\line ", u"\\line", u"\\par", u"\\f1 ", u"Z-", u"\v",
            u"\\i0", u"\\b", u"\\fs-2", u"\\\\",
        };
        std::uniform_int_distribution<std::size_t> pick(0, std::size(kPieces) - 1);
        std::u16string s;
        for (std::size_t i = 0; i < pieces; ++i) {
            const auto piece = kPieces[pick(rng_)];
            // Each form holds only its own line break: RTF lines never get \v, and plain lines
            // never get \line.
            if (rtf && piece == u"\v") continue;
            if (!rtf && piece.starts_with(u"\\line")) continue;
            s += piece;
        }
        // One plain line in three ends in a soft break.
        if (!rtf && Chance(3)) s += u"\v";
        return s;
    }

    LineList Lines(bool rtf) {
        // Lists of 0 to 6 lines, each with 0 to 12 pieces, so empty lists and empty lines are
        // tested too.
        std::uniform_int_distribution<std::size_t> count(0, 6), pieces(0, 12);
        LineList lines;
        const std::size_t n = count(rng_);
        for (std::size_t i = 0; i < n; ++i) lines.push_back(Line(rtf, pieces(rng_)));
        return lines;
    }

    // Realistic prose: words, hyphenated words split at a line end, numbers.
    LineList Prose(bool rtf) {
        static const std::u16string_view kWords[] = {u"Der", u"Brief", u"kam", u"am", u"12.", u"Mai", u"an",
                                                     u"E-Mail", u"1990", u"und", u"Silben", u"trennung", u"5"};
        std::uniform_int_distribution<std::size_t> word(0, std::size(kWords) - 1), len(3, 9);
        LineList lines;
        std::u16string line;
        for (int w = 0; w < 60; ++w) {
            line += kWords[word(rng_)];
            if (Chance(6)) line += u"-";
            // A line is broken once it is longer than 18 to 54 characters, since len gives 3 to 9
            // and is multiplied by 6.
            if (line.size() > len(rng_) * 6) {
                if (Chance(2)) line += u"  ";
                line += rtf ? u"\\line " : u"\v";
                // One break in five also ends a list entry (with \par in RTF). Otherwise an RTF
                // entry keeps collecting \line breaks, while a plain line ends at every soft break
                // and the next one sometimes starts with two blanks.
                if (Chance(5)) {
                    line += rtf ? u"\\par" : u"";
                    lines.push_back(line);
                    line.clear();
                } else if (!rtf) {
                    lines.push_back(line);
                    line = Chance(4) ? u"  " : u"";
                }
            } else {
                line += Chance(8) ? u"   " : u" ";
            }
        }
        lines.push_back(line);
        return lines;
    }

private:
    // True with a chance of one in oneIn.
    bool Chance(int oneIn) { return std::uniform_int_distribution<int>(0, oneIn - 1)(rng_) == 0; }
    std::mt19937 rng_;
};

TEST(FloatText, LinearPassesMatchTheStepByStepRules) {
    // A fixed seed makes every run produce the same inputs. Even rounds test RTF, and every third
    // round uses prose.
    Generator gen(20260517);
    for (int round = 0; round < 6000; ++round) {
        const bool rtf = round % 2 == 0;
        const LineList in = round % 3 == 0 ? gen.Prose(rtf) : gen.Lines(rtf);
        LineList fast = in, slow = in;
        if (rtf) {
            // untouched is capped at the line count, so short lists are handled whole.
            const std::size_t untouched = std::min<std::size_t>(2, in.size());
            FloatRtf(fast, untouched);
            ref::Rtf(slow, untouched);
        } else {
            FloatPlain(fast);
            ref::Plain(slow);
        }
        ASSERT_EQ(fast, slow) << (rtf ? "rtf: " : "plain: ") << U16ToUtf8(JoinLines(in));
    }
}

TEST(FloatText, SingleStepsMatchTheStepByStepRules) {
    Generator gen(7);
    for (int round = 0; round < 4000; ++round) {
        // The second line is always in plain form, so each text contains a CR LF and the
        // line-start rules get tested.
        const std::u16string s = gen.Line(round % 2 == 0, 14) + u"\r\n" + gen.Line(false, 6);
        std::u16string fast = s, slow = s;
        ShrinkBlankRuns(fast);
        ref::BlankRuns(slow);
        ASSERT_EQ(fast, slow) << U16ToUtf8(s);
        fast = slow = s;
        ShrinkBlankRuns(fast, FloatForm::Rtf);
        ref::BlankRuns(slow, true);
        ASSERT_EQ(fast, slow) << U16ToUtf8(s);
        fast = slow = s;
        FloatFinish(fast);
        ref::Finish(slow);
        ASSERT_EQ(fast, slow) << U16ToUtf8(s);
        for (const bool rtf : {true, false}) {
            // Hyphen protection works on one line, so only the text before the first CR is passed
            // in.
            fast = slow = s.substr(0, s.find(u'\r'));
            ProtectHyphens(fast, rtf ? FloatForm::Rtf : FloatForm::Plain);
            ref::Protect(slow, rtf);
            ASSERT_EQ(fast, slow) << U16ToUtf8(s);
        }
    }
}

}  // namespace
}  // namespace wp1
