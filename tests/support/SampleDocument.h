// The bundled sample documents as the writers see them: each document of each
// disk image under samples/ and each document file there, shown the way the
// window shows it, with the screen's texts, the document header and the fonts.
//
// The loading of a sample lives here alone, so that the tests of the writers do
// not depend on how the core shows a document.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "image/DocHeader.h"
#include "view/DisplayRtf.h"
#include "view/ScreenModel.h"

namespace wp1::test {

struct SampleDocument {
    std::string file;      // the sample's file name, e.g. "deutsch.img"
    std::string document;  // the document's name as a file name: "BRIEF", "WAS_", "einladung"
    ScreenModel screen;
    TypedPage page;  // what the screen was loaded from, and the writers write
    TDocHeader header;
    FontNames fonts;

    std::string Label() const { return file + ":" + document; }
};

// The samples folder of the source tree.
std::filesystem::path SamplesFolder();

// Every document that shows, in file name order and the image's row order,
// converted with the default options; damaged documents are shown as far as
// they can be read.
std::vector<SampleDocument> AllSampleDocuments();

// One document of a sample: a disk image and the name the image lists it under
// (trimmed), or a document file and an empty name. Fails the calling test with
// a message when it is not found.
SampleDocument LoadSampleDocument(const std::string& file, const std::string& document = {});

// A document file (".wp1") anywhere, shown the same way; for benchmarks and
// tests that build their own documents.
SampleDocument LoadDocumentFile(const std::filesystem::path& file);

// A part made from an RTF body as the RTF reader reads it in the screen's
// frame (the paper look when black): for tests that write hand-made bodies,
// and the reference the typed page is checked against.
TypedPart PartOfBody(std::u16string_view body, bool black = false);

// A typed page of three hand-made bodies.
TypedPage PageOfBodies(std::u16string_view text, std::u16string_view header, std::u16string_view footer);

}  // namespace wp1::test
