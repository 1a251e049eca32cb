#include "convert/ParagraphFill.h"

#include <algorithm>
#include <string_view>

#include "convert/BodyText.h"
#include "convert/PieceLog.h"
#include "convert/WP1convert.h"

namespace wp1 {
namespace {

using Pos = std::int64_t;

// The character at 1-based position k, or -1 outside the text: the searches
// never read before the first or after the last character.
int At(std::u16string_view s, Pos k) {
    return k >= 1 && k <= static_cast<Pos>(s.size()) ? static_cast<int>(s[static_cast<std::size_t>(k - 1)]) : -1;
}

bool IsLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// The last position j with limit < j <= k that "\pard" stands right before
// (its five characters end at j - 1), or 0 when there is none. The search
// looks for the "d" first: one test for most positions.
Pos LastPardBefore(std::u16string_view s, Pos k, Pos limit) {
    const char16_t* text = s.data();
    const Pos from = std::min(k, static_cast<Pos>(s.size()) + 1);
    const Pos to = std::max<Pos>(limit, 5);
    for (Pos j = from; j > to; --j) {
        const char16_t* p = text + (j - 6);
        if (p[4] == u'd' && p[0] == u'\\' && p[1] == u'p' && p[2] == u'a' && p[3] == u'r') return j;
    }
    return 0;
}

constexpr int kMaxControlLetters = 32;  // RTF control words are at most 32 letters long
constexpr int kMaxParameterDigits = 10;

// The texts the trimmer edits: a string, and the body as it is written.
std::u16string_view View(const std::u16string& text) { return text; }
std::u16string_view View(const BodyText& text) { return text.View(); }
void Erase(std::u16string& text, std::size_t at, std::size_t count) { text.erase(at, count); }
void Erase(BodyText& text, std::size_t at, std::size_t count) { text.Erase(at, count); }
void Insert(std::u16string& text, std::size_t at, char16_t c) { text.insert(at, 1, c); }
void Insert(BodyText& text, std::size_t at, char16_t c) { text.Insert(at, c); }

}  // namespace

bool EndsControlWord(std::u16string_view text, std::int64_t k) {
    if (At(text, k) != ' ') return false;
    Pos j = k - 1;
    int digits = 0;
    while (IsDigit(At(text, j)) && digits <= kMaxParameterDigits) --j, ++digits;
    if (digits > kMaxParameterDigits) return false;
    if (digits > 0 && At(text, j) == '-') --j;
    int letters = 0;
    while (IsLetter(At(text, j)) && letters <= kMaxControlLetters) --j, ++letters;
    if (letters == 0 || letters > kMaxControlLetters || At(text, j) != '\\') return false;
    // "\\qc " is an escaped backslash and text: count the backslashes.
    int slashes = 0;
    while (At(text, j) == '\\') --j, ++slashes;
    return slashes % 2 == 1;
}

void FillTrimmer::CloseParagraph(std::u16string& out, bool centre, bool right, char16_t mark, BodyEdits* edits) {
    Close(out, centre, right, mark, edits);
}

void FillTrimmer::CloseParagraph(BodyText& out, bool centre, bool right, char16_t mark, BodyEdits* edits) {
    Close(out, centre, right, mark, edits);
}

template <class Text>
void FillTrimmer::Close(Text& out, bool centre, bool right, char16_t mark, BodyEdits* edits) {
    Pos k = static_cast<Pos>(out.size()) - 1;
    out += u"\\par";
    if (centre) {
        // Back over the marks that end two characters before the old end.
        do --k;
        while (k > 1 && At(View(out), k - 1) == mark);
        EraseRun(out, k, mark, edits);
        k = FindPardBack(View(out), k);
        k = FindFillRun(View(out), k, mark);
        EraseRun(out, k, mark, edits);
    }
    if (right) {
        k = FindPardBack(View(out), k);
        k = FindFillRun(View(out), k, mark);
        EraseRun(out, k, mark, edits);
    }
}

// Steps k back until "\pard" stands right before it or k is 5 or less.
FillTrimmer::Pos FillTrimmer::FindPardBack(std::u16string_view out, Pos k) {
    --k;
    if (k <= 5) return k;
    if (k > pardLimit_) {
        if (const Pos j = LastPardBefore(out, k, pardLimit_); j != 0) {
            pardLimit_ = k;
            pardBest_ = j;
            return j;
        }
        pardLimit_ = k;
        return pardBest_ != 0 ? pardBest_ : 5;
    }
    if (pardBest_ == 0) return 5;
    if (pardBest_ <= k) return pardBest_;
    const Pos j = LastPardBefore(out, k, 5);
    return j != 0 ? j : 5;
}

// Steps k forward until two marks start at k or k is past the end.
FillTrimmer::Pos FillTrimmer::FindFillRun(std::u16string_view out, Pos k, char16_t mark) {
    const Pos start = k;
    Pos q = k + 1;
    if (runStart_ == start && runMark_ == mark && runResume_ > q) q = runResume_;
    const Pos size = static_cast<Pos>(out.size());
    // Before the first character nothing matches; a pair at q is the
    // characters q and q + 1, so the last pair starts at size - 1.
    const char16_t* text = out.data();
    if (q < 1) q = 1;
    for (; q < size; ++q) {
        if (text[q] == mark && text[q - 1] == mark) {
            runStart_ = start;
            runMark_ = mark;
            runResume_ = q;
            return q;
        }
    }
    q = std::max(q, size + 1);
    runStart_ = start;
    runMark_ = mark;
    runResume_ = std::min(q, size);
    return q;
}

// Deletes the run of marks at k. A blank that ends a control word stays.
template <class Text>
void FillTrimmer::EraseRun(Text& out, Pos k, char16_t mark, BodyEdits* edits) {
    if (At(View(out), k) != mark) return;
    Pos from = k;
    if (mark == u' ' && EndsControlWord(View(out), k)) ++from;
    Pos to = from;
    while (At(View(out), to) == mark) ++to;
    if (to == from) return;
    const auto at = static_cast<std::size_t>(from - 1);
    Erase(out, at, static_cast<std::size_t>(to - from));
    if (edits) edits->Erased(at, static_cast<std::size_t>(to - from));
    // Text that the run kept apart from a control word before it would now
    // join the word ("\par" and "b" read as "\parb", and both are lost): a
    // delimiting blank goes between them.
    if (at < out.size() && JoinsControlWord(View(out)[at]) && EndsInOpenControlWord(View(out).substr(0, at))) {
        Insert(out, at, u' ');
        if (edits) edits->Inserted(at);
    }
    Erased(from);
}

// Text from position p on has changed: forget what the searches knew of it.
void FillTrimmer::Erased(Pos p) {
    // "\pard" before position j depends on the characters j-5..j-1.
    if (pardLimit_ > p) {
        if (pardBest_ > p) {
            pardLimit_ = 5;
            pardBest_ = 0;
        } else {
            pardLimit_ = std::max<Pos>(p, 5);
        }
    }
    // A pair of marks at q depends on the characters q and q+1.
    runResume_ = std::min(runResume_, p - 1);
}

}  // namespace wp1
