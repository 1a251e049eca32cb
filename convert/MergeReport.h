// What a merge of several reads decided, told for people: the counts, and
// each block in doubt with the documents and lines of the merged image it
// touches.
#pragma once

#include <cstdint>
#include <optional>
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

// "merged 3 reads into OUT: 640 blocks, 2 by vote, 0 by log, 1 filled from
// some reads, 1 in doubt", then "  block 44 (sector 3.7) in doubt: BRIEF
// lines 14-19" for each block in doubt. check is the merged image's.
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

}  // namespace wp1
