// The show-file flow of the Convert page: the window's handlers mapped onto
// the core's disk and document API. Reading and converting happen in memory;
// the window keeps a copy of the shown document in "wp1_temp" beside the image,
// or in a temporary folder when the image's folder cannot be written.
//
// A ConvertSession owns what the Convert page keeps in its controls and the
// document shown last: the image listed last, the converted document (screen
// model, conversion, header), the file and document selection, the enabled
// states of the page's buttons, the info label, the layout panel and the
// conversion log. Its methods are named after the handlers they stand for:
//
//   FileListBox1Click(file)  a file chosen in the file list: an image is listed,
//                            a document file (.wp1 or no extension) is shown;
//   btn_imageClick()         lists the directory of the selected image;
//   lb_imageClick(row)       a row of the document list chosen: selects the
//                            document and shows it;
//   btn_ConvertClick()       "show file": reads the selected document, converts
//                            it with a converter of its own and fills the
//                            screen model and the layout panel.
//
// Questions and messages go through ShowFileUi: the window asks its Yes/No
// boxes with the exact texts. Every run also returns a ShowReport that says
// what happened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/Outcome.h"
#include "convert/WP1convert.h"
#include "image/DiskImage.h"
#include "image/DocHeader.h"
#include "image/Document.h"
#include "view/ConvertedDocument.h"
#include "view/ScreenModel.h"

namespace wp1 {

// One line label of the layout panel: its template (the hint), the text it
// shows (the caption) and whether it is visible.
struct LayoutLabel {
    std::u16string hint;
    std::u16string caption;
    bool visible = false;
};

// The page layout panel pn_Layout as the header fills it.
struct LayoutPanel {
    LayoutLabel lb_mtop{u"upper margin %d lines", u"", false};
    LayoutLabel lb_mbot{u"lower margin %d lines", u"", false};
    LayoutLabel lb_btop{u"upper space %d lines", u"", false};
    LayoutLabel lb_bbot{u"lower space %d lines", u"", false};
    std::u16string pn_head = u"Header: 0";
    bool pn_head_visible = false;
    std::u16string pn_foot = u"Footer: 0";
    bool pn_foot_visible = false;
    std::u16string lb_left = u"left";
    std::u16string lb_right = u"right";
    std::u16string lb_Layout;  // the layout summary in the middle
};

// Shows the header in the panel: the four line labels, the header and footer
// panels. The side labels and the summary are left alone.
void ShowHeader(const TDocHeader& header, LayoutPanel& panel);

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
    // The shown document was dropped (another image, a row that is no
    // document, an image that cannot be listed): the screen shows nothing.
    virtual void ClearScreen() {}
};

// What the flow knows went wrong while it read a document.
enum class DamageMark { None, Chain, Header };

// The window's copy of a shown document in its extraction folder.
struct ExtractReport {
    std::filesystem::path target;
    bool created = false;              // the target file was written
    bool fallback = false;             // written to the temporary folder: the image's folder refused
    int createError = 0;               // the system's error code when not
    std::string createMessage;         // and its text
};

enum class ShowOutcome {
    NotRun,    // nothing to show (no row, a "*" row, no document selected)
    Shown,     // the document is shown
    Declined,  // damage found and the user answered No: the former content stays
    Failed,    // a file could not be opened: ShowFileUi::Error was told
};

struct ShowReport {
    ShowOutcome outcome = ShowOutcome::NotRun;
    std::filesystem::path document;        // the file the document was read from (image or document file)
    std::optional<ExtractReport> extraction;
    DamageMark damage = DamageMark::None;
    ChainDamage chain;                     // of a document of an image
    std::size_t chainBlocks = 0;           // blocks its chain names
    Outcome read;                          // what is wrong with the document as read
    std::u16string error;                  // what Error was told, for Failed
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

    // A document is on the screen (the save buttons belong to it).
    bool documentShown = false;

    // Kept with "show file": the trimmed name and slot of the row chosen last.
    std::u16string selectedName;
    std::optional<std::size_t> selectedSlot;

    LayoutPanel layout;
    std::vector<std::u16string> memo_convLog;
};

// Texts of the page.
inline constexpr const char16_t* kLabelImage = u"Imagefile of a diskette\rclick a document below to show it";
inline constexpr const char16_t* kLabelMaybeDocument = u"Maybe a WP-1 document file - try 'show file'.";
inline constexpr const char16_t* kLabelDocument = u"This is a WP-1 document file - click 'show file'.";
inline constexpr const char16_t* kChainQuestion =
    u"File can't read out complete, the image seems be corrupt.\rBut the red data will converted... - Should we try?";

// "Document "NAME" is corrupt.\rBut we could try to convert. ..."
std::u16string HeaderQuestion(std::u16string_view name);

// The question for an image that does not look like a WP-1 disk: its file
// name, the verdict's text and "List its directory anyway?".
std::u16string NotWp1Question(const std::filesystem::path& image, const std::string& verdict);

// The message for an image that is empty or cannot be read: "PATH: reason"
// and "No documents are listed.".
std::u16string NotListedMessage(const std::string& reason);

class ConvertSession {
public:
    // host answers the conversion options at each show; ui shows questions and
    // messages. Both must outlive the session.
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

    // The folder for extracted documents: "wp1_temp" beside the selected image.
    std::filesystem::path ExtractionFolder() const;
    // Where extracted documents go when that folder cannot be written:
    // "wp1_temp" in the system's temporary folder. Set by the window (tests
    // point it elsewhere); empty means the system's.
    void SetFallbackFolder(std::filesystem::path folder) { fallbackFolder_ = std::move(folder); }
    std::filesystem::path FallbackFolder() const;

    const ConvertPage& Page() const { return page_; }
    // The document shown last (the start texts before the first).
    const ConvertedDocument& Shown() const { return shown_; }
    // The shown document with the screen's edits taken into its typed page:
    // what a save writes.
    const ConvertedDocument& ShownForSaving() {
        TakeScreenEdits(shown_);
        return shown_;
    }
    const DocumentConversion& Conversion() const { return shown_.conversion; }
    ScreenModel& Screen() { return shown_.screen; }
    const ScreenModel& Screen() const { return shown_.screen; }
    const TDocHeader& Header() const { return shown_.document.header; }
    // The image listed last, if it could be read.
    const std::optional<DiskImage>& Image() const { return image_; }

private:
    void WriteExtraction(ShowReport& report, const std::vector<std::uint8_t>& bytes);
    void DropShown();
    void ClearList();
    std::u16string DocumentNameForQuestion() const;

    const ConverterHost& host_;
    ShowFileUi& ui_;
    std::optional<DiskImage> image_;
    ConvertedDocument shown_;
    ConvertPage page_;
    std::filesystem::path fallbackFolder_;
};

}  // namespace wp1
