/*
 * Tests the show-file path of ConvertSession: a click in the file list decides by extension
 * whether to show a document or list an image, and a click on an image row extracts that document
 * to a wp1_temp folder beside the image before showing it. RecordingUi takes every question,
 * message and error box, so each test can check which boxes came and choose Yes or No ahead of the
 * click. The ShowFile fixture gives each test its own scratch folder, options, host and session.
 * Its files come from the DocumentBuilder, ImageBuilder and StreamBuilder helpers. Damaged
 * documents, chains and images are checked for the question asked, the damage reported and what
 * stays on the page after a No.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/wbasic.h"
#include "app/ConvertSession.h"
#include "batch/ExportName.h"
#include "support/DocumentBuilder.h"
#include "support/ScratchDir.h"
#include "support/ImageBuilder.h"
#include "support/StreamBuilder.h"

namespace wp1 {
namespace {

namespace fs = std::filesystem;
using test::DocumentBuilder;
using test::ImageBuilder;
using test::StreamBuilder;
using Bytes = std::vector<std::uint8_t>;

// Records every box and answers the questions with a fixed choice.
class RecordingUi final : public ShowFileUi {
public:
    // Returned by every AskYesNo; tests set it before the click whose question it should answer.
    bool answer = true;
    std::vector<std::u16string> questions, messages, errors;
    // Counts RefreshScreen calls; the image-row test expects exactly one after a single shown
    // document.
    int refreshes = 0;
    bool AskYesNo(const std::u16string& text) override {
        questions.push_back(text);
        return answer;
    }
    void Message(const std::u16string& text) override { messages.push_back(text); }
    void Error(const std::u16string& text) override { errors.push_back(text); }
    void RefreshScreen() override { ++refreshes; }
};

// Builds one document: page setup with the given text-area lines, a header line with "Seite %1",
// columns 10, 70 and 24, tab stops 5 and 20, and three paragraphs, padded to 256-byte blocks; the
// image-row test expects it to fill three blocks (768 bytes).
Bytes Letter(std::u16string_view text, std::uint8_t textLines = 12) {
    return DocumentBuilder()
        .Page(3, 3, 2, 2, textLines)
        .HeaderLine(StreamBuilder().Text(u"Seite %1").Data())
        .Columns(10, 70, 24)
        .Tabs({5, 20})
        .Stream(StreamBuilder()
                    .LineStart().Text(text).ParagraphEnd()
                    .LineStart().Text(u"Zweite Zeile mit etwas mehr Text,").SoftBreak()
                    .Text(u"damit der Brief drei Bl\u00F6cke f\u00FCllt.").ParagraphEnd()
                    .LineStart().Text(u"Ende").End()
                    .Data())
        .PadTo(256)
        .Build();
}

// Members are built in declaration order, and later ones use earlier ones: dir refers into
// scratch, host wraps options, and session takes host and ui, so moving a member above the one it
// uses would hand it an unbuilt object.
class ShowFile : public ::testing::Test {
protected:
    // Writes the bytes into the test's folder and returns the full path, so a test can write a
    // file and click it in one call.
    fs::path Write(const std::string& name, const Bytes& bytes) {
        test::WriteFile(dir / name, bytes);
        return dir / name;
    }

    // The folder is named after the running test, so tests never share or overwrite each other's
    // files.
    test::ScratchDir scratch{"show_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
    const std::filesystem::path& dir = scratch.Path();
    ConversionOptions options;
    OptionsHost host{options};
    RecordingUi ui;
    ConvertSession session{host, ui};
};

// The extraction name is the image's stem, the document's name and ".wp1"; the image's folder part
// is dropped, a capital ".IMG" is stripped like ".img", and '+', '?', '*', ';', '<' and '>' each
// become '_'.
TEST(ExtractionName, ImageNameDocumentNameAndReplacedCharacters) {
    EXPECT_EQ(ExtractionFileName("C/WP/disk+1.img", u"BRIEF"), fs::path("disk_1.BRIEF.wp1"));
    EXPECT_EQ(ExtractionFileName("d.IMG", u"WAS?"), fs::path("d.WAS_.wp1"));
    EXPECT_EQ(ExtractionFileName("d.img", u"a*b;c<d>"), fs::path("d.a_b_c_d_.wp1"));
}

// Disk names must never yield a path component: separators, "." and "..", the empty name, control
// characters and DEL all become '_', while letters such as Ä are kept.
TEST(ExtractionName, DiskNamesNeverLeaveTheFolder) {
    const struct {
        std::u16string in, out;
    } cases[] = {
        {u"../x", u".._x"}, {u"a\\b", u"a_b"}, {u"..", u"__"}, {u".", u"_"}, {u"", u"_"},
        {std::u16string(u"A\u0001\u0000B", 4), u"A__B"}, {u"DEL\u007F", u"DEL_"}, {u"\u00C4RGER", u"\u00C4RGER"},
    };
    // The embedded-NUL case is built with an explicit length of 4, so the string really holds the
    // NUL and its B rather than ending at it.
    for (const auto& c : cases) EXPECT_EQ(SafeDocumentName(c.in), c.out) << U16ToUtf8(c.in);
    // An empty parent path shows that even a name full of ".." parts comes out as a bare file name
    // inside the extraction folder.
    EXPECT_EQ(ExtractionFileName("d.img", u"../../etc").parent_path(), fs::path());
}

// The question text is compared word for word, with '\r' as line break.
TEST(Texts, QuestionsAndMessagesWordForWord) {
    EXPECT_EQ(HeaderQuestion(u"BRIEF"),
              u"Document \"BRIEF\" is corrupt.\rBut we could try to convert. Maybe the converter hangs or "
              u"crashes...\r\r - Should we try?");
}

TEST_F(ShowFile, ImageRowIsExtractedBesideTheImageAndShown) {
    ImageBuilder img;
    img.AddDocument(u"BRIEF", Letter(u"Hallo"));
    img.EndDirectory();
    const fs::path image = Write("disk+1.img", img.Build());

    // Clicking an image only lists its documents; nothing is shown yet, hence NotRun and no
    // Convert button.
    EXPECT_EQ(session.FileListBox1Click(image).outcome, ShowOutcome::NotRun);
    const ConvertPage& page = session.Page();
    EXPECT_TRUE(page.btn_image);
    EXPECT_FALSE(page.btn_Convert);
    EXPECT_EQ(page.Label1, kLabelImage);
    ASSERT_EQ(page.lb_image.size(), 1u);

    const ShowReport r = session.lb_imageClick(0);
    ASSERT_EQ(r.outcome, ShowOutcome::Shown);
    ASSERT_TRUE(r.extraction);
    // The target sits in wp1_temp beside the image, with the '+' of "disk+1" replaced.
    EXPECT_EQ(r.extraction->target, dir / "wp1_temp" / "disk_1.BRIEF.wp1");
    EXPECT_EQ(fs::file_size(r.extraction->target), 768u);  // three blocks
    // The hint keeps the directory's eight-character padded name, while selectedName has the
    // trailing blanks cut.
    EXPECT_EQ(page.lb_image_hint, u"BRIEF   ");
    EXPECT_EQ(page.selectedName, u"BRIEF");
    EXPECT_TRUE(page.Button1 && page.Button4 && page.btn_Convert);
    const auto& stream = session.Shown().document.textStream;
    EXPECT_EQ(stream.back(), 0xFF);  // stops at the end mark; padding not read
    EXPECT_EQ(stream[stream.size() - 2], 0x0B);
    EXPECT_NE(session.Conversion().text.find(u"Hallo"), std::u16string::npos);
    EXPECT_NE(session.Conversion().headerLine.find(u"Seite %1"), std::u16string::npos);
    EXPECT_EQ(session.Conversion().state.TabStops[1], 5);
    EXPECT_EQ(session.Conversion().state.Cpi, 10);
    // An intact document is shown without any question.
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(ui.refreshes, 1);

    // sum is the text line count minus one; pages is its ceiling over the 12-line text area, e.g.
    // sum 13 gives (13 + 11) / 12 = 2 pages.
    const unsigned sum = static_cast<unsigned>(session.Screen().LineCount(ScreenPart::Text) - 1);
    EXPECT_EQ(page.layout.lb_Layout, u"Format: own\r\rlines/page: 23\rtext area: 12\r\rCPI 10\rpages: " +
                                         U16(std::to_string((sum + 11) / 12)) + u"\rsum lines: " +
                                         U16(std::to_string(sum)));
    EXPECT_TRUE(page.layout.pn_head_visible);

    // "show file" again extracts again and overwrites the first target.
    test::WriteFile(r.extraction->target, Bytes(10, 0));
    EXPECT_EQ(session.btn_ConvertClick().outcome, ShowOutcome::Shown);
    EXPECT_EQ(fs::file_size(r.extraction->target), 768u);
}

// SkipSlot leaves an empty directory slot, so list row 1 holds slot 2; the click must follow the
// row's slot, not its index, to show "Zwei".
TEST_F(ShowFile, EmptySlotBetweenDocumentsStillSelectsTheRightSlot) {
    ImageBuilder img;
    img.AddDocument(u"ONE", Letter(u"Eins"));
    img.SkipSlot();
    img.AddDocument(u"TWO", Letter(u"Zwei"));
    const fs::path image = Write("d.img", img.Build());
    session.FileListBox1Click(image);
    ASSERT_EQ(session.Page().lb_image.size(), 2u);
    EXPECT_EQ(session.Page().lb_image[1].slot, 2u);
    ASSERT_EQ(session.lb_imageClick(1).outcome, ShowOutcome::Shown);
    EXPECT_NE(session.Conversion().text.find(u"Zwei"), std::u16string::npos);
}

// Deleted rows are listed with a star; clicking one drops the document shown before and turns off
// every button that would show or save it.
TEST_F(ShowFile, StarRowsDisableShowFileAndDropTheShownDocument) {
    ImageBuilder img;
    img.AddDeleted(u"X", Letter(u"gone"));
    img.AddDocument(u"DA", Letter(u"Vorher"));
    session.FileListBox1Click(Write("d.img", img.Build()));
    ASSERT_EQ(session.lb_imageClick(1).outcome, ShowOutcome::Shown);
    EXPECT_EQ(session.lb_imageClick(0).outcome, ShowOutcome::NotRun);
    EXPECT_FALSE(session.Page().documentShown);
    EXPECT_EQ(session.Conversion().text.find(u"Vorher"), std::u16string::npos);
    EXPECT_FALSE(session.Page().Button4);
    EXPECT_EQ(session.Page().lb_image_hint, u"*deleted");
    EXPECT_FALSE(session.Page().btn_Convert);
    EXPECT_FALSE(session.Page().Button1);
    // Row indexes past the list's end or below zero do nothing.
    EXPECT_EQ(session.lb_imageClick(5).outcome, ShowOutcome::NotRun);
    EXPECT_EQ(session.lb_imageClick(-1).outcome, ShowOutcome::NotRun);
}

// Extensions are matched without regard to case; a file with no extension is still shown, under
// the "maybe a document" label.
TEST_F(ShowFile, FileListDecidesByExtension) {
    // DOC.WP1 in capitals is a document like doc.wp1.
    ASSERT_EQ(session.FileListBox1Click(Write("DOC.WP1", Letter(u"Gross"))).outcome, ShowOutcome::Shown);
    EXPECT_EQ(session.Page().Label1, kLabelDocument);
    EXPECT_FALSE(session.Page().btn_image);
    EXPECT_NE(session.Conversion().text.find(u"Gross"), std::u16string::npos);

    EXPECT_EQ(session.FileListBox1Click(Write("README", Letter(u"Ohne"))).outcome, ShowOutcome::Shown);
    EXPECT_EQ(session.Page().Label1, kLabelMaybeDocument);

    ImageBuilder img;
    img.AddDocument(u"A", Letter(u"x"));
    session.FileListBox1Click(Write("DISK.IMG", img.Build()));
    EXPECT_TRUE(session.Page().lb_image_visible);
    EXPECT_EQ(session.Page().lb_image.size(), 1u);

    // An unknown extension clears the buttons and the image list but leaves Label1 as it was.
    EXPECT_EQ(session.FileListBox1Click(Write("notes.txt", {1, 2})).outcome, ShowOutcome::NotRun);
    EXPECT_EQ(session.Page().Label1, kLabelImage);  // kept
    EXPECT_FALSE(session.Page().btn_Convert);
    EXPECT_FALSE(session.Page().btn_image);
    EXPECT_FALSE(session.Page().lb_image_visible);
    EXPECT_TRUE(session.Page().lb_image.empty());
}

// A good document is shown first, so a No to the damage question can be checked to leave its
// layout labels unchanged.
TEST_F(ShowFile, ShortDocumentAsksWithItsFileNameAndNoKeepsTheFormerDocument) {
    session.FileListBox1Click(Write("good.wp1", DocumentBuilder().Page(1, 0, 0, 0, 20).Stream(
        StreamBuilder().Text(u"Gut").End().Data()).PadTo(256).Build()));
    const std::u16string layoutBefore = session.Page().layout.lb_Layout;
    const std::u16string mtopBefore = session.Page().layout.lb_mtop.caption;

    ui.answer = false;
    // 100 bytes are too short for a header, so the header question is asked, naming the file.
    const ShowReport r = session.FileListBox1Click(Write("short.wp1", Bytes(100, 5)));
    EXPECT_EQ(r.outcome, ShowOutcome::Declined);
    EXPECT_EQ(r.damage, DamageMark::Header);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0], HeaderQuestion(u"short.wp1"));
    EXPECT_EQ(session.Page().layout.lb_Layout, layoutBefore);
    EXPECT_EQ(session.Page().layout.lb_mtop.caption, mtopBefore);

    ui.answer = true;
    // A Yes on the same file shows it anyway.
    EXPECT_EQ(session.FileListBox1Click(dir / "short.wp1").outcome, ShowOutcome::Shown);
    EXPECT_EQ(session.Shown().document.textStream.back(), 0);  // the single 0 byte behind the tab-area text
}

// The first document is shown first, so the screen's lines before the declined click can be
// compared after it.
TEST_F(ShowFile, CyclicChainAsksTheChainQuestionAndNoLeavesTheScreen) {
    ImageBuilder img;
    img.AddDocument(u"GOOD", Letter(u"Vorher"));
    const std::size_t bad = img.AddDocument(u"LOOP", Letter(u"Kreis"));
    const std::uint16_t start = img.StartBlockOf(bad);
    // Letter fills three blocks, so this link makes the chain run from its third block back to its
    // first, and the walk reports a cycle of three blocks.
    img.SetLink(static_cast<std::uint16_t>(start + 2), start);  // last block back to the first
    session.FileListBox1Click(Write("d.img", img.Build()));
    ASSERT_EQ(session.lb_imageClick(0).outcome, ShowOutcome::Shown);
    const auto linesBefore = session.Screen().Lines(ScreenPart::Text);

    ui.answer = false;
    const ShowReport r = session.lb_imageClick(1);
    EXPECT_EQ(r.outcome, ShowOutcome::Declined);
    EXPECT_EQ(r.damage, DamageMark::Chain);
    EXPECT_TRUE(r.chain.cycle);
    EXPECT_EQ(r.chainBlocks, 3u);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0], kChainQuestion);
    EXPECT_EQ(session.Screen().Lines(ScreenPart::Text), linesBefore);
}

// The image is built for 40 blocks; the chain goes from the start block to block 600 past its end
// and back to the next block, and the file is cut 100 bytes into that block.
TEST_F(ShowFile, ChainPastTheImageEndSkipsMissingBlocksAndTruncatedBlockKeepsItsBytes) {
    ImageBuilder img(40);
    const std::size_t slot = img.AddDocument(u"CUT", Letter(u"Rest"));
    const std::uint16_t start = img.StartBlockOf(slot);
    img.SetLink(start, 600);  // past the end of a 40-block image
    img.SetLink(600, static_cast<std::uint16_t>(start + 1));
    const Bytes full = img.Build();
    const fs::path image = Write("cut.img", Bytes(full.begin(), full.begin() + (start + 1) * 256 + 100));
    session.FileListBox1Click(image);
    const ShowReport r = session.lb_imageClick(0);
    ASSERT_TRUE(r.extraction);
    EXPECT_EQ(r.chain.missingBlocks, std::vector<std::uint16_t>{600});
    EXPECT_TRUE(r.chain.partialBlock);
    EXPECT_EQ(r.damage, DamageMark::Chain);
    // The missing block 600 adds nothing to the extracted file, and the cut block adds only its
    // 100 bytes.
    EXPECT_EQ(fs::file_size(r.extraction->target), 2 * 256u + 100u);
}

// An image cut to 500 bytes is still listed, and the problem is logged once, beginning with the
// image's absolute path and ": ".
TEST_F(ShowFile, ShortImageIsLoggedAndListed) {
    ImageBuilder img;
    img.AddDocument(u"PART", Letter(u"x"));
    const fs::path image = Write("short.img", img.BuildTruncated(500));
    session.FileListBox1Click(image);
    ASSERT_EQ(session.Page().memo_convLog.size(), 1u);
    EXPECT_EQ(session.Page().memo_convLog[0].rfind(Utf8ToU16(fs::absolute(image).string()) + u": ", 0), 0u);
    ASSERT_EQ(session.Page().lb_image.size(), 1u);
    EXPECT_EQ(session.Page().lb_image[0].text, u"PART    ");

    // A missing image gives one error box; the list stays visible but empty.
    session.FileListBox1Click(dir / "missing.img");
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_TRUE(session.Page().lb_image_visible);
    EXPECT_TRUE(session.Page().lb_image.empty());
}

// A file named wp1_temp blocks the folder beside the image, so the copy goes to the fallback
// folder without any box, and the file in the way is left as it was.
TEST_F(ShowFile, FolderThatCannotBeMadeMovesTheCopyToTheTemporaryFolderSilently) {
    ImageBuilder img;
    img.AddDocument(u"BRIEF", Letter(u"Alt"));
    const fs::path image = Write("d.img", img.Build());
    Write("wp1_temp", {1});  // a file where the folder would go
    session.SetFallbackFolder(dir / "elsewhere" / "wp1_temp");
    session.FileListBox1Click(image);
    const ShowReport r = session.lb_imageClick(0);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.errors.empty());
    EXPECT_EQ(r.outcome, ShowOutcome::Shown);
    EXPECT_NE(session.Conversion().text.find(u"Alt"), std::u16string::npos);
    ASSERT_TRUE(r.extraction);
    EXPECT_TRUE(r.extraction->created);
    EXPECT_TRUE(r.extraction->fallback);
    EXPECT_EQ(r.extraction->target, dir / "elsewhere" / "wp1_temp" / "d.BRIEF.wp1");
    // The extracted file holds exactly the bytes the image reader returns for slot 0.
    EXPECT_EQ(test::ReadFile(r.extraction->target), ReadImageDocument(*session.Image(), 0).read.bytes);
    EXPECT_EQ(test::ReadFile(dir / "wp1_temp"), Bytes{1});  // the user's file is left alone
}

// Each case first shows BRIEF from a good image, then clicks a file that cannot be listed; none of
// BRIEF may remain on the page, the screen or the buttons.
TEST_F(ShowFile, ImagesThatCannotBeListedDropTheListAndTheShownDocument) {
    ImageBuilder good;
    good.AddDocument(u"BRIEF", Letter(u"Vorher"));
    const fs::path goodImage = Write("good.img", good.Build());
    // Printable names, but hidden flags and start blocks no WP-1 disk has.
    Bytes garbage(4096, 'A');
    // The first 256 bytes cycle through twenty letters, giving printable directory names; the rest
    // stays 'A'.
    for (std::size_t i = 0; i < 256; ++i) garbage[i] = static_cast<std::uint8_t>('A' + i % 20);
    const struct {
        const char* name;
        std::optional<Bytes> bytes;  // none: the file does not exist
        bool answer;                 // to the "list anyway" question
        std::size_t questions, errors;
        bool listed;
    } cases[] = {
        {"empty.img", Bytes{}, true, 0, 1, false},
        {"missing.img", std::nullopt, true, 0, 1, false},
        {"garbage.img", garbage, false, 1, 0, false},
        {"garbage2.img", garbage, true, 1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.questions.clear();
        ui.errors.clear();
        session.FileListBox1Click(goodImage);
        ASSERT_EQ(session.lb_imageClick(0).outcome, ShowOutcome::Shown);
        ASSERT_TRUE(session.Page().documentShown);
        // A case without bytes writes nothing, so its file does not exist when clicked.
        if (c.bytes) Write(c.name, *c.bytes);
        ui.answer = c.answer;
        session.FileListBox1Click(dir / c.name);
        EXPECT_EQ(ui.questions.size(), c.questions);
        EXPECT_EQ(ui.errors.size(), c.errors);
        if (c.errors) {
            EXPECT_NE(ui.errors[0].find(Utf8ToU16(c.name)), std::u16string::npos);
        }
        if (c.questions) {
            // The garbage question must begin with the file's name followed by " does not look
            // like"; only a Yes lists the image.
            EXPECT_EQ(ui.questions[0].rfind(Utf8ToU16(c.name) + u" does not look like", 0), 0u);
        }
        EXPECT_EQ(!session.Page().lb_image.empty(), c.listed);
        EXPECT_EQ(session.Image().has_value(), c.listed);
        // Nothing of BRIEF is left to be shown or saved.
        EXPECT_FALSE(session.Page().documentShown);
        EXPECT_FALSE(session.Page().Button1);
        EXPECT_FALSE(session.Page().Button4);
        EXPECT_EQ(session.Conversion().text.find(u"Vorher"), std::u16string::npos);
        // A cleared screen may hold no lines or a single empty one.
        EXPECT_TRUE(session.Screen().Lines(ScreenPart::Text).empty() ||
                    session.Screen().Lines(ScreenPart::Text) == std::vector<std::u16string>{u""});
        EXPECT_TRUE(session.Page().layout.lb_Layout.empty());
    }
}

// A zero margin or space hides its label, but the caption still shows its template filled with 0.
TEST(LayoutPanel, LabelsShowTheirTemplateAndHideAtZero) {
    const Bytes file = DocumentBuilder().Page(0, 4, 2, 0, 58).FooterLine({}).Build();
    TDocHeader h;
    std::copy_n(file.begin(), kHeaderSize, h.bytes.begin());
    h.bytes[10] = 0xF1;  // F1 F0 is 0xF0F1: no header line
    h.bytes[11] = 0xF0;
    LayoutPanel p;
    ShowHeader(h, p);
    EXPECT_FALSE(p.lb_mtop.visible);
    EXPECT_EQ(p.lb_mtop.caption, u"upper margin 0 lines");
    EXPECT_TRUE(p.lb_mbot.visible);
    EXPECT_EQ(p.lb_mbot.caption, u"lower margin 4 lines");
    EXPECT_EQ(p.lb_btop.caption, u"upper space 2 lines");
    EXPECT_FALSE(p.lb_bbot.visible);
    EXPECT_EQ(p.pn_head, u"Header: 0");
    EXPECT_FALSE(p.pn_head_visible);
    EXPECT_EQ(p.pn_foot, u"Footer: 1");
    EXPECT_TRUE(p.pn_foot_visible);
    EXPECT_EQ(p.lb_left, u"left");
    EXPECT_EQ(p.lb_right, u"right");
}

}  // namespace
}  // namespace wp1
