// What a merge of several reads decided, told for people and as JSON: the
// counts, each block not read alike by all with the reads whose bytes were
// used and why the others were not, and each block in doubt with the
// documents and lines of the merged image it touches. MergeDisk is the one
// merge of reads in memory: the command line and the window run it through
// capture/ReadsMerge.h.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "convert/DiskCheck.h"
#include "image/MergeReads.h"

namespace wp1 {

// Where a block of an image shows: in the directory, and in which documents
// and lines.
struct BlockUse {
    bool directory = false;
    std::vector<std::pair<const DocumentCheck*, std::optional<LineRange>>> documents;

    // "the directory, BRIEF lines 14-19", or "no document".
    std::string Text() const;
};

BlockUse UseOfBlock(const ImageCheck& check, const DiskGeometry& geometry, std::uint32_t block);

// "3.7" for a block a sector can hold, "-" otherwise.
std::string SectorTextOf(const DiskGeometry& geometry, std::uint32_t block);

// "read 1 conflicting, reads 2 and 3 used": what became of each read's copy
// of the block, the reads counted from 1.
std::string CopiesText(const MergedBlock& block);

// "merged 3 reads into OUT: 640 blocks, 2 by vote, 0 by log, 1 filled from
// some reads, 1 in doubt"; then a line for each block not read alike by all,
// neighbouring blocks decided alike told together ("  blocks 14-24 (sectors
// 1.1 to 1.11) filled: read 1 conflicting, read 2 used"), and each block in
// doubt on its own with what it touches ("  block 44 (sector 3.7) in doubt:
// BRIEF lines 14-19; reads 1 and 2 bad; written from read 1"). check is the
// merged image's.
std::vector<std::string> MergeReportLines(const MergeResult& merged, std::size_t reads, const std::string& outName,
                                          const ImageCheck& check, const DiskGeometry& geometry);

// A read as the JSON report names it (paths as UTF-8).
struct MergeReportRead {
    std::string image;
    std::optional<std::string> log;  // none: the read had no log
    bool sectorFacts = false;        // its log was the reader's and told sectors
    std::size_t bytes = 0;
};

// The whole merge as one JSON object (with a final line end): the merged
// image, the reads, every block not read alike by all with its decision and
// the documents and lines it touches, and the count of blocks in doubt.
std::string MergeReportJson(const std::vector<MergeReportRead>& reads, const std::string& outName,
                            const MergeResult& merged, const ImageCheck& check, const DiskGeometry& geometry);

// One merge of reads in memory: the merged image, the check of it, and the
// report for people and as JSON. named gives each read's names for the
// report, in the order of reads; outName names the merged image.
struct DiskMerge {
    MergeResult merged;
    ImageCheck check;
    std::vector<std::string> lines;  // MergeReportLines
    std::string json;                // MergeReportJson
};
DiskMerge MergeDisk(std::span<const MergeRead> reads, const std::vector<MergeReportRead>& named,
                    const std::string& outName, const DiskGeometry& geometry = kWp1Geometry);

}  // namespace wp1
