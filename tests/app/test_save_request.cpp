// The window's save routine: float or not, and the name written, for each
// sender, save mode, dialog filter and Tools box.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/SaveRequest.h"

namespace wp1 {
namespace {

namespace fs = std::filesystem;

TEST(SaveDecisions, FloatOrNotAndTheNameWritten) {
    struct Case {
        SaveSender sender;
        int mode, filter;
        bool toRF, toT;
        const char* chosen;
        bool asFloat;
        const char* written;
    };
    using S = SaveSender;
    const Case cases[] = {
        {S::Button1, 1, 1, false, false, "/t/BRIEF.rtf", false, "/t/BRIEF.rtf"},
        {S::Button1, 1, 1, true, false, "/t/BRIEF.rtf", true, "/t/BRIEF.F.rtf"},   // "RTF-Floattext" ticked
        {S::Button4, 4, 1, false, false, "/t/BRIEF.rtf", true, "/t/BRIEF.F.rtf"},
        {S::Button4, 4, 1, false, false, "/t/BRIEF.html", true, "/t/BRIEF..F.rtf"},  // always four cut
        {S::Button1, 4, 1, false, false, "/t/BRIEF.rtf", false, "/t/BRIEF.rtf"},     // mode 4 from Button1: as shown
        {S::Button1, 1, 2, false, false, "/t/BRIEF.rtf", false, "/t/BRIEF.txt"},
        {S::Button4, 4, 2, false, false, "/t/BRIEF.rtf", true, "/t/BRIEF.F.txt"},
        {S::Button1, 1, 1, false, false, "/t/ab", false, "/t/ab"},
        {S::Button4, 4, 1, false, false, "/t/ab", true, "/t/.F.rtf"},                 // cut stays in the folder
        {S::None, 1, 1, false, false, "/o/B.rtf", false, "/o/B.rtf"},                 // batch: name kept
        {S::None, 4, 1, false, false, "/o/B.F.rtf", true, "/o/B.F.rtf"},
        {S::None, 1, 2, false, true, "/o/B.txt", false, "/o/B.txt"},
        {S::None, 1, 2, false, false, "/o/B.txt", true, "/o/B.txt"},                  // "to Text" unticked: float
        {S::None, 4, 2, false, true, "/o/B.F.txt", true, "/o/B.F.txt"},
        {S::None, 1, 1, true, false, "/o/B.rtf", false, "/o/B.rtf"},                  // the box counts for users only
    };
    for (const auto& c : cases) {
        SaveRequest r;
        r.sender = c.sender;
        r.saveMode = c.mode;
        r.filterIndex = c.filter;
        r.types.chk_toRF = c.toRF;
        r.types.chk_toT = c.toT;
        r.fileName = c.chosen;
        EXPECT_EQ(SavesFloat(r), c.asFloat) << c.chosen << " mode " << c.mode;
        EXPECT_EQ(SaveTarget(r), fs::path(c.written)) << c.chosen << " mode " << c.mode;
    }
}

TEST(SaveDecisions, AllTypesSetsTheFour) {
    OutputTypes t;
    t.SetAllTypes(true);
    EXPECT_TRUE(t.chk_toR && t.chk_toRF && t.chk_toT && t.chk_toTF);
    t.SetAllTypes(false);
    EXPECT_FALSE(t.Any());
}

}  // namespace
}  // namespace wp1

namespace wp1 {
namespace {

TEST(SaveDecisions, LayoutFiltersNameTheFileByTheirType) {
    struct Case {
        int filter;
        const char* chosen;
        const char* written;
    };
    const Case cases[] = {
        {kFilterOdt, "/t/BRIEF.rtf", "/t/BRIEF.odt"},   {kFilterOdt + 1, "/t/BRIEF", "/t/BRIEF.docx"},
        {kFilterOdt + 2, "/t/a.b.txt", "/t/a.b.html"},  {kFilterMarkdown, "/t/BRIEF.md", "/t/BRIEF.md"},
    };
    for (const auto& c : cases) {
        SaveRequest r;
        r.sender = SaveSender::Button1;
        r.filterIndex = c.filter;
        r.fileName = c.chosen;
        EXPECT_EQ(SaveTarget(r), fs::path(c.written)) << c.chosen;
        EXPECT_TRUE(r.Layout());
    }
    EXPECT_EQ(LayoutWriterName(kFilterText), nullptr);
    EXPECT_EQ(std::string(LayoutWriterName(kFilterMarkdown)), "md");
}

}  // namespace
}  // namespace wp1
