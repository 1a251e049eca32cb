// Writers that carry the typed page into today's formats: OpenDocument text,
// Office Open XML, HTML and Markdown. The first three keep the page (paper,
// margins, pitch, line spacing, tab stops, header and footer); Markdown keeps
// what it can say (paragraphs, bold, italic, column blocks as tables).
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
};

std::string WriteOdt(const LayoutWriterInput&);
std::string WriteDocx(const LayoutWriterInput&);
std::string WriteHtml(const LayoutWriterInput&);
std::string WriteMarkdown(const LayoutWriterInput&);

}  // namespace wp1
