#include "app/Exporter.h"

#include <algorithm>

#include "app/ConvertSession.h"
#include "base/FileIo.h"
#include "base/PathText.h"
#include "base/wbasic.h"
#include "batch/ExportName.h"
#include "batch/OutputFile.h"

namespace wp1 {
namespace fs = std::filesystem;

namespace {

bool IsDocumentRow(std::u16string_view text) { return !text.empty() && text.front() != u'*'; }

}  // namespace

// The core batch's questions and progress, answered and shown the window's way.
class Exporter::Observer final : public BatchObserver {
public:
    Observer(Exporter& ex, BatchSummary& summary) : ex_(ex), summary_(summary) {}

    bool ConvertDamaged(const fs::path& file, const ImageDocument& doc) override {
        // The show flow's two questions, for the damage it asks about.
        if (!doc.document.HeaderComplete()) {
            const std::u16string name = doc.name.empty() ? TextOfPath(file.filename()) : doc.name;
            return ex_.ui_.AskYesNo(HeaderQuestion(name));
        }
        if (doc.read.damage.cycle || doc.read.damage.partialBlock) return ex_.ui_.AskYesNo(kChainQuestion);
        return true;
    }

    void DocumentDone(const BatchProgress& p, const DocumentResult&) override {
        ++summary_.documents;
        ex_.lb_istatus = FormatCounts(kIstatusHint, {p.document, p.documents});
        // The image in work: its label and the bar beside it show the same.
        if (p.images) ex_.lb_ifolder = FormatCounts(kIfolderHint, {p.image, p.images});
        ex_.ui_.Progress({p.document, p.documents, p.image, p.images, p.file, false, false});
    }

    void ImageDone(const BatchProgress& p, const ImageResult& result) override {
        if (p.images) ex_.lb_ifolder = FormatCounts(kIfolderHint, {p.image, p.images});
        if (result.skipped) {
            // A skipped image is done as well: the count reaches its end.
            ++summary_.imagesSkipped;
            ex_.ui_.Progress({0, 0, p.image, p.images, p.file, false, true});
            return;
        }
        ex_.Collect(result, summary_);
        // What counts is what is on disk now: documents with files written
        // (none when the image's folder could not be made or was given up).
        const std::size_t written = static_cast<std::size_t>(std::count_if(
            result.documents.begin(), result.documents.end(), [](const DocumentResult& d) { return !d.written.empty(); }));
        ex_.lb_allconTag += static_cast<std::uint32_t>(written);
        ex_.lb_allcon = FormatCounts(kAllconHint, {ex_.lb_allconTag});
        if (result.cancelled) return;
        if (p.images == 0) {
            // A whole-image run ends with its box; a folder run with one box
            // for all its images.
            if (!ex_.chk_silent) {
                std::u16string text = ImageFinishedText(written);
                if (written == 0 && !result.documents.empty() && !ex_.types.Any()) text += u"\r" + std::u16string(kNoTypeTicked);
                ex_.ui_.Message(text);
            }
            return;
        }
        if (written > 0) {
            ++converted_;
            ++summary_.images;
        }
        ex_.ui_.Progress({0, 0, p.image, p.images, p.file, true, false});
    }

    bool Cancelled() override { return ex_.chk_cancel; }

    std::size_t converted_ = 0;

private:
    Exporter& ex_;
    BatchSummary& summary_;
};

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

std::u16string ImageFinishedText(std::size_t documents) {
    return documents == 1 ? std::u16string(kImageFinishedOne) : FormatCounts(kImageFinished, {documents});
}

std::u16string FolderFinishedText(std::size_t images) {
    return images == 1 ? std::u16string(kFolderFinishedOne) : FormatCounts(kFolderFinished, {images});
}

Exporter::Exporter(ConvertSession& session, const ConverterHost& host, ExportUi& ui)
    : session_(session), host_(host), ui_(ui) {}

// ---------------------------------------------------------------- single saves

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
    r.types = sender == SaveSender::None ? types : userTypes_;
    r.encoding = encoding;
    return r;
}

UserSaveStart Exporter::BeginUserSave(SaveSender sender) {
    UserSaveStart start;
    // With "All types" ticked the document is saved as shown, as if the four
    // types were unticked; the Tools panel keeps the user's ticks for the
    // next batch run.
    userTypes_ = types;
    if (userTypes_.CheckBox2) userTypes_.SetAllTypes(false);
    Button1Tag = sender == SaveSender::Button4 ? kModeFloat : kModeAsShown;
    pendingSender_ = sender;
    const ConvertPage& page = session_.Page();
    const bool rowSelected = page.lb_image_itemIndex >= 0 &&
                             static_cast<std::size_t>(page.lb_image_itemIndex) < page.lb_image.size();
    if (rowSelected && !(sender == SaveSender::Button4 && !IsDocumentRow(page.lb_image_hint))) {
        // The listed name, made safe: the dialog would take a "/" as a folder.
        if (!page.lb_image_hint.empty()) start.proposedName = CleanName(page.lb_image_hint);
    } else if (!rowSelected && StandAloneShown()) {
        start.proposedName = CleanName(page.selectedFile.stem().u16string());
    } else {
        start.refusal = std::u16string(kSelectDocumentFirst);
        return start;
    }
    start.advancedInfo = session_.Conversion().state.AdvancedChars;
    return start;
}

fs::path Exporter::UserSaveTarget(const fs::path& chosen, int filterIndex) const {
    SaveRequest r = Request(pendingSender_);
    r.fileName = chosen;
    r.filterIndex = filterIndex;
    return SaveTarget(r);
}

SaveOutcome Exporter::FinishUserSave(const fs::path& chosen, int filterIndex, bool replace) {
    SaveDialog1.FileName = chosen;
    SaveDialog1.FilterIndex = filterIndex;
    return Write(Request(pendingSender_), replace);
}

SaveOutcome Exporter::Button1Click() {
    return Write(Request(SaveSender::None), false);
}

SaveOutcome Exporter::Write(const SaveRequest& r, bool replace) {
    SaveOutcome outcome;
    outcome.file = SaveTarget(r);
    // The shown document, with the screen's edits taken into it.
    const std::string bytes = SaveBytes(r, session_.ShownForSaving());
    // A folder is made only for a file that is written: a save to a folder
    // that is not there yet (the image's output folder) makes it, and takes
    // it away again when the file cannot be written.
    const fs::path folder = outcome.file.parent_path();
    fs::path made;
    if (!folder.empty() && !PathExists(folder)) {
        made = folder;
        while (!made.parent_path().empty() && made.parent_path() != made && !PathExists(made.parent_path()))
            made = made.parent_path();
        if (const WriteResult w = MakeFolder(folder); !w.ok) {
            outcome.error = Utf8ToU16(w.error);
            return outcome;
        }
    }
    const WriteResult w = replace ? ReplaceFile(outcome.file, bytes) : WriteNewFile(outcome.file, bytes);
    outcome.written = w.ok;
    if (!w.ok) {
        outcome.error = Utf8ToU16(w.error);
        if (!made.empty()) RemoveTree(made);
    }
    return outcome;
}

fs::path Exporter::FloatFolder() const {
    const ConvertPage& page = session_.Page();
    if (page.btn_image && !page.selectedFile.empty()) return OutputFolderFor(page.selectedFile);
    return {};
}

void Exporter::Button4Click() {
    SaveDialog1.FilterIndex = kFilterRtf;
    Button1Tag = kModeFloat;
}

// ---------------------------------------------------------------- batch runs

BatchOptions Exporter::Options() const {
    BatchOptions o;
    o.writers = types.Writers();
    o.write.encoding = encoding;
    o.conversion = OptionsOf(host_);
    o.fonts = session_.Screen().fonts;
    o.skipExisting = chk_convSkip;
    return o;
}

void Exporter::Report(BatchSummary& summary, std::u16string text) {
    ui_.Error(text);
    summary.errors.push_back(std::move(text));
}

void Exporter::Collect(const ImageResult& image, BatchSummary& summary) {
    for (const auto& m : image.outcome.messages) Report(summary, TextOfPath(image.image) + u": " + m);
    for (const auto& doc : image.documents) {
        if (doc.outcome.grade >= Grade::Failed && !doc.declined)
            for (const auto& m : doc.outcome.messages) Report(summary, doc.name + u": " + m);
        summary.filesWritten += doc.written.size();
        summary.written.insert(summary.written.end(), doc.written.begin(), doc.written.end());
    }
    if (image.cancelled) summary.cancelled = true;
}

BatchSummary Exporter::WholeImageRun() {
    BatchSummary summary;
    const ConvertPage& page = session_.Page();
    // An image that could not be listed (empty, unreadable, or not taken for
    // a WP-1 disk) has nothing to convert.
    if (!page.btn_image || page.selectedFile.empty() || !session_.Image()) {
        ui_.Message(std::u16string(kSelectImageFirst));
        summary.refused = true;
        return summary;
    }
    Observer observer(*this, summary);
    const fs::path folder = OutputFolderFor(page.selectedFile);
    if (session_.Image())
        ConvertImage(*session_.Image(), page.selectedFile, folder, Options(), observer);
    else
        ConvertImageFile(page.selectedFile, folder, Options(), observer);
    if (chk_cancel) summary.cancelled = true;
    return summary;
}

BatchSummary Exporter::CapturedImageRun(const fs::path& image, const fs::path& root) {
    BatchSummary summary;
    Observer observer(*this, summary);
    BatchOptions options = Options();
    options.writers = AllTypesWriters();
    ConvertImageFile(image, OutputFolderFor(image, root), options, observer);
    if (chk_cancel) summary.cancelled = true;
    return summary;
}

BatchSummary Exporter::FolderRun(const fs::path& folder) {
    BatchSummary summary;
    lb_allconTag = 0;
    Observer observer(*this, summary);
    const FolderResult result = ConvertFolder(folder, std::nullopt, Options(), observer);
    for (const auto& m : result.outcome.messages) Report(summary, m);
    if (!result.outcome.Whole()) return summary;
    if (result.cancelled || chk_cancel) summary.cancelled = true;
    if (!chk_silent) ui_.Message(FolderFinishedText(observer.converted_));
    return summary;
}

BatchSummary Exporter::DocumentRun(const fs::path& file, const std::optional<fs::path>& folder) {
    BatchSummary summary;
    Observer observer(*this, summary);
    const fs::path out = folder ? *folder : file.parent_path();
    const DocumentResult result = ConvertDocumentFile(file, out, Options(), observer);
    if (result.outcome.grade >= Grade::Failed && !result.declined)
        for (const auto& m : result.outcome.messages) Report(summary, TextOfPath(file) + u": " + m);
    summary.filesWritten = result.written.size();
    summary.written = result.written;
    if (chk_cancel) summary.cancelled = true;
    return summary;
}

}  // namespace wp1
