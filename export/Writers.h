// The writers by name: each turns a converted document into the bytes of one
// file. The four of the window's "All types" box, in the order a batch writes
// them:
//
//   rtf        .rtf     the RTF as shown: prolog, header and footer groups, text
//   rtf-float  .F.rtf   the same RTF with each paragraph on one line
//   txt        .txt     plain text: header line, text, footer line
//   txt-float  .F.txt   plain text with each paragraph on one line
//
// and the page as it was typed (paper, margins, pitch, spacing, tab stops):
//
//   odt        .odt     OpenDocument text
//   docx       .docx    Office Open XML
//   html       .html    one self-contained web page, UTF-8
//   md         .md      Markdown (CommonMark), what it can say of the page
//
// RTF is always ASCII; text is Windows-1252 or UTF-8 as asked.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export/LayoutModel.h"
#include "export/SaveText.h"
#include "view/ConvertedDocument.h"

namespace wp1 {

struct WriteOptions {
    TextEncoding encoding = TextEncoding::Cp1252;  // of text files
};

// What the writers of one document share: writing several page-keeping types
// of it lays the document out once. Make one per document, for all its writes.
struct DocumentWrites {
    layout::SharedLayout layout;
};

struct Writer {
    std::string_view name;       // "rtf", "rtf-float", "txt", "txt-float", ...
    std::u16string_view ending;  // what follows the document's name in a file name
    std::string_view title;      // for a chooser ("RTF, as shown")
    std::string (*write)(const ConvertedDocument& document, const WriteOptions& options, DocumentWrites& shared);
};

// One file of the document, when it is the only one written of it.
std::string WriteFile(const Writer& writer, const ConvertedDocument& document, const WriteOptions& options = {});

// Every writer, the four of "All types" first.
std::span<const Writer> Writers();

// The writer of that name, or nullptr.
const Writer* FindWriter(std::string_view name);

// The four writers of "All types", in the order a batch writes them.
std::vector<const Writer*> AllTypesWriters();

// Whether a save writes the header (footer) group: the document header's text
// field has content, or the header (footer) line shows text (typed by the user
// or converted from the line's first bytes), so nothing shown is lost.
bool HeaderGroupFor(const TDocHeader& header, const TypedPage& page);
bool FooterGroupFor(const TDocHeader& header, const TypedPage& page);

// The bytes of the four kinds of file.
std::string RtfBytes(const TDocHeader& header, const TypedPage& page, const FontNames& fonts, bool asFloat);
std::string TextBytes(const TypedPage& page, bool asFloat, TextEncoding encoding);

// The bytes of one document's file for each writer, in the writers' order: the
// bytes each writer's write gives, with the work that the four types of "All
// types" share (the RTF lines of rtf and rtf-float, the shown lines of txt and
// txt-float) done once.
std::vector<std::string> WriteDocumentBytes(const ConvertedDocument& document, std::span<const Writer* const> writers,
                                            const WriteOptions& options);

}  // namespace wp1
