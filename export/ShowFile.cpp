/*
 * Lets a user show a file on the screen: picking a file either lists a disk image's documents or
 * converts a stand-alone document at once. Picking an image row copies that document's block chain
 * into a file in an extraction folder and converts that file. ConvertSession keeps the page state
 * (selected file, row, slot, name, buttons), the directory read from the image, the document
 * header and the text buffer, so btn_imageClick must fill directory_ and lb_image before
 * lb_imageClick can pick a row. btn_ConvertClick reads the header, asks before going on with a
 * damaged header or chain, reads the text stream, then converts text, header line, footer line and
 * preview and shows the layout summary. Results and failures come back in ShowReport and
 * ExtractReport and through ui_.
 */
#include "export/ShowFile.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>

#include "base/wbasic.h"
#include "base/FileIo.h"

namespace wp1 {

namespace {

std::u16string Num(long long v) { return U16(std::to_string(v)); }

std::u16string PathText(const std::filesystem::path& p) { return Utf8ToU16(PathUtf8(p)); }

// Every error message here has the form "PATH: reason".
std::u16string ErrorText(const std::filesystem::path& p, const std::string& reason) {
    return PathText(p) + u": " + Utf8ToU16(reason);
}

}  // namespace

std::u16string HeaderQuestion(std::u16string_view name) {
    return u"Document \"" + std::u16string(name) +
           u"\" is corrupt.\rBut we could try to convert. Maybe the converter hang or crash...\r\r - Should we try?";
}

std::u16string AccessErrorMessage(int code) {
    return u"Access error " + Num(code) +
           u" - can''t create exportfile from diskimage.\rMaybe the folder is write-protected?";
}

// Path separators, control characters and DEL become '_'. A name made only of dots becomes as many
// underscores, and an empty name (all_of holds for it) becomes one: ".." gives "__", "" gives "_".
std::u16string SafeDocumentName(std::u16string_view trimmedName) {
    std::u16string name(trimmedName);
    for (char16_t& c : name)
        if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F) c = u'_';
    if (std::all_of(name.begin(), name.end(), [](char16_t c) { return c == u'.'; }))
        name.assign(std::max<std::size_t>(name.size(), 1), u'_');
    return name;
}

// The last four characters of the image's name are dropped whatever they are, so "disk1.img" with
// "LETTER" gives "disk1.LETTER.wp1". A name shorter than four characters leaves only
// ".LETTER.wp1". The replacement then covers the whole name, the image part included.
std::filesystem::path ExtractionFileName(const std::filesystem::path& image, std::u16string_view documentName) {
    std::u16string imageName = Utf8ToU16(PathUtf8(image.filename()));
    imageName.resize(imageName.size() >= 4 ? imageName.size() - 4 : 0);  // drop ".img"
    std::u16string name = imageName + u"." + SafeDocumentName(documentName) + u".wp1";
    ReplaceChars(CharSet{u'*', u'+', u';', u'<', u'>', u'?'}, u'_', name);
    return std::filesystem::path(name);
}

ExtractReport ExtractDocument(const std::filesystem::path& image, const TDirectory& dir, std::size_t slot,
                              const std::filesystem::path& target) {
    ExtractReport r;
    r.target = target;
    // errno is cleared so that a stale value is not reported; ENOENT and EACCES stand in when the
    // stream sets none.
    errno = 0;
    std::ifstream in(image, std::ios::binary);
    if (!in) {
        r.imageError = OsMessage(errno != 0 ? errno : ENOENT);
        return r;
    }
    r.imageOpened = true;
    in.seekg(0, std::ios::end);
    // tellg gives -1 when it fails; clamped to 0, every block of the chain then counts as missing.
    const auto imageSize = static_cast<std::uint64_t>(std::max<std::streamoff>(in.tellg(), 0));

    errno = 0;
    // The target is created, and truncated, before the chain is walked, so a failed walk can still
    // leave a short file behind.
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) {
        r.createError = errno != 0 ? errno : EACCES;
        r.createMessage = OsMessage(r.createError);
        return r;
    }
    r.created = true;

    const Chain chain = ChainWalk(dir, slot);
    r.blocks = chain.blocks;
    r.cycle = chain.cycle;
    TBlock block{};
    for (std::uint16_t n : chain.blocks) {
        // Blocks are numbered from 1: block 1 starts at offset 0, block 3 two blocks further on.
        const std::uint64_t at = (std::uint64_t{n} - 1) * kBlockSize;
        if (at >= imageSize) {
            r.missingBlocks.push_back(n);  // yields no bytes; its link was followed all the same
            continue;
        }
        // A short read before this one set eof and fail, and the seek would fail while they stay
        // set.
        in.clear();
        in.seekg(static_cast<std::streamoff>(at));
        in.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(block.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        // The offset lies inside the image here, so reading nothing means the read failed.
        if (in.bad() || got == 0) {
            r.ioError = true;
            r.ioMessage = OsMessage(errno != 0 ? errno : EIO);
            break;
        }
        // The image may end inside this block: keep the bytes it has.
        if (got < block.size()) r.partialBlock = true;
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(got));
        if (!out) {
            r.ioError = true;
            r.ioMessage = OsMessage(errno != 0 ? errno : EIO);
            break;
        }
        ++r.blocksWritten;
    }
    // Closing flushes the file, so a write error can first show here; it is reported only when no
    // earlier error was.
    out.close();
    if (!out && !r.ioError) {
        r.ioError = true;
        r.ioMessage = OsMessage(errno != 0 ? errno : EIO);
    }
    return r;
}

ConvertSession::ConvertSession(const ConverterHost& host, ShowFileUi& ui) : ui_(ui), converter_(host) {}

// A file with no extension counts as a possible document and is converted at once. A file with any
// other extension gets neither button, and Label1 keeps its earlier text. An image only lists its
// documents and returns an empty report.
ShowReport ConvertSession::FileListBox1Click(const std::filesystem::path& file) {
    page_.selectedFile = file;
    const std::string ext = FileExtension(file);
    // Both extensions are compared without regard to case: DOC.WP1 is a
    // document like doc.wp1.
    const bool image = HasExtension(file, ".img");
    const bool document = HasExtension(file, ".wp1");
    page_.btn_Convert = document || ext.empty();
    page_.btn_image = image;
    if (image)
        page_.Label1 = kLabelImage;
    else if (ext.empty())
        page_.Label1 = kLabelMaybeDocument;
    else if (document)
        page_.Label1 = kLabelDocument;

    if (page_.btn_image) {
        btn_imageClick();
        return {};
    }
    page_.lb_image_visible = false;
    page_.lb_image.clear();
    page_.lb_image_itemIndex = -1;
    if (page_.btn_Convert) return btn_ConvertClick();
    return {};
}

// The list is cleared first, so a directory that cannot be read leaves an empty but visible list.
// A read in part still lists the rows read, and the log names the absolute path when one can be
// formed.
void ConvertSession::btn_imageClick() {
    if (!HasExtension(page_.selectedFile, ".img")) return;
    page_.lb_image_visible = true;
    page_.lb_image.clear();
    page_.lb_image_itemIndex = -1;
    const DirectoryRead read = ReadDirectory(page_.selectedFile, directory_);
    if (!read.opened) {
        ui_.Error(ErrorText(page_.selectedFile, read.error));
        return;
    }
    if (!read.Complete()) {
        std::error_code ec;
        const auto full = std::filesystem::absolute(page_.selectedFile, ec);
        page_.memo_convLog.push_back(ErrorText(ec ? page_.selectedFile : full, read.error));
    }
    page_.lb_image = ListDirectory(directory_);
}

// Rows out of range are ignored. Rows whose text begins with '*' cannot be converted and only
// disable Convert. Any other row becomes the selection, and memo_skips is cleared before it is
// converted.
ShowReport ConvertSession::lb_imageClick(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= page_.lb_image.size()) return {};
    page_.lb_image_itemIndex = row;
    const DocumentRow& chosen = page_.lb_image[static_cast<std::size_t>(row)];
    page_.lb_image_hint = chosen.text;
    if (!chosen.text.empty() && chosen.text.front() == u'*') {
        page_.btn_Convert = false;
        return {};
    }
    page_.btn_Convert = true;
    page_.selectedName = TrimBlanks(chosen.text);
    page_.selectedSlot = chosen.slot;
    page_.Button1 = true;
    page_.Button4 = true;
    converter_.memo_skips.Clear();
    return btn_ConvertClick();
}

// Unless extractFolder_ is set, extractions go to "wp1_temp" beside the image.
std::filesystem::path ConvertSession::ExtractionFolder() const {
    if (extractFolder_) return *extractFolder_;
    return page_.selectedFile.parent_path() / "wp1_temp";
}

std::filesystem::path ConvertSession::ExtractionTarget(std::size_t row) const {
    // A row out of range gives an empty name, which SafeDocumentName turns into "_".
    const std::u16string name = row < page_.lb_image.size() ? TrimBlanks(page_.lb_image[row].text) : u"";
    return ExtractionFolder() / ExtractionFileName(page_.selectedFile, name);
}

ExtractReport ConvertSession::ExtractRow(std::size_t row, const std::optional<std::filesystem::path>& target) {
    ExtractReport r;
    // A row with no slot gives a default report: nothing opened, nothing created.
    if (row >= page_.lb_image.size() || !page_.lb_image[row].slot) return r;
    const std::filesystem::path to = target ? *target : ExtractionTarget(row);
    std::error_code ec;
    // A failure here is left for ExtractDocument, which reports that the target could not be
    // created.
    std::filesystem::create_directories(to.parent_path(), ec);
    return ExtractDocument(page_.selectedFile, directory_, *page_.lb_image[row].slot, to);
}

// Returns false only when the image cannot be opened. The report's outcome is then Failed;
// otherwise conversion goes on with the extraction's path in document.
bool ConvertSession::ExtractTo(ShowReport& report, std::filesystem::path& document) {
    const std::filesystem::path folder = ExtractionFolder();
    document = folder / ExtractionFileName(page_.selectedFile, page_.selectedName);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        // Without the folder nothing is extracted; an earlier extraction of the
        // same name is read if one exists.
        report.extraction = ExtractReport{};
        report.extraction->target = document;
        report.extraction->imageOpened = true;
        report.extraction->createError = ec.value();
        report.extraction->createMessage = ec.message();
        ui_.Message(AccessErrorMessage(ec.value()));
        return true;
    }
    report.extraction = ExtractDocument(page_.selectedFile, directory_, *page_.selectedSlot, document);
    const ExtractReport& ex = *report.extraction;
    if (!ex.imageOpened) {
        report.outcome = ShowOutcome::Failed;
        report.error = ErrorText(page_.selectedFile, ex.imageError);
        ui_.Error(report.error);
        return false;
    }
    if (!ex.created) ui_.Message(AccessErrorMessage(ex.createError));
    // A damaged chain makes btn_ConvertClick ask before converting.
    if (ex.ChainDamaged()) report.damage = DamageMark::Chain;
    return true;
}

std::u16string ConvertSession::DocumentNameForQuestion() const {
    const int row = page_.lb_image_itemIndex;
    if (page_.btn_image && row >= 0 && static_cast<std::size_t>(row) < page_.lb_image.size())
        return TrimBlanks(page_.lb_image[static_cast<std::size_t>(row)].text);
    // A stand-alone document: no row is selected, so it is named by its file.
    return Utf8ToU16(PathUtf8(page_.selectedFile.filename()));
}

// Every return before ConvertAndDisplay leaves the screen's text, header and footer untouched,
// except that a header read in part or not opened clears the text part first.
ShowReport ConvertSession::btn_ConvertClick() {
    ShowReport report;
    if (page_.btn_image && !page_.selectedSlot) return report;  // no document row chosen yet
    if (page_.selectedFile.empty()) return report;
    ui_.ApplyScreenFont();

    std::filesystem::path document = page_.selectedFile;
    if (page_.btn_image && !ExtractTo(report, document)) return report;
    report.document = document;

    report.header = ReadHeader(document, header_);
    if (!report.header.opened) {
        screen_.Clear(ScreenPart::Text);
        report.outcome = ShowOutcome::Failed;
        report.error = ErrorText(document, report.header.error);
        ui_.Error(report.error);
        return report;
    }
    if (!report.header.Complete()) {
        screen_.Clear(ScreenPart::Text);
        // This overrides a Chain mark from ExtractTo, so only the header question is asked.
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

    ShowHeader(header_, page_.layout);
    converter_.ClearGutters();
    // The tab area of the header sets the converter's tab stops and gives the buffer that the text
    // stream is read into.
    textBuffer_ = ParseTabArea(header_, converter_.State.TabStops);
    report.stream = ReadTextStream(document, textBuffer_);
    switch (report.stream.status) {
    case StreamRead::Empty: page_.layout.lb_Layout = kFileIsCorrupt; break;
    case StreamRead::ReadError: ui_.Message(kStreamReadError); break;
    // Only a stream that cannot be opened stops here; an empty stream and a read error still go on
    // to conversion.
    case StreamRead::OpenError:
        report.outcome = ShowOutcome::Failed;
        report.error = ErrorText(document, report.stream.error);
        ui_.Error(report.error);
        return report;
    default: break;
    }

    ConvertAndDisplay();
    ShowLayoutSummary();
    ui_.RefreshScreen();
    report.outcome = ShowOutcome::Shown;
    return report;
}

// The text is converted twice, once for the screen and once for the preview. Header and footer
// lines are each their prefix's conversion with the body's conversion appended.
void ConvertSession::ConvertAndDisplay() {
    shown_.screen = converter_.ConvertText(textBuffer_);
    screen_.UpdateRTF(ScreenPart::Text, shown_.screen, false);
    shown_.header = converter_.ConvertText(header_.HeaderPrefix());
    AppendRtfBody(shown_.header, converter_.ConvertText(header_.HeaderText()));
    screen_.UpdateRTF(ScreenPart::HeaderLine, shown_.header, false);
    shown_.footer = converter_.ConvertText(header_.FooterPrefix());
    AppendRtfBody(shown_.footer, converter_.ConvertText(header_.FooterText()));
    screen_.UpdateRTF(ScreenPart::FooterLine, shown_.footer, false);
    shown_.preview = converter_.ConvertText(textBuffer_);
    screen_.UpdateRTF(ScreenPart::Preview, shown_.preview, true);
}

// Must follow ConvertAndDisplay: the summary counts the lines the text part of the screen now
// holds.
void ConvertSession::ShowLayoutSummary() {
    const std::uint8_t cpi = WidthToCpi(header_.WidthCode());
    converter_.State.Cpi = cpi;
    const LayoutSummary summary = MakeLayoutSummary(header_, screen_.LineCount(ScreenPart::Text), cpi);
    page_.layout.lb_Layout = summary.text;
    // The summary was built with the CPI of width code 0. Only afterwards is the code set to 24
    // and the converter's CPI to 10.
    if (header_.WidthCode() == 0) {
        // 0 stands for 24; replaced after the summary was built.
        header_.SetWidthCode(24);
        converter_.State.Cpi = 10;
    }
}

}  // namespace wp1
