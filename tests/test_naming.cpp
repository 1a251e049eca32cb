/*
 * Tests the disk-name counter: each test sets a DiskNaming's public fields, calls one of its
 * methods, then checks the fields or the names that result. File names are built by passing
 * TakeDiskName's result through FileStem and then ImageName, SvgName or LogName.
 */
#include <gtest/gtest.h>

#include "capture/DiskNaming.h"

namespace wp1 {
namespace {

TEST(DiskNaming, NamesFromCounterPrefixAndPostfix) {
    struct Case {
        std::int64_t count;
        int width;
        bool prefix, postfix;
        std::u16string image;
    };
    // Worked case: count 12, width 3, prefix and postfix on gives "hd-" + "012" + the default
    // postfix "1" = "hd-0121.img".
    const Case cases[] = {
        {1, 3, false, false, u"001.img"},
        {12, 3, true, false, u"hd-012.img"},
        {12, 3, true, true, u"hd-0121.img"},
        {7, 3, false, false, u"007.img"},
        {1000, 3, false, false, u"1000.img"},  // longer than the width: widened, never cut
        {5, 0, false, false, u"5.img"},
        {5, 256 + 2, false, false, u"05.img"},  // the width is taken as 8 bits
    };
    for (const auto& c : cases) {
        DiskNaming n;
        n.counter = c.count;
        n.counterWidth = c.width;
        n.usePrefix = c.prefix;
        n.usePostfix = c.postfix;
        // Streaming count and width tells which table row failed.
        EXPECT_EQ(ImageName(n.FileStem(n.TakeDiskName())), c.image) << c.count << " width " << c.width;
    }
}

TEST(DiskNaming, StartWritesTheNumberAndCountUpAdvancesIt) {
    DiskNaming n;
    EXPECT_EQ(n.TakeDiskName(), u"001");
    EXPECT_EQ(n.diskName, u"001");
    n.CountUp();
    EXPECT_EQ(n.counter, 2);
    EXPECT_EQ(n.diskName, u"002");
    EXPECT_EQ(n.postfix, u"1");  // the postfix never advances
}

TEST(DiskNaming, CountingOffUsesTheTypedName) {
    DiskNaming n;
    n.countUp = false;
    n.diskName = u" Briefe 1990 ";
    EXPECT_EQ(n.TakeDiskName(), u" Briefe 1990 ");  // as typed, blanks included
    // With counting off, CountUp leaves the counter at 1.
    n.CountUp();
    EXPECT_EQ(n.counter, 1);
    n.counter = 4;
    n.CounterChanged();  // the counter still writes the edit
    EXPECT_EQ(n.diskName, u"004");
}

TEST(DiskNaming, LeadingZerosDoNotDependOnCheckBox3) {
    DiskNaming n;
    n.fillWithZeros = false;
    n.counter = 7;
    EXPECT_EQ(n.PaddedNumber(), u"007");
}

TEST(DiskNaming, EditIsEnabledExactlyWhileCountingIsOff) {
    DiskNaming n;
    EXPECT_TRUE(n.diskNameEnabled);  // enabled at start although counting is on
    // After a click, the edit's enabled state is the opposite of countUp, so countUp must be set
    // before calling it.
    n.CountUpClicked();
    EXPECT_FALSE(n.diskNameEnabled);
    n.countUp = false;
    n.CountUpClicked();
    EXPECT_TRUE(n.diskNameEnabled);
}

TEST(DiskNaming, PostfixArrowsStepWithinLimits) {
    DiskNaming n;
    n.StepPostfix(+1);
    EXPECT_EQ(n.postfix, u"2");
    // 99999 is the top limit, so stepping up keeps it.
    n.postfix = u"99999";
    n.StepPostfix(+1);
    EXPECT_EQ(n.postfix, u"99999");
    // Negative postfixes step away from zero, from -12 down to -13.
    n.postfix = u"-12";
    n.StepPostfix(-1);
    EXPECT_EQ(n.postfix, u"-13");
}

TEST(DiskNaming, StemsThatCannotNameAFile) {
    // An empty result means the stem is usable; any other text describes the problem.
    EXPECT_EQ(FileStemProblem(u"hd-001"), u"");
    EXPECT_EQ(FileStemProblem(u"my disk"), u"");
    EXPECT_NE(FileStemProblem(u""), u"");
    EXPECT_NE(FileStemProblem(u"../x"), u"");
    EXPECT_NE(FileStemProblem(u"a\\b"), u"");
    EXPECT_NE(FileStemProblem(u"a\nb"), u"");
    EXPECT_EQ(SvgName(u"007"), u"007.svg");
    EXPECT_EQ(LogName(u"007"), u"007.log");
}

}  // namespace
}  // namespace wp1
