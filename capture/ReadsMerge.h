// The reads of one failing disk merged from their files into a new image and
// a report: the one merge behind wp1conv merge, the window's "Merge reads…"
// and the capture page's "Read again" (app/DiskReads.h names the files of a
// captured disk's reads). Each read's log is the one given, or NAME.log
// beside NAME.img; the merge itself is MergeDisk (convert/MergeReport.h).
//
// Nothing is changed unless all of it can be done: every read and log is read
// first, the image and report are written whole under temporary names, then
// the reads that step aside are moved (never over anything), and the merge
// takes its names last; a step that fails takes back the steps before it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "image/DiskImage.h"

namespace wp1 {

struct ReadFiles {
    std::filesystem::path image;
    // The reader's log of the read; none: NAME.log beside NAME.img, when
    // there is one.
    std::optional<std::filesystem::path> log;
    // Not empty: the read steps aside to this image name, its log and picture
    // beside the image (NAME.log, NAME.svg) with it, when the merge is
    // written; the report names it there. The first read of a captured disk
    // does, so that the merge takes its name.
    std::filesystem::path movesTo;
};

enum class MergeReportForm {
    Json,  // MergeReportJson
    Text,  // the report's lines for people, one per line
};

struct ReadsMergeRequest {
    std::vector<ReadFiles> reads;
    std::filesystem::path image;   // the merged image
    std::filesystem::path report;  // its report; empty: none
    MergeReportForm form = MergeReportForm::Json;
    // The image and the report may replace files of their names (an earlier
    // merge of the same disk); otherwise nothing is replaced.
    bool replace = false;
};

struct ReadsMergeOutcome {
    bool ok = false;
    std::string error;               // "PATH: what is wrong" when not ok; no file was changed then
    std::vector<std::string> lines;  // what the merge decided, for people; where reads that stepped aside are
    bool anyDoubt = false;
};

// The disk's layout is the one the first read's image shows.
ReadsMergeOutcome MergeReadFiles(const ReadsMergeRequest& request);

// NAME.log beside NAME.img when there is one.
std::optional<std::filesystem::path> LogOfRead(const std::filesystem::path& image);

}  // namespace wp1
