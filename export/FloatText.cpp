#include "export/FloatText.h"

#include <algorithm>

#include "base/TextScan.h"
#include "base/wbasic.h"
#include "view/RichText.h"

namespace wp1 {
namespace {

constexpr char16_t kBlank = u' ';
constexpr std::u16string_view kLineWord = u"\\line";
constexpr auto npos = std::u16string::npos;

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// True when text ends in an RTF control word (an unescaped backslash, letters,
// an optional signed number): a blank after it is the word's delimiter, not
// text.
bool EndsInControlWord(std::u16string_view text) {
    std::size_t k = text.size();
    while (k > 0 && text[k - 1] >= u'0' && text[k - 1] <= u'9') --k;
    if (k < text.size() && k > 0 && text[k - 1] == u'-') --k;
    const std::size_t letters = k;
    while (k > 0 && IsAsciiLetter(text[k - 1])) --k;
    if (k == letters || k == 0 || text[k - 1] != u'\\') return false;
    std::size_t backslashes = 0;
    while (k > 0 && text[k - 1] == u'\\') {
        --k;
        ++backslashes;
    }
    return backslashes % 2 == 1;
}

// Rewrites a text in place, left to right: what is kept or inserted is written
// at w, which never passes the read position, because every step deletes at
// least as many characters as it inserts. The text at any moment is the
// written part followed by the unread rest.
class Compactor {
public:
    explicit Compactor(std::u16string& text) : s_(text) {}
    void Keep(std::size_t from, std::size_t to) {  // s_[from, to) stays; from >= w
        if (from != w_) std::copy(s_.begin() + from, s_.begin() + to, s_.begin() + w_);
        w_ += to - from;
    }
    void Put(char16_t c) { s_[w_++] = c; }
    bool Empty() const { return w_ == 0; }
    char16_t Back() const { return s_[w_ - 1]; }
    void Pop() { --w_; }
    void PopBlanks() {
        while (w_ > 0 && s_[w_ - 1] == kBlank) --w_;
    }
    std::size_t Size() const { return w_; }
    std::u16string_view Written() const { return std::u16string_view(s_).substr(0, w_); }
    void Finish() { s_.resize(w_); }

private:
    std::u16string& s_;
    std::size_t w_ = 0;
};

// A soft line break in the RTF form: each \line goes with the blanks before it;
// one blank takes its place unless the text after it starts with a blank, a
// double quote, a full stop or a backslash (the control word's own delimiting
// blank then stands in for the break).
void RemoveRtfLineBreaks(std::u16string& line) {
    if (FindText(line, kLineWord) == npos) return;
    Compactor out(line);
    const std::size_t n = line.size();
    std::size_t i = 0;
    for (;;) {
        const std::size_t c = FindText(line, kLineWord, i);
        if (c == npos) break;
        out.Keep(i, c);
        const std::size_t before = out.Size();
        out.PopBlanks();
        // A control word keeps its delimiting blank, or the text after it
        // would run into the word.
        if (out.Size() < before && EndsInControlWord(out.Written())) out.Put(kBlank);
        i = c + kLineWord.size();
        const bool delimited = i < n && (line[i] == kBlank || line[i] == u'"' || line[i] == u'.' || line[i] == u'\\');
        if (!delimited) out.Put(kBlank);
    }
    out.Keep(i, n);
    out.Finish();
}

// The RTF writer writes a middle dot as \'b7. Float text takes it as the
// character itself, so that every middle dot of the shown text comes out as
// "-" in RTF as in plain text. An escaped backslash is stepped over whole.
void UnescapeMiddleDots(std::u16string& line) {
    if (FindText(line, u"\\'b7") == npos && FindText(line, u"\\'B7") == npos) return;
    Compactor out(line);
    const std::size_t n = line.size();
    std::size_t i = 0;
    while (i < n) {
        if (line[i] == u'\\' && i + 1 < n && line[i + 1] == u'\\') {
            out.Keep(i, i + 2);
            i += 2;
        } else if (line[i] == u'\\' && i + 3 < n && line[i + 1] == u'\'' && (line[i + 2] == u'b' || line[i + 2] == u'B') &&
                   line[i + 3] == u'7') {
            out.Put(kProtectedHyphen);
            i += 4;
        } else {
            out.Keep(i, i + 1);
            ++i;
        }
    }
    out.Finish();
}

// Every \line of the text becomes one blank. A blank can never be part of a
// new \line, so one pass gives what a repeated search would.
void ReplaceLineWords(std::u16string& text) {
    if (FindText(text, kLineWord) == npos) return;
    Compactor out(text);
    std::size_t i = 0;
    for (;;) {
        const std::size_t c = FindText(text, kLineWord, i);
        if (c == npos) break;
        out.Keep(i, c);
        out.Put(kBlank);
        i = c + kLineWord.size();
    }
    out.Keep(i, text.size());
    out.Finish();
}

// Soft line breaks of the joined plain text. The first VT always lies in the
// unread rest, so every position a step looks at can be read from the written
// part and the rest.
void JoinSoftBreaks(std::u16string& text) {
    if (FindChar(text, kSoftBreak) == npos) return;
    const std::size_t n = text.size();
    Compactor out(text);
    std::size_t i = 0;
    for (;;) {
        const std::size_t v = FindChar(text, kSoftBreak, i);
        if (v == npos) break;
        out.Keep(i, v);
        i = v;
        std::size_t e = FindChar(text, u'\n', v + 1);
        if (e == npos) break;  // joined lines always have one; without it the VT stays
        if (e + 1 < n && text[e + 1] == kBlank) {
            std::size_t f = e + 1;
            while (f < n && text[f] == kBlank) ++f;
            if (f == n) break;  // only blanks follow: the rest stays as it is
            e = f - 1;
        }
        const std::size_t endBefore = out.Size() + (e - v);  // e in the text before this step
        out.PopBlanks();
        if (!out.Empty() && out.Back() == u'-') {
            out.Pop();  // a hyphenated word is joined
        } else {
            out.Put(kBlank);
        }
        i = e + 1;
        if (endBefore >= out.Size() + (n - i)) break;  // e lies beyond the shortened text
    }
    out.Keep(i, n);
    out.Finish();
}

// "- " after an ASCII letter is deleted; the letter before stays the character
// before the next position, so one pass sees what a rescan would.
void JoinHyphenatedWords(std::u16string& text) {
    std::size_t h = FindPair(text, u'-', kBlank);
    if (h == npos) return;
    const std::size_t n = text.size();
    Compactor out(text);
    std::size_t kept = 0;  // text[kept, h) is still to be written
    while (h != npos) {
        out.Keep(kept, h);
        kept = h;
        if (!out.Empty() && IsAsciiLetter(out.Back())) {
            kept = h + 2;
            h = FindPair(text, u'-', kBlank, kept);
        } else {
            h = FindPair(text, u'-', kBlank, h + 1);
        }
    }
    out.Keep(kept, n);
    out.Finish();
}

// TrimBlanks without a copy.
void TrimInPlace(std::u16string& s) {
    while (!s.empty() && s.back() == kBlank) s.pop_back();
    const std::size_t first = s.find_first_not_of(kBlank);
    s.erase(0, first == npos ? s.size() : first);
}

}  // namespace

bool LineFollows(std::u16string_view text, std::size_t pos) {
    while (pos < text.size() && text[pos] == kBlank) ++pos;
    return pos < text.size() && text.substr(pos).starts_with(kLineWord);
}

void ProtectHyphens(std::u16string& line, FloatForm form) {
    if (FindChar(line, u'-') == npos) return;
    TrimInPlace(line);
    std::u16string& t = line;
    const std::size_t size = t.size();
    std::size_t p = 0;
    for (;;) {
        const std::size_t h = FindChar(t, u'-', p);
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
}

void ShrinkBlankRuns(std::u16string& text, FloatForm form) {
    std::size_t i = FindPair(text, kBlank, kBlank);
    if (i == npos) return;
    const std::size_t n = text.size();
    Compactor out(text);
    std::size_t kept = 0;  // no run of two blanks in text[kept, i) that the rule takes
    while (i != npos) {
        out.Keep(kept, i);
        if (form == FloatForm::Rtf && EndsInControlWord(out.Written())) {
            // The first blank delimits the control word; the run starts after it.
            out.Put(kBlank);
            ++i;
            if (i + 1 >= n || text[i + 1] != kBlank) {
                kept = i;
                i = FindPair(text, kBlank, kBlank, i);
                continue;
            }
        }
        std::size_t j = i;
        while (j < n && text[j] == kBlank) ++j;
        const bool keepOne = !out.Empty() && out.Back() != u'\n' && n - j >= 2 && text[j + 1] != kBlank;
        if (keepOne) out.Put(kBlank);
        kept = j;
        i = FindPair(text, kBlank, kBlank, j);
    }
    out.Keep(kept, n);
    out.Finish();
}

void FloatFinish(std::u16string& text, FloatForm form) {
    ShrinkBlankRuns(text, form);
    JoinHyphenatedWords(text);
    for (std::size_t h = FindChar(text, kProtectedHyphen); h != npos; h = FindChar(text, kProtectedHyphen, h + 1))
        text[h] = u'-';
}

namespace {

// The last steps of both forms, with the protected marks turned back.
void Finish(std::u16string& text, FloatForm form) {
    ShrinkBlankRuns(text, form);
    JoinHyphenatedWords(text);
    for (std::size_t h = FindChar(text, kProtectedHyphen); h != npos; h = FindChar(text, kProtectedHyphen, h + 1))
        text[h] = u'-';
}

}  // namespace

std::u16string FloatRtfText(LineList& lines, std::size_t untouched) {
    for (auto& line : lines) UnescapeMiddleDots(line);
    for (std::size_t i = untouched; i < lines.size(); ++i) ProtectHyphens(lines[i], FloatForm::Rtf);
    for (std::size_t i = untouched; i < lines.size(); ++i) {
        std::u16string& line = lines[i];
        TrimInPlace(line);
        RemoveRtfLineBreaks(line);
        ShrinkBlankRuns(line, FloatForm::Rtf);
    }
    // A \line never spans a line end, so the lines can lose theirs one by one.
    for (auto& line : lines) ReplaceLineWords(line);
    std::u16string text = JoinLines(lines);
    lines.clear();
    Finish(text, FloatForm::Rtf);
    return text;
}

std::u16string FloatPlainText(LineList& lines) {
    std::size_t size = 0;
    for (const auto& l : lines) size += l.size() + 2;
    std::u16string text;
    text.reserve(size);
    for (auto& line : lines) AppendFloatPlainLine(text, line);
    lines.clear();
    FloatPlainJoined(text);
    return text;
}

void AppendFloatPlainLine(std::u16string& text, std::u16string& line) {
    ProtectHyphens(line, FloatForm::Plain);
    text += line;
    text += u"\r\n";
}

void FloatPlainJoined(std::u16string& text) {
    JoinSoftBreaks(text);
    Finish(text, FloatForm::Plain);
}

// The protected marks are neither CR nor LF: turning them back before the
// split gives the lines a split and then a turn would.
void FloatRtf(LineList& lines, std::size_t untouched) { lines = SplitLines(FloatRtfText(lines, untouched)); }

void FloatPlain(LineList& lines) { lines = SplitLines(FloatPlainText(lines)); }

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
    ForEachLine(text, [&](std::u16string_view line) { lines.emplace_back(line); });
    return lines;
}

}  // namespace wp1
