#include "export/LayoutModel.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "convert/WP1convert.h"

namespace wp1::layout {
namespace {

constexpr char16_t kBlank = u' ';

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// ---------------------------------------------------------------- the page

int CpiFor(std::uint8_t widthCode) {
    const int cpi = WidthToCpi(widthCode);
    return cpi > 0 ? cpi : 10;
}

int LineTwipsForCode(std::uint8_t code) {
    switch (code) {
    case 2: return 2 * kLineTwips;
    case 3: return kLineTwips * 3 / 2;
    default: return kLineTwips;
    }
}

// The paper and its margins. The text's height is the header's lines of text
// per page, exactly, so that a reader fills a page with as many lines as the
// WP-1 did; what the paper has beyond the header's lines goes to the bottom
// margin, and what it lacks is taken from the margins first.
Page MakePage(const TDocHeader& h, bool headerLine, bool footerLine) {
    Page page;
    page.paper = PaperForLines(MakeLayoutSummary(h, 0, 0).linesPerPage);
    page.cpi = CpiFor(h.WidthCode());
    page.fontHalfPoints = page.CharTwips() / 6;  // 0.6 em is 1/cpi inch
    page.lineTwips = LineTwipsForCode(h.SpacingCode());
    const int charTwips = page.CharTwips();
    const int left = h.LeftColumn() * charTwips;
    const int width = (h.RightColumn() - h.LeftColumn()) * charTwips;
    const int paperHeight = page.paper.heightTwips;
    if (h.TextLines() == 0 || width <= 0 || left + width > page.paper.widthTwips) {
        // A header without a usable text area: an inch all round.
        page.marginLeft = page.marginRight = page.marginTop = page.marginBottom = kTwipsPerInch;
        page.bodyTop = kTwipsPerInch + (headerLine ? kLineTwips : 0);
        page.bodyTwips = (paperHeight - 2 * kTwipsPerInch - (headerLine + footerLine) * kLineTwips) / kLineTwips * kLineTwips;
        page.marginBottom = paperHeight - page.BodyBottom() - (footerLine ? kLineTwips : 0);
        return page;
    }
    page.marginLeft = left;
    page.marginRight = page.paper.widthTwips - left - width;
    int top = h.MarginTop() * kLineTwips;
    int bottom = h.MarginBottom() * kLineTwips;
    int spaceTop = h.SpaceTop() * kLineTwips;
    int spaceBottom = h.SpaceBottom() * kLineTwips;
    int body = h.TextLines() * kLineTwips;
    const int lines = (headerLine + footerLine) * kLineTwips;
    int excess = top + spaceTop + body + spaceBottom + bottom + lines - paperHeight;
    for (int* part : {&bottom, &top, &spaceBottom, &spaceTop}) {
        const int taken = std::clamp(excess, 0, *part);
        *part -= taken;
        excess -= taken;
    }
    if (excess > 0) body -= (excess + kLineTwips - 1) / kLineTwips * kLineTwips;
    page.marginTop = top;
    page.headerSpace = spaceTop;
    page.footerSpace = spaceBottom;
    page.bodyTop = top + (headerLine ? kLineTwips : 0) + spaceTop;
    page.bodyTwips = std::max(body, kLineTwips);
    page.marginBottom = std::max(0, paperHeight - page.BodyBottom() - spaceBottom - (footerLine ? kLineTwips : 0));
    return page;
}

std::vector<TabStop> HeaderTabs(const TDocHeader& h, int charTwips) {
    std::array<std::uint16_t, 11> stops{};
    ParseTabArea(h, stops);
    std::vector<TabStop> tabs;
    for (std::size_t i = 1; i < stops.size() && stops[i] != 0; ++i) tabs.push_back({stops[i] * charTwips, false});
    return tabs;
}

// ---------------------------------------------------------------- lines

// The corrupt-text notice is written in the display RTF's first colour.
SpanFormat FormatOf(const CharFormat& f) {
    return SpanFormat{f.bold, f.italic, f.underline, f.vpos, f.foreground == kNoticeColour, false};
}

// The characters [begin, end) of a paragraph as spans of equal format.
std::vector<Span> SpansOf(const Paragraph& p, std::size_t begin, std::size_t end) {
    std::vector<Span> spans;
    std::size_t at = 0;  // the first character of the run in the paragraph's text
    for (const Run& run : p.runs) {
        const std::size_t runEnd = at + run.text.size();
        const std::size_t from = std::max(begin, at), to = std::min(end, runEnd);
        if (from < to) {
            const SpanFormat format = FormatOf(run.format);
            const std::u16string_view text = std::u16string_view(run.text).substr(from - at, to - from);
            if (!spans.empty() && spans.back().format == format) {
                spans.back().text += text;
            } else {
                spans.push_back({std::u16string(text), format});
            }
        }
        at = runEnd;
        if (at >= end) break;
    }
    return spans;
}

// Blanks at the end of a line show nothing (unless underlined) and would only
// push it past the margin.
void DropTrailingBlanks(std::vector<Span>& spans) {
    while (!spans.empty()) {
        Span& s = spans.back();
        if (s.format.underline) return;
        const std::size_t last = s.text.find_last_not_of(kBlank);
        if (last != std::u16string::npos) {
            s.text.resize(last + 1);
            return;
        }
        spans.pop_back();
    }
}

// Where a paragraph's text stands and how it was typed: its format record
// where the part was typed, as shown where it was edited.
struct ParaFrame {
    int indentLeft = 0, indentRight = 0, lineTwips = kLineTwips;
    std::vector<TabStop> tabs;
};

ParaFrame FrameOf(const ParagraphFormat& f, const Page& page, const std::vector<TabStop>& headerTabs) {
    ParaFrame frame;
    if (f.marginLeftTwips >= 0) frame.indentLeft = std::max(0, f.marginLeftTwips - page.marginLeft);
    if (f.marginRightTwips > 0) frame.indentRight = std::max(0, page.marginLeft + page.TextWidth() - f.marginRightTwips);
    frame.lineTwips = f.lineSpacing > 0 && f.lineSpacingMultiple ? f.lineSpacing : page.lineTwips;
    if (f.tabStopsTwips.empty()) {
        frame.tabs = headerTabs;
    } else {
        for (const int t : f.tabStopsTwips) frame.tabs.push_back({t, false});
    }
    return frame;
}

// A typed line, or a damage marker, on its way into a paragraph.
struct Item {
    Line line;
    std::size_t paragraph = 0;  // among the part's paragraphs; the marker's own otherwise
    bool marker = false;
    unsigned typedPage = 0;     // the typed page's page of the line; 0 for a marker
};

Line TypedLineOf(const TypedPart& part, const TypedLine& l, const Page& page, const ParaFrame& frame) {
    const Paragraph& p = part.paragraphs[l.paragraph];
    Line line;
    line.spans = SpansOf(p, l.begin, l.end);
    DropTrailingBlanks(line.spans);
    // Fill taken out of a centred or right-aligned line: the alignment puts it
    // where the typewriter did, in the paragraph's width.
    const Alignment a = p.format.alignment;
    if ((a == Alignment::Centre || a == Alignment::Right) && !line.spans.empty() &&
        line.spans.front().text.front() != kBlank) {
        const int width = (page.TextWidth() - frame.indentLeft - frame.indentRight) / page.CharTwips();
        const int free = std::max(0, width - line.Columns());
        line.column = a == Alignment::Centre ? free / 2 : free;
    }
    return line;
}

// Where each loss's marker goes among the text's lines: before the line whose
// bytes begin at or after the lost ones, after the line that holds them.
std::size_t MarkerPlace(const TypedPart& text, const Loss& loss) {
    if (text.lines.empty() || loss.inHeader) return 0;
    const std::size_t l = std::min(loss.line, text.lines.size() - 1);
    return loss.streamAt <= text.lines[l].streamBegin ? l : l + 1;
}

Line MarkerLine(const Loss& loss, Language language) {
    Line line;
    SpanFormat f;
    f.notice = true;
    line.spans.push_back({LossMarkerText(loss, language), f});
    return line;
}

// The paragraphs of the text: typed lines and markers cut into paper pages.
std::vector<Para> BodyParas(const TypedPage& typed, const Page& page, const std::vector<TabStop>& headerTabs,
                            Language language, unsigned& pages) {
    const TypedPart& text = typed.text;
    const bool typedFormats = text.typedFormats.size() == text.paragraphs.size();
    std::vector<ParaFrame> frames;
    frames.reserve(text.paragraphs.size());
    for (std::size_t i = 0; i < text.paragraphs.size(); ++i)
        frames.push_back(FrameOf(typedFormats ? text.typedFormats[i] : text.paragraphs[i].format, page, headerTabs));
    const ParaFrame plain = FrameOf(ParagraphFormat{}, page, headerTabs);

    std::vector<Item> items;
    items.reserve(text.lines.size() + typed.losses.size());
    std::size_t loss = 0;
    const auto markersBefore = [&](std::size_t line) {
        for (; loss < typed.losses.size() && MarkerPlace(text, typed.losses[loss]) <= line; ++loss)
            items.push_back({MarkerLine(typed.losses[loss], language), 0, true, 0});
    };
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        markersBefore(i);
        const TypedLine& l = text.lines[i];
        items.push_back({TypedLineOf(text, l, page, frames[l.paragraph]), l.paragraph, false, l.page});
    }
    markersBefore(text.lines.size());

    // Paper pages: a new one where the typed page starts one, and where the
    // page has no room for the next line.
    std::vector<Para> paras;
    unsigned paper = 1;
    unsigned typedPage = items.empty() || items.front().marker ? 1 : items.front().typedPage;
    int used = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        Item& item = items[i];
        const ParaFrame& frame = item.marker ? plain : frames[item.paragraph];
        const int height = item.marker ? page.lineTwips : frame.lineTwips;
        bool newPage = false;
        if (!item.marker && item.typedPage != typedPage) {
            newPage = used > 0 || i > 0;
            typedPage = item.typedPage;
        }
        if (used > 0 && used + height > page.bodyTwips) newPage = true;
        if (newPage) {
            ++paper;
            used = 0;
        }
        used += height;
        const bool continues = !paras.empty() && !newPage && !item.marker && !paras.back().marker && i > 0 &&
                               !items[i - 1].marker && items[i - 1].paragraph == item.paragraph;
        if (!continues) {
            Para& p = paras.emplace_back();
            p.indentLeft = frame.indentLeft;
            p.indentRight = frame.indentRight;
            p.lineTwips = height;
            p.tabs = frame.tabs;
            p.pageBreakBefore = newPage;
            p.page = paper;
            p.marker = item.marker;
        }
        paras.back().lines.push_back(std::move(item.line));
    }
    pages = paper;
    return paras;
}

// Room to the right for the paragraphs' longest lines, and a column more, so
// that a face a little wider than the pitch does not break them either.
void MakeRoom(std::vector<Para>& paras, const Page& page) {
    for (Para& p : paras) {
        if (p.marker) {
            // Set small enough to fit the text's width (6 pt at the least):
            // a marker is one line, as the page counts it.
            const int room = page.TextWidth() - p.indentLeft - p.indentRight;
            constexpr int kAdvancePerHalfPoint = 6;  // twips: 0.6 em of half a point
            const int size = room / std::max(1, p.lines.front().Columns() + 1) / kAdvancePerHalfPoint;
            if (size < page.fontHalfPoints) p.fontHalfPoints = std::max(12, size);
            continue;
        }
        int longest = 0;
        for (const Line& l : p.lines) longest = std::max(longest, l.Columns());
        const int need = (longest + 1) * page.CharTwips();
        const int room = page.TextWidth() - p.indentLeft - p.indentRight;
        if (need > room) p.indentRight -= need - room;
    }
}

// A header or footer line: every line of the part, one typewriter line each.
std::vector<Para> LineParas(const TypedPart& part, const Page& page) {
    std::vector<Para> paras;
    const ParaFrame frame;
    for (const TypedLine& l : part.lines) paras.emplace_back().lines.push_back(TypedLineOf(part, l, page, frame));
    const bool shows = std::any_of(paras.begin(), paras.end(),
                                   [](const Para& p) { return p.Text().find_first_not_of(u" \n") != std::u16string::npos; });
    if (!shows) paras.clear();
    return paras;
}

// "%" and the digits after it in a header or footer line stand for the page
// number, the digits giving the number of the first page.
int SplitPageNumbers(std::vector<Para>& paras) {
    int start = 0;
    for (Para& para : paras)
        for (Line& line : para.lines) {
            std::vector<Span> spans;
            for (Span& span : line.spans) {
                const std::u16string& t = span.text;
                std::size_t from = 0;
                for (std::size_t p = t.find(u'%'); p != std::u16string::npos; p = t.find(u'%', p + 1)) {
                    std::size_t e = p + 1;
                    while (e < t.size() && IsDigit(t[e])) ++e;
                    if (e == p + 1) continue;
                    if (p > from) spans.push_back({t.substr(from, p - from), span.format});
                    Span number{t.substr(p + 1, e - p - 1), span.format};
                    number.format.pageNumber = true;
                    if (start == 0) {
                        int n = 0;
                        for (const char16_t c : number.text) n = std::min(n * 10 + (c - u'0'), 32767);
                        start = n;
                    }
                    spans.push_back(std::move(number));
                    from = e;
                    p = e - 1;
                }
                if (from < t.size()) spans.push_back({t.substr(from), span.format});
            }
            line.spans = std::move(spans);
        }
    return start;
}

bool IsGermanLetter(char16_t c) {
    return c == u'\u00E4' || c == u'\u00F6' || c == u'\u00FC' || c == u'\u00C4' || c == u'\u00D6' || c == u'\u00DC' ||
           c == u'\u00DF';
}

bool IsLatinLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

std::u16string Title(const LayoutWriterInput& input, const std::vector<Para>& body) {
    if (!input.name.empty()) return input.name;
    for (const Para& p : body) {
        if (p.marker) continue;
        for (const Line& l : p.lines) {
            std::u16string t = l.Text();
            const std::size_t first = t.find_first_not_of(kBlank);
            if (first == std::u16string::npos) continue;
            t.erase(0, first);
            if (t.size() > 80) t.resize(80);
            return t;
        }
    }
    return u"WP-1 document";
}

// ---------------------------------------------------------------- numbers in words

std::u16string Digits(std::size_t n, char16_t thousands) {
    std::u16string s;
    for (const char c : std::to_string(n)) s += static_cast<char16_t>(c);
    if (thousands != 0)
        for (std::size_t i = s.size(); i > 3; i -= 3) s.insert(i - 3, 1, thousands);
    return s;
}

// The blocks as runs: "19–22", "19, 21".
std::u16string BlockList(const std::vector<std::uint16_t>& blocks) {
    std::u16string out;
    for (std::size_t i = 0; i < blocks.size();) {
        std::size_t j = i;
        while (j + 1 < blocks.size() && blocks[j + 1] == blocks[j] + 1) ++j;
        if (!out.empty()) out += u", ";
        out += Digits(blocks[i], 0);
        if (j > i) out += u"\u2013" + Digits(blocks[j], 0);
        i = j + 1;
    }
    return out;
}

}  // namespace

Paper PaperForLines(unsigned linesPerPage) {
    switch (linesPerPage) {
    case 35: return {"A5", 11906, 8391, 2100, 1480, true};
    case 60: return {"B5", 9979, 14173, 1760, 2500, false};
    case 66: return {"Letter", 12240, 15840, 2159, 2794, false};
    case 85: return {"B4", 14173, 20013, 2500, 3530, false};
    default: return {"A4", 11906, 16838, 2100, 2970, false};
    }
}

std::u16string Line::Text() const {
    std::u16string t(static_cast<std::size_t>(column), kBlank);
    for (const Span& s : spans) t += s.text;
    return t;
}

int Line::Columns() const {
    std::size_t n = static_cast<std::size_t>(column);
    for (const Span& s : spans) n += s.text.size();
    return static_cast<int>(n);
}

std::u16string Para::Text() const {
    std::u16string t;
    for (const Line& l : lines) {
        if (!t.empty()) t += u'\n';
        t += l.Text();
    }
    return t;
}

std::string_view LanguageTag(Language language) {
    switch (language) {
    case Language::English: return "en";
    case Language::German: return "de";
    default: return "";
    }
}

Language LanguageOf(const TypedPage& page) {
    // The words each language uses most, and the letters only the German
    // keyboard types; a letter counts as much as a word.
    static constexpr std::u16string_view kGerman[] = {u"der", u"die", u"das", u"und", u"den", u"dem", u"ist", u"nicht",
                                                      u"mit", u"sie", u"wir", u"ich", u"ein", u"eine", u"von", u"zu",
                                                      u"f\u00FCr", u"auf", u"im", u"es"};
    static constexpr std::u16string_view kEnglish[] = {u"the", u"and", u"of", u"to", u"is", u"in", u"that", u"it",
                                                       u"you", u"for", u"we", u"be", u"are", u"this", u"with", u"on",
                                                       u"a", u"an", u"i", u"has"};
    int german = 0, english = 0;
    bool latin = false;
    std::u16string word;
    const auto endWord = [&] {
        if (word.empty()) return;
        german += std::find(std::begin(kGerman), std::end(kGerman), word) != std::end(kGerman);
        english += std::find(std::begin(kEnglish), std::end(kEnglish), word) != std::end(kEnglish);
        word.clear();
    };
    for (const TypedPart* part : {&page.text, &page.header, &page.footer})
        for (const Paragraph& p : part->paragraphs) {
            for (const Run& r : p.runs) {
                if (r.format.foreground == kNoticeColour) continue;  // the program's words, not the writer's
                for (const char16_t c : r.text) {
                    const bool letter = IsLatinLetter(c) || IsGermanLetter(c);
                    if (!letter) {
                        endWord();
                        continue;
                    }
                    latin = true;
                    german += IsGermanLetter(c);
                    word += c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
                }
            }
            endWord();
        }
    if (german > english) return Language::German;
    return latin ? Language::English : Language::None;
}

std::u16string LossMarkerText(const Loss& loss, Language language) {
    const bool de = language == Language::German;
    const char16_t thousands = de ? u'.' : u',';
    const std::size_t n = loss.blocks.size();
    switch (loss.kind) {
    case LossKind::MissingBlocks:
        if (de)
            return u"[" + Digits(n, thousands) + (n == 1 ? u" Block (" : u" Bl\u00F6cke (") + Digits(loss.bytes, thousands) +
                   (n == 1 ? u" Bytes) fehlt hier: Block " : u" Bytes) fehlen hier: die Bl\u00F6cke ") + BlockList(loss.blocks) +
                   (n == 1 ? u" liegt" : u" liegen") + u" hinter dem Ende des Abbilds]";
        return u"[" + Digits(n, thousands) + (n == 1 ? u" block (" : u" blocks (") + Digits(loss.bytes, thousands) +
               u" bytes) missing here: " + (n == 1 ? u"block " : u"blocks ") + BlockList(loss.blocks) +
               (n == 1 ? u" lies" : u" lie") + u" past the end of the image]";
    case LossKind::CutBlock:
        if (de)
            return u"[Text abgeschnitten: das Abbild endet in Block " + BlockList(loss.blocks) + u", " +
                   Digits(loss.bytes, thousands) + u" Bytes fehlen]";
        return u"[text cut off: the image ends inside block " + BlockList(loss.blocks) + u", " +
               Digits(loss.bytes, thousands) + u" bytes missing]";
    case LossKind::ChainCycle:
        if (de)
            return u"[Text abgeschnitten: die Blockkette f\u00FChrt nach " + Digits(loss.chainBlocks, thousands) +
                   (loss.chainBlocks == 1 ? u" Block" : u" Bl\u00F6cken") + u" in sich selbst zur\u00FCck]";
        return u"[text cut off: the chain leads back into itself after " + Digits(loss.chainBlocks, thousands) +
               (loss.chainBlocks == 1 ? u" block]" : u" blocks]");
    case LossKind::NoEndMark:
    default:
        if (de) return u"[Text abgeschnitten: der Text endet ohne seine Endmarke]";
        return u"[text cut off: the text ends without its end mark]";
    }
}

std::u16string LineWithPageNumber(const Line& line, int number) {
    std::u16string t(static_cast<std::size_t>(line.column), kBlank);
    for (const Span& s : line.spans) {
        if (!s.format.pageNumber) {
            t += s.text;
            continue;
        }
        for (const char c : std::to_string(number)) t += static_cast<char16_t>(c);
    }
    return t;
}

Layout MakeLayout(const LayoutWriterInput& input) {
    Layout layout;
    const TDocHeader& h = input.header;
    // The lines are laid out in a page of their own first: only whether they
    // show anything decides the page's geometry.
    const Page probe = MakePage(h, false, false);
    layout.header = LineParas(input.page.header, probe);
    layout.footer = LineParas(input.page.footer, probe);
    layout.page = MakePage(h, !layout.header.empty() || h.HasHeaderLine(), !layout.footer.empty() || h.HasFooterLine());
    const Page& page = layout.page;
    layout.language = LanguageOf(input.page);
    layout.body = BodyParas(input.page, page, HeaderTabs(h, page.CharTwips()), layout.language, layout.pages);
    MakeRoom(layout.body, page);
    MakeRoom(layout.header, page);
    MakeRoom(layout.footer, page);
    const int headerStart = SplitPageNumbers(layout.header);
    const int footerStart = SplitPageNumbers(layout.footer);
    layout.pageNumberStart = headerStart != 0 ? headerStart : footerStart;
    layout.title = Title(input, layout.body);
    layout.subject = input.image;
    return layout;
}

const Layout& SharedLayout::For(const LayoutWriterInput& input) {
    if (!layout_ || madeFor_ != &input.page) {
        layout_ = std::make_unique<Layout>(MakeLayout(input));
        madeFor_ = &input.page;
    }
    return *layout_;
}

const Layout& LayoutFor(const LayoutWriterInput& input, SharedLayout& own) {
    return (input.shared ? *input.shared : own).For(input);
}

std::string Number(long long value, int decimals, int scale) {
    long long factor = 1;
    for (int i = 0; i < decimals; ++i) factor *= 10;
    const bool negative = value < 0;
    const long long v = negative ? -value : value;
    const long long scaled = (v * factor * 2 + scale) / (2LL * scale);  // rounded
    std::string out = (negative && scaled != 0 ? "-" : "") + std::to_string(scaled / factor);
    long long frac = scaled % factor;
    if (frac != 0) {
        std::string digits = std::to_string(frac);
        digits.insert(0, static_cast<std::size_t>(decimals) - digits.size(), '0');
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
        out += "." + digits;
    }
    return out;
}

std::string Inches(int twips) { return Number(twips, 4, kTwipsPerInch) + "in"; }
std::string Points(int twips) { return Number(twips, 2, 20) + "pt"; }

}  // namespace wp1::layout
