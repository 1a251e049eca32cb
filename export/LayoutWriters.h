// Writers that carry the typed page into today's formats: OpenDocument text,
// Office Open XML, HTML and Markdown. Each keeps every typed line and column
// and marks the damage where it stands; the first three keep the page too
// (paper, margins, pitch, line spacing, header and footer lines on every page),
// Markdown what it can say (lines, blanks, bold, italic, underline, the header
// and footer lines above and below rules).
//
// Every writer returns the file's bytes and gives the same bytes for the same
// input: the zip containers have fixed timestamps.
#pragma once

#include <string>

#include "convert/TypedPage.h"
#include "image/DocHeader.h"
#include "view/DisplayRtf.h"

namespace wp1 {

namespace layout {
class SharedLayout;
}

struct LayoutWriterInput {
    const TypedPage& page;      // its text, header and footer parts
    const TDocHeader& header;   // the document's header record
    const FontNames& fonts;     // the daisywheel font per pitch
    // The layout the writers of this one document share, so that writing
    // several types lays it out once; none: each writer makes its own.
    layout::SharedLayout* shared = nullptr;
    // Where the document came from, for the files' titles: its name on the
    // disk (or its file's name) and the disk image's file name; empty when
    // not known.
    std::u16string name = {};
    std::u16string image = {};
};

std::string WriteOdt(const LayoutWriterInput&);
std::string WriteDocx(const LayoutWriterInput&);
std::string WriteHtml(const LayoutWriterInput&);
std::string WriteMarkdown(const LayoutWriterInput&);
#if WP1_PDF
// Built where cairo is (not in the browser edition nor on Windows).
std::string WritePdf(const LayoutWriterInput&);
#endif

}  // namespace wp1
