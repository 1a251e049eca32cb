#include "convert/TypedPage.h"

#include <algorithm>

namespace wp1 {

std::u16string Paragraph::Text() const {
    std::u16string text;
    for (const Run& run : runs) text += run.text;
    return text;
}

const char* LineEndName(LineEnd end) {
    switch (end) {
    case LineEnd::Soft: return "soft";
    case LineEnd::Hard: return "hard";
    case LineEnd::PageBreak: return "page";
    case LineEnd::Open: return "open";
    }
    return "hard";
}

namespace {

// Calls f(text) for the runs' text between the characters [begin, end) of a
// paragraph's text, piece by piece.
template <class F>
void ForEachStretch(const Paragraph& p, std::size_t begin, std::size_t end, F f) {
    std::size_t at = 0;
    for (const Run& run : p.runs) {
        const std::size_t runEnd = at + run.text.size();
        if (runEnd > begin && at < end) {
            const std::size_t from = std::max(begin, at) - at;
            const std::size_t to = std::min(end, runEnd) - at;
            f(std::u16string_view(run.text).substr(from, to - from));
        }
        at = runEnd;
        if (at >= end) break;
    }
}

}  // namespace

std::u16string TypedPart::LineText(std::size_t line, bool soft) const {
    std::u16string text;
    text.reserve(lines[line].end - lines[line].begin + 1);
    AppendLineText(line, soft, text);
    return text;
}

void TypedPart::AppendLineText(std::size_t line, bool soft, std::u16string& out) const {
    const TypedLine& l = lines[line];
    ForEachStretch(paragraphs[l.paragraph], l.begin, l.end, [&](std::u16string_view s) { out += s; });
    if (soft && l.ending == LineEnd::Soft) out += kSoftBreak;
}

std::vector<std::u16string> TypedPart::ShownLines() const {
    std::vector<std::u16string> out;
    out.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) out.push_back(LineText(i, true));
    return out;
}

std::optional<std::size_t> TypedPart::LineAt(TextPlace place) const {
    if (lines.empty()) return std::nullopt;
    // The first line that ends at or after the place.
    const auto it = std::lower_bound(lines.begin(), lines.end(), place, [](const TypedLine& l, const TextPlace& p) {
        if (l.paragraph != p.paragraph) return l.paragraph < p.paragraph;
        // A soft line takes its break too.
        return l.end + (l.ending == LineEnd::Soft ? 1 : 0) <= p.offset && l.ending == LineEnd::Soft;
    });
    return it == lines.end() ? lines.size() - 1 : static_cast<std::size_t>(it - lines.begin());
}

const char* LossKindName(LossKind kind) {
    switch (kind) {
    case LossKind::MissingBlocks: return "missing blocks";
    case LossKind::CutBlock: return "cut block";
    case LossKind::ChainCycle: return "chain cycle";
    case LossKind::NoEndMark: return "no end mark";
    }
    return "no end mark";
}

std::string LinePlaceText(const TypedLine& line) {
    const std::string n = std::to_string(line.number);
    return line.page > 1 ? "p" + std::to_string(line.page) + ":" + n : n;
}

std::string LineSpanText(const TypedPart& text, const LineSpan& span) {
    const TypedLine& first = text.lines[span.first];
    const TypedLine& last = text.lines[span.last];
    std::string out = LinePlaceText(first);
    if (span.last == span.first) return out;
    return out + "-" + (last.page == first.page ? std::to_string(last.number) : LinePlaceText(last));
}

std::vector<TypedLine> SplitIntoLines(const std::vector<Paragraph>& paragraphs) {
    std::vector<TypedLine> lines;
    for (std::size_t p = 0; p < paragraphs.size(); ++p) {
        std::size_t at = 0, begin = 0;
        for (const Run& run : paragraphs[p].runs) {
            for (const char16_t c : run.text) {
                ++at;
                if (c != kSoftBreak) continue;
                lines.push_back({p, begin, at - 1, LineEnd::Soft});
                begin = at;
            }
        }
        lines.push_back({p, begin, at, paragraphs[p].format.pageBreak ? LineEnd::PageBreak : LineEnd::Hard});
    }
    if (!lines.empty()) {
        lines.back().ending = lines.back().ending == LineEnd::Soft ? LineEnd::Soft : LineEnd::Open;
        if (lines.back().ending != LineEnd::Soft && lines.back().begin == lines.back().end) lines.pop_back();
    }
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i].number = static_cast<unsigned>(i + 1);
    return lines;
}

bool ShowsText(const TypedPart& part) {
    for (const Paragraph& p : part.paragraphs)
        for (const Run& run : p.runs)
            if (run.text.find_first_not_of(u" \v") != std::u16string::npos) return true;
    return false;
}

std::optional<LineSpan> LinesOfStream(const TypedPart& part, std::size_t begin, std::size_t end) {
    const std::vector<TypedLine>& lines = part.lines;
    if (lines.empty()) return std::nullopt;
    // A place where the text stops stands on its last line; bytes after the
    // last line's (an end mark after the last line end) show on none.
    if (begin >= lines.back().streamEnd) {
        if (end > begin) return std::nullopt;
        return LineSpan{lines.size() - 1, lines.size() - 1};
    }
    const std::size_t last = end > begin ? end - 1 : begin;
    // The line whose bytes hold offset o: the first that ends after it.
    const auto lineOf = [&](std::size_t o) {
        const auto it = std::upper_bound(lines.begin(), lines.end(), o,
                                         [](std::size_t offset, const TypedLine& l) { return offset < l.streamEnd; });
        return it == lines.end() ? lines.size() - 1 : static_cast<std::size_t>(it - lines.begin());
    };
    return LineSpan{lineOf(begin), lineOf(last)};
}

}  // namespace wp1
