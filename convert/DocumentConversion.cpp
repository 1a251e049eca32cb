#include "convert/DocumentConversion.h"

#include <algorithm>

#include "convert/PieceLog.h"

namespace wp1 {
namespace {

// A header or footer line: its prefix and its text, converted one after the
// other and joined, as one part.
std::u16string ConvertLine(WP1convert& converter, std::span<const std::uint8_t> prefix,
                           std::span<const std::uint8_t> text, TypedPart& part) {
    PieceLog log, textLog;
    std::u16string body = converter.ConvertText(prefix, &log);
    const std::u16string rest = converter.ConvertText(text, &textLog);
    AppendRtfBody(body, rest);
    log.Join(textLog, body.size() - rest.size(), prefix.size());
    part = BuildPart(log, kScreenLook, prefix.size() + text.size());
    return body;
}

}  // namespace

unsigned NumberTextLines(TypedPart& text, const std::vector<std::u16string>& lineKinds, unsigned linesPerPage) {
    unsigned page = 1, number = 0, onPage = 0;
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        bool newPage = false;
        if (i < lineKinds.size()) {
            // "NN marker": the number the gutter shows, then the line's kind;
            // a page break's line ("00 ------") starts the next page.
            const std::u16string& kind = lineKinds[i];
            unsigned n = 0;
            std::size_t k = 0;
            for (; k < kind.size() && kind[k] >= u'0' && kind[k] <= u'9'; ++k) n = n * 10 + (kind[k] - u'0');
            newPage = i > 0 && kind.compare(k, 7, u" ------") == 0;
            number = n;
        } else {
            number = (number + 1) % 256;  // the gutter's counter is 8 bits wide
        }
        if (newPage || (linesPerPage > 0 && onPage == linesPerPage)) {
            ++page;
            onPage = 0;
        }
        ++onPage;
        text.lines[i].page = page;
        text.lines[i].number = number;
    }
    return text.lines.empty() ? 0 : page;
}

DocumentConversion ConvertDocument(const Document& document, const ConversionOptions& options, bool withPreview) {
    const OptionsHost host(options);
    WP1convert converter(host);
    converter.State.TabStops = document.tabStops;

    DocumentConversion out;
    const TDocHeader& header = document.header;
    {
        PieceLog log;
        out.text = converter.ConvertText(document.textStream, &log);
        out.page.text = BuildPart(log, kScreenLook, document.textStream.size());
    }
    out.textLines = converter.lineStarts.size();
    out.headerLine = ConvertLine(converter, header.HeaderPrefix(), header.HeaderText(), out.page.header);
    out.footerLine = ConvertLine(converter, header.FooterPrefix(), header.FooterText(), out.page.footer);
    if (withPreview) {
        PieceLog log;
        out.preview = converter.ConvertText(document.textStream, &log);
        out.page.preview = BuildPart(log, kPaperLook, document.textStream.size());
    } else {
        out.page.preview.paragraphs.emplace_back();
    }

    out.lineKinds = std::move(converter.lineKinds);
    out.lineNumbers = std::move(converter.lineNumbers);
    out.lineKinds.resize(out.textLines);
    out.lineNumbers.resize(out.textLines);
    out.lineStarts.assign(converter.lineStarts.begin(),
                          converter.lineStarts.begin() + static_cast<std::ptrdiff_t>(out.textLines));
    out.lineKindWidth = converter.lineKindWidth;
    out.statusLine = std::move(converter.statusLine);
    out.skips = std::move(converter.skips);
    out.state = converter.State;
    // The pitch of the header, taken after the conversion; a width code of 0
    // stands for 24 (10 per inch).
    out.state.Cpi = header.WidthCode() == 0 ? 10 : WidthToCpi(header.WidthCode());
    out.page.pages = NumberTextLines(out.page.text, out.lineKinds, header.TextLines());
    return out;
}

std::optional<LineRange> LinesOfStreamRange(const DocumentConversion& conversion, std::size_t begin,
                                            std::size_t end) {
    const std::optional<LineSpan> span = LinesOfStream(conversion.page.text, begin, end);
    if (!span) return std::nullopt;
    return LineRange{span->first + 1, span->last + 1};
}

}  // namespace wp1
