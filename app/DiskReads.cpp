/*
 * Merges the reads of one captured disk into one image and a JSON report in the capture folder.
 * MergeDiskReads first reads every read's image and optional sector log, plans the moves of the
 * first read to its r1 names, and stops before writing if any file is unreadable or any target
 * name is taken. It then builds the merge, its check and the report in memory, writes both under
 * temporary names, moves the first read aside (moving back the ones done when one fails) and
 * finally renames the temporaries into place. StemOfRead and ReadImage derive each read's current
 * name from firstMoved.
 */
#include "app/DiskReads.h"

#include <optional>
#include <string_view>
#include <system_error>

#include "base/FileIo.h"
#include "base/PathText.h"
#include "capture/DiskNaming.h"
#include "capture/SectorLog.h"
#include "convert/DiskCheck.h"
#include "convert/MergeReport.h"
#include "batch/OutputFile.h"
#include "image/MergeReads.h"

namespace wp1 {
namespace {

namespace fs = std::filesystem;

fs::path Named(const DiskReads& disk, std::u16string_view stem, std::u16string_view ext) {
    // The folder joined with stem plus extension; stem "disk" with ".merge" and ".json" gives
    // disk.merge.json.
    return disk.folder / PathFromText(std::u16string(stem) + std::u16string(ext));
}

// The stem read n has before this merge.
std::u16string StemOfRead(const DiskReads& disk, int n) {
    // Read 1 keeps the bare stem until a merge has moved it; a moved first read and every later
    // read use ReadStem.
    if (n == 1 && !disk.firstMoved) return disk.stem;
    return ReadStem(disk.stem, n);
}

DiskReadsMerge Fail(std::string error) {
    DiskReadsMerge m;
    m.error = std::move(error);
    return m;
}

// A free name beside the file for writing it before it takes its own name.
fs::path TempBeside(const fs::path& file) {
    // Tries file.part0 up to file.part99 and returns an empty path when all are taken; the caller
    // fails on that.
    for (int i = 0; i < 100; ++i) {
        fs::path temp = file;
        temp += ".part" + std::to_string(i);
        if (!PathExists(temp)) return temp;
    }
    return {};
}

struct Move {
    fs::path from, to;
};

}  // namespace

fs::path ReadImage(const DiskReads& disk, int n) { return Named(disk, StemOfRead(disk, n), kImageExt); }

DiskReadsMerge MergeDiskReads(const DiskReads& disk) {
    const fs::path out = Named(disk, disk.stem, kImageExt);
    const fs::path report = Named(disk, disk.stem + u".merge", u".json");

    // Before anything changes: every read and its log can be read, and the
    // names the first read moves to are free.
    std::vector<std::vector<std::uint8_t>> bytes;
    std::vector<std::optional<SectorFacts>> facts;
    std::vector<MergeReportRead> named;
    std::vector<Move> moves;
    for (int n = 1; n <= disk.reads; ++n) {
        const std::u16string stem = StemOfRead(disk, n);
        const fs::path image = Named(disk, stem, kImageExt), log = Named(disk, stem, kLogExt);
        FileRead read = ReadWholeFile(image);
        // A read that cannot be opened, or that reports a message, fails the merge before any file
        // is touched.
        if (!read.opened || !read.message.empty())
            return Fail(PathMessage(image, read.message.empty() ? std::string("cannot be read") : read.message));
        bytes.push_back(std::move(read.bytes));
        std::optional<SectorFacts> f;
        const bool hasLog = PathExists(log);
        if (hasLog) {
            // The log is parsed against the geometry taken from that read's image bytes.
            LoadedSectorLog loaded = LoadSectorLog(log, ImageGeometry(bytes.back()));
            if (!loaded.facts) return Fail(loaded.error);
            f = std::move(loaded.facts);
        }
        // The report names each read where it is once the merge is done.
        const std::u16string finalStem = n == 1 ? ReadStem(disk.stem, 1) : stem;
        named.push_back({PathUtf8(Named(disk, finalStem, kImageExt)),
                         hasLog ? std::optional<std::string>(PathUtf8(Named(disk, finalStem, kLogExt))) : std::nullopt,
                         f && f->readerLog, bytes.back().size()});
        facts.push_back(std::move(f));
        // Only the first merge plans moves, for image, log and svg; missing ones are skipped, and
        // a target that already exists stops the merge before anything is written.
        if (n == 1 && !disk.firstMoved)
            for (std::u16string_view ext : {kImageExt, kLogExt, kSvgExt}) {
                const fs::path from = Named(disk, stem, ext), to = Named(disk, finalStem, ext);
                if (!PathExists(from)) continue;
                if (PathExists(to))
                    return Fail(PathMessage(to, "exists already; the first read stays " + PathUtf8(from.filename()) +
                                                    " and the reads are not merged"));
                moves.push_back({from, to});
            }
    }
    // Replaced only when this session wrote them: the merge of fewer reads.
    if (!disk.firstMoved && PathExists(report))
        return Fail(PathMessage(report, "exists already; the reads are not merged"));

    std::vector<MergeRead> reads;
    for (std::size_t i = 0; i < bytes.size(); ++i) reads.push_back({bytes[i], facts[i]});
    // The geometry of the first read is used for every read and for the merged image.
    const DiskGeometry& g = ImageGeometry(bytes.front());
    const MergeResult merged = MergeReads(reads, g);
    // The merged image is checked with empty sector facts.
    const ImageCheck check = CheckImage(DiskImage(merged.bytes, g), SectorFacts{});
    const std::string json = MergeReportJson(named, PathUtf8(out), merged, check, g);

    // Both files in full under temporary names first.
    const fs::path imageTemp = TempBeside(out), reportTemp = TempBeside(report);
    if (imageTemp.empty() || reportTemp.empty()) return Fail(PathMessage(out, "no free name to write the merge under"));
    std::error_code ec;
    // Removal errors are ignored; both removals share ec.
    const auto dropTemps = [&] {
        fs::remove(imageTemp, ec);
        fs::remove(reportTemp, ec);
    };
    if (const WriteResult w = WriteNewFile(
            imageTemp, std::string_view(reinterpret_cast<const char*>(merged.bytes.data()), merged.bytes.size()));
        !w.ok)
        return Fail(w.error);
    // A failed report write also removes the image written under its temporary name.
    if (const WriteResult w = WriteNewFile(reportTemp, json); !w.ok) {
        dropTemps();
        return Fail(w.error);
    }

    // The first read steps aside; a failed move takes back the ones done.
    for (std::size_t i = 0; i < moves.size(); ++i) {
        if (const std::error_code moved = RenameNoReplace(moves[i].from, moves[i].to)) {
            // Undoes the moves done so far in reverse order, from i-1 down to 0; their results are
            // ignored.
            for (std::size_t k = i; k-- > 0;) (void)RenameNoReplace(moves[k].to, moves[k].from);
            dropTemps();
            return Fail(PathMessage(moves[i].from, "cannot be renamed to " + PathUtf8(moves[i].to.filename()) + ": " +
                                                       moved.message()));
        }
    }
    // Then the merge takes its names: free ones the first time, its own
    // earlier merge's later.
    for (const auto& [temp, target] : {std::pair{imageTemp, out}, std::pair{reportTemp, report}}) {
        std::error_code renamed;
        // Later merges replace their own earlier STEM.img and report; the first merge never
        // replaces a file.
        if (disk.firstMoved) fs::rename(temp, target, renamed);
        else renamed = RenameNoReplace(temp, target);
        if (renamed) {
            dropTemps();
            DiskReadsMerge failed = Fail(PathMessage(target, "cannot be written: " + renamed.message()));
            // The first read has already moved by now, so the failure still tells the caller it is
            // STEM.r1.
            failed.firstMoved = true;
            return failed;
        }
    }

    DiskReadsMerge m;
    m.ok = true;
    m.firstMoved = true;
    m.image = out;
    m.report = report;
    m.anyDoubt = merged.AnyDoubt();
    m.lines = MergeReportLines(merged, reads.size(), PathUtf8(out), check, g);
    // The image's move is planned first, so the front entry names where the first read's image
    // went.
    if (!moves.empty()) m.lines.push_back("the first read is now " + PathUtf8(moves.front().to.filename()));
    m.lines.push_back("report: " + PathUtf8(report));
    return m;
}

}  // namespace wp1
