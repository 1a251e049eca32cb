// The show-file flow of the Convert page, held in the core so that the window,
// the command line and the batch all run the same steps.
//
// A ConvertSession owns what the Convert page keeps in its controls and what
// the program keeps for the document shown last: the converter, the screen
// model, the directory of the image listed last, the document header, the
// assembled text stream, the file and document selection, the enabled states
// of the page's buttons, the info label, the layout panel and the conversion
// log. Its methods are named after the handlers they stand for:
//
//   FileListBox1Click(file)  a file chosen in the file list: an image is listed,
//                            a document file (.wp1 or no extension) is shown;
//   btn_imageClick()         lists the directory of the selected image;
//   lb_imageClick(row)       a row of the document list chosen: selects the
//                            document and shows it;
//   btn_ConvertClick()       "show file": extracts the selected document of the
//                            image (or takes the selected document file), reads
//                            its header and text stream, converts the text, the
//                            header line and the footer line, and fills the
//                            screen model and the layout panel.
//
// Questions and messages go through ShowFileUi: the window asks its Yes/No
// boxes with the exact texts; the command line answers Yes and prints a
// warning. Every run also returns a ShowReport that says what happened, so a
// caller without boxes can tell damage from success.
//
// The batch drives the same object: FileListBox1Click(image), then for each
// document row lb_imageClick(row) and save what Screen() shows, named after
// Page().lb_image_hint.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "convert/WP1convert.h"
#include "image/DiskImage.h"
#include "image/DocHeader.h"
#include "view/ScreenModel.h"

namespace wp1 {

// The front end's boxes and screen hooks.
class ShowFileUi {
public:
    virtual ~ShowFileUi() = default;
    // Warning box with Yes and No; true for Yes.
    virtual bool AskYesNo(const std::u16string& text) = 0;
    // Plain message box.
    virtual void Message(const std::u16string& text) = 0;
    // The standard error report for a file that cannot be opened ("PATH: reason").
    virtual void Error(const std::u16string& text) = 0;
    // The flow's first step: give the screen controls the chosen screen font.
    virtual void ApplyScreenFont() {}
    // The flow's last step: status line, gutters, cursor mark and ruler, as
    // after a key release in the screen text.
    virtual void RefreshScreen() {}
};

// What the flow knows went wrong while it read a document.
enum class DamageMark { None, Chain, Header };

// Copying one document's chain of blocks out of an image.
struct ExtractReport {
    std::filesystem::path target;
    bool imageOpened = false;
    std::string imageError;            // why the image could not be opened
    bool created = false;              // the target file was created
    int createError = 0;               // the system's error code when not
    std::string createMessage;         // and its text
    std::vector<std::uint16_t> blocks; // the chain as walked
    std::size_t blocksWritten = 0;     // whole or partial blocks written
    std::vector<std::uint16_t> missingBlocks;  // begin at or past the image's end: skipped
    bool partialBlock = false;         // the image ends inside a block: its bytes were written
    bool cycle = false;                // the block map leads back into the chain
    bool ioError = false;              // reading or writing failed: the walk ended
    std::string ioMessage;

    // Damage that the flow asks about before it goes on.
    bool ChainDamaged() const { return cycle || ioError || partialBlock; }
};

enum class ShowOutcome {
    NotRun,    // nothing to show (no row, a "*" row, no document selected)
    Shown,     // the document is shown
    Declined,  // damage found and the user answered No: the former content stays
    Failed,    // a file could not be opened: ShowFileUi::Error was told
};

struct ShowReport {
    ShowOutcome outcome = ShowOutcome::NotRun;
    std::filesystem::path document;        // the file the header and text were read from
    std::optional<ExtractReport> extraction;
    DamageMark damage = DamageMark::None;
    HeaderRead header;
    StreamResult stream;
    std::u16string error;                  // what Error was told, for Failed
};

// The RTF bodies of the last shown document, as the conversion returned them.
struct ShownTexts {
    std::u16string screen;   // RichEdit1: the whole text stream
    std::u16string header;   // RichEdit2: header prefix and text
    std::u16string footer;   // RichEdit3: footer prefix and text
    std::u16string preview;  // re_pre: the text stream again, paper look
};

// The Convert page's state that shapes what is shown.
struct ConvertPage {
    std::filesystem::path selectedFile;  // the file list's selected file
    bool btn_Convert = false;            // "show file"
    bool btn_image = false;              // hidden "open image": the selected file is an image
    bool Button1 = false;                // "save text"
    bool Button4 = false;                // "save floattext"
    std::u16string Label1 = u"File-Infos";

    std::vector<DocumentRow> lb_image;   // the document list
    bool lb_image_visible = false;       // hidden: "Choose an image file!" shows instead
    int lb_image_itemIndex = -1;         // selected row, -1 for none
    std::u16string lb_image_hint;        // untrimmed text of the row clicked last

    // Kept with "show file": the trimmed name and slot of the row chosen last.
    std::u16string selectedName;
    std::optional<std::size_t> selectedSlot;

    LayoutPanel layout;
    std::vector<std::u16string> memo_convLog;
};

// Texts of the page.
inline constexpr const char16_t* kLabelImage = u"Imagefile of a diskette\rclick 'open' for details";
inline constexpr const char16_t* kLabelMaybeDocument = u"Maybe a WP-1 document file - try 'convert'.";
inline constexpr const char16_t* kLabelDocument = u"This is a WP-1 document file - click 'convert'.";
inline constexpr const char16_t* kChainQuestion =
    u"File can't read out complete, the image seems be corrupt.\rBut the red data will converted... - Should we try?";

// "Document "NAME" is corrupt.\rBut we could try to convert. ..."
std::u16string HeaderQuestion(std::u16string_view name);

// "Access error CODE - can''t create exportfile from diskimage.\rMaybe the folder is write-protected?"
std::u16string AccessErrorMessage(int code);

// The document name as it may appear in a file name: path separators, control
// characters and DEL become '_', and a name that is empty or only dots becomes
// underscores, so that it never reaches beyond its folder.
std::u16string SafeDocumentName(std::u16string_view trimmedName);

// File name of the extracted document: the image's name without its last four
// characters, ".", the safe trimmed document name, ".wp1"; in it * + ; < > ?
// become '_'.
std::filesystem::path ExtractionFileName(const std::filesystem::path& image, std::u16string_view documentName);

// Copies the chain of the slot from the image into target (created or
// overwritten). Blocks that begin past the image's end are skipped; the walk
// stops at a read or write error, and what was written stays.
ExtractReport ExtractDocument(const std::filesystem::path& image, const TDirectory& dir, std::size_t slot,
                              const std::filesystem::path& target);

class ConvertSession {
public:
    // host answers the conversion options; ui shows questions and messages.
    // Both must outlive the session.
    ConvertSession(const ConverterHost& host, ShowFileUi& ui);
    ConvertSession(const ConvertSession&) = delete;
    ConvertSession& operator=(const ConvertSession&) = delete;

    // A file chosen in the file list. Sets the buttons and Label1; an image
    // (".img" in any case) is listed, a document file (".wp1" in any case, or
    // no extension) is shown (the report says how), other files only clear the
    // document list.
    ShowReport FileListBox1Click(const std::filesystem::path& file);

    // Lists the selected image's directory into the document list. A short
    // image adds "PATH: reason" to the conversion log and lists what was read.
    void btn_imageClick();

    // Chooses a row of the document list and, for a document row, shows it.
    ShowReport lb_imageClick(int row);

    // "show file": shows the selected document (see the top of this file).
    ShowReport btn_ConvertClick();

    // Extracts the document of a row without showing it, the way the flow does
    // (into Extraction target below unless target is given).
    ExtractReport ExtractRow(std::size_t row, const std::optional<std::filesystem::path>& target = std::nullopt);

    // Where the flow puts the document of a row: ExtractionFolder() plus
    // ExtractionFileName.
    std::filesystem::path ExtractionTarget(std::size_t row) const;

    // The folder for extracted documents: "wp1_temp" beside the selected image
    // unless another folder was set (the command line's --out).
    std::filesystem::path ExtractionFolder() const;
    void SetExtractionFolder(std::optional<std::filesystem::path> folder) { extractFolder_ = std::move(folder); }

    const ConvertPage& Page() const { return page_; }
    WP1convert& Converter() { return converter_; }
    const WP1convert& Converter() const { return converter_; }
    ScreenModel& Screen() { return screen_; }
    const ScreenModel& Screen() const { return screen_; }
    const TDirectory& Directory() const { return directory_; }
    const TDocHeader& Header() const { return header_; }
    const std::vector<std::uint8_t>& TextBuffer() const { return textBuffer_; }
    const ShownTexts& Shown() const { return shown_; }

private:
    bool ExtractTo(ShowReport& report, std::filesystem::path& document);
    std::u16string DocumentNameForQuestion() const;
    void ConvertAndDisplay();
    void ShowLayoutSummary();

    ShowFileUi& ui_;
    WP1convert converter_;
    ScreenModel screen_;
    TDirectory directory_;
    TDocHeader header_;
    std::vector<std::uint8_t> textBuffer_;
    ShownTexts shown_;
    ConvertPage page_;
    std::optional<std::filesystem::path> extractFolder_;
};

}  // namespace wp1
