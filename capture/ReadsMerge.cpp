/*
 * Merges several reads of one disk in phases. It first loads every read's image and log, plans the
 * renames of reads that step aside, and checks that each target name is free; the disk layout
 * comes from the first image. It then runs MergeDisk and stages the image and the report. The
 * planned renames run next, and the staged files are placed last. A failed rename or placement
 * undoes the renames already done through TakeBack.
 */
#include "capture/ReadsMerge.h"

#include <algorithm>
#include <string_view>

#include "base/FileIo.h"
#include "base/PathText.h"
#include "capture/DiskNaming.h"
#include "capture/SectorLog.h"
#include "convert/MergeReport.h"
#include "batch/OutputFile.h"

namespace wp1 {
namespace {

namespace fs = std::filesystem;

// One planned rename of a read's file to its step-aside name.
struct Move {
    fs::path from, to;
};

fs::path WithExtension(fs::path file, std::u16string_view ext) {
    file.replace_extension(PathFromText(ext));
    return file;
}

ReadsMergeOutcome Fail(std::string error) {
    ReadsMergeOutcome m;
    m.error = std::move(error);
    return m;
}

// Renames back the moves done so far, the last first.
void TakeBack(const std::vector<Move>& moves, std::size_t done) {
    for (std::size_t k = done; k-- > 0;) (void)RenameNoReplace(moves[k].to, moves[k].from);
}

}  // namespace

std::optional<fs::path> LogOfRead(const fs::path& image) {
    const fs::path log = LogBeside(image);
    return PathExists(log) ? std::optional(log) : std::nullopt;
}

ReadsMergeOutcome MergeReadFiles(const ReadsMergeRequest& request) {
    // Before anything changes: every read and its log can be read, and the
    // names the reads step aside to are free.
    std::vector<std::vector<std::uint8_t>> bytes;
    std::vector<std::optional<SectorFacts>> facts;
    std::vector<MergeReportRead> named;
    std::vector<Move> moves;
    // The disk's layout, as the first read's image shows it.
    const DiskGeometry* geometry = nullptr;
    for (const ReadFiles& r : request.reads) {
        FileRead read = ReadWholeFile(r.image);
        // A read that opened but still reported a message also fails; with no message a generic
        // "cannot be read" is used.
        if (!read.opened || !read.message.empty())
            return Fail(PathMessage(r.image, read.message.empty() ? std::string("cannot be read") : read.message));
        bytes.push_back(std::move(read.bytes));
        if (!geometry) geometry = &ImageGeometry(bytes.front());
        // An explicitly given log wins. Otherwise the log beside the image is used only when it
        // exists; with no log the read simply has no sector facts.
        const std::optional<fs::path> log = r.log ? r.log : LogOfRead(r.image);
        std::optional<SectorFacts> f;
        if (log) {
            LoadedSectorLog loaded = LoadSectorLog(*log, *geometry);
            if (!loaded.facts) return Fail(loaded.error);
            f = std::move(loaded.facts);
        }
        // The report names each read where it is once the merge is done.
        fs::path shownImage = r.image;
        std::optional<fs::path> shownLog = log;
        if (!r.movesTo.empty()) {
            shownImage = r.movesTo;
            // The shown log follows the move only when it is the one beside the image; a log given
            // from elsewhere is named where it is.
            if (log && *log == LogBeside(r.image)) shownLog = LogBeside(r.movesTo);
            // Each of image, log and picture that exists is planned for moving. A taken target
            // name stops everything here, before any file changes.
            for (std::u16string_view ext : {kImageExt, kLogExt, kSvgExt}) {
                const fs::path from = WithExtension(r.image, ext), to = WithExtension(r.movesTo, ext);
                if (!PathExists(from)) continue;
                if (PathExists(to))
                    return Fail(PathMessage(to, "exists already; " + PathUtf8(from.filename()) +
                                                    " stays as it is and the reads are not merged"));
                moves.push_back({from, to});
            }
        }
        named.push_back({PathUtf8(shownImage), shownLog ? std::optional(PathUtf8(*shownLog)) : std::nullopt,
                         f && f->readerLog, bytes.back().size()});
        facts.push_back(std::move(f));
    }
    // Null only when the request lists no reads.
    if (!geometry) return Fail(PathMessage(request.image, "no reads to merge"));
    // A target name currently held by a read that will move away counts as free. For example, a
    // first read NAME.img moving to another name lets the merge be written as NAME.img.
    const auto stepsAside = [&](const fs::path& p) {
        return std::any_of(moves.begin(), moves.end(), [&](const Move& m) { return m.from == p; });
    };
    for (const fs::path& target : {request.image, request.report})
        if (!target.empty() && !request.replace && PathExists(target) && !stepsAside(target))
            return Fail(PathMessage(target, "exists already; the reads are not merged"));

    std::vector<MergeRead> reads;
    // bytes and facts were filled together, one entry per read, so index i pairs each image with
    // its own facts.
    for (std::size_t i = 0; i < bytes.size(); ++i) reads.push_back({bytes[i], facts[i]});
    const DiskMerge merge = MergeDisk(reads, named, PathUtf8(request.image), *geometry);

    // Both files in full under temporary names first.
    StagedFiles staged;
    const std::vector<std::uint8_t>& merged = merge.merged.bytes;
    // The image is staged first; a failure here returns before any rename.
    if (const WriteResult w =
            staged.Add(request.image, std::string_view(reinterpret_cast<const char*>(merged.data()), merged.size()));
        !w.ok)
        return Fail(w.error);
    if (!request.report.empty()) {
        std::string text = merge.json;
        // The Text form replaces the JSON with the merge's lines, each ending in a newline.
        if (request.form == MergeReportForm::Text) {
            text.clear();
            for (const std::string& line : merge.lines) text += line + "\n";
        }
        if (const WriteResult w = staged.Add(request.report, text); !w.ok) return Fail(w.error);
    }
    // The reads step aside; a failed move takes back the ones done.
    for (std::size_t i = 0; i < moves.size(); ++i) {
        // Renames run in planned order; when the i-th fails, the i moves already done are undone.
        if (const std::error_code moved = RenameNoReplace(moves[i].from, moves[i].to)) {
            TakeBack(moves, i);
            return Fail(PathMessage(moves[i].from,
                                    "cannot be renamed to " + PathUtf8(moves[i].to.filename()) + ": " + moved.message()));
        }
    }
    // Then the merge takes its names.
    if (const WriteResult placed = staged.Place(request.replace); !placed.ok) {
        TakeBack(moves, moves.size());
        return Fail(placed.error);
    }

    ReadsMergeOutcome m;
    m.ok = true;
    m.anyDoubt = merge.merged.AnyDoubt();
    m.lines = merge.lines;
    // Only moved images are reported; moved logs and pictures are not listed.
    for (const Move& mv : moves)
        if (mv.from.extension() == PathFromText(kImageExt))
            m.lines.push_back(PathUtf8(mv.from.filename()) + " is now " + PathUtf8(mv.to.filename()));
    return m;
}

}  // namespace wp1
