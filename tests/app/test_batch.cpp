// The window's batch runs and user saves through the Exporter on a real
// ConvertSession: whole image, folder, stand-alone document; the Tools panel's
// labels and messages, cancel, skipping, numbering, write errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>

#include "base/wbasic.h"
#include "batch/ExportName.h"
#include "app/Exporter.h"
#include "app/ConvertSession.h"
#include "support/DocumentBuilder.h"
#include "support/ImageBuilder.h"
#include "support/StreamBuilder.h"
#include "test_export_support.h"

namespace wp1 {
namespace {

namespace fs = std::filesystem;
using test::DocumentBuilder;
using test::ImageBuilder;
using test::StreamBuilder;
using Bytes = std::vector<std::uint8_t>;

// Builds the bytes of one document: a line start, a keyboard switch only when keyboard is nonzero,
// the given text, a soft break, "zweite Zeile" and a paragraph end. The second header line is
// "Seite %1 " and the whole is padded to 256 bytes. This layout is why the text exports below read
// "Seite %1 \r\n<text>\r\nzweite Zeile\r\n\r\n".
Bytes Doc(std::u16string_view text, int keyboard = 0) {
    StreamBuilder s;
    s.LineStart();
    if (keyboard) s.Keyboard(keyboard);
    s.Text(text).SoftBreak().Text(u"zweite Zeile").ParagraphEnd().End();
    return DocumentBuilder()
        .Page(3, 3, 2, 2, 50)
        .HeaderLine(StreamBuilder().Data(), StreamBuilder().Text(u"Seite %1 ").Data())
        .Columns(10, 70, 24)
        .Stream(s.Data())
        .PadTo(256)
        .Build();
}

// Answers yes to every question and keeps each error, so a show or save that asks first goes on.
// onRefresh lets a test act whenever the session redraws the screen.
class YesUi final : public ShowFileUi {
public:
    std::function<void()> onRefresh;
    bool AskYesNo(const std::u16string&) override { return true; }
    void Message(const std::u16string&) override {}
    void Error(const std::u16string& text) override { errors.push_back(text); }
    void RefreshScreen() override {
        if (onRefresh) onRefresh();
    }
    std::vector<std::u16string> errors;
};

// Records messages, errors and progress steps in the order they come, so tests can compare the
// whole list. onProgress runs after the step is stored; it stands in for the window processing
// events at each step, which is where tests tick cancel.
class RecordingExportUi final : public ExportUi {
public:
    std::function<void(const ToolsProgress&)> onProgress;
    void Message(const std::u16string& text) override { messages.push_back(text); }
    void Error(const std::u16string& text) override { errors.push_back(text); }
    void Progress(const ToolsProgress& p) override {
        progress.push_back(p);
        if (onProgress) onProgress(p);
    }
    std::vector<std::u16string> messages, errors;
    std::vector<ToolsProgress> progress;
};

class Batch : public ::testing::Test {
protected:
    // Writes an image into the temporary folder and returns its path. A name starting with "*"
    // becomes a deleted directory row under the rest of the name; every other name becomes a
    // document.
    fs::path Image(const std::string& name, std::initializer_list<std::u16string_view> docs) {
        ImageBuilder img;
        for (const auto d : docs) {
            if (d.starts_with(u"*")) {
                img.AddDeleted(d.substr(1));
            } else {
                // Only names made purely of ASCII letters and digits are used as the document's
                // text; others, such as "WAS?:´", get "Text". The c < 0x7F test also keeps
                // std::isalnum from seeing values outside the unsigned char range.
                const bool plainName = std::all_of(d.begin(), d.end(), [](char16_t c) { return c < 0x7F && std::isalnum(c); });
                img.AddDocument(d, Doc(plainName ? d : u"Text"));
            }
        }
        img.EndDirectory();
        const fs::path file = dir.Path() / name;
        test::WriteFile(file, img.Build());
        return file;
    }

    // Sorted so that comparisons do not depend on the order the directory happens to list its
    // entries.
    static std::vector<std::string> Files(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Members are built in declaration order: options before the host that is given it, then the
    // session and the exporter after everything they take.
    test::TempDir dir;
    ConversionOptions options;
    OptionsHost host{options};
    YesUi showUi;
    RecordingExportUi ui;
    ConvertSession session{host, showUi};
    Exporter exporter{session, host, ui};
};

// Four rows, one of them deleted. Only the three documents are converted: 3 documents times 4
// ticked types gives 12 files. The second BRIEF takes ".1" before its type suffix. In the names,
// "?" and ":" become "_" and "´" becomes "'".
TEST_F(Batch, WholeImageWritesEachTypeWithNumbersAndCountsPlaceholdersInTheTotal) {
    const fs::path image = Image("disk.img", {u"BRIEF", u"*OLD", u"BRIEF", u"WAS?:\u00B4"});
    session.FileListBox1Click(image);
    ASSERT_EQ(session.Page().lb_image.size(), 4u);
    exporter.types.SetAllTypes(true);
    const BatchSummary s = exporter.WholeImageRun();
    EXPECT_TRUE(s.Ok());
    EXPECT_EQ(s.documents, 3u);
    EXPECT_EQ(s.filesWritten, 12u);
    EXPECT_EQ(Files(dir.Path() / "disk"),
              (std::vector<std::string>{"BRIEF.1.F.rtf", "BRIEF.1.F.txt", "BRIEF.1.rtf", "BRIEF.1.txt", "BRIEF.F.rtf",
                                        "BRIEF.F.txt", "BRIEF.rtf", "BRIEF.txt", "WAS__'.F.rtf", "WAS__'.F.txt",
                                        "WAS__'.rtf", "WAS__'.txt"}));
    EXPECT_EQ(exporter.lb_istatus, u"Converted: 3 of 3");  // documents, not the deleted row
    EXPECT_EQ(exporter.lb_allcon, u"All converted Documents: 3");
    EXPECT_EQ(ui.messages, std::vector<std::u16string>{u"We converted 3 documents from this image."});
    // Each converted document makes one progress step; the deleted row makes none.
    ASSERT_EQ(ui.progress.size(), 3u);
    EXPECT_EQ(ui.progress[2].document, 3u);
    EXPECT_EQ(ui.progress[2].rows, 3u);
    const std::string txt = test::ReadAll(dir.Path() / "disk" / "BRIEF.txt");
    EXPECT_EQ(txt, "Seite %1 \r\nBRIEF\r\nzweite Zeile\r\n\r\n");  // the screen's last, empty line too
    // The float text joins the soft-broken line into one: "BRIEF zweite Zeile".
    EXPECT_EQ(test::ReadAll(dir.Path() / "disk" / "BRIEF.F.txt"), "Seite %1 \r\nBRIEF zweite Zeile\r\n\r\n");
    EXPECT_NE(test::ReadAll(dir.Path() / "disk" / "BRIEF.rtf").find("\\pgnstart1\\chpgn"), std::string::npos);

    // A second run keeps adding to the running total and never overwrites.
    exporter.chk_silent = true;
    // Only RTF this time. BRIEF.rtf and BRIEF.1.rtf are already taken, so the first BRIEF gets
    // BRIEF.2.rtf; the running total goes from 3 to 6.
    exporter.types.SetAllTypes(false);
    exporter.types.chk_toR = true;
    exporter.WholeImageRun();
    EXPECT_EQ(exporter.lb_allcon, u"All converted Documents: 6");
    EXPECT_TRUE(fs::exists(dir.Path() / "disk" / "BRIEF.2.rtf"));
    EXPECT_EQ(ui.messages.size(), 1u);  // silent
}

// With no type ticked, both documents are still counted, but no output folder is made.
TEST_F(Batch, NoTypeTickedCountsButWritesNothingAndMakesNoFolder) {
    session.FileListBox1Click(Image("disk.img", {u"A", u"B"}));
    const BatchSummary s = exporter.WholeImageRun();
    EXPECT_EQ(s.documents, 2u);
    EXPECT_EQ(s.filesWritten, 0u);
    EXPECT_FALSE(fs::exists(dir.Path() / "disk"));
    // The box counts what was written, and says why it is nothing.
    EXPECT_EQ(ui.messages, std::vector<std::u16string>{u"We converted 0 documents from this image.\rNo output type "
                                                       u"is ticked, so no file was written."});
}

// The singular is used only for exactly 1; 0 takes the plural.
TEST(FinishBoxes, SayOneOrMany) {
    EXPECT_EQ(ImageFinishedText(1), u"We converted 1 document from this image.");
    EXPECT_EQ(ImageFinishedText(2), u"We converted 2 documents from this image.");
    EXPECT_EQ(FolderFinishedText(1), u"We converted 1 image.");
    EXPECT_EQ(FolderFinishedText(0), u"We converted 0 images.");
}

// The cancel is ticked after document 1. The run then reports one document and no files, and
// leaves no output folder, not even for that first document's files.
TEST_F(Batch, CancelDuringAnImageLeavesNoFolder) {
    session.FileListBox1Click(Image("disk.img", {u"A", u"B", u"C"}));
    exporter.types.SetAllTypes(true);
    // The window processes events at each progress step: "cancel" ticked
    // after the first document.
    ui.onProgress = [&](const ToolsProgress& p) {
        if (p.document == 1) exporter.chk_cancel = true;
    };
    const BatchSummary s = exporter.WholeImageRun();
    EXPECT_TRUE(s.cancelled);
    EXPECT_EQ(s.documents, 1u);
    EXPECT_EQ(s.filesWritten, 0u);
    EXPECT_FALSE(fs::exists(dir.Path() / "disk"));
    // Any directory at all would be a leftover from the cancelled run.
    for (const auto& e : fs::directory_iterator(dir.Path())) EXPECT_FALSE(e.is_directory()) << e.path();
}

// Forty one-document images; cancel is ticked at the first finished image. The run must end with
// at least one but fewer than 40 images done.
TEST_F(Batch, CancelTickedDuringAFolderRunEndsIt) {
    for (int i = 0; i < 40; ++i) Image("d" + std::to_string(i) + ".img", {u"A"});
    exporter.types.chk_toR = true;
    ui.onProgress = [&](const ToolsProgress& p) {
        if (p.imageDone) exporter.chk_cancel = true;
    };
    const BatchSummary s = exporter.FolderRun(dir.Path());
    EXPECT_TRUE(s.cancelled);
    EXPECT_GE(s.images, 1u);
    EXPECT_LT(s.images, 40u);
    EXPECT_TRUE(fs::exists(dir.Path() / "d0" / "A.rtf"));
    // Images finished by other workers before the tick was seen are whole.
    std::size_t folders = 0;
    for (const auto& e : fs::directory_iterator(dir.Path())) {
        if (!e.is_directory()) continue;
        ++folders;
        EXPECT_TRUE(fs::exists(e.path() / "A.rtf")) << e.path();
    }
    EXPECT_LT(folders, 40u);
}

// c.img already has a folder "c", so it is skipped. DISK.IMG is written into "DISK", keeping the
// image name's letter case.
TEST_F(Batch, FolderRunSkipsImagesWithAnOutputFolderInAnyLetterCase) {
    Image("a.img", {u"A"});
    Image("DISK.IMG", {u"D"});
    Image("c.img", {u"C"});
    fs::create_directory(dir.Path() / "c");  // converted before
    exporter.types.chk_toT = true;
    // The label beside the images' bar names the image the bar stands at.
    std::vector<std::u16string> disagreeing;
    ui.onProgress = [&](const ToolsProgress& p) {
        // Checks, at each step that has an image count, that the label reads kIfolderHint filled
        // in with the step's image and image count.
        if (p.images && exporter.lb_ifolder != FormatCounts(kIfolderHint, {p.image, p.images}))
            disagreeing.push_back(exporter.lb_ifolder);
    };
    const BatchSummary first = exporter.FolderRun(dir.Path());
    EXPECT_TRUE(disagreeing.empty()) << U16ToUtf8(disagreeing.front());
    EXPECT_EQ(first.images, 2u);
    EXPECT_EQ(first.imagesSkipped, 1u);
    EXPECT_TRUE(fs::exists(dir.Path() / "DISK" / "D.txt"));
    // The skipped image still advances the label, so it ends at 3 of 3.
    EXPECT_EQ(exporter.lb_ifolder, u"Image 3 of 3");  // the skipped image counts towards the end
    EXPECT_EQ(exporter.lb_allcon, u"All converted Documents: 2");
    // One box for the folder, none for each image.
    EXPECT_EQ(ui.messages, (std::vector<std::u16string>{u"We converted 2 images."}));

    // Every image now has its folder, so all three are skipped and no numbered file appears.
    const BatchSummary second = exporter.FolderRun(dir.Path());
    EXPECT_EQ(second.images, 0u);
    EXPECT_EQ(second.imagesSkipped, 3u);
    EXPECT_FALSE(fs::exists(dir.Path() / "DISK" / "D.1.txt"));
    EXPECT_EQ(ui.messages.back(), u"We converted 0 images.");

    // With skipping off, DISK is converted again; D.txt is taken, so the new file is D.1.txt.
    exporter.chk_convSkip = false;  // "but skip yet existing" unticked: converted again, numbered
    exporter.FolderRun(dir.Path());
    EXPECT_TRUE(fs::exists(dir.Path() / "DISK" / "D.1.txt"));
}

TEST_F(Batch, FolderRunWithNoTypeTickedMakesNoFolders) {
    Image("a.img", {u"A"});
    Image("b.img", {u"B"});
    // Nothing written is nothing converted.
    EXPECT_EQ(exporter.FolderRun(dir.Path()).images, 0u);
    EXPECT_EQ(ui.messages, std::vector<std::u16string>{u"We converted 0 images."});
    EXPECT_EQ(exporter.lb_allcon, u"All converted Documents: 0");
    EXPECT_FALSE(fs::exists(dir.Path() / "a"));
    EXPECT_FALSE(fs::exists(dir.Path() / "b"));
}

TEST_F(Batch, FolderWithoutImages) {
    const BatchSummary s = exporter.FolderRun(dir.Path());
    EXPECT_TRUE(s.Ok());
    EXPECT_EQ(ui.messages, std::vector<std::u16string>{u"We converted 0 images."});
}

// Without a selected image, the run is refused and says so in one message.
TEST_F(Batch, RefusalWithoutAnImage) {
    EXPECT_TRUE(exporter.WholeImageRun().refused);
    EXPECT_EQ(ui.messages, std::vector<std::u16string>{std::u16string(kSelectImageFirst)});
}

// A plain file named "a" sits where image a's output folder would go, and skipping is unticked.
// The one error names that path and is shown through the UI. Image b is still converted, and the
// file is left as it was.
TEST_F(Batch, UnwritableOutputIsReportedWithItsPathAndTheRunGoesOn) {
    Image("a.img", {u"A"});
    Image("b.img", {u"B"});
    test::WriteAll(dir.Path() / "a", "in the way");  // a file where a's folder belongs
    exporter.types.chk_toR = true;
    exporter.chk_convSkip = false;
    const BatchSummary s = exporter.FolderRun(dir.Path());
    ASSERT_EQ(s.errors.size(), 1u) << U16ToUtf8(s.errors.front());
    EXPECT_NE(U16ToUtf8(s.errors[0]).find((dir.Path() / "a").string()), std::string::npos);
    EXPECT_EQ(ui.errors, s.errors);
    EXPECT_TRUE(fs::exists(dir.Path() / "b" / "B.rtf"));
    EXPECT_EQ(test::ReadAll(dir.Path() / "a"), "in the way");
}

// A.rtf and every number from 1 to kMaxExportNumber are taken, so A has no free name. A is still
// counted among the 2 documents but reported as not saved, while B is written as B.rtf.
TEST_F(Batch, EveryNumberTakenReportsTheDocumentAsNotSaved) {
    session.FileListBox1Click(Image("disk.img", {u"A", u"B"}));
    fs::create_directory(dir.Path() / "disk");
    test::WriteAll(dir.Path() / "disk" / "A.rtf", "x");
    for (unsigned n = 1; n <= kMaxExportNumber; ++n) test::WriteAll(dir.Path() / "disk" / ("A." + std::to_string(n) + ".rtf"), "x");
    exporter.types.chk_toR = true;
    const BatchSummary s = exporter.WholeImageRun();
    ASSERT_EQ(s.errors.size(), 1u) << U16ToUtf8(s.errors.front());
    EXPECT_NE(s.errors[0].find(u"not saved"), std::u16string::npos);
    EXPECT_EQ(s.documents, 2u);
    EXPECT_TRUE(fs::exists(dir.Path() / "disk" / "B.rtf"));
}

// A save before a document row is clicked is refused. Afterwards the proposed name is the
// document's name.
TEST_F(Batch, UserSaveOfAListedDocument) {
    session.FileListBox1Click(Image("disk.img", {u"BRIEF"}));
    EXPECT_EQ(exporter.BeginUserSave(SaveSender::Button1).refusal, std::u16string(kSelectDocumentFirst));
    session.lb_imageClick(0);
    exporter.types.SetAllTypes(true);
    const UserSaveStart start = exporter.BeginUserSave(SaveSender::Button1);
    EXPECT_FALSE(start.refusal);
    // "All types" counts as none ticked for this save; the boxes stay.
    EXPECT_TRUE(exporter.types.CheckBox2);
    EXPECT_TRUE(exporter.types.chk_toRF);
    EXPECT_EQ(start.proposedName, u"BRIEF");
    EXPECT_FALSE(start.advancedInfo);
    const fs::path chosen = dir.Path() / "mine.rtf";
    // The chosen name's extension follows the dialog's filter: "mine.rtf" chosen under the text
    // filter becomes "mine.txt".
    EXPECT_EQ(exporter.UserSaveTarget(chosen, kFilterText), dir.Path() / "mine.txt");
    const SaveOutcome done = exporter.FinishUserSave(chosen, kFilterText, true);
    EXPECT_TRUE(done.written);
    EXPECT_EQ(done.file, dir.Path() / "mine.txt");

    // "save floattext": float RTF under ".F.rtf"; the image's output folder
    // is only proposed, not made.
    exporter.Button4Click();
    EXPECT_EQ(exporter.FloatFolder(), dir.Path() / "disk");
    EXPECT_FALSE(fs::exists(dir.Path() / "disk"));
    exporter.BeginUserSave(SaveSender::Button4);
    // The last argument agrees to replacing an existing file. Here it is false, yet the file is
    // written because mine.F.rtf did not exist yet. At the next call it does exist, so nothing is
    // written and the error names the file.
    const SaveOutcome f = exporter.FinishUserSave(chosen, exporter.SaveDialog1.FilterIndex, false);
    EXPECT_EQ(f.file, dir.Path() / "mine.F.rtf");
    EXPECT_TRUE(f.written);
    const SaveOutcome again = exporter.FinishUserSave(chosen, kFilterRtf, false);  // not agreed: left alone
    EXPECT_FALSE(again.written);
    EXPECT_NE(U16ToUtf8(again.error).find("mine.F.rtf"), std::string::npos);
}

// A document file shown on its own can be saved, with its file stem "LETTER" as the proposed name.
// DocumentRun writes into the given folder "out", creating it.
TEST_F(Batch, StandAloneDocumentCanBeSavedAndConverted) {
    const fs::path doc = dir.Path() / "LETTER.wp1";
    test::WriteFile(doc, Doc(u"Hallo"));
    const ShowReport shown = session.FileListBox1Click(doc);
    ASSERT_EQ(shown.outcome, ShowOutcome::Shown);
    const UserSaveStart start = exporter.BeginUserSave(SaveSender::Button1);
    ASSERT_FALSE(start.refusal);
    EXPECT_EQ(start.proposedName, u"LETTER");
    EXPECT_TRUE(exporter.FinishUserSave(dir.Path() / "LETTER.rtf", kFilterRtf, true).written);

    exporter.types.chk_toT = true;
    const BatchSummary s = exporter.DocumentRun(doc, dir.Path() / "out");
    EXPECT_TRUE(s.Ok());
    EXPECT_EQ(test::ReadAll(dir.Path() / "out" / "LETTER.txt"), "Seite %1 \r\nHallo\r\nzweite Zeile\r\n\r\n");
}

// Keyboard 3 in the first document sets advancedInfo. The next document is converted afresh, so
// the flag does not carry over to it.
TEST_F(Batch, AdvancedCharactersInformOnlyForTheDocumentThatHasThem) {
    const fs::path greek = dir.Path() / "G.wp1";
    test::WriteFile(greek, Doc(u"abc", 3));
    session.FileListBox1Click(greek);
    EXPECT_TRUE(exporter.BeginUserSave(SaveSender::Button1).advancedInfo);
    // The next document starts with a converter of its own: no keyboard III.
    const fs::path plain = dir.Path() / "P.wp1";
    test::WriteFile(plain, Doc(u"abc"));
    session.FileListBox1Click(plain);
    EXPECT_FALSE(exporter.BeginUserSave(SaveSender::Button1).advancedInfo);
}

}  // namespace
}  // namespace wp1
