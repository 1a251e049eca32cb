/*
 * Converts one document's text stream, header line, footer line and optional preview with one
 * converter, then derives the page's numbering and losses from the results. ConvertDocument copies
 * the text's gutter results, trimmed to the text's own lines, then NumberTextLines gives each line
 * its page and number. ReadLosses turns how the chain was read into losses at offsets in the text
 * stream, and PlaceLosses ties each loss to a line. LinesOfStreamRange maps stream bytes to lines
 * counted from 1 for the checks.
 */
#include "convert/DocumentConversion.h"

#include <algorithm>
#include <array>

#include "convert/PieceLog.h"
#include "image/DocHeader.h"

namespace wp1 {
namespace {

// A header or footer line: its prefix and its text, converted one after the
// other and joined, as one part.
std::u16string ConvertLine(WP1convert& converter, std::span<const std::uint8_t> prefix,
                           std::span<const std::uint8_t> text, TypedPart& part) {
    // The prefix and the text are converted with separate logs; the text's log is joined at the
    // offset where rest begins in body and at the prefix's byte count, so its pieces follow the
    // prefix's in both output and input.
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
            // The leading digits give the line's number: "07 marker" gives 7, and a kind with no
            // digits gives 0.
            for (; k < kind.size() && kind[k] >= u'0' && kind[k] <= u'9'; ++k) n = n * 10 + (kind[k] - u'0');
            // A page-break line on the very first line starts no new page, so the text never
            // begins on page 2.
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
    // An empty text has no pages; any other text has at least one.
    return text.lines.empty() ? 0 : page;
}

std::vector<Loss> ReadLosses(const Document& document, const DocumentBytes* read) {
    std::vector<Loss> losses;
    // The text stream is the header's bytes after its tab area, then the
    // file's bytes after the header: one run of the document's bytes.
    std::array<std::uint16_t, 11> tabs{};
    // headStart is where the stream's bytes begin among the document's bytes; the min keeps it at
    // 0 when the tab area's text reports more than a header's size.
    const std::size_t headText = ParseTabArea(document.header, tabs).size();
    const std::size_t headStart = kHeaderSize - std::min(headText, kHeaderSize);
    const std::size_t streamSize = document.textStream.size();
    // With headStart 100, document offset 150 gives stream offset 50, and offset 40, still in the
    // header before the text, gives 0; offsets past the stream are clamped to its size.
    const auto toStream = [&](std::size_t offset) {
        return std::min(offset > headStart ? offset - headStart : 0, streamSize);
    };
    if (read) {
        const ChainDamage& damage = read->damage;
        const auto missing = [&](std::uint16_t n) {
            return std::find(damage.missingBlocks.begin(), damage.missingBlocks.end(), n) != damage.missingBlocks.end();
        };
        std::size_t at = 0;  // offset in the document's bytes
        // at advances by a whole block for a block read, by nothing for a missing one and by the
        // bytes actually got for the cut block.
        for (const std::uint16_t n : read->blocks) {
            std::size_t got = kBlockSize;
            if (missing(n)) {
                got = 0;
                // Neighbouring blocks that are missing are one loss.
                if (!losses.empty() && losses.back().kind == LossKind::MissingBlocks && losses.back().streamAt == toStream(at) &&
                    losses.back().inHeader == (at < kHeaderSize)) {
                    losses.back().blocks.push_back(n);
                    losses.back().bytes += kBlockSize;
                } else {
                    Loss& loss = losses.emplace_back();
                    loss.kind = LossKind::MissingBlocks;
                    loss.streamAt = toStream(at);
                    loss.inHeader = at < kHeaderSize;
                    loss.blocks = {n};
                    loss.bytes = kBlockSize;
                }
            } else if (damage.partialBlock == n) {
                // got is what remains of the read bytes, at most one block: with 200 bytes left,
                // the loss starts 200 bytes into the block and counts the rest of it.
                got = std::min(kBlockSize, read->bytes.size() - std::min(at, read->bytes.size()));
                Loss& loss = losses.emplace_back();
                loss.kind = LossKind::CutBlock;
                loss.streamAt = toStream(at + got);
                loss.inHeader = at + got < kHeaderSize;
                loss.blocks = {n};
                loss.bytes = kBlockSize - got;
            }
            at += got;
        }
        // A turning chain is placed where reading stopped, with the number of blocks the chain
        // held.
        if (damage.cycle) {
            Loss& loss = losses.emplace_back();
            loss.kind = LossKind::ChainCycle;
            loss.streamAt = toStream(at);
            loss.inHeader = at < kHeaderSize;
            loss.chainBlocks = read->blocks.size();
        }
    }
    // A text that ran to the file's end without its mark is a loss only when the header is
    // complete, and it is placed at the stream's end.
    if (document.streamEnd == StreamRead::FileEnd && document.HeaderComplete()) {
        Loss& loss = losses.emplace_back();
        loss.kind = LossKind::NoEndMark;
        loss.streamAt = streamSize;
    }
    // The stable sort keeps the order of losses that share an offset, such as missing blocks and a
    // cycle at the same place.
    std::stable_sort(losses.begin(), losses.end(), [](const Loss& a, const Loss& b) { return a.streamAt < b.streamAt; });
    return losses;
}

void PlaceLosses(const TypedPart& text, std::vector<Loss>& losses) {
    for (Loss& loss : losses) {
        if (text.lines.empty()) {
            loss.line = 0;
            continue;
        }
        const std::optional<LineSpan> span = LinesOfStream(text, loss.streamAt, loss.streamAt);
        // A loss at an offset that no line shows falls on the last line.
        loss.line = span ? span->first : text.lines.size() - 1;
    }
}

DocumentConversion ConvertDocument(const Document& document, const ConversionOptions& options, bool withPreview,
                                   const DocumentBytes* read) {
    const OptionsHost host(options);
    WP1convert converter(host);
    // Tab stops are set before the first conversion.
    converter.State.TabStops = document.tabStops;

    DocumentConversion out;
    const TDocHeader& header = document.header;
    out.text = converter.ConvertText(document.textStream, kScreenLook, out.page.text);
    // The gutter line count is taken right after the text, before the header, footer and preview
    // add their own gutter lines; the gutter vectors are cut back to this count.
    out.textLines = converter.lineStarts.size();
    out.headerLine = ConvertLine(converter, header.HeaderPrefix(), header.HeaderText(), out.page.header);
    out.footerLine = ConvertLine(converter, header.FooterPrefix(), header.FooterText(), out.page.footer);
    if (withPreview) {
        out.preview = converter.ConvertText(document.textStream, kPaperLook, out.page.preview);
    } else {
        // Without the preview its part still gets one empty paragraph.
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
    // The state is copied after every conversion, then its pitch is overwritten from the header.
    out.state = converter.State;
    // The pitch of the header, taken after the conversion; a width code of 0
    // stands for 24 (10 per inch).
    out.state.Cpi = header.WidthCode() == 0 ? 10 : WidthToCpi(header.WidthCode());
    // Pages use the header's lines of text per page as the limit.
    out.page.pages = NumberTextLines(out.page.text, out.lineKinds, header.TextLines());
    out.page.losses = ReadLosses(document, read);
    // Losses are placed only after the lines are numbered, against the text part's lines.
    PlaceLosses(out.page.text, out.page.losses);
    return out;
}

std::optional<LineRange> LinesOfStreamRange(const DocumentConversion& conversion, std::size_t begin,
                                            std::size_t end) {
    const std::optional<LineSpan> span = LinesOfStream(conversion.page.text, begin, end);
    if (!span) return std::nullopt;
    // The span is indexed from 0; each end moves up by one.
    return LineRange{span->first + 1, span->last + 1};
}

}  // namespace wp1
