// What wp1conv says about itself, and how it talks to a terminal: every
// command's --help, its bash completion and the man page name the same
// options; the completion per command, for option values and for the files
// a command takes; "help CMD", combined short flags and options in every
// form; show's text on a terminal and through a pipe; one wording for each
// kind of message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "support/CliRun.h"
#include "support/ImageBuilder.h"
#include "support/ScratchDir.h"
#include "test_export_support.h"

namespace wp1 {
namespace {

namespace fs = std::filesystem;
using Names = std::set<std::string>;

const fs::path kCompletion = fs::path(WP1_BINARY_DIR) / "packaged" / "wp1conv.bash-completion";
const fs::path kManPage = fs::path(WP1_SOURCE_DIR) / "docs" / "wp1conv.1";

fs::path Sample(const std::string& name) { return fs::path(WP1_SOURCE_DIR) / "samples" / name; }

class CliHelp : public ::testing::Test {
protected:
    void SetUp() override {
        if (test::TestingWindowsBuild()) GTEST_SKIP() << "the bash completion and the man page are the Linux build's";
    }

    test::CliResult Run(const std::vector<std::string>& args) { return test::RunProgram(test::Wp1conv(), args, dir); }

    // The commands as "wp1conv --help" lists them.
    std::vector<std::string> Commands() {
        const std::string help = Run({"--help"}).out;
        std::vector<std::string> names;
        std::istringstream in(help.substr(help.find("commands:\n") + 10));
        for (std::string line; std::getline(in, line) && !line.empty();) names.push_back(line.substr(2, line.find(' ', 2) - 2));
        return names;
    }

    // The options a command's --help lists.
    Names HelpOptions(const std::string& command) {
        Names names;
        const std::regex option(R"(^  (-[A-Za-z], )?(--[a-z0-9-]+))");
        std::istringstream in(Run({command, "--help"}).out);
        std::smatch m;
        for (std::string line; std::getline(in, line);)
            if (std::regex_search(line, m, option)) names.insert(m[2]);
        return names;
    }

    // What bash offers for the last of the words, in folder (the scratch
    // folder when empty), without extglob.
    Names Completed(const std::vector<std::string>& words, const fs::path& folder = {}) {
        std::string array;
        for (const auto& w : words) array += " " + test::ShellQuote(w);
        const std::string script = "shopt -u extglob; cd " + test::ShellQuote((folder.empty() ? dir : folder).string()) +
                                   " && source " + test::ShellQuote(kCompletion.string()) + " && COMP_WORDS=(wp1conv" +
                                   array + ") && COMP_CWORD=" + std::to_string(words.size()) +
                                   " && _wp1conv && printf '%s\\n' \"${COMPREPLY[@]}\"";
        const test::CliResult r = test::RunProgram("/bin/bash", {"-c", script}, dir);
        EXPECT_EQ(r.status, 0) << r.err;
        Names names;
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) names.insert(line);
        return names;
    }

    test::ScratchDir scratch{"cli_help_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
    const fs::path& dir = scratch.Path();
};

// The options the man page gives each command: the tags of its section's
// entries, and those of CONVERSION OPTIONS where the section names them.
std::map<std::string, Names> ManOptions() {
    std::ifstream in(kManPage);
    std::map<std::string, Names> own;
    std::map<std::string, bool> conversion;
    std::string section, line;
    bool tag = false;
    const std::regex option(R"(\\-\\-([a-z0-9\\-]+))");
    while (std::getline(in, line)) {
        if (line.rfind(".SS \"", 0) == 0) {
            section = line.substr(5, line.find_first_of(" \"", 5) - 5);
            own[section];
            continue;
        }
        if (line.rfind(".SH ", 0) == 0) {
            section = line == ".SH CONVERSION OPTIONS" ? "conversion" : "";
            continue;
        }
        if (section.empty()) continue;
        if (line.find("CONVERSION OPTIONS") != std::string::npos) conversion[section] = true;
        if (line == ".TP") {
            tag = true;
            continue;
        }
        if (!tag) continue;
        tag = false;
        for (std::sregex_iterator it(line.begin(), line.end(), option), end; it != end; ++it) {
            std::string name = "--" + (*it)[1].str();
            for (std::size_t at; (at = name.find("\\-")) != std::string::npos;) name.replace(at, 2, "-");
            own[section].insert(name);
        }
    }
    for (auto& [command, names] : own)
        if (conversion[command]) names.insert(own["conversion"].begin(), own["conversion"].end());
    return own;
}

TEST_F(CliHelp, EveryCommandsHelpCompletionAndManPageNameTheSameOptions) {
    const auto man = ManOptions();
    const std::vector<std::string> commands = Commands();
    ASSERT_EQ(commands.size(), 9u);
    for (const std::string& command : commands) {
        const Names help = HelpOptions(command);
        EXPECT_TRUE(help.contains("--help")) << command;
        EXPECT_EQ(Completed({command, "-"}), help) << command << ": completion";
        Names withoutHelp = help;
        withoutHelp.erase("--help");
        ASSERT_TRUE(man.contains(command)) << command << " has no section in the man page";
        EXPECT_EQ(man.at(command), withoutHelp) << command << ": man page";
    }
}

TEST_F(CliHelp, CompletionFollowsTheCommandTheOptionAndTheKindOfFile) {
    for (const char* name : {"a.img", "B.IMG", "c.wp1", "d.txt", "e.img.txt"}) test::WriteAll(dir / name, "x");
    fs::create_directory(dir / "sub");
    struct Case {
        std::vector<std::string> words;
        Names offered;
    };
    const std::vector<Case> cases{
        {{"conv"}, {"convert"}},
        {{"convert", "--t"}, {"--to"}},  // not show's --text
        {{"catalog", "--c"}, {"--csv"}},
        {{"capture", "--f"}, {"--fluxengine"}},
        {{"grep", "--fi"}, {"--files-with-matches", "--fixed-strings"}},
        {{"check", "--l"}, {"--log"}},
        {{"merge", "--r"}, {"--report"}},
        {{"convert", "-t", "rtf,t"}, {"rtf,txt", "rtf,txt-float"}},
        {{"convert", "--to=m"}, {"--to=md"}},
        {{"convert", "--to", "=", "o"}, {"odt"}},  // bash parts the word at "="
        {{"show", "-e", ""}, {"cp1252", "utf-8"}},
        {{"capture", "--command-form", ""}, {"2021", "current"}},
        {{"show", "--doc", ""}, {}},  // a document's name: nothing to offer
        {{"list", ""}, {"a.img", "B.IMG", "sub"}},
        {{"show", ""}, {"a.img", "B.IMG", "c.wp1", "sub"}},
        {{"convert", "-o", ""}, {"sub"}},
        {{"grep", "--", "-"}, {}},  // after "--" an input, even with a "-"
        {{"help", "ca"}, {"capture", "catalog"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Completed(c.words), c.offered) << testing::PrintToString(c.words);
}

TEST_F(CliHelp, HelpCommandCombinedFlagsAndEveryOptionForm) {
    const test::CliResult viaHelp = Run({"help", "convert"});
    EXPECT_EQ(viaHelp.status, 0);
    EXPECT_EQ(viaHelp.out, Run({"convert", "--help"}).out);
    // --to all says which types it means.
    std::string flat = std::regex_replace(viaHelp.out, std::regex("\\s+"), " ");
    EXPECT_NE(flat.find("or all (default rtf,txt; all: rtf, rtf-float, txt, txt-float)"), std::string::npos) << flat;
    EXPECT_EQ(Run({"help", "bogus"}).status, 2);
    const test::CliResult extractHelp = Run({"extract", "--help"});
    EXPECT_NE(extractHelp.out.find("-o, --out DIR"), std::string::npos) << extractHelp.out;
    EXPECT_NE(extractHelp.out.find("-d, --doc NAME"), std::string::npos) << extractHelp.out;

    // -qv: both flags; -ttxt and -oDIR: a value in the same word.
    test::TempDir out;
    const test::CliResult quiet =
        Run({"convert", "-qv", "-ttxt", "-o" + out.Path().string(), Sample("deutsch.img").string()});
    EXPECT_EQ(quiet.status, 1) << quiet.err;  // NOTIZ holds a run of corrupt text
    EXPECT_EQ(quiet.out, "");  // -q wins over -v: nothing but problems
    EXPECT_TRUE(fs::exists(out.Path() / "deutsch" / "BRIEF.txt"));
    const test::CliResult unknown = Run({"convert", "-qz", Sample("deutsch.img").string()});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown option -z (in -qz)"), std::string::npos) << unknown.err;

    // capture takes --opt=value and -o like every command.
    const test::CliResult capture =
        Run({"capture", "--fluxengine=" + (dir / "no-reader").string(), "-o", (dir / "disks").string()});
    EXPECT_EQ(capture.status, 1) << capture.err;
    EXPECT_NE(capture.err.find("Flux-Engine not found: " + (dir / "no-reader").string()), std::string::npos)
        << capture.err;
    EXPECT_EQ(Run({"capture", "--no-svg=1"}).status, 2);

    // The old spelling --force still reads a foreign image where it meant that.
    test::ImageBuilder odd(20);
    odd.SetSlot(0, {'A', 0x01, 'B', 'C', 'D', 'E', 'F', 'G'}, 0, 0);
    test::WriteFile(dir / "odd.img", odd.Build());
    const test::CliResult refused = Run({"list", (dir / "odd.img").string()});
    EXPECT_NE(refused.err.find("; give --any-image to read it all the same"), std::string::npos) << refused.err;
    EXPECT_EQ(Run({"list", "--any-image", (dir / "odd.img").string()}).out,
              Run({"list", "-f", (dir / "odd.img").string()}).out);
}

// The kinds of message that several commands give read the same in each,
// and name the file once; the old variants are gone.
TEST_F(CliHelp, OneWordingForEachKindOfMessage) {
    const std::string missing = (dir / "none.img").string();
    const std::vector<std::vector<std::string>> commands{
        {"list", missing},       {"check", missing},        {"extract", missing}, {"show", missing, "-d", "X"},
        {"convert", missing},    {"catalog", missing},      {"grep", "x", missing},
        {"merge", missing, missing, "-o", (dir / "m.img").string()}};
    for (const auto& args : commands) {
        const test::CliResult r = Run(args);
        EXPECT_NE(r.err.find(missing + ": No such file or directory\n"), std::string::npos) << args[0] << ": " << r.err;
        EXPECT_EQ(r.err.find(missing + ": " + missing), std::string::npos) << args[0] << ": " << r.err;
    }
    // A file that cannot be read names itself once (a link that leads to itself).
    fs::create_symlink(dir / "loop.img", dir / "loop.img");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"convert", (dir / "loop.img").string()}, {"catalog", (dir / "loop.img").string()},
             {"grep", "x", (dir / "loop.img").string()}, {"list", (dir / "loop.img").string()}}) {
        const test::CliResult r = Run(args);
        EXPECT_EQ(r.err.find("loop.img: " + (dir / "loop.img").string()), std::string::npos) << args[0] << ": " << r.err;
        EXPECT_NE(r.err.find("loop.img: "), std::string::npos) << args[0] << ": " << r.err;
    }
    // Damage reads the same in every command that reads documents; a chain
    // with no block in the image gives one message, not a "converted" one
    // and a "nothing converted" one.
    const std::string damaged = Sample("damaged.img").string(), cutoff = Sample("cutoff.img").string();
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"catalog", damaged, cutoff}, {"grep", "x", damaged, cutoff}, {"check", damaged, cutoff},
             {"list", damaged, cutoff}}) {
        const test::CliResult r = Run(args);
        for (const char* old : {"converted what is there", "converted up to there", "nothing converted",
                                "1 of 1 blocks", "  until end", "lines 1 ", "no such file or folder"})
            EXPECT_EQ(r.err.find(old), std::string::npos) << args[0] << " says \"" << old << "\": " << r.err;
    }
    const test::CliResult cut = Run({"catalog", cutoff});
    EXPECT_NE(cut.err.find("cutoff.img [FIRST]: no block of the document lies inside the image\n"), std::string::npos)
        << cut.err;
    EXPECT_EQ(cut.err.find("[FIRST]: the document header"), std::string::npos) << cut.err;
}

// On a terminal show prints text in the terminal's encoding; through a pipe
// or with -e, the bytes the file holds. -q keeps a terminal free of progress.
TEST_F(CliHelp, ShowSpeaksTheTerminalsEncodingAndPipesGetTheFilesBytes) {
    const std::vector<std::string> args{"show", "--text", "-d", "BRIEF", Sample("deutsch.img").string()};
    const test::CliResult utf8 = test::RunInTerminal(test::Wp1conv(), args, {{"LC_ALL", "C.UTF-8"}});
    EXPECT_EQ(utf8.status, 0) << utf8.out;
    EXPECT_NE(utf8.out.find("Gr\xC3\xA4" "fin \xC3\x84nne"), std::string::npos) << utf8.out;
    const test::CliResult ascii = test::RunInTerminal(test::Wp1conv(), args, {{"LC_ALL", "C"}});
    EXPECT_NE(ascii.out.find("Gr?fin ?nne"), std::string::npos) << ascii.out;
    std::vector<std::string> asked = args;
    asked.push_back("-e");
    asked.push_back("cp1252");
    EXPECT_NE(test::RunInTerminal(test::Wp1conv(), asked, {{"LC_ALL", "C.UTF-8"}}).out.find("Gr\xE4" "fin \xC4nne"),
              std::string::npos);

    const test::CliResult piped = Run(args);
    EXPECT_EQ(piped.status, 0) << piped.err;
    test::TempDir out;
    // Exit 1: NOTIZ holds a run of corrupt text; BRIEF is whole.
    ASSERT_EQ(Run({"convert", "-q", "-t", "txt", "-o", out.Path().string(), Sample("deutsch.img").string()}).status, 1);
    EXPECT_EQ(piped.out, test::ReadAll(out.Path() / "deutsch" / "BRIEF.txt"));

    test::TempDir quiet;
    // A whole image into RTF alone: nothing to warn of, so the terminal shows
    // whatever -q lets through.
    const test::CliResult convert = test::RunInTerminal(
        test::Wp1conv(), {"convert", "-q", "-t", "rtf", "-o", quiet.Path().string(), Sample("english.img").string()});
    EXPECT_EQ(convert.status, 0);
    EXPECT_EQ(convert.out, "");  // no progress, no summary
}

}  // namespace
}  // namespace wp1
