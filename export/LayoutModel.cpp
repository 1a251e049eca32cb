#include "export/LayoutModel.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "convert/WP1convert.h"
#include "export/FloatText.h"

namespace wp1::layout {
namespace {

constexpr char16_t kBlank = u' ';
constexpr char16_t kTab = u'\t';

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// ---------------------------------------------------------------- the typed layout

// The part's paragraphs with the layout they were typed with and their
// decimal tabs as tab characters; as the screen shows them when the part was
// edited (it has no typed layout then).
std::vector<Paragraph> TypedParagraphs(const TypedPart& part) {
    std::vector<Paragraph> paragraphs = part.paragraphs;
    if (part.typedFormats.size() != paragraphs.size()) return paragraphs;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) paragraphs[i].format = part.typedFormats[i];
    for (const TextPlace& tab : part.decimalTabs) {
        std::size_t at = tab.offset;
        for (Run& run : paragraphs[tab.paragraph].runs) {
            if (at < run.text.size()) {
                run.text[at] = kTab;
                break;
            }
            at -= run.text.size();
        }
    }
    return paragraphs;
}

// ---------------------------------------------------------------- the page

int CpiFor(std::uint8_t widthCode) {
    const int cpi = WidthToCpi(widthCode);
    return cpi > 0 ? cpi : 10;
}

std::u16string FontFor(int cpi, const FontNames& fonts) {
    if (cpi >= 14) return fonts.f15;
    if (cpi >= 11) return fonts.f12;
    return fonts.f10;
}

int LineTwipsForCode(std::uint8_t code) {
    switch (code) {
    case 2: return 2 * kLineTwips;
    case 3: return kLineTwips * 3 / 2;
    default: return kLineTwips;
    }
}

Page MakePage(const TDocHeader& h, const FontNames& fonts) {
    Page page;
    page.paper = PaperForLines(MakeLayoutSummary(h, 0, 0).linesPerPage);
    page.cpi = CpiFor(h.WidthCode());
    page.fontHalfPoints = (240 + page.cpi / 2) / page.cpi;
    page.font = FontFor(page.cpi, fonts);
    page.lineTwips = LineTwipsForCode(h.SpacingCode());
    const int charTwips = kTwipsPerInch / page.cpi;
    const int left = h.LeftColumn() * charTwips;
    const int width = (h.RightColumn() - h.LeftColumn()) * charTwips;
    if (h.TextLines() == 0 || width <= 0 || left + width > page.paper.widthTwips) {
        // A header without a usable text area: an inch all round.
        page.marginLeft = page.marginRight = page.marginTop = page.marginBottom = kTwipsPerInch;
        return page;
    }
    page.marginLeft = left;
    page.marginRight = page.paper.widthTwips - left - width;
    page.marginTop = (h.MarginTop() + (h.HasHeaderLine() ? 0 : h.SpaceTop())) * kLineTwips;
    page.marginBottom = (h.MarginBottom() + (h.HasFooterLine() ? 0 : h.SpaceBottom())) * kLineTwips;
    page.headerSpace = h.HasHeaderLine() ? h.SpaceTop() * kLineTwips : 0;
    page.footerSpace = h.HasFooterLine() ? h.SpaceBottom() * kLineTwips : 0;
    return page;
}

std::vector<TabStop> HeaderTabs(const TDocHeader& h, int charTwips) {
    std::array<std::uint16_t, 11> stops{};
    ParseTabArea(h, stops);
    std::vector<TabStop> tabs;
    for (std::size_t i = 1; i < stops.size() && stops[i] != 0; ++i) tabs.push_back({stops[i] * charTwips, false});
    return tabs;
}

// ---------------------------------------------------------------- paragraphs

// A character and its format, as the index of the format in a table of the
// formats met so far: a few distinct formats serve thousands of characters,
// and telling two formats apart becomes one comparison.
struct Cell {
    char16_t c;
    std::uint16_t format;
};

// The formats of a group of paragraphs, each once; the first is the plain one.
class FormatTable {
public:
    FormatTable() : formats_{SpanFormat{}} {}
    std::uint16_t IndexOf(const SpanFormat& f) {
        for (std::size_t i = 0; i < formats_.size(); ++i)
            if (formats_[i] == f) return static_cast<std::uint16_t>(i);
        formats_.push_back(f);
        return static_cast<std::uint16_t>(formats_.size() - 1);
    }
    const SpanFormat& operator[](std::uint16_t i) const { return formats_[i]; }

private:
    std::vector<SpanFormat> formats_;  // a handful: looked through, not hashed
};

// The corrupt-text notice is written in the display RTF's first colour.
SpanFormat FormatOf(const CharFormat& f) {
    return SpanFormat{f.bold, f.italic, f.underline, f.vpos, f.foreground == 0, false};
}

// The floated text's lines as views into it, split as the text lines are split.
std::vector<std::u16string_view> LinesOf(std::u16string_view text) {
    std::vector<std::u16string_view> lines;
    ForEachLine(text, [&](std::u16string_view line) { lines.push_back(line); });
    return lines;
}

// Float text of the paragraphs' cells, formats carried over. The float steps
// only drop characters or put a blank for a line end or a hyphen for its
// protected mark, so each character of the result is found again, in order,
// among the cells. All paragraphs go through the float routine at once, as the
// text file's lines do; each comes back as one line.
std::vector<std::vector<Cell>> Floated(const std::vector<std::vector<Cell>>& paragraphs) {
    LineList input;  // a line ends after each soft break, which it keeps
    input.reserve(paragraphs.size());
    for (const std::vector<Cell>& cells : paragraphs) {
        std::size_t from = 0;
        for (std::size_t i = 0; i <= cells.size(); ++i) {
            if (i < cells.size() && cells[i].c != kSoftBreak) continue;
            const std::size_t to = i < cells.size() ? i + 1 : i;
            std::u16string& line = input.emplace_back(to - from, kBlank);
            for (std::size_t k = from; k < to; ++k) line[k - from] = cells[k].c;
            from = to;
        }
    }
    const std::u16string text = FloatPlainText(input);
    std::vector<std::u16string_view> lines = LinesOf(text);
    if (lines.size() < paragraphs.size()) lines.resize(paragraphs.size());  // the trailing empty ones
    std::u16string joined;
    if (paragraphs.size() == 1 && lines.size() > 1) {
        joined = lines[0];
        for (std::size_t l = 1; l < lines.size(); ++l) {
            joined += kBlank;
            joined += lines[l];
        }
        lines.assign(1, joined);
    }
    if (lines.size() != paragraphs.size()) {
        // Not one line per paragraph: each paragraph on its own.
        std::vector<std::vector<Cell>> out;
        for (const std::vector<Cell>& cells : paragraphs) out.push_back(std::move(Floated({cells}).front()));
        return out;
    }
    constexpr std::uint16_t kPlainFormat = 0;  // the table's first
    const auto matches = [](char16_t result, char16_t cell) {
        return result == cell || (result == kBlank && cell == kSoftBreak) ||
               (result == u'-' && cell == kProtectedHyphen);
    };
    std::vector<std::vector<Cell>> out(paragraphs.size());
    for (std::size_t p = 0; p < paragraphs.size(); ++p) {
        const std::vector<Cell>& cells = paragraphs[p];
        const std::u16string_view line = lines[p];
        std::vector<Cell>& result = out[p];
        result.resize(line.size());
        std::size_t at = 0;
        for (std::size_t r = 0; r < line.size(); ++r) {
            const char16_t c = line[r];
            std::size_t k = at;
            while (k < cells.size() && !matches(c, cells[k].c)) ++k;
            if (k < cells.size()) {
                result[r] = {c, cells[k].format};
                at = k + 1;
            } else {
                result[r] = {c, at < cells.size() ? cells[at].format : r == 0 ? kPlainFormat : result[r - 1].format};
            }
        }
    }
    return out;
}

std::vector<Cell> CellsOf(const Paragraph& p, Alignment alignment, FormatTable& formats) {
    std::vector<Cell> cells;
    std::size_t size = 0;
    for (const Run& run : p.runs) size += run.text.size();
    cells.reserve(size);
    for (const Run& run : p.runs) {
        const std::uint16_t format = formats.IndexOf(FormatOf(run.format));
        for (const char16_t c : run.text) {
            if (c == kTab)  // the blanks before a decimal tab only moved the carriage
                while (!cells.empty() && cells.back().c == kBlank) cells.pop_back();
            cells.push_back({c, format});
        }
    }
    if (alignment == Alignment::Centre || alignment == Alignment::Right) {
        // The fill that centred or right-aligned the text on the typewriter.
        const auto fill = [](const Cell& cell) { return cell.c == kBlank || cell.c == u'\u00A0'; };
        while (!cells.empty() && fill(cells.back())) cells.pop_back();
        const auto first = std::find_if_not(cells.begin(), cells.end(), fill);
        cells.erase(cells.begin(), first);
    }
    return cells;
}

std::vector<Span> SpansOf(const std::vector<Cell>& cells, const FormatTable& formats) {
    std::size_t count = cells.empty() ? 0 : 1;
    for (std::size_t i = 1; i < cells.size(); ++i) count += cells[i].format != cells[i - 1].format;
    std::vector<Span> spans;
    spans.reserve(count);
    for (std::size_t i = 0; i < cells.size();) {
        std::size_t end = i + 1;
        while (end < cells.size() && cells[end].format == cells[i].format) ++end;
        Span span{std::u16string(end - i, u' '), formats[cells[i].format]};
        for (std::size_t k = i; k < end; ++k) span.text[k - i] = cells[k].c;
        spans.push_back(std::move(span));
        i = end;
    }
    return spans;
}

// The stops the decimal tabs of a paragraph reach, in order: the first stop
// right of the text before each tab, the position counted in characters of
// the pitch. A tab past the last stop reaches none (-1).
std::vector<int> ReachedStops(const Para& para, int charTwips, char16_t decimalChar) {
    std::vector<int> reached;
    int position = 0;  // the tab stops count from the paragraph's indent
    bool afterDecimalTab = false;
    for (const Span& span : para.spans)
        for (const char16_t c : span.text) {
            if (c == kTab) {
                const auto stop = std::find_if(para.tabs.begin(), para.tabs.end(),
                                               [&](const TabStop& t) { return t.twips > position; });
                reached.push_back(stop == para.tabs.end() ? -1 : static_cast<int>(stop - para.tabs.begin()));
                if (stop != para.tabs.end()) position = stop->twips;
                afterDecimalTab = true;
            } else if (afterDecimalTab && c == decimalChar) {
                afterDecimalTab = false;  // the characters before it went left of the stop
            } else {
                position += afterDecimalTab ? 0 : charTwips;
            }
        }
    return reached;
}

// Decimal tabs in consecutive lines make a column: each column goes to the
// farthest stop any of its lines reaches ("Versand" and "Papier, 500 Blatt"
// align on the same stop). The stops a tab passes over are taken out of its
// paragraph (those before it are behind the text already), so that the tab
// reaches its column in any reader; the stop it reaches becomes a decimal stop.
void MarkDecimalStops(std::vector<Para>& paras, int charTwips, char16_t decimalChar) {
    std::vector<std::vector<int>> reached;
    for (const Para& p : paras) reached.push_back(ReachedStops(p, charTwips, decimalChar));
    for (std::size_t i = 0; i < paras.size();) {
        std::size_t end = i;
        std::vector<int> column;
        while (end < paras.size() && !reached[end].empty() && paras[end].tabs == paras[i].tabs) {
            for (std::size_t k = 0; k < reached[end].size(); ++k) {
                if (column.size() <= k) column.push_back(-1);
                column[k] = std::max(column[k], reached[end][k]);
            }
            ++end;
        }
        for (std::size_t j = i; j < end; ++j) {
            Para& p = paras[j];
            std::vector<TabStop> tabs;
            int from = -1;  // the stop of the tab before
            for (std::size_t k = 0; k < reached[j].size(); ++k) {
                const int to = column[k];
                if (to < 0) break;
                tabs.push_back({p.tabs[to].twips, true});
                from = to;
            }
            for (int t = from + 1; t < static_cast<int>(p.tabs.size()); ++t) tabs.push_back(p.tabs[t]);
            p.tabs = std::move(tabs);
        }
        i = std::max(end, i + 1);
    }
}

char16_t DecimalCharOf(const std::vector<Paragraph>& paragraphs) {
    for (const Paragraph& p : paragraphs) {
        if (std::none_of(p.runs.begin(), p.runs.end(), [](const Run& r) { return r.text.find(kTab) != r.text.npos; }))
            continue;  // most lines have no tab: not worth joining their runs
        const std::u16string text = p.Text();
        for (std::size_t t = text.find(kTab); t != std::u16string::npos; t = text.find(kTab, t + 1))
            for (std::size_t i = t + 1; i + 1 < text.size() && (IsDigit(text[i]) || text[i] == u',' || text[i] == u'.');
                 ++i)
                if ((text[i] == u',' || text[i] == u'.') && IsDigit(text[i + 1])) return text[i];
    }
    return u'.';
}

struct FormatDefaults {
    const Page& page;
    std::vector<TabStop> tabs;
    bool justify = false;
    char16_t decimalChar = u'.';
};

std::vector<Para> MakeParas(const std::vector<Paragraph>& paragraphs, const FormatDefaults& d) {
    std::vector<Para> out;
    out.reserve(paragraphs.size());
    const int charTwips = kTwipsPerInch / d.page.cpi;
    std::vector<std::vector<Cell>> cells;
    cells.reserve(paragraphs.size());
    FormatTable formats;
    for (const Paragraph& p : paragraphs) {
        const ParagraphFormat& f = p.format;
        Para para;
        para.alignment = f.alignment == Alignment::Left && d.justify ? Alignment::Justify : f.alignment;
        if (f.marginLeftTwips >= 0) para.indentLeft = std::max(0, f.marginLeftTwips - d.page.marginLeft);
        if (f.marginRightTwips > 0)
            para.indentRight = std::max(0, d.page.marginLeft + d.page.TextWidth() - f.marginRightTwips);
        para.lineTwips = f.lineSpacing > 0 && f.lineSpacingMultiple ? f.lineSpacing : d.page.lineTwips;
        if (f.tabStopsTwips.empty()) {
            para.tabs = d.tabs;
        } else {
            for (const int t : f.tabStopsTwips) para.tabs.push_back({t, false});
        }
        cells.push_back(CellsOf(p, para.alignment, formats));
        para.pageBreakAfter = f.pageBreak;
        out.push_back(std::move(para));
    }
    const std::vector<std::vector<Cell>> floated = Floated(cells);
    for (std::size_t i = 0; i < out.size(); ++i) out[i].spans = SpansOf(floated[i], formats);
    MarkDecimalStops(out, charTwips, d.decimalChar);
    return out;
}

// "%" and the digits after it in a header or footer line stand for the page
// number, the digits giving the number of the first page.
int SplitPageNumbers(std::vector<Para>& paras) {
    int start = 0;
    for (Para& para : paras) {
        std::vector<Span> spans;
        for (Span& span : para.spans) {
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
        para.spans = std::move(spans);
    }
    return start;
}

bool HasText(const std::vector<Para>& paras) {
    return std::any_of(paras.begin(), paras.end(), [](const Para& p) { return !p.spans.empty(); });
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

std::u16string Para::Text() const {
    std::u16string t;
    for (const Span& s : spans) t += s.text;
    return t;
}

Layout MakeLayout(const LayoutWriterInput& input) {
    Layout layout;
    layout.page = MakePage(input.header, input.fonts);
    const std::vector<Paragraph> body = TypedParagraphs(input.page.text);
    FormatDefaults defaults{layout.page, HeaderTabs(input.header, kTwipsPerInch / layout.page.cpi),
                            input.header.JustifyCode() == 1, DecimalCharOf(body)};
    layout.decimalChar = defaults.decimalChar;
    layout.body = MakeParas(body, defaults);
    FormatDefaults lineDefaults{layout.page, {}, false, defaults.decimalChar};
    layout.header = MakeParas(TypedParagraphs(input.page.header), lineDefaults);
    layout.footer = MakeParas(TypedParagraphs(input.page.footer), lineDefaults);
    for (auto* lines : {&layout.header, &layout.footer}) {
        for (Para& p : *lines) p.lineTwips = kLineTwips;  // one line each
        if (!HasText(*lines)) lines->clear();
    }
    const int headerStart = SplitPageNumbers(layout.header);
    const int footerStart = SplitPageNumbers(layout.footer);
    layout.pageNumberStart = headerStart != 0 ? headerStart : footerStart;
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
