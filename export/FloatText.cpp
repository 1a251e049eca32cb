#include "export/FloatText.h"

#include <algorithm>

#include "convert/wbasic.h"
#include "view/RichText.h"

namespace wp1 {
namespace {

constexpr char16_t kBlank = u' ';
constexpr std::u16string_view kLineWord = u"\\line";
constexpr auto npos = std::u16string::npos;

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

void PopBlanks(std::u16string& out) {
    while (!out.empty() && out.back() == kBlank) out.pop_back();
}

// A soft line break in the RTF form: each \line goes with the blanks before it;
// one blank takes its place unless the text after it starts with a blank, a
// double quote, a full stop or a backslash (the control word's own delimiting
// blank then stands in for the break).
void RemoveRtfLineBreaks(std::u16string& line) {
    if (line.find(kLineWord) == npos) return;
    std::u16string out;
    out.reserve(line.size());
    std::size_t i = 0;
    for (;;) {
        const std::size_t c = line.find(kLineWord, i);
        if (c == npos) break;
        out.append(line, i, c - i);
        PopBlanks(out);
        i = c + kLineWord.size();
        const bool delimited = i < line.size() && (line[i] == kBlank || line[i] == u'"' || line[i] == u'.' ||
                                                   line[i] == u'\\');
        if (!delimited) out.push_back(kBlank);
    }
    out.append(line, i);
    line = std::move(out);
}

// The RTF writer writes a middle dot as \'b7. Float text takes it as the
// character itself, so that every middle dot of the shown text comes out as
// "-" in RTF as in plain text. An escaped backslash is stepped over whole.
void UnescapeMiddleDots(std::u16string& line) {
    if (line.find(u"\\'b7") == npos && line.find(u"\\'B7") == npos) return;
    std::u16string out;
    out.reserve(line.size());
    const std::size_t n = line.size();
    std::size_t i = 0;
    while (i < n) {
        if (line[i] == u'\\' && i + 1 < n && line[i + 1] == u'\\') {
            out.append(line, i, 2);
            i += 2;
        } else if (line[i] == u'\\' && i + 3 < n && line[i + 1] == u'\'' && (line[i + 2] == u'b' || line[i + 2] == u'B') &&
                   line[i + 3] == u'7') {
            out.push_back(kProtectedHyphen);
            i += 4;
        } else {
            out.push_back(line[i++]);
        }
    }
    line = std::move(out);
}

// Every \line of the text becomes one blank. A blank can never be part of a
// new \line, so one pass gives what a repeated search would.
void ReplaceLineWords(std::u16string& text) {
    if (text.find(kLineWord) == npos) return;
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    for (;;) {
        const std::size_t c = text.find(kLineWord, i);
        if (c == npos) break;
        out.append(text, i, c - i);
        out.push_back(kBlank);
        i = c + kLineWord.size();
    }
    out.append(text, i);
    text = std::move(out);
}

// Soft line breaks of the joined plain text. The first VT always lies in the
// part not yet produced, so the text at each step is `out` followed by the rest
// of the input, and every position the step looks at can be read from the two.
void JoinSoftBreaks(std::u16string& text) {
    if (text.find(kSoftBreak) == npos) return;
    const std::size_t n = text.size();
    std::u16string out;
    out.reserve(n);
    std::size_t i = 0;
    for (;;) {
        const std::size_t v = text.find(kSoftBreak, i);
        if (v == npos) break;
        out.append(text, i, v - i);
        i = v;
        std::size_t e = text.find(u'\n', v + 1);
        if (e == npos) break;  // joined lines always have one; without it the VT stays
        if (e + 1 < n && text[e + 1] == kBlank) {
            std::size_t f = e + 1;
            while (f < n && text[f] == kBlank) ++f;
            if (f == n) break;  // only blanks follow: the rest stays as it is
            e = f - 1;
        }
        const std::size_t endBefore = out.size() + (e - v);  // e in the text before this step
        PopBlanks(out);
        if (!out.empty() && out.back() == u'-') {
            out.pop_back();  // a hyphenated word is joined
        } else {
            out.push_back(kBlank);
        }
        i = e + 1;
        if (endBefore >= out.size() + (n - i)) break;  // e lies beyond the shortened text
    }
    out.append(text, i);
    text = std::move(out);
}

// "- " after an ASCII letter is deleted; the letter before stays the character
// before the next position, so one pass sees what a rescan would.
void JoinHyphenatedWords(std::u16string& text) {
    const std::size_t first = text.find(u"- ");
    if (first == npos) return;
    std::u16string out(text, 0, first);
    out.reserve(text.size());
    const std::size_t n = text.size();
    std::size_t i = first;
    while (i < n) {
        if (text[i] == u'-' && i + 1 < n && text[i + 1] == kBlank && !out.empty() && IsAsciiLetter(out.back())) {
            i += 2;
        } else {
            out.push_back(text[i++]);
        }
    }
    text = std::move(out);
}

}  // namespace

bool LineFollows(std::u16string_view text, std::size_t pos) {
    while (pos < text.size() && text[pos] == kBlank) ++pos;
    return pos < text.size() && text.substr(pos).starts_with(kLineWord);
}

void ProtectHyphens(std::u16string& line, FloatForm form) {
    if (line.find(u'-') == npos) return;
    std::u16string t = TrimBlanks(line);
    const std::size_t size = t.size();
    std::size_t p = 0;
    for (;;) {
        const std::size_t h = t.find(u'-', p);
        if (h == npos) break;
        const bool blankAfter = h + 1 < size && t[h + 1] == kBlank;
        p = blankAfter ? h + 1 : h;
        const bool endsWp1Line =
            form == FloatForm::Rtf ? LineFollows(t, h + 1) : (h + 1 < size && t[h + 1] == kSoftBreak);
        if (endsWp1Line) {
            const bool joinable = h > 0 && (t[h - 1] == kBlank || IsAsciiLetter(t[h - 1]));
            if (joinable) {
                p = h + 1;
            } else {
                t[h] = kProtectedHyphen;
            }
            continue;
        }
        std::size_t k = p + 1;
        while (k < size && t[k] == kBlank) ++k;
        if (k + 1 >= size) break;  // at most one character follows: the hyphen stays
        t[h] = kProtectedHyphen;
        p = k;
    }
    line = std::move(t);
}

void ShrinkBlankRuns(std::u16string& text) {
    if (text.find(u"  ") == npos) return;
    const std::size_t n = text.size();
    std::u16string out;
    out.reserve(n);
    std::size_t i = 0;
    while (i < n) {
        if (text[i] != kBlank || i + 1 >= n || text[i + 1] != kBlank) {
            out.push_back(text[i++]);
            continue;
        }
        std::size_t j = i;
        while (j < n && text[j] == kBlank) ++j;
        const bool keepOne = !out.empty() && out.back() != u'\n' && n - j >= 2 && text[j + 1] != kBlank;
        if (keepOne) out.push_back(kBlank);
        i = j;
    }
    text = std::move(out);
}

void FloatFinish(std::u16string& text) {
    ShrinkBlankRuns(text);
    JoinHyphenatedWords(text);
    std::replace(text.begin(), text.end(), kProtectedHyphen, u'-');
}

void FloatRtf(LineList& lines, std::size_t untouched) {
    for (auto& line : lines) UnescapeMiddleDots(line);
    for (std::size_t i = untouched; i < lines.size(); ++i) ProtectHyphens(lines[i], FloatForm::Rtf);
    for (std::size_t i = untouched; i < lines.size(); ++i) {
        std::u16string line = TrimBlanks(lines[i]);
        RemoveRtfLineBreaks(line);
        ShrinkBlankRuns(line);
        lines[i] = std::move(line);
    }
    std::u16string text = JoinLines(lines);
    ReplaceLineWords(text);
    FloatFinish(text);
    lines = SplitLines(text);
}

void FloatPlain(LineList& lines) {
    for (auto& line : lines) ProtectHyphens(line, FloatForm::Plain);
    std::u16string text = JoinLines(lines);
    JoinSoftBreaks(text);
    FloatFinish(text);
    lines = SplitLines(text);
}

std::u16string JoinLines(const LineList& lines) {
    std::size_t size = 0;
    for (const auto& l : lines) size += l.size() + 2;
    std::u16string text;
    text.reserve(size);
    for (const auto& l : lines) {
        text += l;
        text += u"\r\n";
    }
    return text;
}

LineList SplitLines(std::u16string_view text) {
    LineList lines;
    std::size_t start = 0;
    const std::size_t n = text.size();
    while (start < n) {
        std::size_t end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n') ++end;
        lines.emplace_back(text.substr(start, end - start));
        if (end < n && text[end] == u'\r') {
            ++end;
            if (end < n && text[end] == u'\n') ++end;
        } else if (end < n) {
            ++end;  // a lone LF
        }
        start = end;
    }
    return lines;
}

}  // namespace wp1
