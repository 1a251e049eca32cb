#include <gtest/gtest.h>

#include "capture/LogAnalysis.h"

namespace wp1 {
namespace {

using Lines = std::vector<std::u16string>;

const std::u16string kSep(47, u'-');

Lines Tail(const std::u16string& disk, const std::u16string& summary) {
    return {u"", u"------------ RESULTS of disk " + disk + u" --------------------", summary,
            u"Reading out done in 0:03:07 (h:m:s)"};
}

Lines Reports(Lines reports, const std::u16string& disk, const std::u16string& summary) {
    Lines out{u""};
    if (!reports.empty()) out.push_back(kSep);
    out.insert(out.end(), reports.begin(), reports.end());
    for (auto& l : Tail(disk, summary)) out.push_back(l);
    return out;
}

const std::u16string kGreat = u"*** Great disk condition! No errors.";

TEST(LogAnalysis, Cases) {
    struct Case {
        const char* what;
        Lines log;
        Lines reports;
        unsigned count;
    };
    const Case cases[] = {
        {"no problems",
         {u"Reading from: drive:1", u"  0.0: 199.999 ms in 52219 bytes", u"  1.0: 199.999 ms in 52219 bytes",
          u"Good sectors: 936/936 (100%)"},
         {},
         0},
        {"empty log", {}, {}, 0},
        {"conflict and fail in two tracks",
         {u"  3.0: 199 ms", u"       multiple conflicting copies of sector 3 seen; ", u" 12.0: 199 ms",
          u"       Failed to read sector 8 (bad checksum); "},
         {u"Conflicts in Track   3.", u"Fails in Track  12."},
         2},
        {"several conflicts in one track give one report",
         {u" 10.0: 199 ms", u"       multiple conflicting copies of sector 3 seen; ",
          u"       Failed to read sector 8 (bad checksum); ",  // passed over by the skip
          u"       multiple conflicting copies of sector 7 seen; ", u" 11.0: 199 ms"},
         {u"Conflicts in Track  10."},
         1},
        {"a fail on the line where the skip ends is reported too",
         {u" 10.0: 199 ms", u"       multiple conflicting copies of sector 3 seen; ",
          u"       Failed to read sector 8 (bad checksum); ", u" 11.0: 199 ms"},
         {u"Conflicts in Track  10.", u"Fails in Track  10."},
         2},
        {"conflict and fail on the same line count twice",
         {u"12.0: conflict; Failed"},
         {u"Conflicts in Track 12.", u"Fails in Track 12."},
         2},
        {"track 81. reports each problem line",
         {u"81.0: 199 ms", u"   conflict a", u"   conflict b", u"82.0: ok"},
         {u"Conflicts in Track 81.", u"Conflicts in Track 81."},
         2},
        {"problem in the last track stops at the last line",
         {u" 77.0: 199 ms", u"       multiple conflicting copies of sector 1 seen; "},
         {u"Conflicts in Track  77."},
         1},
        {"a line with ':' but no '.' has an empty label",
         {u"Bad sectors: Failed"},
         {u"Fails in Track "},
         1},
        {"matches are case-sensitive", {u" 1.0: CONFLICT fail"}, {}, 0},
    };
    for (const auto& c : cases) {
        const LogReport r = AnalyseLog(c.log, u"007", u"0:03:07");
        const std::u16string summary =
            c.count ? u"In sum " + std::u16string(1, char16_t(u'0' + c.count)) + u" Tracks made problems." : kGreat;
        EXPECT_EQ(r.lines, Reports(c.reports, u"007", summary)) << c.what;
        EXPECT_EQ(r.problemCount, c.count) << c.what;
    }
}

TEST(LogAnalysis, LabelIsTheTextUpToTheFirstDot) {
    EXPECT_EQ(TrackLabel(u"  0.0: 199.999 ms"), u"  0.");
    EXPECT_EQ(TrackLabel(u"Good sectors: 9"), u"");
    EXPECT_EQ(TrackLabel(u"12.1: x"), u"12.");
}

}  // namespace
}  // namespace wp1
