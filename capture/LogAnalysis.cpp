#include "capture/LogAnalysis.h"

#include "base/wbasic.h"

namespace wp1 {
namespace {

// Texts the flux reader writes, matched case-sensitively anywhere in a line.
constexpr std::u16string_view kConflictMark = u"conflic";
constexpr std::u16string_view kFailMark = u"Fail";
// Lines with this carry a track label.
constexpr char16_t kLabelLine = u':';
// In this track every problem line gets its own report.
constexpr std::u16string_view kNoSkipLabel = u"81.";

const std::u16string kSeparator(47, u'-');

bool Contains(std::u16string_view line, std::u16string_view what) {
    return line.find(what) != std::u16string_view::npos;
}

bool BelongsToTrack(std::u16string_view line, std::u16string_view label) {
    return line.find(kLabelLine) == std::u16string_view::npos || TrackLabel(line) == label;
}

// Reports a problem of the current track and moves i to its last line.
void Report(const std::vector<std::u16string>& log, std::size_t& i, std::u16string_view label,
            std::u16string_view what, LogReport& r) {
    if (r.problemCount == 0) r.lines.push_back(kSeparator);
    r.lines.push_back(std::u16string(what) + std::u16string(label));
    ++r.problemCount;
    if (label.starts_with(kNoSkipLabel)) return;
    while (i + 1 < log.size() && BelongsToTrack(log[i + 1], label)) ++i;
}

}  // namespace

std::u16string TrackLabel(std::u16string_view line) {
    const auto dot = line.find(u'.');
    return dot == std::u16string_view::npos ? std::u16string() : std::u16string(line.substr(0, dot + 1));
}

LogReport AnalyseLog(const std::vector<std::u16string>& log, std::u16string_view diskName,
                     std::u16string_view elapsed) {
    LogReport r;
    r.lines.emplace_back();
    std::u16string label;
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (Contains(log[i], std::u16string_view(&kLabelLine, 1))) label = TrackLabel(log[i]);
        if (Contains(log[i], kConflictMark)) Report(log, i, label, u"Conflicts in Track ", r);
        if (Contains(log[i], kFailMark)) Report(log, i, label, u"Fails in Track ", r);
    }
    r.lines.emplace_back();
    r.lines.push_back(u"------------ RESULTS of disk " + std::u16string(diskName) + u" --------------------");
    if (r.problemCount > 0)
        r.lines.push_back(u"In sum " + U16(std::to_string(r.problemCount)) + u" Tracks made problems.");
    else
        r.lines.push_back(u"*** Great disk condition! No errors.");
    r.lines.push_back(u"Reading out done in " + std::u16string(elapsed) + u" (h:m:s)");
    return r;
}

}  // namespace wp1
