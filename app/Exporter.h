// Saving what is shown and converting in batches, as the window does it: the
// state of the Tools panel, the tag of "save text" and the save dialog, mapped
// onto the core's writers and batch runs.
//
//   user save ("save text" / "save floattext"):
//     if (sender is Button4) exporter.Button4Click();            // float RTF proposed
//     auto start = exporter.BeginUserSave(sender);
//     if (start.refusal) box(*start.refusal), stop;
//     if (start.advancedInfo) box(kAdvancedCharsInfo);
//     run the dialog with start.proposedName and SaveDialog1.FilterIndex;
//     target = exporter.UserSaveTarget(chosen, filter);           // after renaming
//     (ask before replacing target when it differs from chosen and exists)
//     auto done = exporter.FinishUserSave(chosen, filter, replace);
//     if (done.written) ask kTextSavedQuestion and open done.file on Yes;
//
//   batch: exporter.WholeImageRun() ("Convert whole image"),
//          exporter.FolderRun(folder) ("Convert all images"),
//          exporter.DocumentRun(file) (a stand-alone document file).
//   ExportUi::Progress is called after each document and each image: the window
//   repaints there and may set chk_cancel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "app/SaveRequest.h"
#include "batch/Batch.h"

namespace wp1 {

class ConvertSession;

// Where a batch run stands, after each document and after each image.
struct ToolsProgress {
    std::size_t document = 0;   // documents done in this image's run
    std::size_t rows = 0;       // documents of the image
    std::size_t image = 0;      // images converted in this folder run (0 outside one)
    std::size_t images = 0;     // images of the folder
    std::filesystem::path imageFile;  // the image or document being converted
    bool imageDone = false;     // a folder run finished this image
    bool imageSkipped = false;  // a folder run skipped this image (its output folder exists)
};

// The front end's boxes and progress display.
class ExportUi {
public:
    virtual ~ExportUi() = default;
    // Information box with an OK button ("We converted %d images.").
    virtual void Message(const std::u16string& text) = 0;
    // A failure: a file or folder that cannot be written, a document not saved.
    virtual void Error(const std::u16string& text) = 0;
    // After each document and each image; the window processes pending events
    // here (repaint, a click on "cancel").
    virtual void Progress(const ToolsProgress&) {}
    // A damaged document in a batch: true converts what can be read.
    virtual bool AskYesNo(const std::u16string&) { return true; }
};

// The save dialog's remembered choice.
struct SaveDialogState {
    std::filesystem::path FileName;
    int FilterIndex = kFilterRtf;
};

// What a save did.
struct SaveOutcome {
    bool written = false;
    std::filesystem::path file;  // the name written, or the one that failed
    std::u16string error;        // why not, naming the path
};

// What a user-started save needs before its dialog.
struct UserSaveStart {
    std::optional<std::u16string> refusal;  // show it and stop
    bool advancedInfo = false;              // show kAdvancedCharsInfo before the dialog
    std::u16string proposedName;            // the dialog's file name; empty: keep the last one
};

// The result of a batch run.
struct BatchSummary {
    bool refused = false;          // nothing to run on (message given)
    bool cancelled = false;        // "cancel" was ticked during the run
    std::size_t documents = 0;     // documents shown and counted
    std::size_t filesWritten = 0;
    std::size_t images = 0;        // images converted (folder run)
    std::size_t imagesSkipped = 0; // output folder existed (folder run)
    std::vector<std::filesystem::path> written;
    std::vector<std::u16string> errors;  // each failure as reported

    bool Ok() const { return !refused && errors.empty(); }
};

// Texts of the batch runs (format strings in the labels' hints).
inline constexpr const char16_t* kIstatusHint = u"Converted: %d of %d";
inline constexpr const char16_t* kIfolderHint = u"Image %d of %d";
inline constexpr const char16_t* kAllconHint = u"All converted Documents: %d";
inline constexpr const char16_t* kImageFinished = u"We converted %d documents from this image.";
inline constexpr const char16_t* kImageFinishedOne = u"We converted 1 document from this image.";
inline constexpr const char16_t* kFolderFinished = u"We converted %d images.";
inline constexpr const char16_t* kFolderFinishedOne = u"We converted 1 image.";
inline constexpr std::u16string_view kNoTypeTicked = u"No output type is ticked, so no file was written.";

// The finish boxes: documents of an image and images of a folder that files
// were written of ("We converted 1 document ...", "... 2 documents ...").
std::u16string ImageFinishedText(std::size_t documents);
std::u16string FolderFinishedText(std::size_t images);
inline constexpr std::u16string_view kSelectImageFirst = u"Please select a disk image first.";

// "%d" of a hint filled in, left to right.
std::u16string FormatCounts(std::u16string_view hint, std::initializer_list<std::size_t> values);

class Exporter {
public:
    // All three must outlive the exporter; host answers the conversion options.
    Exporter(ConvertSession& session, const ConverterHost& host, ExportUi& ui);
    Exporter(const Exporter&) = delete;
    Exporter& operator=(const Exporter&) = delete;

    // ---------------------------------------------------------- state
    OutputTypes types;            // "All types" and the four output types
    bool chk_silent = false;      // "no finish message"
    bool chk_convSkip = true;     // "but skip yet existing": unticked, the folder
                                  // run converts images with an output folder again
    bool chk_cancel = false;      // "cancel"; no run unticks it
    int Button1Tag = kModeAsShown;
    SaveDialogState SaveDialog1;
    TextEncoding encoding = TextEncoding::Cp1252;
    // Labels of the Tools panel and the running total (lb_allcon's tag).
    std::u16string lb_istatus = u"Document...";
    std::u16string lb_ifolder = u"Image...";
    std::u16string lb_allcon = u"Documents...";
    std::uint32_t lb_allconTag = 0;

    // ---------------------------------------------------------- single saves
    // Steps before the dialog of "save text" (Button1) and "save floattext"
    // (Button4): takes the output types as they are, "All types" counting as
    // none ticked (the boxes themselves stay as they are), sets the save
    // mode, checks the selection, proposes the name.
    UserSaveStart BeginUserSave(SaveSender sender);

    // The name a user-started save writes for the dialog's choice.
    std::filesystem::path UserSaveTarget(const std::filesystem::path& chosen, int filterIndex) const;

    // Writes the shown document after the dialog. replace: the user agreed to
    // replace an existing file of the target's name (a save dialog asks for
    // the chosen name); otherwise an existing target is left alone and
    // reported.
    SaveOutcome FinishUserSave(const std::filesystem::path& chosen, int filterIndex, bool replace);

    // The save routine for a batch: writes what is shown under SaveDialog1's
    // name with its filter index and Button1Tag, never replacing a file.
    SaveOutcome Button1Click();

    // "save floattext" proposes float RTF; then the caller goes on with
    // BeginUserSave(SaveSender::Button4). Nothing is made before the dialog:
    // the image's output folder (FloatFolder) is where the dialog starts, and
    // it is made when the file is written there.
    void Button4Click();
    // The selected image's output folder; empty for a document file.
    std::filesystem::path FloatFolder() const;

    // The request a save of this kind would make now (a user save: with the
    // output types its BeginUserSave took).
    SaveRequest Request(SaveSender sender) const;

    // ---------------------------------------------------------- batch runs
    // "Convert whole image": every document row of the selected image.
    BatchSummary WholeImageRun();
    // A newly captured image, into its folder under root, as all four types
    // whatever the Tools boxes say ("convert after reading").
    BatchSummary CapturedImageRun(const std::filesystem::path& image, const std::filesystem::path& root);

    // "Convert all images": every image of the folder whose output folder does
    // not exist yet.
    BatchSummary FolderRun(const std::filesystem::path& folder);

    // A stand-alone document file: shown, then saved once per ticked type into
    // folder (beside the file when none is given), named after its stem.
    BatchSummary DocumentRun(const std::filesystem::path& file,
                             const std::optional<std::filesystem::path>& folder = std::nullopt);

    // The batch options of the Tools panel as it is: the ticked types, the
    // encoding, the conversion options and fonts of the shown document.
    BatchOptions Options() const;

private:
    class Observer;
    bool StandAloneShown() const;
    void Report(BatchSummary& summary, std::u16string text);
    // Writes the request's file; makes its folder when that is missing.
    SaveOutcome Write(const SaveRequest& request, bool replace);
    void Collect(const ImageResult& image, BatchSummary& summary);

    ConvertSession& session_;
    const ConverterHost& host_;
    ExportUi& ui_;
    SaveSender pendingSender_ = SaveSender::Button1;  // of the user save begun last
    OutputTypes userTypes_;                           // the types that save writes by
};

}  // namespace wp1
