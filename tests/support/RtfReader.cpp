#include "support/RtfReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "base/Cp1252.h"
#include "base/wbasic.h"
#include "view/DisplayRtf.h"

namespace wp1 {

namespace {

// Limits that keep damaged input cheap: deeper groups share the state of the
// deepest kept one, further tab stops of a paragraph are dropped, a control
// word's name is cut, and \ucN skips at most this many fallback characters.
constexpr std::size_t kMaxDepth = 512;
constexpr std::size_t kMaxTabStops = 64;
constexpr std::size_t kMaxWordLength = 32;
constexpr int kMaxUnicodeSkip = 16;

// Where the text of a group goes.
enum class Dest {
    Text,        // the document body or a header/footer story
    FontTable,   // \fonttbl
    ColorTable,  // \colortbl
    Skip,        // a destination we do not show
};

struct GroupState {
    CharFormat chr;
    ParagraphFormat para;
    bool decimalTabPending = false;  // \tqdec waits for its \tx
    int uc = 1;                      // fallback characters after \uN
    Dest dest = Dest::Text;
    std::size_t story = 0;           // 0 the body, k header/footer k-1
};

// Paragraphs being built for the body or one header/footer group. Reading
// for the text alone keeps the lines of the paragraphs in one string instead,
// the open paragraph's text after them.
struct Story {
    std::vector<Paragraph> done;
    Paragraph open;
    bool hasContent = false;
    TextLines lines;
    std::size_t openStart = 0;  // where the open paragraph's text begins in lines.text
    std::size_t paragraphs = 0;
};

// Ends the open paragraph of a story read for its text: a soft line break
// ends its line and stays as the line's last character.
void CloseTextParagraph(Story& story) {
    TextLines& t = story.lines;
    for (std::size_t soft = t.text.find(kSoftBreak, story.openStart); soft != std::u16string::npos;
         soft = t.text.find(kSoftBreak, soft + 1))
        t.ends.push_back(soft + 1);
    t.ends.push_back(t.text.size());
    story.openStart = t.text.size();
    ++story.paragraphs;
}

// One named character per control word.
struct NamedChar {
    std::u16string_view word;
    char16_t c;
};
constexpr NamedChar kNamedChars[] = {
    {u"line", kSoftBreak},  // soft line break inside a paragraph
    {u"tab", u'\t'},
    {u"emdash", u'\u2014'},
    {u"endash", u'\u2013'},
    {u"emspace", u'\u2003'},
    {u"enspace", u'\u2002'},
    {u"qmspace", u'\u2005'},
    {u"bullet", u'\u2022'},
    {u"lquote", u'\u2018'},
    {u"rquote", u'\u2019'},
    {u"ldblquote", u'\u201C'},
    {u"rdblquote", u'\u201D'},
};

// Destinations whose content is not text of the document.
constexpr std::u16string_view kSkippedDestinations[] = {
    u"stylesheet", u"info", u"pict", u"object", u"listtable", u"listoverridetable", u"rsidtbl",
    u"generator", u"xmlnstbl", u"themedata", u"colorschememapping", u"latentstyles", u"datastore",
    u"filetbl", u"revtbl", u"fldinst", u"footnote", u"annotation", u"atnid", u"atnauthor",
    u"bkmkstart", u"bkmkend", u"nonshppict", u"pntext", u"pntxta", u"pntxtb", u"template",
    u"mmathPr", u"pgdsctbl", u"fontemb", u"fontfile", u"falt", u"panose",
};

// Header and footer groups: their text is kept apart from the body.
constexpr std::u16string_view kHeaderFooterWords[] = {
    u"header", u"headerl", u"headerr", u"headerf", u"footer", u"footerl", u"footerr", u"footerf",
};

// The control words the reader knows, found by one hash lookup instead of a
// comparison with each of them.
enum class Kw : std::uint8_t {
    Unknown, U, Bin, F, FontTbl, ColorTbl, Par, Page, Uc, AnsiCpg, Deff, Rtf, Ansi,
    B, I, Ul, UlNone, Super, Sub, NoSuperSub, Fs, Cf, Cb, Cpg, Plain,
    Pard, Ql, Qc, Qr, Qj, Li, MargL, MargR, Sl, SlMult, TqDec, Tx,
    Red, Green, Blue,
    Named,         // a named character (kNamedChars)
    SkippedDest,   // kSkippedDestinations
    HeaderFooter,  // kHeaderFooterWords
};

struct Keyword {
    std::u16string_view word;
    Kw kw = Kw::Unknown;
    char16_t c = 0;  // for Kw::Named
};

constexpr Keyword kKeywords[] = {
    {u"u", Kw::U}, {u"bin", Kw::Bin}, {u"f", Kw::F}, {u"fonttbl", Kw::FontTbl}, {u"colortbl", Kw::ColorTbl},
    {u"par", Kw::Par}, {u"page", Kw::Page}, {u"uc", Kw::Uc}, {u"ansicpg", Kw::AnsiCpg}, {u"deff", Kw::Deff},
    {u"rtf", Kw::Rtf}, {u"ansi", Kw::Ansi}, {u"b", Kw::B}, {u"i", Kw::I}, {u"ul", Kw::Ul},
    {u"ulnone", Kw::UlNone}, {u"super", Kw::Super}, {u"sub", Kw::Sub}, {u"nosupersub", Kw::NoSuperSub},
    {u"fs", Kw::Fs}, {u"cf", Kw::Cf}, {u"cb", Kw::Cb}, {u"cpg", Kw::Cpg}, {u"plain", Kw::Plain},
    {u"pard", Kw::Pard}, {u"ql", Kw::Ql}, {u"qc", Kw::Qc}, {u"qr", Kw::Qr}, {u"qj", Kw::Qj}, {u"li", Kw::Li},
    {u"margl", Kw::MargL}, {u"margr", Kw::MargR}, {u"sl", Kw::Sl}, {u"slmult", Kw::SlMult},
    {u"tqdec", Kw::TqDec}, {u"tx", Kw::Tx}, {u"red", Kw::Red}, {u"green", Kw::Green}, {u"blue", Kw::Blue},
};

std::size_t WordHash(std::u16string_view word) {
    std::size_t h = 2166136261u;
    for (const char16_t c : word) h = (h ^ c) * 16777619u;
    return h;
}

class KeywordTable {
public:
    KeywordTable() {
        for (const Keyword& k : kKeywords) Add(k);
        for (const NamedChar& nc : kNamedChars) Add(Keyword{nc.word, Kw::Named, nc.c});
        for (const std::u16string_view w : kSkippedDestinations) Add(Keyword{w, Kw::SkippedDest});
        for (const std::u16string_view w : kHeaderFooterWords) Add(Keyword{w, Kw::HeaderFooter});
    }
    const Keyword& Find(std::u16string_view word) const {
        for (std::size_t i = WordHash(word) & kMask;; i = (i + 1) & kMask) {
            if (slots_[i].kw == Kw::Unknown || slots_[i].word == word) return slots_[i];
        }
    }

private:
    static constexpr std::size_t kSlots = 256;  // well over twice the words: short probes
    static constexpr std::size_t kMask = kSlots - 1;
    void Add(const Keyword& k) {
        std::size_t i = WordHash(k.word) & kMask;
        while (slots_[i].kw != Kw::Unknown) i = (i + 1) & kMask;
        slots_[i] = k;
    }
    std::array<Keyword, kSlots> slots_{};
};

const Keyword& FindKeyword(std::u16string_view word) {
    static const KeywordTable table;
    return table.Find(word);
}

// A parsed control word: its letters and its numeric parameter.
struct ControlWord {
    std::u16string_view name;
    Kw kw = Kw::Unknown;
    char16_t named = 0;        // the character of a named-character word
    bool hasParam = false;
    long long param = 0;       // saturated to the 32-bit range
    char16_t param16 = 0;      // the parameter modulo 65536 (for \uN)
};

bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

int Clamp(long long v, int lo, int hi) { return static_cast<int>(std::clamp<long long>(v, lo, hi)); }

// kTextOnly reads the body's text and paragraph ends alone: the same steps,
// without the runs and layouts of the document model.
template <bool kTextOnly>
class Reader {
public:
    explicit Reader(std::u16string_view in) : in_(in) { stories_.emplace_back(); }

    RichDocument Parse() {
        Read();
        return std::move(doc_);
    }

    // The body's lines as PlainTextLines gives them.
    TextLines ParseLines() {
        Read();
        TextLines& lines = stories_[0].lines;
        if (!lines.ends.empty() && lines.Line(lines.ends.size() - 1).empty()) lines.ends.pop_back();
        return std::move(lines);
    }

private:
    void Read() {
        stack_.emplace_back();
        depth_ = 0;
        while (pos_ < in_.size()) Step();
        Finish();
    }

    GroupState& State() { return stack_[depth_]; }
    Story& CurrentStory() { return stories_[State().story]; }

    void Step() {
        const char16_t c = in_[pos_++];
        switch (c) {
        case u'{': OpenGroup(); break;
        case u'}': CloseGroup(); break;
        case u'\\': Backslash(); break;
        case u'\r':
        case u'\n':
        case u'\0': break;  // line ends of the RTF source are not text
        default:
            groupStart_ = false;
            if (skip_ == 0 && State().dest == Dest::Text) {
                TextRun();
            } else if (!ConsumeSkipped()) {
                Char(c);
            }
            break;
        }
    }

    // The text from the character just read up to the next one that means
    // more than itself, appended at once.
    void TextRun() {
        const std::size_t start = pos_ - 1;
        while (pos_ < in_.size()) {
            const char16_t c = in_[pos_];
            if (c == u'{' || c == u'}' || c == u'\\' || c == u'\r' || c == u'\n' || c == u'\0') break;
            ++pos_;
        }
        Text(in_.substr(start, pos_ - start));
    }

    // True when a fallback character of the last \uN is due and c is it.
    bool ConsumeSkipped() {
        if (skip_ <= 0) return false;
        --skip_;
        return true;
    }

    void OpenGroup() {
        skip_ = 0;
        groupStart_ = true;
        if (depth_ + 1 >= kMaxDepth) {
            ++overflow_;
            return;
        }
        // The states of closed groups stay in the stack, so that a group
        // opened again reuses their storage (tab stops) instead of allocating.
        if (depth_ + 1 == stack_.size()) {
            stack_.push_back(stack_[depth_]);
        } else {
            stack_[depth_ + 1] = stack_[depth_];
        }
        ++depth_;
    }

    void CloseGroup() {
        skip_ = 0;
        groupStart_ = false;
        if (overflow_ > 0) {
            --overflow_;
            return;
        }
        if (depth_ == 0) return;  // a stray closing brace: the root stays open
        const Dest closedDest = stack_[depth_].dest;
        const std::size_t closedStory = stack_[depth_].story;
        --depth_;
        if (closedDest == Dest::FontTable) EndFont();
        if (closedStory != State().story) EndStory(stories_[closedStory]);
        // A paragraph that already holds text keeps the layout it was given.
        if constexpr (!kTextOnly) {
            Story& story = CurrentStory();
            if (!story.hasContent) story.open.format = State().para;
        }
    }

    void Backslash() {
        if (pos_ >= in_.size()) return;
        const char16_t c = in_[pos_];
        if (IsLetter(c)) {
            const ControlWord w = ReadWord();
            const bool starred = star_;
            star_ = false;
            const bool atStart = groupStart_;
            groupStart_ = false;
            if (ConsumeSkipped()) return;
            if (!Word(w) && starred && atStart) State().dest = Dest::Skip;
            return;
        }
        ++pos_;
        if (c == u'\'') {
            const std::optional<char16_t> ch = ReadHex();
            if (ch && !ConsumeSkipped()) Char(*ch);
            return;
        }
        if (c == u'*') {
            star_ = true;
            return;
        }
        groupStart_ = false;
        if (ConsumeSkipped()) return;
        switch (c) {
        case u'~': Char(u'\u00A0'); break;  // non-breaking space
        case u'_': Char(u'\u2011'); break;  // non-breaking hyphen
        case u'-': Char(u'\u00AD'); break;  // optional hyphen
        case u'{':
        case u'}':
        case u'\\': Char(c); break;
        case u'\r':
        case u'\n': EndParagraph(false); break;  // a backslash before a line end is \par
        default: break;                          // \| \: and unknown symbols
        }
    }

    ControlWord ReadWord() {
        ControlWord w;
        const std::size_t start = pos_;
        while (pos_ < in_.size() && IsLetter(in_[pos_])) ++pos_;
        w.name = in_.substr(start, std::min(pos_ - start, kMaxWordLength));
        const Keyword& k = FindKeyword(w.name);
        w.kw = k.kw;
        w.named = k.c;
        bool negative = false;
        if (pos_ < in_.size() && in_[pos_] == u'-' && pos_ + 1 < in_.size() && IsDigit(in_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        std::uint32_t mod = 0;
        while (pos_ < in_.size() && IsDigit(in_[pos_])) {
            const int d = in_[pos_++] - u'0';
            w.hasParam = true;
            w.param = std::min<long long>(w.param * 10 + d, 1LL << 32);
            mod = (mod * 10 + static_cast<std::uint32_t>(d)) & 0xFFFF;
        }
        if (negative) {
            w.param = -w.param;
            mod = (0x10000 - mod) & 0xFFFF;
        }
        w.param = std::clamp<long long>(w.param, INT32_MIN, INT32_MAX);
        w.param16 = static_cast<char16_t>(mod);
        if (pos_ < in_.size() && in_[pos_] == u' ') ++pos_;  // the delimiting blank
        return w;
    }

    // Up to two hex digits after \'; a cut escape gives what its digits give.
    std::optional<char16_t> ReadHex() {
        int value = 0, digits = 0;
        while (digits < 2 && pos_ < in_.size() && HexValue(in_[pos_]) >= 0) {
            value = value * 16 + HexValue(in_[pos_++]);
            ++digits;
        }
        if (digits == 0) return std::nullopt;
        return Cp1252ToUnicode(static_cast<unsigned char>(value));
    }

    // Handles a control word; false when it is unknown.
    bool Word(const ControlWord& w) {
        GroupState& s = State();
        const Kw k = w.kw;
        const int p = static_cast<int>(w.param);
        const bool on = !w.hasParam || w.param != 0;

        if (k == Kw::U) {
            if (!w.hasParam) return true;
            Char(w.param16);
            skip_ = s.uc;
            return true;
        }
        if (k == Kw::Bin) {  // binary data: skipped whole
            const std::size_t len = static_cast<std::size_t>(std::max(0, p));
            pos_ += std::min(len, in_.size() - pos_);
            return true;
        }
        if (s.dest == Dest::ColorTable) return ColorWord(w);
        if (s.dest == Dest::FontTable) {
            if (k == Kw::F) {
                EndFont();
                font_ = FontEntry{p, {}};
            } else if (k == Kw::Named) {
                Char(w.named);
            }
            return true;  // the other words of a font entry are of no use here
        }
        if (s.dest == Dest::Skip) return true;

        switch (k) {
        case Kw::FontTbl:
            s.dest = Dest::FontTable;
            font_.reset();
            return true;
        case Kw::ColorTbl:
            s.dest = Dest::ColorTable;
            colorGiven_ = false;
            color_ = RgbColor{};
            return true;
        case Kw::SkippedDest: s.dest = Dest::Skip; return true;
        case Kw::HeaderFooter:
            doc_.headersFooters.push_back(HeaderFooter{std::u16string(w.name), {}});
            stories_.emplace_back();
            s.story = stories_.size() - 1;
            s.para = ParagraphFormat{};
            if constexpr (!kTextOnly) CurrentStory().open.format = s.para;
            return true;
        case Kw::Named: Char(w.named); return true;
        case Kw::Par: EndParagraph(false); return true;
        case Kw::Page: EndParagraph(true); return true;
        default: break;
        }
        if (CharWord(w, on)) return true;
        if (ParaWord(w)) {
            if constexpr (!kTextOnly) CurrentStory().open.format = s.para;
            return true;
        }
        switch (k) {
        case Kw::Uc: s.uc = Clamp(w.param, 0, kMaxUnicodeSkip); return true;
        case Kw::AnsiCpg: doc_.defaultCodePage = p; return true;
        case Kw::Deff:
            doc_.defaultFont = std::max(0, p);
            s.chr.font = doc_.defaultFont;
            return true;
        default: return k == Kw::Rtf || k == Kw::Ansi;
        }
    }

    // Character formatting.
    bool CharWord(const ControlWord& w, bool on) {
        CharFormat& f = State().chr;
        switch (w.kw) {
        case Kw::B: f.bold = on; break;
        case Kw::I: f.italic = on; break;
        case Kw::Ul: f.underline = on; break;
        case Kw::UlNone: f.underline = false; break;
        case Kw::Super: f.vpos = VerticalPosition::Super; break;
        case Kw::Sub: f.vpos = VerticalPosition::Sub; break;
        case Kw::NoSuperSub: f.vpos = VerticalPosition::Normal; break;
        case Kw::F: f.font = Clamp(w.param, 0, INT32_MAX); break;
        case Kw::Fs: f.sizeHalfPoints = w.hasParam ? Clamp(w.param, 1, 32767) : 24; break;
        case Kw::Cf: f.foreground = Clamp(w.param, 0, INT32_MAX); break;
        case Kw::Cb: f.background = Clamp(w.param, 0, INT32_MAX); break;
        case Kw::Cpg: f.codePage = Clamp(w.param, 0, INT32_MAX); break;
        case Kw::Plain:
            f = CharFormat{};
            f.font = doc_.defaultFont;
            break;
        default: return false;
        }
        return true;
    }

    // Paragraph formatting (reset by \pard). The page margins count as
    // paragraph formatting: the conversion gives them with the layout of the
    // paragraph that a format record starts.
    bool ParaWord(const ControlWord& w) {
        GroupState& s = State();
        ParagraphFormat& f = s.para;
        const int p = static_cast<int>(w.param);
        switch (w.kw) {
        case Kw::Pard:
            f = ParagraphFormat{};
            s.decimalTabPending = false;
            break;
        case Kw::Ql: f.alignment = Alignment::Left; break;
        case Kw::Qc: f.alignment = Alignment::Centre; break;
        case Kw::Qr: f.alignment = Alignment::Right; break;
        case Kw::Qj: f.alignment = Alignment::Justify; break;
        case Kw::Li: f.leftIndentTwips = p; break;
        case Kw::MargL: f.marginLeftTwips = std::max(0, p); break;
        case Kw::MargR: f.marginRightTwips = std::max(0, p); break;
        case Kw::Sl: f.lineSpacing = p; break;
        case Kw::SlMult: f.lineSpacingMultiple = w.param != 0; break;
        case Kw::TqDec: s.decimalTabPending = true; break;
        case Kw::Tx:
            if (f.tabStopsTwips.size() < kMaxTabStops) {
                f.tabStopsTwips.push_back(p);
                f.tabStopsDecimal.push_back(s.decimalTabPending);
            }
            s.decimalTabPending = false;
            break;
        default: return false;
        }
        return true;
    }

    bool ColorWord(const ControlWord& w) {
        const auto v = static_cast<std::uint8_t>(Clamp(w.param, 0, 255));
        switch (w.kw) {
        case Kw::Red: color_.r = v; break;
        case Kw::Green: color_.g = v; break;
        case Kw::Blue: color_.b = v; break;
        default: return false;
        }
        colorGiven_ = true;
        return true;
    }

    // A character of text in the current destination.
    void Char(char16_t c) {
        GroupState& s = State();
        switch (s.dest) {
        case Dest::Skip: return;
        case Dest::FontTable:
            if (c == u';') EndFont();
            else if (font_) font_->name += c;
            return;
        case Dest::ColorTable:
            if (c == u';') {
                color_.automatic = !colorGiven_;
                doc_.colors.push_back(color_);
                color_ = RgbColor{};
                colorGiven_ = false;
            }
            return;
        case Dest::Text: break;
        }
        Text(std::u16string_view(&c, 1));
    }

    // Text of the document in the current story and character format.
    void Text(std::u16string_view text) {
        const GroupState& s = State();
        Story& story = CurrentStory();
        if constexpr (kTextOnly) {
            story.hasContent = true;
            story.lines.text += text;
            return;
        }
        if (!story.hasContent) {
            story.open.format = s.para;
            story.hasContent = true;
        }
        std::vector<Run>& runs = story.open.runs;
        if (runs.empty() || !(runs.back().format == s.chr)) runs.push_back(Run{{}, s.chr});
        runs.back().text += text;
    }

    void EndFont() {
        if (!font_) return;
        FontEntry f = std::move(*font_);
        font_.reset();
        f.name = TrimBlanks(f.name);
        for (FontEntry& old : doc_.fonts) {
            if (old.number == f.number) {
                old = std::move(f);
                return;
            }
        }
        doc_.fonts.push_back(std::move(f));
    }

    void EndParagraph(bool pageBreak) {
        if (State().dest != Dest::Text) return;
        Story& story = CurrentStory();
        if constexpr (kTextOnly) {
            CloseTextParagraph(story);
            story.hasContent = false;
            return;
        }
        Paragraph p = std::move(story.open);
        if (!story.hasContent) p.format = State().para;
        p.format.pageBreak = pageBreak;
        story.done.push_back(std::move(p));
        story.open = Paragraph{};
        story.open.format = State().para;
        story.hasContent = false;
    }

    // The open paragraph of a story counts when it has text, or when it is the
    // only one (every document has its final paragraph).
    void EndStory(Story& story) {
        if constexpr (kTextOnly) {
            if (story.hasContent || story.paragraphs == 0) CloseTextParagraph(story);
            story.hasContent = false;
            return;
        }
        if (story.hasContent || story.done.empty()) {
            story.done.push_back(std::move(story.open));
        }
        story.open = Paragraph{};
        story.hasContent = false;
    }

    void Finish() {
        EndFont();
        for (std::size_t i = 0; i < stories_.size(); ++i) {
            Story& story = stories_[i];
            EndStory(story);
            if (i == 0) doc_.paragraphs = std::move(story.done);
            else doc_.headersFooters[i - 1].paragraphs = std::move(story.done);
        }
    }

    std::u16string_view in_;
    std::size_t pos_ = 0;
    std::vector<GroupState> stack_;  // [0, depth_] the open groups, above them closed ones
    std::size_t depth_ = 0;
    std::size_t overflow_ = 0;  // groups opened beyond kMaxDepth
    int skip_ = 0;              // fallback characters still to skip
    bool star_ = false;         // "\*" seen: an unknown word next starts an ignored destination
    bool groupStart_ = false;   // nothing but "\*" since the last "{"
    std::vector<Story> stories_;
    std::optional<FontEntry> font_;
    RgbColor color_;
    bool colorGiven_ = false;
    RichDocument doc_;
};

// The body of the display RTF read for its text in one pass, without the
// frame: for bodies made of text, escapes and control words that change
// formatting alone, which is what the conversion writes. Anything that could
// make the reader's groups or destinations matter (braces, "\*", "\u", "\bin",
// destination words, a backslash at the very end) gives nothing, and the
// caller reads the framed body instead.
std::optional<TextLines> ReadPlainBody(std::u16string_view in) {
    if (!in.empty() && in.back() == u'\\') return std::nullopt;  // would escape the frame's brace
    TextLines t;
    t.text.resize(in.size());  // never longer than its source
    char16_t* const out = t.text.data();
    std::size_t w = 0;
    const auto put = [&](char16_t c) {
        out[w++] = c;
        if (c == kSoftBreak) t.ends.push_back(w);
    };
    const auto endParagraph = [&] { t.ends.push_back(w); };
    const std::size_t n = in.size();
    std::size_t i = 0;
    // The characters that mean more than themselves; the soft line break is
    // among them for the line it ends.
    static constexpr std::array<bool, 128> kSpecial = [] {
        std::array<bool, 128> special{};
        for (const char16_t c : {u'{', u'}', u'\\', u'\r', u'\n', u'\0', kSoftBreak}) special[c] = true;
        return special;
    }();
    const auto special = [](char16_t c) { return c < 0x80 && kSpecial[c]; };
    while (i < n) {
        // A run of plain text, copied as it is.
        while (i < n && !special(in[i])) out[w++] = in[i++];
        if (i >= n) break;
        const char16_t c = in[i++];
        switch (c) {
        case u'{':
        case u'}': return std::nullopt;
        case u'\r':
        case u'\n':
        case u'\0': continue;
        case u'\\': break;
        default: put(c); continue;
        }
        if (i >= n) break;
        const char16_t d = in[i];
        if (IsLetter(d)) {
            const std::size_t start = i;
            while (i < n && IsLetter(in[i])) ++i;
            const std::u16string_view name = in.substr(start, std::min(i - start, kMaxWordLength));
            if (i < n && in[i] == u'-' && i + 1 < n && IsDigit(in[i + 1])) ++i;
            while (i < n && IsDigit(in[i])) ++i;
            if (i < n && in[i] == u' ') ++i;  // the delimiting blank
            const Keyword& k = FindKeyword(name);
            switch (k.kw) {
            case Kw::Named: put(k.c); break;
            case Kw::Par:
            case Kw::Page: endParagraph(); break;
            case Kw::U:
            case Kw::Bin:
            case Kw::FontTbl:
            case Kw::ColorTbl:
            case Kw::SkippedDest:
            case Kw::HeaderFooter: return std::nullopt;
            default: break;  // formatting, or a word the reader skips
            }
            continue;
        }
        ++i;
        switch (d) {
        case u'\'': {
            int value = 0, digits = 0;
            while (digits < 2 && i < n && HexValue(in[i]) >= 0) {
                value = value * 16 + HexValue(in[i++]);
                ++digits;
            }
            if (digits > 0) put(Cp1252ToUnicode(static_cast<unsigned char>(value)));
            break;
        }
        case u'*': return std::nullopt;
        case u'~': put(u'\u00A0'); break;
        case u'_': put(u'\u2011'); break;
        case u'-': put(u'\u00AD'); break;
        case u'{':
        case u'}':
        case u'\\': put(d); break;
        case u'\r':
        case u'\n': endParagraph(); break;
        default: break;
        }
    }
    // The frame's "}\par}": the paragraph open at the end is closed; the line
    // after the last line end is not listed when it is empty.
    endParagraph();
    t.text.resize(w);
    if (t.Line(t.ends.size() - 1).empty()) t.ends.pop_back();
    return t;
}

}  // namespace

RichDocument ReadRtf(std::u16string_view rtf) { return Reader<false>(rtf).Parse(); }

TextLines ReadRtfText(std::u16string_view rtf) { return Reader<true>(rtf).ParseLines(); }

TextLines ReadDisplayBodyText(std::u16string_view body) {
    if (std::optional<TextLines> t = ReadPlainBody(body)) return std::move(*t);
    return ReadRtfText(DisplayRtf(body, FontNames{}, false));
}

std::vector<std::u16string> ReadRtfTextLines(std::u16string_view rtf) {
    const TextLines t = ReadRtfText(rtf);
    std::vector<std::u16string> lines;
    lines.reserve(t.ends.size());
    for (std::size_t i = 0; i < t.ends.size(); ++i) lines.emplace_back(t.Line(i));
    return lines;
}

RichDocument ReadRtfBytes(std::string_view bytes) { return ReadRtf(DecodeCp1252(bytes)); }

}  // namespace wp1
