// The reads of one captured disk merged in its capture folder, for the
// capture page's "Read again".
//
// The first read is STEM.img (with STEM.log and STEM.svg), the reads again
// STEM.r2.img, STEM.r3.img, ... . The first merge moves the first read aside
// to STEM.r1.* (never replacing anything) and writes the merge as STEM.img;
// later merges replace that merged STEM.img. The report is STEM.merge.json.
// The merge is MergeReadFiles (capture/ReadsMerge.h): every image and report
// written whole or not at all, a read never overwritten.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace wp1 {

struct DiskReads {
    std::filesystem::path folder;
    std::u16string stem;
    int reads = 2;             // the first read and the reads again, all written
    bool firstMoved = false;   // an earlier merge moved the first read to STEM.r1 and wrote STEM.img
};

struct DiskReadsMerge {
    bool ok = false;
    std::string error;                // "PATH: what is wrong" when not ok; no file is changed then
    std::vector<std::string> lines;   // what the merge decided, for people
    std::filesystem::path image;      // the merged image (STEM.img)
    std::filesystem::path report;     // STEM.merge.json
    bool anyDoubt = false;
    bool firstMoved = false;          // the first read is STEM.r1 now
};

// The image of read n (from 1) of the disk, where it is before this merge.
std::filesystem::path ReadImage(const DiskReads& disk, int n);

DiskReadsMerge MergeDiskReads(const DiskReads& disk);

}  // namespace wp1
