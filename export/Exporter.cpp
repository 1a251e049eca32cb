/*
 * Saves converted documents as RTF and plain-text files, either one at a time through a save
 * dialog's state or in batches. A batch covers an image's listed documents, a folder of images or
 * a single document file. Every write goes through Request, which snapshots SaveDialog1,
 * Button1Tag, types and encoding, so callers must set those members first: SaveTypes sets the file
 * name and mode for each checked output type, then calls Button1Click. The session shows each
 * document on its screen before it is saved, and Report sends batch errors to the UI and gathers
 * them in a BatchSummary.
 */
#include "export/Exporter.h"

#include <algorithm>

#include "base/wbasic.h"
#include "export/ExportName.h"
#include "export/OutputFile.h"
#include "image/DiskImage.h"
#include "base/FileIo.h"
#include "export/ShowFile.h"

namespace wp1 {
namespace {

namespace fs = std::filesystem;

// The output types in the order they are written for each document.
struct OutputType {
    // Member pointer to the check box in OutputTypes that decides whether this type is written.
    bool OutputTypes::*box;
    bool text;
    bool asFloat;
    int mode;
};
constexpr OutputType kOutputTypes[] = {
    {&OutputTypes::chk_toR, false, false, kModeAsShown},  // "to RTF": .rtf
    {&OutputTypes::chk_toRF, false, true, kModeFloat},    // "RTF-Floattext": .F.rtf
    {&OutputTypes::chk_toT, true, false, kModeAsShown},   // "to Text": .txt
    {&OutputTypes::chk_toTF, true, true, kModeFloat},     // "Floattext": .F.txt
};

// Empty rows and rows starting with "*" are not documents, so they are never shown or saved.
bool IsDocumentRow(std::u16string_view text) { return !text.empty() && text.front() != u'*'; }

bool ShowsText(const ScreenModel& screen, ScreenPart control) {
    for (const auto& line : screen.Lines(control)) {
        // Blanks and vertical tabs alone do not count as shown text.
        if (line.find_first_not_of(u" \v") != std::u16string::npos) return true;
    }
    return false;
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

std::u16string PathText(const fs::path& p) { return Utf8ToU16(PathUtf8(p)); }

}  // namespace

// Each "%d" takes the next value in turn; once the values run out, any later "%d" stays as
// written. "%d of %d" with {3, 10} gives "3 of 10".
std::u16string FormatCounts(std::u16string_view hint, std::initializer_list<std::size_t> values) {
    std::u16string out;
    auto value = values.begin();
    for (std::size_t i = 0; i < hint.size(); ++i) {
        if (hint[i] == u'%' && i + 1 < hint.size() && hint[i + 1] == u'd' && value != values.end()) {
            out += U16(std::to_string(*value++));
            ++i;
        } else {
            out += hint[i];
        }
    }
    return out;
}

std::vector<fs::path> ImagesInFolder(const fs::path& folder) {
    std::vector<fs::path> images;
    std::error_code ec;
    // An error opening or advancing the listing ends it, but the images found so far are still
    // returned.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError) && HasExtension(it->path(), ".img")) images.push_back(it->path());
    }
    // Sorted by the code units of the native file name, so the order does not depend on locale.
    std::sort(images.begin(), images.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().native() < b.filename().native();
    });
    return images;
}

Exporter::Exporter(ConvertSession& session, ExportUi& ui) : session_(session), ui_(ui) {}

fs::path Exporter::OutputFolderFor(const fs::path& image) const {
    const fs::path beside = OutputFolder(image);
    // With outputRoot "/out", image "/a/hd-001.img" gives "/out/hd-001"; without outputRoot it
    // gives "/a/hd-001".
    return outputRoot ? *outputRoot / beside.filename() : beside;
}

// ---------------------------------------------------------------- single saves

bool HeaderGroupFor(const ConvertSession& session) {
    // The header group is written when the header field has content or the screen's header line
    // shows text.
    return FieldHasContent(session.Header().HeaderText()) || ShowsText(session.Screen(), ScreenPart::HeaderLine);
}

bool FooterGroupFor(const ConvertSession& session) {
    return FieldHasContent(session.Header().FooterText()) || ShowsText(session.Screen(), ScreenPart::FooterLine);
}

std::string ShownBytes(const ConvertSession& session, bool text, bool asFloat, TextEncoding encoding) {
    SaveRequest r;
    r.saveMode = asFloat ? kModeFloat : kModeAsShown;
    r.filterIndex = text ? kFilterText : kFilterRtf;
    // Only plain text that is not float sets the to-text box. The request is built from the
    // session alone, without the Exporter's dialog or type state.
    r.types.chk_toT = text && !asFloat;
    r.encoding = encoding;
    r.headerGroup = HeaderGroupFor(session);
    r.footerGroup = FooterGroupFor(session);
    return SaveBytes(r, session.Screen());
}

bool Exporter::StandAloneShown() const {
    const ConvertPage& page = session_.Page();
    return !page.btn_image && page.btn_Convert && !page.selectedFile.empty();
}

SaveRequest Exporter::Request(SaveSender sender) const {
    SaveRequest r;
    r.sender = sender;
    r.saveMode = Button1Tag;
    r.filterIndex = SaveDialog1.FilterIndex;
    r.fileName = SaveDialog1.FileName;
    r.types = types;
    r.encoding = encoding;
    r.headerGroup = HeaderGroupFor(session_);
    r.footerGroup = FooterGroupFor(session_);
    return r;
}

UserSaveStart Exporter::BeginUserSave(SaveSender sender) {
    UserSaveStart start;
    // With CheckBox2 set, every output type is cleared before the save starts.
    if (types.CheckBox2) types.SetAllTypes(false);
    // The mode and sender are stored even when the start is refused.
    Button1Tag = sender == SaveSender::Button4 ? kModeFloat : kModeAsShown;
    pendingSender_ = sender;
    const ConvertPage& page = session_.Page();
    const bool rowSelected = page.lb_image_itemIndex >= 0 &&
                             static_cast<std::size_t>(page.lb_image_itemIndex) < page.lb_image.size();
    // A selected row proposes its listed name, except that a non-document row under Button4 is
    // refused. With no row selected, a stand-alone file proposes its stem, and anything else is
    // refused. A selected row with an empty hint proposes nothing but is not refused.
    if (rowSelected && !(sender == SaveSender::Button4 && !IsDocumentRow(page.lb_image_hint))) {
        // The listed name, made safe: the dialog would take a "/" as a folder.
        if (!page.lb_image_hint.empty()) start.proposedName = CleanName(page.lb_image_hint);
    } else if (!rowSelected && StandAloneShown()) {
        start.proposedName = CleanName(page.selectedFile.stem().u16string());
    } else {
        start.refusal = std::u16string(kSelectDocumentFirst);
        return start;
    }
    start.advancedInfo = session_.Converter().State.AdvancedChars;
    return start;
}

fs::path Exporter::UserSaveTarget(const fs::path& chosen, int filterIndex) const {
    // Uses the sender kept by BeginUserSave and leaves SaveDialog1 unchanged.
    SaveRequest r = Request(pendingSender_);
    r.fileName = chosen;
    r.filterIndex = filterIndex;
    return SaveTarget(r);
}

SaveOutcome Exporter::FinishUserSave(const fs::path& chosen, int filterIndex, bool replace) {
    // These are stored first because Request reads the file name and filter from SaveDialog1.
    SaveDialog1.FileName = chosen;
    SaveDialog1.FilterIndex = filterIndex;
    const SaveRequest r = Request(pendingSender_);
    SaveOutcome outcome;
    outcome.file = SaveTarget(r);
    const std::string bytes = SaveBytes(r, session_.Screen());
    const WriteResult w = replace ? ReplaceFile(outcome.file, bytes) : WriteNewFile(outcome.file, bytes);
    outcome.written = w.ok;
    if (!w.ok) outcome.error = Utf8ToU16(w.error);
    return outcome;
}

SaveOutcome Exporter::Button1Click() {
    // Writes with the SaveDialog1 and Button1Tag the caller has set and never replaces an existing
    // file; SaveTypes picks a free name beforehand.
    const SaveRequest r = Request(SaveSender::None);
    SaveOutcome outcome;
    outcome.file = SaveTarget(r);
    const WriteResult w = WriteNewFile(outcome.file, SaveBytes(r, session_.Screen()));
    outcome.written = w.ok;
    if (!w.ok) outcome.error = Utf8ToU16(w.error);
    return outcome;
}

SaveOutcome Exporter::Button4Click() {
    SaveOutcome outcome;
    const ConvertPage& page = session_.Page();
    // In image mode, the image's output folder is created and returned in outcome.file, with
    // written left at its default. A failure returns before the filter and mode are set.
    if (page.btn_image && !page.selectedFile.empty()) {
        outcome.file = OutputFolderFor(page.selectedFile);
        const WriteResult w = MakeFolder(outcome.file);
        if (!w.ok) {
            outcome.error = Utf8ToU16(w.error);
            return outcome;
        }
    }
    SaveDialog1.FilterIndex = kFilterRtf;
    Button1Tag = kModeFloat;
    return outcome;
}

// ---------------------------------------------------------------- batch runs

void Exporter::Report(BatchSummary& summary, std::u16string text) {
    // The error is shown to the user at once and also kept for the summary.
    ui_.Error(text);
    summary.errors.push_back(std::move(text));
}

void Exporter::SaveTypes(const fs::path& folder, std::u16string_view name, BatchSummary& summary) {
    for (const OutputType& type : kOutputTypes) {
        // Checked before each type, so a cancel stops the remaining types of this document.
        if (chk_cancel) break;
        if (!(types.*type.box)) continue;
        const auto file = ExportName(folder, name, type.text, type.asFloat);
        // The filter is set before the name check, so it stays changed even when no free name is
        // found.
        SaveDialog1.FilterIndex = type.text ? kFilterText : kFilterRtf;
        if (!file) {
            // The message names the last candidate, the ".255" form.
            const fs::path last = ExportFileName(folder, CleanName(name), type.text, type.asFloat, kMaxExportNumber);
            Report(summary, PathText(last) + u": not saved, the name and all its numbers up to " +
                                U16(std::to_string(kMaxExportNumber)) + u" are taken");
            continue;
        }
        SaveDialog1.FileName = *file;
        Button1Tag = type.mode;
        const SaveOutcome outcome = Button1Click();
        if (outcome.written) {
            ++summary.filesWritten;
            summary.written.push_back(outcome.file);
        } else {
            Report(summary, outcome.error);
        }
    }
}

void Exporter::ImageRun(BatchSummary& summary, std::size_t image, std::size_t images) {
    const fs::path imageFile = session_.Page().selectedFile;
    const fs::path folder = OutputFolderFor(imageFile);
    if (const WriteResult w = MakeFolder(folder); !w.ok) {
        Report(summary, Utf8ToU16(w.error));
        return;
    }
    std::size_t counter = 0;
    const std::size_t rows = session_.Page().lb_image.size();
    // The row count is taken once, and the current size is checked as well, so the loop never
    // reads past a list that has shrunk.
    for (std::size_t row = 0; row < rows && row < session_.Page().lb_image.size(); ++row) {
        // Copied before the row is shown, so the saved name does not depend on the list after
        // lb_imageClick.
        const std::u16string text = session_.Page().lb_image[row].text;
        if (!IsDocumentRow(text)) continue;
        const ShowReport shown = session_.lb_imageClick(static_cast<int>(row));
        if (shown.outcome == ShowOutcome::Shown) {
            SaveTypes(folder, text, summary);
        } else if (shown.outcome == ShowOutcome::Failed && types.Any() && !chk_cancel) {
            // The screen still holds the document before: nothing is saved
            // under this one's name. The session has shown the error.
            summary.errors.push_back(shown.error.empty() ? TrimBlanks(text) + u": could not be shown" : shown.error);
        }
        // Every document row is counted, whether it was shown, failed or neither.
        ++counter;
        ++summary.documents;
        lb_istatus = FormatCounts(kIstatusHint, {counter, rows});
        // lb_allconTag counts across all images of a folder run; only FolderRun resets it.
        ++lb_allconTag;
        lb_allcon = FormatCounts(kAllconHint, {lb_allconTag});
        ui_.Progress({counter, rows, image, images, imageFile});
    }
    if (chk_cancel) summary.cancelled = true;
    if (!chk_silent) ui_.Message(FormatCounts(kImageFinished, {counter}));
}

BatchSummary Exporter::WholeImageRun() {
    BatchSummary summary;
    const ConvertPage& page = session_.Page();
    // A whole-image run needs image mode and a selected image.
    if (!page.btn_image || page.selectedFile.empty()) {
        ui_.Message(std::u16string(kSelectImageFirst));
        summary.refused = true;
        return summary;
    }
    ImageRun(summary, 0, 0);
    return summary;
}

BatchSummary Exporter::FolderRun(const fs::path& folder) {
    BatchSummary summary;
    // The running total of documents starts anew for each folder run.
    lb_allconTag = 0;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        Report(summary, PathText(folder) + u": not a folder");
        return summary;
    }
    const std::vector<fs::path> images = ImagesInFolder(folder);
    std::size_t converted = 0;
    for (const fs::path& image : images) {
        if (chk_cancel) break;
        // With chk_convSkip set, an image whose output folder already exists is counted as skipped
        // and is not loaded.
        if (chk_convSkip && Exists(OutputFolderFor(image))) {
            ++summary.imagesSkipped;
            ui_.Progress({0, 0, converted, images.size(), image, false, true});
            continue;
        }
        // The log size before loading marks where this image's new entries start; only those
        // entries are forwarded and recorded.
        const std::size_t logged = session_.Page().memo_convLog.size();
        session_.FileListBox1Click(image);
        const auto& log = session_.Page().memo_convLog;
        for (std::size_t i = logged; i < log.size(); ++i) {
            ui_.Logged(log[i]);
            summary.errors.push_back(log[i]);
        }
        // Checked again after loading, so a cancel during loading saves nothing from this image.
        if (chk_cancel) break;
        ImageRun(summary, converted + 1, images.size());
        ++converted;
        ++summary.images;
        lb_ifolder = FormatCounts(kIfolderHint, {converted, images.size()});
        ui_.Progress({0, 0, converted, images.size(), image, true, false});
    }
    if (chk_cancel) summary.cancelled = true;
    ui_.Message(FormatCounts(kFolderFinished, {converted}));
    return summary;
}

BatchSummary Exporter::DocumentRun(const fs::path& file, const std::optional<fs::path>& folder) {
    BatchSummary summary;
    const ShowReport shown = session_.FileListBox1Click(file);
    if (shown.outcome != ShowOutcome::Shown) {
        // The session has already shown a failed show, so it is only recorded here. A file that is
        // not run is also reported to the UI.
        if (shown.outcome == ShowOutcome::Failed) {
            summary.errors.push_back(shown.error.empty() ? PathText(file) + u": could not be shown" : shown.error);
        } else if (shown.outcome == ShowOutcome::NotRun) {
            Report(summary, PathText(file) + u": not a WP-1 document file");
        } else {
            summary.errors.push_back(PathText(file) + u": not converted");
        }
        return summary;
    }
    // Output goes to the given folder, else to outputRoot, else beside the file. A bare file name
    // has an empty parent, which becomes the current folder.
    const fs::path out = folder ? *folder : outputRoot ? *outputRoot : file.parent_path();
    if (const WriteResult w = MakeFolder(out.empty() ? fs::path(".") : out); !w.ok) {
        Report(summary, Utf8ToU16(w.error));
        return summary;
    }
    // The file's stem serves as the document name, and ExportName cleans it.
    SaveTypes(out, file.stem().u16string(), summary);
    // Counted as one document even when the run is cancelled or nothing is written.
    summary.documents = 1;
    ui_.Progress({1, 1, 0, 0, file});
    if (chk_cancel) summary.cancelled = true;
    return summary;
}

}  // namespace wp1
