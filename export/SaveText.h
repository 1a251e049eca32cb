// Saving the typed page as the screen shows it: the lines of the RTF and text
// files, the header and footer groups with their page numbers, and the file
// bytes. An edited screen is saved by taking its edits into the page first
// (TakeScreenEdits). No temporary files: the RTF lines come straight from the
// rich-text layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert/TypedPage.h"
#include "export/FloatText.h"
#include "view/DisplayRtf.h"

namespace wp1 {

// How text files are written. RTF is always ASCII.
enum class TextEncoding {
    Cp1252,  // Windows-1252; characters outside it are written as '?'
    Utf8,    // UTF-8 without a byte-order mark
};

// The last four characters of a name replaced by an ending ("BRIEF.rtf" ->
// "BRIEF.F.rtf", "BRIEF.html" -> "BRIEF..F.rtf").
std::filesystem::path ReplaceEnding(const std::filesystem::path& name, std::u16string_view ending);

// The page number placeholder of a header or footer paragraph line: the first
// "%" and the digits right after it (the number of the first page; none: the
// "%" alone) becomes " \pgnstart" + number + "\chpgn " wherever it occurs.
// The placeholder ends with its digits, not at the next blank, so that a blank
// shown as a mark or a line without a blank after the number ("Page %1\par")
// keeps the text after the number as text.
std::u16string ExpandPageNumber(std::u16string_view line);

// A one-line control's paragraph for a header or footer group: line 3 of its
// RTF with the page number expanded, closed by "}" unless one of its last five
// characters is one.
std::u16string HeadlineRTF(const std::vector<std::u16string>& controlRtfLines);

inline constexpr std::u16string_view kHeaderGroupStart = u"{\\headerr \\ltrpar \\pard\\plain\\fs20 ";
inline constexpr std::u16string_view kFooterGroupStart = u"{\\footerr \\ltrpar \\pard\\plain\\fs20 ";

// The RTF file's lines as shown: the document's prolog, the header group, the
// footer group, then the document from its line 3 (its colour table dropped).
// Each part is written in the screen's frame of fonts.
LineList RtfSaveLines(const TypedPage& page, const FontNames& fonts, bool headerGroup, bool footerGroup);

// The text file's lines as shown: header line, document, footer line (an empty
// part gives no line), soft line breaks removed. Float text transforms the
// same lines with their soft line breaks.
LineList TextSaveLines(const TypedPage& page, bool asFloat);

// The lines of header line, document and footer line as the screen shows them,
// each soft-broken line still ending in VT: what TextSaveLines starts from.
LineList ShownTextLines(const TypedPage& page);

// Calls f(line) for each of ShownTextLines(page) in turn, all of them made in
// one string: the text files are written from the page without a string for
// every line.
template <class F>
void ForEachShownLine(const TypedPage& page, F&& f) {
    std::u16string line;
    for (const TypedPart* part : {&page.header, &page.text, &page.footer}) {
        for (std::size_t i = 0; i < part->lines.size(); ++i) {
            line.clear();
            part->AppendLineText(i, true, line);
            f(line);
        }
    }
}

// The text file's bytes: EncodeLines(TextSaveLines(page, false)), without a
// string for every line.
std::string EncodeShownText(const TypedPage& page, TextEncoding encoding, std::size_t* unencodable = nullptr);

// The float text of the shown lines: FloatPlainText(ShownTextLines(page)).
std::u16string FloatShownText(const TypedPage& page);

// Shown lines made into the text file's lines (as TextSaveLines).
LineList TextSaveLines(LineList shown, bool asFloat);

// The lines as file bytes, CR LF after every line (the last too). The
// characters the encoding cannot hold (written as '?') are added to
// *unencodable when it is given: counted by the encoder as it writes them.
std::string EncodeLines(const LineList& lines, TextEncoding encoding, std::size_t* unencodable = nullptr);

// A text's lines as file bytes: the text split as SplitLines splits it, CR LF
// after every line (the last too). EncodeText(JoinLines(l)) is EncodeLines(l).
std::string EncodeText(std::u16string_view text, TextEncoding encoding, std::size_t* unencodable = nullptr);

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
