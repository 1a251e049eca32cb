// The core for the page's worker: disk images and document files come in as
// bytes, the list, the verdict, the screen, the damage and the bytes of every
// writer go out as plain JavaScript values. Nothing here converts or names
// anything itself; it calls the same core the command line and the window use.
//
// The folder run's files are named in a scratch folder of the module's
// in-memory file system: each written file leaves an empty marker there, so
// that FreeDocumentNumber numbers the documents of an image (and of images of
// the same name) exactly as it does on a real disk. The bytes themselves go to
// the page, which packs them into a zip.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/Outcome.h"
#include "base/PathText.h"
#include "base/wbasic.h"
#include "convert/TypedPage.h"
#include "export/ExportName.h"
#include "export/Writers.h"
#include "image/DiskImage.h"
#include "image/Document.h"
#include "view/ConvertedDocument.h"
#include "view/ScreenStatus.h"

namespace {

namespace fs = std::filesystem;
using emscripten::val;

// Where the current run's files are named.
const fs::path kRunRoot = "/run";

bool IsObject(const val& v) { return !v.isNull() && v.typeOf().as<std::string>() == "object"; }

val Str(std::u16string_view text) { return val(wp1::U16ToUtf8(text)); }

std::u16string TextOf(const val& v) { return v.isString() ? wp1::Utf8ToU16(v.as<std::string>()) : std::u16string(); }

bool FlagOf(const val& object, const char* key) {
    if (!IsObject(object)) return false;
    const val v = object[key];
    return !v.isUndefined() && !v.isNull() && v.as<bool>();
}

std::vector<std::uint8_t> BytesOf(const val& array) {
    const auto n = array["length"].as<std::size_t>();
    std::vector<std::uint8_t> bytes(n);
    val(emscripten::typed_memory_view(n, bytes.data())).call<void>("set", array);
    return bytes;
}

val BytesVal(std::string_view bytes) {
    return val::global("Uint8Array")
        .new_(emscripten::typed_memory_view(bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data())));
}

template <typename T, typename F>
val ArrayOf(const std::vector<T>& items, F each) {
    val out = val::array();
    for (const T& item : items) out.call<void>("push", each(item));
    return out;
}

val Strings(const std::vector<std::u16string>& texts) {
    return ArrayOf(texts, [](const std::u16string& t) { return Str(t); });
}

// The conversion options as the page's settings give them; missing fields keep
// the defaults of the command line.
wp1::ConversionOptions ConversionOf(const val& o) {
    wp1::ConversionOptions c;
    if (!IsObject(o)) return c;
    c.showBlanks = FlagOf(o, "showBlanks");
    if (o["blankMark"].isString()) c.blankMark = TextOf(o["blankMark"]);
    c.showSpaces = FlagOf(o, "showSpaces");
    if (o["spaceMark"].isString()) c.spaceMark = TextOf(o["spaceMark"]);
    c.stopItalic = !FlagOf(o, "noStopItalic");
    if (o["ownDefinitions"].isArray()) {
        const val defs = o["ownDefinitions"];
        c.ownDefinitions.clear();
        const auto n = defs["length"].as<std::size_t>();
        for (std::size_t i = 0; i < n; ++i) c.ownDefinitions.push_back(TextOf(defs[i]));
    }
    return c;
}

wp1::WriteOptions WriteOptionsOf(const val& o) {
    wp1::WriteOptions w;
    if (IsObject(o) && o["encoding"].isString() && o["encoding"].as<std::string>() == "utf-8")
        w.encoding = wp1::TextEncoding::Utf8;
    return w;
}

// The writers named in the options' "types" (in the batch's order for "all"),
// or rtf and txt as the command line has it.
std::vector<const wp1::Writer*> WritersOf(const val& o) {
    if (!IsObject(o) || !o["types"].isArray()) return {wp1::FindWriter("rtf"), wp1::FindWriter("txt")};
    std::vector<const wp1::Writer*> writers;
    const val types = o["types"];
    const auto n = types["length"].as<std::size_t>();
    for (std::size_t i = 0; i < n; ++i) {
        const std::string name = types[i].as<std::string>();
        if (name == "all") return wp1::AllTypesWriters();
        if (const wp1::Writer* w = wp1::FindWriter(name)) writers.push_back(w);
    }
    return writers;
}

val OutcomeVal(const wp1::Outcome& outcome) {
    val o = val::object();
    o.set("grade", val(std::string(wp1::GradeName(outcome.grade))));
    o.set("messages", Strings(outcome.messages));
    return o;
}

// The document (image slot, or the whole bytes as a document file with
// slot < 0) and how it was read.
struct Source {
    std::u16string name;  // as listed (image) or the file's stem
    wp1::Document document;
    wp1::Outcome outcome;
    bool nothing = false;  // no byte to convert
    std::optional<wp1::DocumentBytes> read;  // a document of an image: how its chain was read
};

Source SourceOfFile(const std::vector<std::uint8_t>& bytes, std::u16string fileStem) {
    Source s;
    s.name = std::move(fileStem);
    s.document = wp1::ParseDocument(bytes);
    if (s.document.headerBytes == 0) {
        s.nothing = true;
        s.outcome.Note(wp1::Grade::Failed, u"the file is empty; nothing converted");
    } else {
        s.outcome = wp1::DocumentDamage(s.document);
    }
    return s;
}

Source SourceOfImage(const wp1::DiskImage& image, std::size_t slot) {
    Source s;
    wp1::ImageDocument doc = wp1::ReadImageDocument(image, slot);
    s.name = image.EntryName(slot);
    s.outcome = doc.outcome;
    s.document = std::move(doc.document);
    // The outcome says so already when nothing could be read.
    s.nothing = doc.read.bytes.empty();
    s.read = std::move(doc.read);
    return s;
}

std::u16string StemOf(const std::string& fileName) {
    return wp1::PathFromText(wp1::Utf8ToU16(fileName)).stem().u16string();
}

// slot < 0: the bytes are the document file fileName.
Source SourceOf(const val& array, int slot, const std::string& fileName) {
    if (slot < 0) return SourceOfFile(BytesOf(array), StemOf(fileName));
    return SourceOfImage(wp1::DiskImage(BytesOf(array)), static_cast<std::size_t>(slot));
}

// ------------------------------------------------------------ the list

// An image's verdict, list rows and each document's damage.
val InspectImage(const val& array) {
    const wp1::DiskImage image(BytesOf(array));
    const wp1::DiskVerdict verdict = wp1::CheckDisk(image);
    val out = val::object();
    out.set("looksLikeWp1", verdict.LooksLikeWp1());
    out.set("verdict", val(verdict.Text()));
    out.set("shortDirectory", val(wp1::ShortDirectoryNote(image)));
    val rows = val::array();
    for (const wp1::DocumentRow& row : image.Rows()) {
        val r = val::object();
        r.set("text", Str(row.text));
        r.set("kind", val(std::string(wp1::RowKindName(row.kind))));
        r.set("slot", row.slot ? val(static_cast<int>(*row.slot)) : val::null());
        if (row.kind == wp1::RowKind::Document && row.slot) {
            const bool invalid = std::find(verdict.invalidSlots.begin(), verdict.invalidSlots.end(), *row.slot) !=
                                 verdict.invalidSlots.end();
            r.set("invalid", invalid);
            if (invalid) {
                wp1::Outcome o;
                o.Note(wp1::Grade::Damaged, u"the directory entry cannot be a WP-1 document's; left out");
                r.set("outcome", OutcomeVal(o));
            } else {
                r.set("outcome", OutcomeVal(SourceOfImage(image, *row.slot).outcome));
            }
        }
        rows.call<void>("push", r);
    }
    out.set("rows", rows);
    return out;
}

val InspectDocumentFile(const val& array) {
    return OutcomeVal(SourceOfFile(BytesOf(array), {}).outcome);
}

// ------------------------------------------------------------ the screen

const char* AlignmentName(wp1::Alignment a) {
    switch (a) {
        case wp1::Alignment::Centre: return "centre";
        case wp1::Alignment::Right: return "right";
        case wp1::Alignment::Justify: return "justify";
        case wp1::Alignment::Left: break;
    }
    return "left";
}

val RunVal(std::u16string_view text, const wp1::CharFormat& f) {
    val r = val::object();
    r.set("t", Str(text));
    if (f.bold) r.set("b", true);
    if (f.italic) r.set("i", true);
    if (f.underline) r.set("u", true);
    if (f.vpos == wp1::VerticalPosition::Super) r.set("v", val(std::string("super")));
    if (f.vpos == wp1::VerticalPosition::Sub) r.set("v", val(std::string("sub")));
    return r;
}

// A part of the screen as its lines (the lines of ScreenModel::Lines, soft
// line breaks ending a line), each with its paragraph's alignment and its
// runs of equal formatting.
val ScreenLines(const wp1::ScreenModel& screen, wp1::ScreenPart part) {
    val lines = val::array();
    std::size_t count = 0;
    for (const wp1::Paragraph& p : screen.Document(part).paragraphs) {
        val runs = val::array();
        const auto endLine = [&] {
            val line = val::object();
            line.set("align", val(std::string(AlignmentName(p.format.alignment))));
            line.set("runs", runs);
            if (p.format.pageBreak) line.set("pageBreak", true);
            lines.call<void>("push", line);
            ++count;
            runs = val::array();
        };
        for (const wp1::Run& run : p.runs) {
            std::u16string piece;
            for (const char16_t c : run.text) {
                if (c != wp1::kSoftBreak) {
                    piece += c;
                    continue;
                }
                if (!piece.empty()) runs.call<void>("push", RunVal(piece, run.format));
                piece.clear();
                endLine();
            }
            if (!piece.empty()) runs.call<void>("push", RunVal(piece, run.format));
        }
        endLine();
    }
    // As ScreenModel::Lines: the empty line after the last line end is none.
    if (count > screen.LineCount(part)) lines.call<void>("pop");
    return lines;
}

// The corrupt-text runs the conversion skipped: their number, the line their
// notice stands on ("7", "p2:7") and how many bytes they skipped; never the
// skipped bytes themselves.
val CorruptRuns(const wp1::TypedPart& text) {
    return ArrayOf(text.corruptRuns, [&](const wp1::CorruptRun& run) {
        val r = val::object();
        r.set("number", run.number);
        r.set("line", run.line < text.lines.size() ? val(wp1::LinePlaceText(text.lines[run.line])) : val::null());
        r.set("skipped", static_cast<double>(run.skipped));
        r.set("untilEnd", run.untilEnd);
        return r;
    });
}

// A document converted for the screen: its parts, gutters, status lines, the
// layout summary and what went wrong.
val ShowDocument(const val& array, int slot, const std::string& fileName, const val& options) {
    const Source s = SourceOf(array, slot, fileName);
    val out = val::object();
    out.set("name", Str(wp1::TrimBlanks(s.name)));
    out.set("outcome", OutcomeVal(s.outcome));
    if (s.nothing) return out;
    const wp1::ConvertedDocument c =
        wp1::ConvertForScreen(s.document, ConversionOf(options), wp1::FontNames{}, true, s.read ? &*s.read : nullptr);
    out.set("text", ScreenLines(c.screen, wp1::ScreenPart::Text));
    out.set("header", ScreenLines(c.screen, wp1::ScreenPart::HeaderLine));
    out.set("footer", ScreenLines(c.screen, wp1::ScreenPart::FooterLine));
    out.set("lineNumbers", Strings(c.conversion.lineNumbers));
    out.set("lineKinds", Strings(c.conversion.lineKinds));
    out.set("status", Str(wp1::StatusLine(wp1::kStatusHint, wp1::TrimBlanks(s.name), wp1::PlaceOfScreenLine(c.conversion, 0), 0)));
    out.set("statusBottom", Str(c.conversion.statusLine));
    out.set("layout", Str(c.layout.text));
    out.set("corruptRuns", CorruptRuns(c.conversion.page.text));
    return out;
}

// ------------------------------------------------------------ the files

val FileVal(const fs::path& relative, std::string_view bytes) {
    val f = val::object();
    f.set("path", Str(wp1::TextOfPath(relative)));
    f.set("bytes", BytesVal(bytes));
    return f;
}

// One document's files, named in folder under the first number free for all
// of them. Each leaves a marker in the scratch folder.
void WriteFiles(const Source& s, std::u16string_view listedName, const fs::path& folder, const val& options,
                val& files, wp1::Outcome& outcome) {
    const auto writers = WritersOf(options);
    // The writers never read the paper look: no preview.
    wp1::ConvertedDocument c =
        wp1::ConvertForScreen(s.document, ConversionOf(options), wp1::FontNames{}, false, s.read ? &*s.read : nullptr);
    c.name = wp1::TrimBlanks(listedName);
    const std::u16string clean = wp1::CleanName(listedName);
    std::vector<std::u16string_view> endings;
    for (const wp1::Writer* w : writers) endings.push_back(w->ending);
    std::error_code ec;
    fs::create_directories(kRunRoot / folder, ec);
    const auto number = wp1::FreeDocumentNumber(kRunRoot / folder, clean, endings);
    if (!number) {
        outcome.Note(wp1::Grade::Failed, wp1::TextOfPath(wp1::NumberedFileName(folder, clean, wp1::kMaxExportNumber, u"")) +
                                             u": not saved, the name and all its numbers up to " +
                                             wp1::U16(std::to_string(wp1::kMaxExportNumber)) + u" are taken");
        return;
    }
    const std::vector<std::string> bytes = wp1::WriteDocumentBytes(c, writers, WriteOptionsOf(options));
    for (std::size_t i = 0; i < writers.size(); ++i) {
        const fs::path name = wp1::NumberedFileName(folder, clean, *number, writers[i]->ending);
        std::ofstream(kRunRoot / name, std::ios::binary).flush();
        files.call<void>("push", FileVal(name, bytes[i]));
    }
}

// A new run: names already given are forgotten.
void BeginRun() {
    std::error_code ec;
    fs::remove_all(kRunRoot, ec);
    fs::create_directories(kRunRoot, ec);
}

val DocumentResult(const Source& s, std::u16string_view listedName, const fs::path& folder, const val& options) {
    val d = val::object();
    wp1::Outcome outcome = s.outcome;
    val files = val::array();
    if (!s.nothing) WriteFiles(s, listedName, folder, options, files, outcome);
    d.set("name", Str(wp1::TrimBlanks(listedName)));
    d.set("outcome", OutcomeVal(outcome));
    d.set("files", files);
    return d;
}

// Every document of an image, as the folder run converts it into the folder
// named like the image: an image that does not look like a WP-1 disk is
// refused with the verdict (unless options.anyImage), entries that cannot be
// a document's are left out with a note.
val RunImage(const std::string& fileName, const val& array, const val& options) {
    const wp1::DiskImage image(BytesOf(array));
    const fs::path folder = wp1::OutputFolder(wp1::PathFromText(wp1::Utf8ToU16(fileName))).filename();
    val out = val::object();
    out.set("folder", Str(wp1::TextOfPath(folder)));
    wp1::Outcome outcome;
    val documents = val::array();
    const wp1::DiskVerdict verdict = wp1::CheckDisk(image);
    if (!verdict.LooksLikeWp1() && (verdict.empty || !FlagOf(options, "anyImage"))) {
        outcome.Note(wp1::Grade::Fatal, wp1::Utf8ToU16(verdict.Text()));
    } else {
        if (!image.DirectoryComplete()) outcome.Note(wp1::Grade::Damaged, wp1::Utf8ToU16(wp1::ShortDirectoryNote(image)));
        const auto invalid = [&](std::size_t slot) {
            return std::find(verdict.invalidSlots.begin(), verdict.invalidSlots.end(), slot) != verdict.invalidSlots.end();
        };
        for (const std::size_t slot : verdict.invalidSlots)
            outcome.Note(wp1::Grade::Damaged, u"the directory entry in slot " + wp1::U16(std::to_string(slot)) +
                                                  u" (\"" + wp1::TrimBlanks(image.EntryName(slot)) +
                                                  u"\") cannot be a WP-1 document's; left out");
        for (const wp1::DocumentRow& row : image.Rows()) {
            if (row.kind != wp1::RowKind::Document || !row.slot || invalid(*row.slot)) continue;
            documents.call<void>("push", DocumentResult(SourceOfImage(image, *row.slot), row.text, folder, options));
        }
    }
    out.set("outcome", OutcomeVal(outcome));
    out.set("documents", documents);
    return out;
}

// A document file, its files named after the file's stem at the top of the run.
val RunDocumentFile(const std::string& fileName, const val& array, const val& options) {
    const std::u16string stem = StemOf(fileName);
    return DocumentResult(SourceOfFile(BytesOf(array), stem), stem, fs::path(), options);
}

// One document's files for a download of its own: plain names, no number.
val WriteDocument(const val& array, int slot, const std::string& fileName, const val& options) {
    BeginRun();
    const Source s = SourceOf(array, slot, fileName);
    val d = DocumentResult(s, s.name, fs::path(), options);
    BeginRun();
    return d;
}

val WriterList() {
    val out = val::array();
    for (const wp1::Writer& w : wp1::Writers()) {
        val o = val::object();
        o.set("name", val(std::string(w.name)));
        o.set("ending", Str(w.ending));
        o.set("title", val(std::string(w.title)));
        out.call<void>("push", o);
    }
    return out;
}

val DefaultDefinitions() { return Strings(wp1::DefaultOwnDefinitions()); }

}  // namespace

EMSCRIPTEN_BINDINGS(wp1core) {
    emscripten::function("inspectImage", &InspectImage);
    emscripten::function("inspectDocumentFile", &InspectDocumentFile);
    emscripten::function("showDocument", &ShowDocument);
    emscripten::function("writeDocument", &WriteDocument);
    emscripten::function("beginRun", &BeginRun);
    emscripten::function("runImage", &RunImage);
    emscripten::function("runDocumentFile", &RunDocumentFile);
    emscripten::function("writers", &WriterList);
    emscripten::function("defaultDefinitions", &DefaultDefinitions);
}
