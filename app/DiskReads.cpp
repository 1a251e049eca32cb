#include "app/DiskReads.h"

#include <optional>
#include <string_view>

#include "base/FileIo.h"
#include "base/PathText.h"
#include "capture/DiskNaming.h"
#include "capture/ReadsMerge.h"

namespace wp1 {
namespace {

namespace fs = std::filesystem;

fs::path Named(const DiskReads& disk, std::u16string_view stem, std::u16string_view ext) {
    return disk.folder / PathFromText(std::u16string(stem) + std::u16string(ext));
}

// The stem read n has before this merge.
std::u16string StemOfRead(const DiskReads& disk, int n) {
    if (n == 1 && !disk.firstMoved) return disk.stem;
    return ReadStem(disk.stem, n);
}

}  // namespace

fs::path ReadImage(const DiskReads& disk, int n) { return Named(disk, StemOfRead(disk, n), kImageExt); }

DiskReadsMerge MergeDiskReads(const DiskReads& disk) {
    ReadsMergeRequest request;
    for (int n = 1; n <= disk.reads; ++n) {
        ReadFiles read{ReadImage(disk, n), std::nullopt, {}};
        // The first merge moves the first read aside and takes its name.
        if (n == 1 && !disk.firstMoved) read.movesTo = Named(disk, ReadStem(disk.stem, 1), kImageExt);
        request.reads.push_back(std::move(read));
    }
    request.image = Named(disk, disk.stem, kImageExt);
    request.report = Named(disk, disk.stem + u".merge", u".json");
    // Replaced only when this session wrote them: the merge of fewer reads.
    request.replace = disk.firstMoved;

    const ReadsMergeOutcome merged = MergeReadFiles(request);
    DiskReadsMerge m;
    m.ok = merged.ok;
    m.error = merged.error;
    if (!m.ok) return m;
    m.firstMoved = true;
    m.image = request.image;
    m.report = request.report;
    m.anyDoubt = merged.anyDoubt;
    m.lines = merged.lines;
    m.lines.push_back("report: " + PathUtf8(request.report));
    return m;
}

}  // namespace wp1
