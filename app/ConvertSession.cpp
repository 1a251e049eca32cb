/*
 * Drives the Convert page: a file chosen in the list sets the buttons and Label1, then either
 * lists a disk image's documents (btn_imageClick) or shows a document file at once
 * (btn_ConvertClick), and a click on a list row stores that row's trimmed name and slot and shows
 * it. btn_ConvertClick reads the document from the held image_ by slot or from a stand-alone file,
 * writes a copy of an image document to disk, asks before converting a damaged one and replaces
 * shown_ with the screen conversion, carrying the screen fonts over. ClearList and DropShown run
 * whenever the selection moves away, so an old list row or document does not outlive its file.
 * Questions and errors go through ShowFileUi, and each show returns a ShowReport.
 */
#include "app/ConvertSession.h"

#include <cerrno>
#include <optional>
#include <system_error>

#include "base/FileIo.h"
#include "base/PathText.h"
#include "base/wbasic.h"
#include "batch/ExportName.h"
#include "batch/OutputFile.h"
#include "image/ImageDocuments.h"

namespace wp1 {

namespace {

// Builds the "PATH: reason" line for the conversion log: the path's text, a colon and a blank,
// then the reason converted from UTF-8.
std::u16string ErrorText(const std::filesystem::path& p, const std::string& reason) {
    return TextOfPath(p) + u": " + Utf8ToU16(reason);
}

}  // namespace

namespace {

// Only the first "%d" is replaced; a template without one comes back unchanged. Example: "upper
// margin %d lines" with 3 becomes "upper margin 3 lines". The digits are ASCII, so each char
// widens directly to a char16_t.
std::u16string FormatCount(std::u16string_view tmpl, unsigned value) {
    std::u16string out(tmpl);
    const auto at = out.find(u"%d");
    if (at != std::u16string::npos) {
        const std::string digits = std::to_string(value);
        out.replace(at, 2, std::u16string(digits.begin(), digits.end()));
    }
    return out;
}

void ShowLine(LayoutLabel& label, unsigned value) {
    label.caption = FormatCount(label.hint, value);
    // A zero value hides the label, but its caption is still set, e.g. "lower space 0 lines".
    label.visible = value > 0;
}

}  // namespace

void ShowHeader(const TDocHeader& header, LayoutPanel& panel) {
    ShowLine(panel.lb_mtop, header.MarginTop());
    ShowLine(panel.lb_mbot, header.MarginBottom());
    ShowLine(panel.lb_btop, header.SpaceTop());
    ShowLine(panel.lb_bbot, header.SpaceBottom());
    // The header and footer panels show "1" or "0" and are visible only when the header has that
    // line.
    panel.pn_head = header.HasHeaderLine() ? u"Header: 1" : u"Header: 0";
    panel.pn_head_visible = header.HasHeaderLine();
    panel.pn_foot = header.HasFooterLine() ? u"Footer: 1" : u"Footer: 0";
    panel.pn_foot_visible = header.HasFooterLine();
}

std::u16string HeaderQuestion(std::u16string_view name) {
    return u"Document \"" + std::u16string(name) +
           u"\" is corrupt.\rBut we could try to convert. Maybe the converter hangs or crashes...\r\r - Should we try?";
}

std::u16string NotWp1Question(const std::filesystem::path& image, const std::string& verdict) {
    return TextOfPath(image.filename()) + u" " + Utf8ToU16(verdict) + u".\rList its directory anyway?";
}

std::u16string NotListedMessage(const std::string& reason) {
    return Utf8ToU16(reason) + u"\rNo documents are listed.";
}

ConvertSession::ConvertSession(const ConverterHost& host, ShowFileUi& ui) : host_(host), ui_(ui) {}

ShowReport ConvertSession::FileListBox1Click(const std::filesystem::path& file) {
    page_.selectedFile = file;
    const std::string ext = FileExtension(file);
    // Both extensions are compared without regard to case: DOC.WP1 is a
    // document like doc.wp1.
    const bool image = HasExtension(file, ".img");
    const bool document = HasExtension(file, ".wp1");
    // A file without an extension may also be shown as a document; its label only says it may be
    // one.
    page_.btn_Convert = document || ext.empty();
    page_.btn_image = image;
    // A file with any other extension leaves Label1 as it was.
    if (image)
        page_.Label1 = kLabelImage;
    else if (ext.empty())
        page_.Label1 = kLabelMaybeDocument;
    else if (document)
        page_.Label1 = kLabelDocument;

    // An image is only listed here, so the report stays NotRun until a row is clicked.
    if (page_.btn_image) {
        btn_imageClick();
        return {};
    }
    // Any file that is not an image drops the image listed before, together with its list.
    image_.reset();
    page_.lb_image_visible = false;
    ClearList();
    if (page_.btn_Convert) return btn_ConvertClick();
    // Neither image nor document: whatever was shown is dropped.
    DropShown();
    return {};
}

// The list, its selection and the chosen name and slot are cleared together; without a slot,
// btn_ConvertClick returns early for an image.
void ConvertSession::ClearList() {
    page_.lb_image.clear();
    page_.lb_image_itemIndex = -1;
    page_.lb_image_hint.clear();
    page_.selectedName.clear();
    page_.selectedSlot.reset();
}

void ConvertSession::DropShown() {
    // Nothing of the document shown before may stay on the screen or reach
    // a save: a fresh, empty document takes its place.
    const FontNames fonts = shown_.screen.fonts;
    // Resetting shown_ would also reset the screen fonts, so they are saved first and put back
    // afterwards.
    shown_ = ConvertedDocument{};
    shown_.screen.fonts = fonts;
    for (ScreenPart part : {ScreenPart::Text, ScreenPart::HeaderLine, ScreenPart::FooterLine, ScreenPart::Preview})
        shown_.screen.Clear(part);
    page_.layout = LayoutPanel{};
    page_.Button1 = false;
    page_.Button4 = false;
    page_.documentShown = false;
    ui_.ClearScreen();
}

void ConvertSession::btn_imageClick() {
    // Runs only for an ".img" file; otherwise the list and shown document are kept.
    if (!HasExtension(page_.selectedFile, ".img")) return;
    page_.lb_image_visible = true;
    ClearList();
    // The list and the shown document are cleared before loading, so each failure below leaves an
    // empty list; image_ is reset on each failure, so only a listable image stays loaded.
    DropShown();
    LoadedImage loaded = LoadDiskImage(page_.selectedFile);
    image_ = std::move(loaded.image);
    if (!image_) {
        ui_.Error(NotListedMessage(loaded.error));
        return;
    }
    ImageDocuments docs = ReadImageDocuments(*image_);
    // An image without documents is reported with its path and then dropped.
    if (docs.verdict.empty) {
        ui_.Error(NotListedMessage(U16ToUtf8(TextOfPath(page_.selectedFile)) + ": " + docs.verdict.Text()));
        image_.reset();
        return;
    }
    if (docs.refused) {
        // A disk that does not look like WP-1 is listed only after a Yes, read again with the
        // option set.
        if (!ui_.AskYesNo(NotWp1Question(page_.selectedFile, docs.verdict.Text()))) {
            image_.reset();
            return;
        }
        docs = ReadImageDocuments(*image_, {true});
    }
    // A short directory is logged with the absolute path, or with the given path when absolute()
    // fails; the list still shows what was read.
    if (!image_->DirectoryComplete()) {
        std::error_code ec;
        const auto full = std::filesystem::absolute(page_.selectedFile, ec);
        page_.memo_convLog.push_back(ErrorText(ec ? page_.selectedFile : full, ShortDirectoryNote(*image_)));
    }
    page_.lb_image = std::move(docs.rows);
}

ShowReport ConvertSession::lb_imageClick(int row) {
    // An out-of-range row changes nothing and returns a NotRun report.
    if (row < 0 || static_cast<std::size_t>(row) >= page_.lb_image.size()) return {};
    page_.lb_image_itemIndex = row;
    const DocumentRow& chosen = page_.lb_image[static_cast<std::size_t>(row)];
    page_.lb_image_hint = chosen.text;
    // A row whose text starts with '*' is not a document: show file is disabled, its slot
    // forgotten and the shown document dropped.
    if (!chosen.text.empty() && chosen.text.front() == u'*') {
        page_.btn_Convert = false;
        page_.selectedSlot.reset();
        DropShown();
        return {};
    }
    page_.btn_Convert = true;
    page_.selectedName = TrimBlanks(chosen.text);
    page_.selectedSlot = chosen.slot;
    // Both save buttons are enabled before the show is run.
    page_.Button1 = true;
    page_.Button4 = true;
    return btn_ConvertClick();
}

// Returns the page to its starting state; the conversion log and the screen fonts are kept, and
// Label1 comes from a default ConvertPage.
void ConvertSession::Forget() {
    image_.reset();
    const ConvertPage fresh;
    page_.selectedFile.clear();
    page_.btn_Convert = false;
    page_.btn_image = false;
    page_.Label1 = fresh.Label1;
    page_.lb_image_visible = false;
    ClearList();
    DropShown();
}

// Example: /disks/a.img gives /disks/wp1_temp.
std::filesystem::path ConvertSession::ExtractionFolder() const { return page_.selectedFile.parent_path() / "wp1_temp"; }

std::filesystem::path ConvertSession::FallbackFolder() const {
    if (!fallbackFolder_.empty()) return fallbackFolder_;
    std::error_code ec;
    const std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    // When the temporary folder cannot be found, "./wp1_temp" is used instead.
    return (ec ? std::filesystem::path(".") : tmp) / "wp1_temp";
}

namespace {

// code receives 0 on success, the errno left by the write, or EACCES when the write failed without
// setting errno. A folder that cannot be created returns its message as both texts of the result.
WriteResult WriteInto(const std::filesystem::path& folder, const std::filesystem::path& target,
                      const std::vector<std::uint8_t>& bytes, int& code) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        code = ec.value();
        return WriteResult{false, ec.message(), ec.message()};
    }
    // Cleared first so a stale errno from an earlier call is not reported.
    errno = 0;
    const WriteResult w =
        ReplaceFile(target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    code = w.ok ? 0 : (errno != 0 ? errno : EACCES);
    return w;
}

}  // namespace

void ConvertSession::WriteExtraction(ShowReport& report, const std::vector<std::uint8_t>& bytes) {
    // The window keeps a copy of the shown document beside the image. The
    // document itself is read from memory, so a folder that cannot be
    // written (a write-protected disk, a read-only share) only moves the
    // copy to the temporary folder; nobody needs to be told.
    ExtractReport& ex = report.extraction.emplace();
    const std::filesystem::path name = ExtractionFileName(page_.selectedFile, page_.selectedName);
    ex.target = ExtractionFolder() / name;
    // On failure, the first attempt's code and message stay in ex even when the fallback succeeds.
    WriteResult w = WriteInto(ExtractionFolder(), ex.target, bytes, ex.createError);
    if (!w.ok) {
        ex.createMessage = w.error;
        const std::filesystem::path fallback = FallbackFolder();
        const std::filesystem::path target = fallback / name;
        int code = 0;
        // The fallback's own error code is not kept; created stays false only when both writes
        // fail.
        if (WriteInto(fallback, target, bytes, code).ok) {
            ex.target = target;
            ex.fallback = true;
            w.ok = true;
        }
    }
    ex.created = w.ok;
}

std::u16string ConvertSession::DocumentNameForQuestion() const {
    const int row = page_.lb_image_itemIndex;
    // A row of an image names the document by its trimmed row text.
    if (page_.btn_image && row >= 0 && static_cast<std::size_t>(row) < page_.lb_image.size())
        return TrimBlanks(page_.lb_image[static_cast<std::size_t>(row)].text);
    // A stand-alone document: no row is selected, so it is named by its file.
    return TextOfPath(page_.selectedFile.filename());
}

ShowReport ConvertSession::btn_ConvertClick() {
    ShowReport report;
    // An image without a chosen row returns NotRun.
    if (page_.btn_image && !page_.selectedSlot) return report;  // no document row chosen yet
    if (page_.selectedFile.empty()) return report;
    ui_.ApplyScreenFont();
    report.document = page_.selectedFile;

    Document document;
    std::optional<DocumentBytes> chain;  // a document of an image: how its chain was read
    std::u16string name, image;
    if (page_.btn_image) {
        // The image could not be loaded when listed: it is loaded again only for its error text,
        // and the show fails.
        if (!image_) {
            report.outcome = ShowOutcome::Failed;
            LoadedImage loaded = LoadDiskImage(page_.selectedFile);
            report.error = Utf8ToU16(loaded.error);
            ui_.Error(report.error);
            return report;
        }
        // Every row of the list can be shown, also one whose entry a folder
        // run would leave out.
        const ImageDocuments docs = ReadImageDocuments(*image_, {true});
        const ImageDocument* chosen = docs.OfSlot(*page_.selectedSlot);
        // A slot no longer found in the re-read directory returns NotRun.
        if (!chosen) return report;
        ImageDocument read = *chosen;
        // The copy is written before any question, so it exists even when the user declines.
        WriteExtraction(report, read.read.bytes);
        const ChainDamage& d = read.read.damage;
        // A chain cycle or a partial block marks Chain; an incomplete header below overrides it
        // with Header, and its question is asked instead.
        if (d.cycle || d.partialBlock) report.damage = DamageMark::Chain;
        report.chain = d;
        report.chainBlocks = read.read.blocks.size();
        report.read = std::move(read.outcome);
        document = std::move(read.document);
        name = read.name;
        image = page_.selectedFile.filename().u16string();
        chain = std::move(read.read);
    } else {
        LoadedDocument loaded = LoadDocumentFile(page_.selectedFile);
        if (!loaded.document) {
            // A stand-alone file that cannot be loaded clears only the text part of the screen.
            shown_.screen.Clear(ScreenPart::Text);
            report.outcome = ShowOutcome::Failed;
            report.error = Utf8ToU16(loaded.error);
            ui_.Error(report.error);
            return report;
        }
        report.read = DocumentDamage(*loaded.document);
        document = std::move(*loaded.document);
        name = page_.selectedFile.stem().u16string();
    }

    if (!document.HeaderComplete()) {
        // Only the text part is cleared before the question; on No the other parts stay as they
        // were.
        shown_.screen.Clear(ScreenPart::Text);
        report.damage = DamageMark::Header;
    }
    if (report.damage != DamageMark::None) {
        const std::u16string question =
            report.damage == DamageMark::Header ? HeaderQuestion(DocumentNameForQuestion()) : kChainQuestion;
        if (!ui_.AskYesNo(question)) {
            report.outcome = ShowOutcome::Declined;
            return report;
        }
    }

    // The panel is reset before ShowHeader, so the side labels start from their defaults; the
    // summary is then taken from the new conversion.
    page_.layout = LayoutPanel{};
    ShowHeader(document.header, page_.layout);
    const FontNames fonts = shown_.screen.fonts;
    // The chain is passed only for a document of an image; a stand-alone file passes null.
    shown_ = ConvertForScreen(std::move(document), OptionsOf(host_), fonts, true, chain ? &*chain : nullptr);
    shown_.name = std::move(name);
    shown_.image = std::move(image);
    page_.layout.lb_Layout = shown_.layout.text;
    page_.documentShown = true;
    ui_.RefreshScreen();
    report.outcome = ShowOutcome::Shown;
    return report;
}

}  // namespace wp1
