// The window's save routine: float or not, and the name written, for each
// sender, save mode, dialog filter and Tools box; the dialog's types and the
// Tools boxes from the writer table.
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
        {S::Button1, 1, 1, true, false, "/t/BRIEF.rtf", false, "/t/BRIEF.rtf"},    // the Tools box is for batches
        {S::Button4, 4, 1, false, false, "/t/BRIEF.rtf", true, "/t/BRIEF.F.rtf"},
        {S::Button4, 4, 1, false, false, "/t/BRIEF.html", true, "/t/BRIEF.F.rtf"},   // a type's ending replaced
        {S::Button4, 4, 1, false, false, "/t/BRIEF.F.RTF", true, "/t/BRIEF.F.RTF"},  // the ending is there already
        {S::Button4, 4, 1, false, false, "/t/brief_float", true, "/t/brief_float.F.rtf"},  // nothing cut off
        {S::Button1, 1, 2, false, false, "/t/brief.doc", false, "/t/brief.doc.txt"},
        {S::Button1, 4, 1, false, false, "/t/BRIEF.rtf", false, "/t/BRIEF.rtf"},     // mode 4 from Button1: as shown
        {S::Button1, 1, 2, false, false, "/t/BRIEF.rtf", false, "/t/BRIEF.txt"},
        {S::Button4, 4, 2, false, false, "/t/BRIEF.rtf", true, "/t/BRIEF.F.txt"},
        {S::Button1, 1, 1, false, false, "/t/ab", false, "/t/ab"},
        {S::Button4, 4, 1, false, false, "/t/ab", true, "/t/ab.F.rtf"},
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
        const char* writer;
        const char* chosen;
        const char* written;
    };
    const Case cases[] = {
        {"odt", "/t/BRIEF.rtf", "/t/BRIEF.odt"},   {"docx", "/t/BRIEF", "/t/BRIEF.docx"},
        {"html", "/t/a.b.txt", "/t/a.b.html"},     {"md", "/t/BRIEF.md", "/t/BRIEF.md"},
    };
    for (const auto& c : cases) {
        SaveRequest r;
        r.sender = SaveSender::Button1;
        r.filterIndex = FilterIndexOf(*FindWriter(c.writer));
        r.fileName = c.chosen;
        EXPECT_EQ(SaveTarget(r), fs::path(c.written)) << c.chosen;
        EXPECT_EQ(&SaveWriter(r), FindWriter(c.writer));
        r.sender = SaveSender::Button4;  // no float text of these: the same writer
        EXPECT_EQ(&SaveWriter(r), FindWriter(c.writer));
    }
}

// Every writer of the table is offered by one type of the dialog, as shown or
// as float text, and has a box in the Tools panel; the first two types keep
// their names.
TEST(SaveDecisions, DialogTypesAndToolsBoxesComeFromTheWriterTable) {
    const auto& filters = SaveFilters();
    ASSERT_GE(filters.size(), 2u);
    EXPECT_EQ(filters[0].label, u"Richtext (*.rtf)");
    EXPECT_EQ(filters[1].label, u"plain Text (*.txt)");
    EXPECT_EQ(filters[0].asFloat, FindWriter("rtf-float"));
    EXPECT_EQ(filters[1].asFloat, FindWriter("txt-float"));
    OutputTypes types;
    for (const Writer& w : Writers()) {
        const int index = FilterIndexOf(w);
        ASSERT_GT(index, 0) << w.name;
        EXPECT_TRUE(FilterAt(index)->asShown == &w || FilterAt(index)->asFloat == &w) << w.name;
        EXPECT_FALSE(types.Ticked(w));
        types.Tick(w, true);
        EXPECT_TRUE(types.Ticked(w)) << w.name;
    }
    EXPECT_EQ(types.Writers().size(), Writers().size());
    EXPECT_TRUE(types.chk_toR && types.chk_toRF && types.chk_toT && types.chk_toTF);
    types.Tick(*FindWriter("md"), false);
    EXPECT_FALSE(types.Ticked(*FindWriter("md")));
    EXPECT_EQ(types.Writers().size(), Writers().size() - 1);
}

}  // namespace
}  // namespace wp1
