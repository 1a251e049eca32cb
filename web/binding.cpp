// The core for the page's worker: disk images and document files come in as
// bytes, the list, the verdict, the screen, the damage and the bytes of every
// writer go out as plain JavaScript values. Nothing here converts or names
// anything itself; it calls the same core the command line and the window use,
// and a zip of every document is the folder run itself, into its zip sink.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/Outcome.h"
#include "base/PathText.h"
#include "base/wbasic.h"
#include "batch/Batch.h"
#include "batch/ExportName.h"
#include "batch/ZipSink.h"
#include "convert/TypedPage.h"
#include "export/Writers.h"
#include "export/Zip.h"
#include "image/DiskImage.h"
#include "convert/DocumentGrade.h"
#include "image/Document.h"
#include "image/ImageDocuments.h"
#include "view/ConvertedDocument.h"
#include "view/ScreenStatus.h"

namespace {

namespace fs = std::filesystem;
using emscripten::val;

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

Source SourceOfImage(const wp1::ImageDocument& doc) {
    Source s;
    s.name = doc.name;
    s.outcome = doc.outcome;
    s.document = doc.document;
    // The outcome says so already when nothing could be read.
    s.nothing = doc.read.bytes.empty();
    s.read = std::move(doc.read);
    return s;
}

// How a document reads and what its conversion meets, graded as every front
// end grades it.
wp1::Outcome Graded(const Source& s) {
    if (s.nothing) return s.outcome;
    return wp1::GradeConverted(s.outcome, wp1::DamageMet(wp1::ConvertDocument(s.document, {}, false)));
}

std::u16string StemOf(const std::string& fileName) {
    return wp1::PathFromText(wp1::Utf8ToU16(fileName)).stem().u16string();
}

// ------------------------------------------------------------ the kept files

// The files the worker was given, held here under the page's ids: an image
// parsed once, with its documents read as a forced run reads them (on the
// first request that needs them), a document file as its bytes. A document of
// a large image is then shown without its bytes crossing into the core again.
struct KeptFile {
    std::string name;                      // the file's name
    std::optional<wp1::DiskImage> image;   // a disk image (*.img)
    std::vector<std::uint8_t> bytes;       // a document file
    std::optional<wp1::ImageDocuments> documents;

    const wp1::ImageDocuments& Documents() {
        if (!documents) documents = wp1::ReadImageDocuments(*image, {true});
        return *documents;
    }
};

std::map<int, KeptFile>& Kept() {
    static std::map<int, KeptFile> kept;
    return kept;
}

bool IsImageFile(const fs::path& name) { return wp1::HasExtension(name, ".img"); }

void KeepFile(int id, const std::string& fileName, const val& array) {
    KeptFile k;
    k.name = fileName;
    if (IsImageFile(wp1::PathFromText(wp1::Utf8ToU16(fileName))))
        k.image.emplace(BytesOf(array));
    else
        k.bytes = BytesOf(array);
    Kept().insert_or_assign(id, std::move(k));
}

void ForgetFile(int id) { Kept().erase(id); }

// The worker asks only for files it has handed in and not forgotten; any
// other id is an empty image, which every function reads as empty.
KeptFile& KeptOf(int id) {
    const auto it = Kept().find(id);
    if (it != Kept().end()) return it->second;
    static KeptFile none;
    none = KeptFile{};
    none.image.emplace(std::vector<std::uint8_t>{});
    return none;
}

// slot < 0: the kept file is a document file.
Source SourceOf(KeptFile& file, int slot) {
    if (slot < 0 || !file.image) return SourceOfFile(file.bytes, StemOf(file.name));
    if (const wp1::ImageDocument* doc = file.Documents().OfSlot(static_cast<std::size_t>(slot)))
        return SourceOfImage(*doc);
    Source s;
    s.nothing = true;
    s.outcome.Note(wp1::Grade::Failed, u"no document in that slot");
    return s;
}

// ------------------------------------------------------------ the list

// An image's verdict, list rows and each document's damage.
val InspectImage(int id) {
    KeptFile& file = KeptOf(id);
    const wp1::DiskImage& image = *file.image;
    // The list as a forced run reads it; the page leaves the rows of a refused
    // image out unless "convert images that do not look like a WP-1 disk" is on.
    const wp1::ImageDocuments& docs = file.Documents();
    const wp1::ImageDocuments plain = wp1::ReadImageDocuments(image, {false});
    val out = val::object();
    out.set("looksLikeWp1", docs.verdict.LooksLikeWp1() && !docs.verdict.empty);
    out.set("verdict", val(docs.verdict.Text()));
    out.set("shortDirectory", val(wp1::ShortDirectoryNote(image)));
    val rows = val::array();
    for (const wp1::DocumentRow& row : docs.rows) {
        val r = val::object();
        r.set("text", Str(row.text));
        r.set("kind", val(std::string(wp1::RowKindName(row.kind))));
        r.set("slot", row.slot ? val(static_cast<int>(*row.slot)) : val::null());
        if (row.kind == wp1::RowKind::Document && row.slot) {
            const bool leftOut = std::any_of(plain.leftOut.begin(), plain.leftOut.end(),
                                             [&](const wp1::LeftOutEntry& e) { return e.slot == *row.slot; });
            r.set("invalid", leftOut);
            if (const wp1::ImageDocument* doc = docs.OfSlot(*row.slot))
                r.set("outcome", OutcomeVal(Graded(SourceOfImage(*doc))));
        }
        rows.call<void>("push", r);
    }
    out.set("rows", rows);
    return out;
}

val InspectDocumentFile(int id) {
    return OutcomeVal(Graded(SourceOfFile(KeptOf(id).bytes, {})));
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
val ShowDocument(int id, int slot, const val& options) {
    const Source s = SourceOf(KeptOf(id), slot);
    val out = val::object();
    out.set("name", Str(wp1::TrimBlanks(s.name)));
    out.set("outcome", OutcomeVal(s.outcome));
    if (s.nothing) return out;
    const wp1::ConvertedDocument c =
        wp1::ConvertForScreen(s.document, ConversionOf(options), wp1::FontNames{}, true, s.read ? &*s.read : nullptr);
    out.set("outcome", OutcomeVal(wp1::GradeConverted(s.outcome, wp1::DamageMet(c.conversion))));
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

// One document's files for a download of its own: plain names, no number.
val WriteDocument(int id, int slot, const val& options) {
    const Source s = SourceOf(KeptOf(id), slot);
    val d = val::object();
    wp1::Outcome outcome = s.outcome;
    val files = val::array();
    if (!s.nothing) {
        const auto writers = WritersOf(options);
        wp1::ConvertedDocument c =
            wp1::ConvertForWriting(s.document, ConversionOf(options), wp1::FontNames{}, s.read ? &*s.read : nullptr);
        c.name = wp1::TrimBlanks(s.name);
        outcome = wp1::GradeConverted(s.outcome, wp1::DamageMet(c.conversion));
        const std::u16string clean = wp1::CleanName(s.name, wp1::PortableNameRules());
        const std::vector<std::string> bytes = wp1::WriteDocumentBytes(c, writers, WriteOptionsOf(options));
        for (std::size_t i = 0; i < writers.size(); ++i) {
            val f = val::object();
            f.set("path", Str(wp1::NumberedFileName({}, clean, 0, writers[i]->ending).u16string()));
            f.set("bytes", BytesVal(bytes[i]));
            files.call<void>("push", f);
        }
    }
    d.set("name", Str(wp1::TrimBlanks(s.name)));
    d.set("outcome", OutcomeVal(outcome));
    d.set("files", files);
    return d;
}

// What the page hears of a run: one step per input done.
class PageProgress final : public wp1::BatchObserver {
public:
    PageProgress(const val& progress, std::size_t total) : progress_(progress), total_(total) {}
    void DocumentDone(const wp1::BatchProgress& p, const wp1::DocumentResult& d) override {
        if (!d.slot) Step(p.file);  // a document file: its only document is the input
    }
    void ImageDone(const wp1::BatchProgress& p, const wp1::ImageResult&) override { Step(p.file); }

private:
    void Step(const fs::path& file) {
        ++done_;
        if (progress_.isUndefined() || progress_.isNull()) return;
        val step = val::object();
        step.set("done", static_cast<double>(done_));
        step.set("total", static_cast<double>(total_));
        step.set("name", Str(wp1::TextOfPath(file.filename())));
        progress_(step);
    }
    val progress_;
    std::size_t total_;
    std::size_t done_ = 0;
};

bool IsDocumentFile(const fs::path& name) {
    return wp1::HasExtension(name, ".wp1") || wp1::FileExtension(name).empty();
}

// The kept files of ids, in order, as the folder run takes them; files that
// are neither images nor documents are left out.
std::vector<wp1::RunInput> InputsOf(const val& ids) {
    std::vector<wp1::RunInput> inputs;
    const auto n = ids["length"].as<std::size_t>();
    for (std::size_t i = 0; i < n; ++i) {
        const KeptFile& file = KeptOf(ids[i].as<int>());
        const fs::path name = wp1::PathFromText(wp1::Utf8ToU16(file.name)).filename();
        wp1::RunInput in;
        in.file = name;
        if (IsImageFile(name)) {
            in.folder = wp1::OutputFolder(name, wp1::PortableNameRules()).filename();
        } else if (IsDocumentFile(name)) {
            in.document = true;
        } else {
            continue;
        }
        // The kept image itself: a run copies no file's bytes.
        if (file.image)
            in.image = &*file.image;
        else
            in.bytes.emplace(file.bytes.begin(), file.bytes.end());
        inputs.push_back(std::move(in));
    }
    wp1::JoinFoldersThatMeet(inputs, wp1::PortableNameRules());
    return inputs;
}

val ReportOf(const wp1::FolderResult& r) {
    val report = val::array();
    for (const wp1::ImageResult& image : r.images) {
        val item = val::object();
        item.set("name", Str(wp1::TextOfPath(image.image)));
        val documents = val::array();
        if (image.documents.size() == 1 && !image.documents.front().slot && image.outcome.Whole()) {
            item.set("outcome", OutcomeVal(image.documents.front().outcome));  // a document file
        } else {
            item.set("outcome", OutcomeVal(image.outcome));
            for (const wp1::DocumentResult& d : image.documents) {
                val doc = val::object();
                doc.set("name", Str(d.name));
                doc.set("outcome", OutcomeVal(d.outcome));
                documents.call<void>("push", doc);
            }
        }
        item.set("documents", documents);
        report.call<void>("push", item);
    }
    return report;
}

// Zip entries as the page passes them between workers: their names, their
// sizes and one buffer of all their bytes.
val EntriesVal(const std::vector<wp1::ZipEntry>& entries) {
    std::string data;
    val names = val::array();
    val sizes = val::array();
    for (const wp1::ZipEntry& e : entries) {
        names.call<void>("push", val(e.name));
        sizes.call<void>("push", static_cast<double>(e.data.size()));
        data += e.data;
    }
    val out = val::object();
    out.set("names", names);
    out.set("sizes", sizes);
    out.set("data", BytesVal(data));
    return out;
}

void AppendEntries(const val& packed, std::vector<wp1::ZipEntry>& entries) {
    const std::vector<std::uint8_t> data = BytesOf(packed["data"]);
    const val names = packed["names"];
    const val sizes = packed["sizes"];
    const auto n = names["length"].as<std::size_t>();
    std::size_t at = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto size = static_cast<std::size_t>(sizes[i].as<double>());
        if (size > data.size() - at) break;  // not what EntriesVal made
        entries.push_back({names[i].as<std::string>(), std::string(data.begin() + at, data.begin() + at + size)});
        at += size;
    }
}

// Part 0's files of a run made in parts, until the others' come.
std::vector<wp1::ZipEntry>& FirstPart() {
    static std::vector<wp1::ZipEntry> entries;
    return entries;
}

// Every document of the kept files (ids, in order) as the folder run converts
// it, into one zip: the same run as wp1conv convert -o, with a zip for its
// folder. The run may be made in parts (RunCuts), one worker each: this makes
// part `part` of `parts`. One part gives the zip; of more, part 0 keeps its
// files for JoinParts and the others give theirs as entries.
val RunFiles(const val& ids, const val& options, const val& progress, int part, int parts) {
    wp1::BatchOptions o;
    o.writers = WritersOf(options);
    o.write = WriteOptionsOf(options);
    o.conversion = ConversionOf(options);
    o.anyImage = FlagOf(options, "anyImage");
    o.skipExisting = false;
    o.threads = 1;
    std::vector<wp1::RunInput> inputs = InputsOf(ids);
    std::vector<std::size_t> bounds = wp1::RunCuts(inputs, static_cast<std::size_t>(std::max(parts, 1)));
    bounds.insert(bounds.begin(), 0);
    bounds.push_back(inputs.size());
    const auto index = static_cast<std::size_t>(std::max(part, 0));
    std::vector<wp1::RunInput> mine;
    if (index + 1 < bounds.size())
        mine.assign(std::make_move_iterator(inputs.begin() + static_cast<std::ptrdiff_t>(bounds[index])),
                    std::make_move_iterator(inputs.begin() + static_cast<std::ptrdiff_t>(bounds[index + 1])));
    PageProgress observer(progress, mine.size());
    wp1::ZipSink sink;
    const wp1::FolderResult r = wp1::RunInputs(std::move(mine), o, observer, sink, false);
    val out = val::object();
    out.set("files", static_cast<double>(sink.Files()));
    out.set("report", ReportOf(r));
    if (parts <= 1)
        out.set("zip", BytesVal(sink.Archive()));
    else if (index > 0)
        out.set("entries", EntriesVal(sink.TakeEntries()));
    else
        FirstPart() = sink.TakeEntries();
    return out;
}

// The zip of a run made in parts: part 0's files, then the entries of the
// others, in the order of their parts.
val JoinParts(const val& others) {
    std::vector<wp1::ZipEntry> entries = std::exchange(FirstPart(), {});
    const auto n = others["length"].as<std::size_t>();
    for (std::size_t i = 0; i < n; ++i) AppendEntries(others[i], entries);
    return BytesVal(wp1::ZipBytes(entries));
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

// Makes `bytes` more of the core's memory ready for use, beyond what it holds
// now: memory is taken from the system page by page as it is first written,
// and on some systems (virtual machines above all) each page costs so much
// that a first run spent more time on it than on converting. The worker does
// this while nothing waits for it, so a run finds its memory ready. The
// memory is given back to the allocator, which hands it out again.
std::uint8_t* volatile readied = nullptr;  // volatile: the block must really be written

void ReadyMemory(double bytes) {
    const auto n = static_cast<std::size_t>(std::max(bytes, 0.0));
    auto* p = static_cast<std::uint8_t*>(std::malloc(n));
    if (!p) return;  // more than the core may have: it grows as it needs
    std::memset(p, 0, n);
    readied = p;
    std::free(readied);
}

}  // namespace

EMSCRIPTEN_BINDINGS(wp1core) {
    emscripten::function("keepFile", &KeepFile);
    emscripten::function("forgetFile", &ForgetFile);
    emscripten::function("inspectImage", &InspectImage);
    emscripten::function("inspectDocumentFile", &InspectDocumentFile);
    emscripten::function("showDocument", &ShowDocument);
    emscripten::function("writeDocument", &WriteDocument);
    emscripten::function("runFiles", &RunFiles);
    emscripten::function("joinParts", &JoinParts);
    emscripten::function("writers", &WriterList);
    emscripten::function("defaultDefinitions", &DefaultDefinitions);
    emscripten::function("readyMemory", &ReadyMemory);
}
