/*
 * Checks a disk image document by document and turns the results into short text. CheckImage takes
 * the disk verdict and the directory damage, reads the documents, merges listed and hidden entries
 * into slot order and runs CheckDocument on each one. CheckDocument maps the damaged blocks,
 * converts the text when any bytes were read, ties each damaged block to the lines its stream
 * bytes show (counted from 1), collects the corrupt-text runs and sets the health. LinesOf, Brief
 * and Summary then answer from those stored results for one block, one document and the whole
 * image.
 */
#include "convert/DiskCheck.h"

#include <algorithm>

#include "base/wbasic.h"
#include "convert/DocumentGrade.h"

namespace wp1 {

// Each named value returns inside the switch, so the final return is reached only by a value
// outside the three enumerators, and that value reads as damaged.
const char* HealthName(DocumentHealth h) {
    switch (h) {
    case DocumentHealth::Whole: return "whole";
    case DocumentHealth::Damaged: return "damaged";
    case DocumentHealth::Unreadable: return "unreadable";
    }
    return "damaged";
}

std::string LineRangeText(const DocumentConversion& conversion, const LineRange& r) {
    const std::size_t lines = conversion.page.text.lines.size();
    // LineRange counts from 1 while LineSpanText takes indices from 0, so {3, 5} on a ten-line
    // text becomes {2, 4}; a first of 0 (a default range), a last past the text's lines or a
    // reversed range gives "?" instead.
    if (r.first == 0 || r.last > lines || r.first > r.last) return "?";
    return LineSpanText(conversion.page.text, {r.first - 1, r.last - 1});
}

std::string LinesText(const DocumentConversion& conversion, const LineRange& r) {
    return (r.first == r.last ? "line " : "lines ") + LineRangeText(conversion, r);
}

namespace {

std::optional<LineRange> LinesOfPlace(const DocumentConversion& conversion, const BlockPlace& p) {
    // A place after the text's end has no bytes in the stream, so no line can show it.
    if (p.afterText) return std::nullopt;
    // A block of header bytes alone shows in no line of the text.
    if (p.header && p.streamEnd == 0) return std::nullopt;
    // The place's stream bytes [streamBegin, streamEnd) become lines counted from 1, or none when
    // no line shows them.
    return LinesOfStreamRange(conversion, p.streamBegin, p.streamEnd);
}

DocumentCheck CheckDocument(const DiskImage& image, ImageDocument read, const SectorFacts& facts,
                            const ConversionOptions& options) {
    DocumentCheck c;
    c.read = std::move(read);
    // The map is built before the empty check, so an unreadable document still lists its damaged
    // blocks.
    c.map = MapDocumentDamage(image, c.read, facts);
    // With no bytes read there is nothing to convert: the conversion stays default, every damaged
    // block gets no lines, and LinesOf later answers none for the whole document.
    if (c.read.read.bytes.empty()) {
        c.health = DocumentHealth::Unreadable;
        for (const BlockPlace& p : c.map.Damaged()) c.damaged.push_back({p, std::nullopt});
        return c;
    }
    // Converted with the preview and without the chain's read, so the page's losses can hold only
    // a missing end mark.
    c.conversion = ConvertDocument(c.read.document, options);
    for (const BlockPlace& p : c.map.Damaged()) c.damaged.push_back({p, LinesOfPlace(c.conversion, p)});
    // The skip list holds several lines per run; only the lines starting "Skip#" are kept, one per
    // run.
    for (const std::u16string& line : c.conversion.skips.Lines())
        if (line.starts_with(u"Skip#")) c.corruptRuns.push_back(line);
    // Graded as every front end grades it; damaged blocks the reader's log
    // names come on top.
    const Outcome graded = GradeConverted(c.read.outcome, DamageMet(c.conversion));
    // Damaged when any block is damaged or when grading noted anything, such as a skipped
    // corrupt-text run.
    const bool damaged = !c.damaged.empty() || !graded.Whole();
    // A grade of Failed or worse outranks damage: the document is unreadable even when it also has
    // damaged blocks.
    c.health = graded.grade >= Grade::Failed ? DocumentHealth::Unreadable
               : damaged                     ? DocumentHealth::Damaged
                                             : DocumentHealth::Whole;
    return c;
}

}  // namespace

std::optional<LineRange> DocumentCheck::LinesOf(std::uint16_t block) const {
    // An unreadable document has no converted text, so none of its blocks shows a line.
    if (health == DocumentHealth::Unreadable) return std::nullopt;
    std::optional<LineRange> out;
    for (const BlockPlace& p : map.blocks) {
        if (p.block != block) continue;
        if (const auto r = LinesOfPlace(conversion, p))
            out = out ? LineRange{std::min(out->first, r->first), std::max(out->last, r->last)} : *r;
    }
    return out;
}

std::u16string DocumentCheck::Brief() const {
    // Neighbouring damaged blocks of one kind are told together: "lines 2-23
    // from conflicting sectors 1.2-1.4".
    struct Run {
        std::string kind;  // "bad sector", "block ... past the end", ...
        std::vector<const DamagedBlock*> blocks;
        std::optional<LineRange> lines;
    };
    std::vector<Run> runs;
    for (const DamagedBlock& d : damaged) {
        const bool onSector = IsMarked(d.place.sectorState);
        const std::string kind = onSector ? SectorStateName(d.place.sectorState) : d.place.Why();
        // A new run starts for the first block, for every block not on a marked sector (those are
        // told one each) and whenever the sector kind changes; blocks on marked sectors of one
        // kind join the current run.
        if (runs.empty() || !onSector || runs.back().kind != kind) runs.push_back({kind, {}, std::nullopt});
        Run& r = runs.back();
        r.blocks.push_back(&d);
        // A block without lines leaves the run's range as it was, so a run whose blocks show no
        // line keeps none.
        if (d.lines)
            r.lines = r.lines ? LineRange{std::min(r.lines->first, d.lines->first), std::max(r.lines->last, d.lines->last)}
                              : *d.lines;
    }
    std::vector<std::u16string> parts;
    for (const Run& r : runs) {
        std::string what = r.kind;
        // Only runs on marked sectors name their sectors; the others are told by Why() alone.
        if (IsMarked(r.blocks.front()->place.sectorState)) {
            // A run of neighbouring blocks as "1.1 to 1.5", others one by one.
            bool neighbours = r.blocks.size() > 2;
            for (std::size_t i = 1; i < r.blocks.size(); ++i)
                neighbours = neighbours && r.blocks[i]->place.block == r.blocks[i - 1]->place.block + 1;
            what += r.blocks.size() == 1 ? " sector " : " sectors ";
            if (neighbours) {
                what += r.blocks.front()->place.sector.Text() + " to " + r.blocks.back()->place.sector.Text();
            } else {
                for (std::size_t i = 0; i < r.blocks.size(); ++i)
                    what += (i ? ", " : "") + r.blocks[i]->place.sector.Text();
            }
        }
        // These decide where a run without lines is placed: after the text only when every block
        // lies there, else in the header when every block does, else nowhere named.
        const bool header = std::all_of(r.blocks.begin(), r.blocks.end(), [](const DamagedBlock* b) { return b->place.header; });
        const bool after = std::all_of(r.blocks.begin(), r.blocks.end(), [](const DamagedBlock* b) { return b->place.afterText; });
        parts.push_back(U16(r.lines ? LinesText(conversion, *r.lines) + " from " + what
                                    : what + (after ? " after the text's end" : header ? " in the header" : "")));
    }
    // Corrupt-text runs are counted in one part, whatever their lines.
    if (!corruptRuns.empty())
        parts.push_back(U16(std::to_string(corruptRuns.size())) + u" corrupt-text run" +
                        (corruptRuns.size() == 1 ? u"" : u"s"));
    // With no damage and no corrupt runs, the reader's messages stand in, so a whole document with
    // no messages gives its name alone.
    if (parts.empty())
        for (const std::u16string& m : read.outcome.messages) parts.push_back(m);
    std::u16string out = read.name;
    // The first part follows ": ", the others "; ".
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? u"; " : u": ") + parts[i];
    return out;
}

bool ImageCheck::AllWhole() const {
    // An image with no documents still counts as all whole if the verdict, directory and left-out
    // entries allow it.
    return verdict.LooksLikeWp1() && directoryDamage.empty() && leftOut.empty() &&
           std::all_of(documents.begin(), documents.end(),
                       [](const DocumentCheck& d) { return d.health == DocumentHealth::Whole; });
}

std::u16string ImageCheck::Summary() const {
    // A disk not taken as WP-1 is told by its verdict alone, without counts.
    if (!verdict.LooksLikeWp1()) return U16(verdict.Text());
    std::size_t whole = 0;
    std::vector<std::u16string> damaged, unreadable;
    // Each document falls into exactly one of the three healths, so whole, damaged and unreadable
    // add up to n.
    for (const DocumentCheck& d : documents) {
        if (d.health == DocumentHealth::Whole) ++whole;
        if (d.health == DocumentHealth::Damaged) damaged.push_back(d.Brief());
        if (d.health == DocumentHealth::Unreadable) unreadable.push_back(d.read.name);
    }
    const auto joined = [](const std::vector<std::u16string>& v) {
        std::u16string s;
        for (std::size_t i = 0; i < v.size(); ++i) s += (i ? u", " : u"") + v[i];
        return s;
    };
    const std::size_t n = documents.size();
    std::u16string out = U16(std::to_string(n)) + (n == 1 ? u" document: " : u" documents: ") +
                         U16(std::to_string(whole)) + u" whole, " + U16(std::to_string(damaged.size())) +
                         u" damaged";
    if (!damaged.empty()) out += u" (" + joined(damaged) + u")";
    out += u", " + U16(std::to_string(unreadable.size())) + u" unreadable";
    if (!unreadable.empty()) out += u" (" + joined(unreadable) + u")";
    // Left-out entries and directory damage follow after "; " only when present, each as a
    // parenthesised list.
    if (!leftOut.empty()) {
        out += u"; left out (";
        for (std::size_t i = 0; i < leftOut.size(); ++i) out += (i ? u", " : u"") + leftOut[i].reason;
        out += u")";
    }
    if (!directoryDamage.empty()) {
        out += u"; the directory lies on damaged blocks (";
        for (std::size_t i = 0; i < directoryDamage.size(); ++i)
            out += (i ? u", " : u"") + U16(directoryDamage[i].Why());
        out += u")";
    }
    return out;
}

ImageCheck CheckImage(const DiskImage& image, const SectorFacts& facts, const ConversionOptions& options) {
    ImageCheck check;
    // Verdict, log flag and directory damage are filled before the documents are read, so a
    // refused read still returns them, with no documents and no left-out entries.
    check.verdict = CheckDisk(image);
    check.sectorLog = facts.readerLog;
    check.directoryDamage = DirectoryDamage(image, facts);
    ImageDocuments docs = ReadImageDocuments(image);
    if (docs.refused) return check;
    check.leftOut = std::move(docs.leftOut);
    // Documents and hidden entries alike, in slot order.
    std::vector<ImageDocument> all = std::move(docs.documents);
    for (ImageDocument& d : docs.hidden) all.push_back(std::move(d));
    // Sorting by slot interleaves the hidden entries with the listed ones.
    std::sort(all.begin(), all.end(), [](const ImageDocument& a, const ImageDocument& b) { return a.slot < b.slot; });
    for (ImageDocument& d : all) check.documents.push_back(CheckDocument(image, std::move(d), facts, options));
    return check;
}

}  // namespace wp1
