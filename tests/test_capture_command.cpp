/*
 * Checks how commands for the flux reader are built. The user's option string is split into words
 * like a shell does, without expanding anything. Arguments for the two command forms are then put
 * together, file paths in the options are resolved against the user's folder, and a relative
 * capture folder is resolved. The display string quotes words that contain spaces and shows the
 * log redirection.
 */
#include <gtest/gtest.h>

#include "capture/FluxCommand.h"

namespace wp1 {
namespace {

using Words = std::vector<std::u16string>;

// Quotes group words, and quoted pieces next to plain text join into one word. In it''s the two
// quotes close and reopen, giving its. A pair of empty quotes gives one empty word, and an
// unclosed quote runs to the end of the string.
TEST(FluxCommand, OptionsSplitLikeAShellWithoutInterpreting) {
    EXPECT_EQ(SplitOptions(u""), Words{});
    EXPECT_EQ(SplitOptions(u"  --a  -b\tc "), (Words{u"--a", u"-b", u"c"}));
    EXPECT_EQ(SplitOptions(u"--x \"two words\" 'it''s'"), (Words{u"--x", u"two words", u"its"}));
    EXPECT_EQ(SplitOptions(u"a\"b c\"d"), (Words{u"ab cd"}));
    EXPECT_EQ(SplitOptions(u"\"\""), (Words{u""}));
    // Shell characters such as >, ;, $ and * stay literal, and backslashes are kept as they are.
    EXPECT_EQ(SplitOptions(u"> out.txt; $HOME *.img C:\\x"), (Words{u">", u"out.txt;", u"$HOME", u"*.img", u"C:\\x"}));
    EXPECT_EQ(SplitOptions(u"\"open end"), (Words{u"open end"}));
}

TEST(FluxCommand, ClassicFormWithSvgAndLog) {
    const auto files = MakeCaptureFiles("/data/my disks", u"hd-007");
    const auto c = BuildFluxCommand(FluxCommandForm::Classic2021, "/opt/fe/fluxengine", files, true, true,
                                    u"--revs 3", "/home/me");
    EXPECT_EQ(c.program, std::filesystem::path("/opt/fe/fluxengine"));
    // The image is named relative to the working folder, which is the capture folder. The svg path
    // is absolute, and the user's options come last.
    EXPECT_EQ(c.arguments, (Words{u"read", u"brother", u"-s", u":d=1", u"-o", u"hd-007.img", u"--write-svg",
                                  u"/data/my disks/hd-007.svg", u"--revs", u"3"}));
    EXPECT_EQ(c.workingFolder, std::filesystem::path("/data/my disks"));
    ASSERT_TRUE(c.stdoutFile);
    // Output is sent to the log through stdoutFile rather than through an argument.
    EXPECT_EQ(*c.stdoutFile, std::filesystem::path("/data/my disks/hd-007.log"));
    EXPECT_EQ(c.display,
              u"/opt/fe/fluxengine read brother -s :d=1 -o hd-007.img --write-svg \"/data/my disks/hd-007.svg\" "
              u"--revs 3 > \"/data/my disks/hd-007.log\"");
}

TEST(FluxCommand, WithoutSvgAndLog) {
    const auto files = MakeCaptureFiles("/d", u"001");
    const auto c = BuildFluxCommand(FluxCommandForm::Classic2021, "/fe", files, false, false, u"", "/home/me");
    EXPECT_EQ(c.arguments, (Words{u"read", u"brother", u"-s", u":d=1", u"-o", u"001.img"}));
    EXPECT_FALSE(c.stdoutFile);
    EXPECT_EQ(c.display, u"/fe read brother -s :d=1 -o 001.img");
}

TEST(FluxCommand, CurrentFormHasNoSvg) {
    const auto files = MakeCaptureFiles("/d", u"001");
    // The svg flag is true here, yet the Current form adds no --write-svg argument.
    const auto c = BuildFluxCommand(FluxCommandForm::Current, "/fe", files, true, true, u"", "/home/me");
    EXPECT_EQ(c.arguments, (Words{u"read", u"-c", u"brother", u"--240", u"-s", u"drive:1", u"-o", u"001.img"}));
    EXPECT_FALSE(FormWritesSvg(FluxCommandForm::Current));
    EXPECT_TRUE(FormWritesSvg(FluxCommandForm::Classic2021));
}

TEST(FluxCommand, RelativeFilePathsInTheOptionsAreTakenFromTheUsersFolder) {
    const std::filesystem::path base = "/home/me/floppies";
    struct Case {
        Words in, out;
    };
    // Only the values of -s, --source= and --write-svg are resolved, and ../ is folded away. A -s
    // value that starts with ':' or 'drive:' is left as it is, as are absolute paths, bare words
    // and a trailing -s that has no value.
    const Case cases[] = {
        {{u"-s", u"box 1/x.flux"}, {u"-s", u"/home/me/floppies/box 1/x.flux"}},
        {{u"-s", u"../x.flux:d=1"}, {u"-s", u"/home/me/x.flux:d=1"}},
        {{u"--source=x.flux", u"--write-svg", u"p.svg"}, {u"--source=/home/me/floppies/x.flux", u"--write-svg",
                                                          u"/home/me/floppies/p.svg"}},
        {{u"-s", u"/abs/x.flux", u"-s", u":d=1", u"-s", u"drive:1"}, {u"-s", u"/abs/x.flux", u"-s", u":d=1", u"-s",
                                                                     u"drive:1"}},
        {{u"--revs", u"3", u"x.flux", u"-s"}, {u"--revs", u"3", u"x.flux", u"-s"}},  // not file options
    };
    for (const auto& c : cases) EXPECT_EQ(ResolveOptionPaths(c.in, base), c.out);

    const auto files = MakeCaptureFiles("/d", u"001");
    // The user's options are appended after the built arguments and resolved against the base
    // folder. fluxSource records the resolved -s file, and stays empty when the options hold none.
    const auto c = BuildFluxCommand(FluxCommandForm::Current, "/fe", files, false, true, u"-s Failed/x.flux", base);
    EXPECT_EQ(c.arguments.back(), u"/home/me/floppies/Failed/x.flux");
    EXPECT_EQ(c.fluxSource, u"/home/me/floppies/Failed/x.flux");
    EXPECT_EQ(c.display, u"/fe read -c brother --240 -s drive:1 -o 001.img -s /home/me/floppies/Failed/x.flux > /d/001.log");
    EXPECT_EQ(BuildFluxCommand(FluxCommandForm::Classic2021, "/fe", files, false, true, u"", base).fluxSource, u"");
}

TEST(FluxCommand, RelativeCaptureFolderLiesUnderTheReadersFolderOrTheBaseGiven) {
    // A relative capture folder lies next to the reader program. Even a reader given by bare name
    // yields an absolute folder, and a third argument overrides the reader's folder as the base.
    EXPECT_EQ(ResolveCaptureFolder(u"Images", u"/opt/fe/fluxengine"), std::filesystem::path("/opt/fe/Images"));
    EXPECT_EQ(ResolveCaptureFolder(u"/data/img", u"/opt/fe/fluxengine"), std::filesystem::path("/data/img"));
    EXPECT_TRUE(ResolveCaptureFolder(u"Images", u"fluxengine").is_absolute());
    EXPECT_EQ(ResolveCaptureFolder(u"disks", u"/opt/fe/fluxengine", "/home/u"), std::filesystem::path("/home/u/disks"));
    EXPECT_EQ(ResolveCaptureFolder(u"/data/img", u"/opt/fe/fluxengine", "/home/u"), std::filesystem::path("/data/img"));
}

TEST(FluxCommandForm, Names) {
    // Only "2021" and "current" are accepted as names; any other string gives nullopt.
    EXPECT_EQ(ParseFluxCommandForm("2021"), FluxCommandForm::Classic2021);
    EXPECT_EQ(ParseFluxCommandForm("current"), FluxCommandForm::Current);
    EXPECT_EQ(ParseFluxCommandForm("2022"), std::nullopt);
    EXPECT_EQ(FluxCommandFormName(FluxCommandForm::Current), "current");
}

}  // namespace
}  // namespace wp1
