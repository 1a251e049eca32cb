// The analysis of the flux reader's log: one report line for each track that
// had conflicting sector copies or failed sectors, and a summary.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wp1 {

struct LogReport {
    // The lines that follow the log: an empty line, the report lines (after a
    // separator when there are any), another empty line and three summary
    // lines.
    std::vector<std::u16string> lines;
    // Number of report lines (a track with a conflict and a fail counts twice).
    unsigned problemCount = 0;
};

// The track label of a line that contains ":": its text up to and including
// the first "." (empty when it has none). Track lines look like "  0.0: ...",
// so their label keeps the leading blanks ("  0.").
std::u16string TrackLabel(std::u16string_view line);

// Analyses the log's lines. elapsed is the run's time as shown ("h:mm:ss").
LogReport AnalyseLog(const std::vector<std::u16string>& log, std::u16string_view diskName,
                     std::u16string_view elapsed);

}  // namespace wp1
