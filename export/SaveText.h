// Saving what the screen shows: the decisions of the save routine (RTF or
// text, as shown or float, which name) and the bytes of each output.
//
// A save is described by a SaveRequest - who started it, the save mode kept in
// "save text"'s tag, the format chosen in the save dialog, the target name, the
// ticked output types - and answered from the ScreenModel as it is at that
// moment (the window writes the user's edits back into it first). No temporary
// files: the RTF lines come straight from the rich-text layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export/FloatText.h"
#include "view/ScreenModel.h"

namespace wp1 {

// Who started the save: "save text", "save floattext", or a batch run.
enum class SaveSender { None, Button1, Button4 };

// The save mode, kept in the tag of "save text".
inline constexpr int kModeAsShown = 1;
inline constexpr int kModeFloat = 4;

// The filter index of the save dialog ("Richtext|*.rtf|plain Text|*.txt").
inline constexpr int kFilterRtf = 1;
inline constexpr int kFilterText = 2;

// How text files are written. RTF is always ASCII.
enum class TextEncoding {
    Cp1252,  // Windows-1252; characters outside it are written as '?'
    Utf8,    // UTF-8 without a byte-order mark
};

// The four output types of the Tools panel and "All types".
struct OutputTypes {
    bool CheckBox2 = false;  // "All types"
    bool chk_toR = false;    // "to RTF"
    bool chk_toRF = false;   // "RTF-Floattext"
    bool chk_toT = false;    // "to Text"
    bool chk_toTF = false;   // "Floattext"

    // Ticking or unticking "All types" sets the four types to its state.
    void CheckBox2Click() { chk_toR = chk_toRF = chk_toT = chk_toTF = CheckBox2; }
    void SetAllTypes(bool on) {
        CheckBox2 = on;
        CheckBox2Click();
    }
    bool Any() const { return chk_toR || chk_toRF || chk_toT || chk_toTF; }
};

struct SaveRequest {
    SaveSender sender = SaveSender::None;
    int saveMode = kModeAsShown;       // kModeAsShown or kModeFloat
    int filterIndex = kFilterRtf;      // kFilterRtf, any other value is text
    std::filesystem::path fileName;    // the dialog's name, or the batch's name
    OutputTypes types;                 // the Tools panel as it is
    TextEncoding encoding = TextEncoding::Cp1252;
    bool headerGroup = true;           // write the header group (RTF)
    bool footerGroup = true;           // write the footer group (RTF)

    bool UserStarted() const { return sender != SaveSender::None; }
    bool Rtf() const { return filterIndex == kFilterRtf; }
};

// Whether the request writes float text, by format.
bool SavesFloat(const SaveRequest& request);

// The file the request writes: a user-started save replaces the last four
// characters of the chosen name by ".txt", ".F.txt" or ".F.rtf" (an RTF as
// shown keeps the name); a batch save keeps its name. Only the file name part
// is cut, so the result stays in the chosen folder.
std::filesystem::path SaveTarget(const SaveRequest& request);

// The last four characters of a name replaced by an ending ("BRIEF.rtf" ->
// "BRIEF.F.rtf", "BRIEF.html" -> "BRIEF..F.rtf").
std::filesystem::path ReplaceEnding(const std::filesystem::path& name, std::u16string_view ending);

// The page number placeholder of a header or footer paragraph line: the text
// from the first "%" to the first blank after it (the "%" alone when no blank
// follows) becomes " \pgnstart" + number + "\chpgn " wherever it occurs.
std::u16string ExpandPageNumber(std::u16string_view line);

// A one-line control's paragraph for a header or footer group: line 3 of its
// RTF with the page number expanded, closed by "}" unless one of its last five
// characters is one.
std::u16string HeadlineRTF(const ScreenModel& screen, ScreenPart control);
std::u16string HeadlineRTF(const std::vector<std::u16string>& controlRtfLines);

inline constexpr std::u16string_view kHeaderGroupStart = u"{\\headerr \\ltrpar \\pard\\plain\\fs20 ";
inline constexpr std::u16string_view kFooterGroupStart = u"{\\footerr \\ltrpar \\pard\\plain\\fs20 ";

// The RTF file's lines as shown: the document's prolog, the header group, the
// footer group, then the document from its line 3 (its colour table dropped).
LineList RtfSaveLines(const ScreenModel& screen, bool headerGroup, bool footerGroup);

// The text file's lines as shown: header line, document, footer line (an empty
// control gives no line), soft line breaks removed. Float text transforms the
// same lines with their soft line breaks.
LineList TextSaveLines(const ScreenModel& screen, bool asFloat);

// The lines as file bytes, CR LF after every line (the last too).
std::string EncodeLines(const LineList& lines, TextEncoding encoding);

// Everything a request writes, as bytes.
std::string SaveBytes(const SaveRequest& request, const ScreenModel& screen);

// Whether a header (footer) text field of a document header has content: a
// byte other than a blank before its first zero byte.
bool FieldHasContent(std::span<const std::uint8_t> field);

// The texts of the save routine.
inline constexpr std::u16string_view kSelectDocumentFirst = u"Please select a document first.";
inline constexpr std::u16string_view kAdvancedCharsInfo =
    u"Information: There are advanced characters used in text. If you save the document as \"plain text\"you "
    u"will get some wrong looking characters in the exported file.\r\rSo better save the document as "
    u"\"Richtext\"";
inline constexpr std::u16string_view kTextSavedQuestion = u"Text saved. Show the result now?";

}  // namespace wp1
