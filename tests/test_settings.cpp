/*
 * Tests reading and writing the settings file: the comma text that holds the own definitions, the
 * nine-line typcon.ini, byte order marks, the choice between Windows-1252 and UTF-8, reported
 * failures, and the second file at CaptureIniPath that holds the command form and the window
 * choices. The SettingsFile fixture gives each test a fresh temporary folder and removes it
 * afterwards. DefaultSettings makes the starting values, and ReadIni replaces only what the file
 * holds, so a short or empty file keeps the defaults for every missing line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "settings/Settings.h"
#include "convert/WP1convert.h"

namespace wp1 {
namespace {

namespace fs = std::filesystem;

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // Joining the process id and the test name keeps parallel runs and different tests out of
        // each other's folders; remove_all first clears anything left by an earlier run with the
        // same name.
        dir_ = fs::temp_directory_path() /
               ("wp1_settings_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Ini() const { return dir_ / "typcon.ini"; }
    void Put(const fs::path& p, const std::string& bytes) const {
        // Binary mode writes the bytes exactly, so "\r\n" stays as given on any platform; the
        // unnamed stream flushes and closes at the end of the statement.
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // Reads the whole file as raw bytes, so tests can compare the exact encoding, mark and line
    // ends.
    std::string Get(const fs::path& p) const {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    fs::path dir_;
};

TEST(CommaText, WritesQuotesOnlyWhereNeeded) {
    struct Case {
        std::vector<std::u16string> lines;
        std::u16string text;
    };
    // Each case is checked both ways, from lines to text and back. For example {"a b", "x\"y"}
    // quotes the first item for its blank and doubles the inner quote in the second. One empty
    // item needs a pair of quotes, because an empty text reads as no items at all.
    const Case cases[] = {
        {{}, u""},                                         // no own definitions: empty line
        {{u""}, u"\"\""},                                  // one empty line: a pair of quotes
        {{u"ab", u"cd"}, u"ab,cd"},                        // bare items
        {{u",c\u00E7", u"c,\u00E7"}, u"\",c\u00E7\",\"c,\u00E7\""},  // commas quoted
        {{u"a b", u"x\"y"}, u"\"a b\",\"x\"\"y\""},        // blank and doubled quote
        {{u"a\tb"}, u"\"a\tb\""},                          // control character
        {{u"\u0120x"}, u"\u0120x"},                        // code above 255 never quotes
        {{u"", u"a"}, u",a"},                              // empty first item stays bare
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OwnDefinitionsToCommaText(c.lines), c.text);
        EXPECT_EQ(CommaTextToOwnDefinitions(c.text), c.lines);
    }
}

// Outside quotes a blank separates items as a comma does. "a," ends with a comma and adds one
// empty item, while "a, " has a blank after the comma and adds nothing.
TEST(CommaText, ReadingRules) {
    using L = std::vector<std::u16string>;
    EXPECT_EQ(CommaTextToOwnDefinitions(u"  a b"), (L{u"a", u"b"}));      // blank separates outside quotes
    EXPECT_EQ(CommaTextToOwnDefinitions(u"a , b"), (L{u"a", u"b"}));
    EXPECT_EQ(CommaTextToOwnDefinitions(u"a,"), (L{u"a", u""}));          // trailing comma: one empty item
    EXPECT_EQ(CommaTextToOwnDefinitions(u"a, "), (L{u"a"}));              // comma not last: nothing added
    EXPECT_EQ(CommaTextToOwnDefinitions(u",,"), (L{u"", u"", u""}));
    EXPECT_EQ(CommaTextToOwnDefinitions(u"\"open"), (L{u"open"}));        // unclosed quote runs to the end
    EXPECT_EQ(CommaTextToOwnDefinitions(u"\"ab\"cd"), (L{u"ab", u"cd"}));
    // The length 3 keeps the embedded NUL in the string; reading stops there, so the "b" is
    // dropped.
    EXPECT_EQ(CommaTextToOwnDefinitions(std::u16string(u"a\0b", 3)), (L{u"a"}));  // NUL ends the text
}

TEST(CommaText, DefaultDefinitionsRoundTrip) {
    const auto defs = DefaultOwnDefinitions();
    EXPECT_EQ(CommaTextToOwnDefinitions(OwnDefinitionsToCommaText(defs)), defs);
}

TEST_F(SettingsFile, MissingFileLeavesDefaults) {
    Settings s = DefaultSettings(dir_);
    // A missing file gives false, and s keeps what DefaultSettings made.
    EXPECT_FALSE(ReadIni(Ini(), s));
    EXPECT_EQ(s.folder, dir_);
#ifdef _WIN32
    EXPECT_EQ(s.fluxexe, u"Z:\\WP1\\fluxengine.exe");
    EXPECT_EQ(s.fluxConv, u"Z:\\WP1\\Disks");
#endif
    EXPECT_EQ(s.FluxOut, u"Images");
    EXPECT_EQ(s.fluxOptions, u"");
    EXPECT_EQ(s.f10, u"Lucida Sans Typewriter");
    EXPECT_EQ(s.ownDefinitions, DefaultOwnDefinitions());
}

TEST_F(SettingsFile, WritesNineCp1252LinesWithCrLf) {
    // A fixed folder and explicit flux paths make the expected bytes the same on every platform.
    Settings s = DefaultSettings("/data/wp1");
    s.fluxexe = u"Z:\\WP1\\fluxengine.exe";
    s.fluxConv = u"Z:\\WP1\\Disks";
    s.ownDefinitions = {u",c\u00E7", u"ab"};
    s.fluxOptions = u"--drive 1";
    WriteIni(Ini(), s);
    // The nine lines are folder, own definitions, three font names, reader program, output folder,
    // disks folder and options. The file has no mark, and ç is the single Windows-1252 byte 0xE7.
    EXPECT_EQ(Get(Ini()),
              "/data/wp1\r\n\",c\xE7\",ab\r\nLucida Sans Typewriter\r\nLM Mono 10\r\nLM Mono Light Cond 10\r\n"
              "Z:\\WP1\\fluxengine.exe\r\nImages\r\nZ:\\WP1\\Disks\r\n--drive 1\r\n");
    // Starting from another folder proves that the folder read back came from the file.
    Settings back = DefaultSettings("/elsewhere");
    ASSERT_TRUE(ReadIni(Ini(), back));
    EXPECT_EQ(back.folder, fs::path("/data/wp1"));
    EXPECT_EQ(back.ownDefinitions, s.ownDefinitions);
    EXPECT_EQ(back.fluxOptions, u"--drive 1");
}

TEST_F(SettingsFile, FiveLineFileKeepsFluxDefaults) {
    // Only five lines, so lines six to nine are absent and the flux fields keep their defaults.
    Put(Ini(), "/x\r\nab,cd\r\nF1\r\nF2\r\nF3\r\n");
    Settings s = DefaultSettings(dir_);
    ASSERT_TRUE(ReadIni(Ini(), s));
    EXPECT_EQ(s.folder, fs::path("/x"));
    EXPECT_EQ(s.ownDefinitions, (std::vector<std::u16string>{u"ab", u"cd"}));
    EXPECT_EQ(s.f15, u"F3");
    EXPECT_EQ(s.fluxexe, DefaultSettings(dir_).fluxexe);
    EXPECT_EQ(s.FluxOut, u"Images");
}

TEST_F(SettingsFile, ShortAndPartialFilesKeepEachMissingLine) {
    // The second line, "\"\"", is one empty definition. The third line has no line end but still
    // reads as f10.
    Put(Ini(), "/x\r\n\"\"\r\nF1");  // three lines, the last without a line end
    Settings s = DefaultSettings(dir_);
    ASSERT_TRUE(ReadIni(Ini(), s));
    EXPECT_EQ(s.ownDefinitions, std::vector<std::u16string>{u""});
    EXPECT_EQ(s.f10, u"F1");
    EXPECT_EQ(s.f12, u"LM Mono 10");

    // Here an empty second line means no definitions at all, and lines ending in LF alone read as
    // well.
    Put(Ini(), "/x\n\nF1\nF2\nF3\nflux.exe\nOut\n");  // seven lines, LF only
    s = DefaultSettings(dir_);
    ASSERT_TRUE(ReadIni(Ini(), s));
    EXPECT_TRUE(s.ownDefinitions.empty());
    EXPECT_EQ(s.fluxexe, u"flux.exe");
    EXPECT_EQ(s.FluxOut, u"Out");
    EXPECT_EQ(s.fluxConv, DefaultSettings(dir_).fluxConv);

    // An empty file still reads as success, but changes nothing.
    Put(Ini(), "");
    s = DefaultSettings(dir_);
    ASSERT_TRUE(ReadIni(Ini(), s));
    EXPECT_EQ(s.folder, dir_);
    EXPECT_EQ(s.ownDefinitions, DefaultOwnDefinitions());
}

TEST_F(SettingsFile, ByteOrderMarksRoundTrip) {
    const std::u16string text = u"/d\u00E9j\u00E0";
    const std::string utf8 = "\xEF\xBB\xBF/d\xC3\xA9j\xC3\xA0\r\n";
    // The explicit length of 16 keeps the NUL bytes; each UTF-16 line holds é and à as one unit
    // each.
    const std::string le = std::string("\xFF\xFE/\0d\0\xE9\0j\0\xE0\0\r\0\n\0", 16);
    const std::string be = std::string("\xFE\xFF\0/\0d\0\xE9\0j\0\xE0\0\r\0\n", 16);
    const struct {
        std::string bytes;
        IniEncoding encoding;
    } cases[] = {{utf8, IniEncoding::Utf8}, {le, IniEncoding::Utf16LE}, {be, IniEncoding::Utf16BE}};
    for (const auto& c : cases) {
        Put(Ini(), c.bytes);
        Settings s = DefaultSettings(dir_);
        ASSERT_TRUE(ReadIni(Ini(), s));
        EXPECT_EQ(s.encoding, c.encoding);
        EXPECT_EQ(s.folder.u16string(), text);
        WriteIni(Ini(), s);
        const std::string written = Get(Ini());
        // Writing keeps the encoding that was read, so the new file starts with the same mark and
        // first line.
        EXPECT_EQ(written.substr(0, c.bytes.size()), c.bytes) << "mark and first line kept";
        Settings back = DefaultSettings("/");
        ASSERT_TRUE(ReadIni(Ini(), back));
        EXPECT_EQ(back.encoding, c.encoding);
        EXPECT_EQ(back.folder.u16string(), text);
        EXPECT_EQ(back.f15, s.f15);
    }
}

TEST_F(SettingsFile, CharactersOutsideWindows1252AreKeptAsUtf8) {
    Settings s = DefaultSettings(dir_);
    // Because ā has no Windows-1252 byte, WriteIni writes the file as UTF-8 with its mark EF BB
    // BF, and the character survives the round trip.
    s.ownDefinitions = {u"a\u0101"};  // ā has no byte in Windows-1252
    WriteIni(Ini(), s);
    EXPECT_EQ(Get(Ini()).substr(0, 3), "\xEF\xBB\xBF");
    Settings back = DefaultSettings(dir_);
    ASSERT_TRUE(ReadIni(Ini(), back));
    EXPECT_EQ(back.ownDefinitions, s.ownDefinitions);
}

TEST_F(SettingsFile, FailedWriteKeepsOldFileAndNamesIt) {
    // The target is a folder: the rename over it fails after the temporary
    // file was written (root may write anywhere, so a read-only folder would
    // not do).
    const fs::path blocked = dir_ / "blocked.ini";
    fs::create_directories(blocked / "inside");
    Settings s = DefaultSettings(dir_);
    try {
        WriteIni(blocked, s);
        FAIL() << "no error";
    } catch (const SettingsError& e) {
        // The error message must name the target path.
        EXPECT_NE(std::string(e.what()).find(blocked.string()), std::string::npos) << e.what();
    }
    // The blocking folder and its content survive, and no ".tmp" file is left behind.
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
    EXPECT_FALSE(fs::exists(dir_ / "blocked.ini.tmp"));

    Put(Ini(), "old\r\n");
    // Writing into a folder that does not exist throws, and the typcon.ini beside it keeps its old
    // bytes.
    EXPECT_THROW(WriteIni(dir_ / "missing" / "typcon.ini", s), SettingsError);
    EXPECT_EQ(Get(Ini()), "old\r\n");
}

TEST_F(SettingsFile, UnreadableFileIsReported) {
    // A path that exists but cannot be read as a file throws SettingsError, unlike a missing file,
    // which gives false.
    fs::create_directories(Ini());  // exists, but is a folder
    Settings s = DefaultSettings(dir_);
    EXPECT_THROW(ReadIni(Ini(), s), SettingsError);
}

TEST_F(SettingsFile, CommandFormLivesInTheSecondFile) {
    Settings s = DefaultSettings(dir_);
    EXPECT_EQ(s.fluxCommandForm, FluxCommandForm::Classic2021);
    s.fluxCommandForm = FluxCommandForm::Current;
    WriteIni(Ini(), s);
    // rfind(…, 0) == 0 tests for a prefix: the second file starts with the UTF-8 mark and the
    // commandForm line.
    EXPECT_EQ(Get(CaptureIniPath(Ini())).rfind("\xEF\xBB\xBF" "commandForm=current\r\n", 0), 0u);
    int lines = 0;
    for (char c : Get(Ini())) lines += c == '\n';
    // The command form adds no line to the main file, which still has nine lines.
    EXPECT_EQ(lines, 9);
    Settings back = DefaultSettings(dir_);
    ASSERT_TRUE(ReadIni(Ini(), back));
    EXPECT_EQ(back.fluxCommandForm, FluxCommandForm::Current);
}

TEST_F(SettingsFile, WindowChoicesRoundTripThroughTheSecondFile) {
    Settings s = DefaultSettings(dir_);
    s.window.showBlanks = true;
    s.window.screenFont = 2;
    s.window.toRtf = true;
    s.window.toTextFloat = true;
    s.window.captureCounter = 17;
    WriteIni(Ini(), s);
    Settings back = DefaultSettings(dir_);
    ASSERT_TRUE(ReadIni(Ini(), back));
    EXPECT_TRUE(back.window.showBlanks);
    // Choices left unset must read back as false.
    EXPECT_FALSE(back.window.showSpaces);
    EXPECT_EQ(back.window.screenFont, 2);
    EXPECT_TRUE(back.window.toRtf && back.window.toTextFloat);
    EXPECT_FALSE(back.window.toRtfFloat || back.window.toText);
    EXPECT_EQ(back.window.captureCounter, 17);
}

TEST_F(SettingsFile, BadOrMissingWindowChoicesKeepTheirValues) {
    Settings s = DefaultSettings(dir_);
    WriteIni(Ini(), s);
    // A hand-written second file with no mark: "yes" is not taken as true, but 1 is. The screen
    // font 7 is not kept, "12x" is rejected so the counter keeps its 5, and the unknown key is
    // ignored.
    Put(CaptureIniPath(Ini()),
        "commandForm=current\nshowBlanks=yes\nshowSpaces=1\nscreenFont=7\ncaptureCounter=12x\nfuture=1\n");
    Settings back = DefaultSettings(dir_);
    back.window.captureCounter = 5;
    ASSERT_TRUE(ReadIni(Ini(), back));
    EXPECT_FALSE(back.window.showBlanks);
    EXPECT_TRUE(back.window.showSpaces);
    EXPECT_EQ(back.window.screenFont, 0);
    EXPECT_EQ(back.window.captureCounter, 5);
    EXPECT_EQ(back.fluxCommandForm, FluxCommandForm::Current);
}

#ifndef _WIN32
TEST(Defaults, ReaderOnPathAndDisksInTheHomeFolder) {
    // Makes a fake fluxengine script that only its owner may run, so the PATH search in
    // DefaultSettings finds it; the "/nonexistent" entry first shows that missing folders are
    // passed over.
    const fs::path dir = fs::temp_directory_path() / ("wp1_defaults_" + std::to_string(::getpid()));
    fs::create_directories(dir / "bin");
    const fs::path reader = dir / "bin" / "fluxengine";
    std::ofstream(reader) << "#!/bin/sh\n";
    fs::permissions(reader, fs::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("PATH", ("/nonexistent:" + (dir / "bin").string()).c_str(), 1);
    ::setenv("HOME", "/home/someone", 1);
    const Settings found = DefaultSettings("/opt/wp1rescue");
    ::setenv("PATH", "/nonexistent", 1);
    // PATH and HOME are restored right after both calls and before any check, so later tests see
    // the original environment.
    const Settings bare = DefaultSettings("/opt/wp1rescue");
    ::setenv("PATH", oldPath.c_str(), 1);
    ::setenv("HOME", oldHome.c_str(), 1);
    fs::remove_all(dir);
    EXPECT_EQ(fs::path(found.fluxexe), reader);
    // When PATH holds no match, the reader is the bare name, and the disks folder is HOME followed
    // by WP1/Disks.
    EXPECT_EQ(bare.fluxexe, u"fluxengine");
    EXPECT_EQ(found.fluxConv, u"/home/someone/WP1/Disks");
}
#endif

}  // namespace
}  // namespace wp1
