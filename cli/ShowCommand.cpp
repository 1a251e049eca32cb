// wp1conv show: a document the way the Convert page shows it - its layout
// summary - or exactly the bytes a save would write. Reads in memory and
// writes nothing but standard output.
#include <filesystem>
#include <iostream>
#include <ostream>

#include "base/FileIo.h"
#include "base/wbasic.h"
#include "cli/CliUtil.h"
#include "cli/Command.h"
#include "cli/ConvOptions.h"
#include "cli/Help.h"
#include "cli/Messages.h"
#include "cli/Terminal.h"
#include "export/Writers.h"
#include "image/DiskImage.h"
#include "convert/DocumentGrade.h"
#include "image/Document.h"
#include "image/ImageDocuments.h"
#include "view/ConvertedDocument.h"

namespace wp1::cli {
namespace {

namespace fs = std::filesystem;

// Built once on first call and kept for the program's life, so Spec() can return a reference;
// help, usage failures and completion all read this one spec, including the shared ConvOptions
// group.
const CommandSpec& ShowSpec() {
    static const CommandSpec spec{
        "show",
        "show a document's layout or converted text",
        "wp1conv show DOCUMENT [--summary] [--body|--text|--rtf] [OPTIONS]\n"
        "wp1conv show IMAGE --doc NAME... [--summary] [--body|--text|--rtf] [OPTIONS]\n",
        "Shows a WP-1 document file (*.wp1 or a name without extension) or the named\n"
        "documents of a disk image (*.img): the page layout summary (paper, lines per\n"
        "page, text area, characters per inch, pages, lines), or what one kind of file\n"
        "would hold. - reads the document or image from standard input.\n"
        "\n"
        "On a terminal the text is shown in the terminal's encoding (UTF-8 on a UTF-8\n"
        "locale). Into a file or a pipe, or with --encoding, show prints exactly the\n"
        "bytes the file would hold, so that the output can be redirected into it.\n",
        {{"",
          {{"--doc", 'd', ValueKind::Required, "NAME", "a document of the image, as listed by 'list'\n(repeatable)"},
           {"--text", 0, ValueKind::None, {}, "print what saving as plain text writes"},
           {"--rtf", 0, ValueKind::None, {}, "print what saving as RTF writes"},
           {"--body", 0, ValueKind::None, {}, "print the RTF body the conversion makes (UTF-8)"},
           {"--summary", 0, ValueKind::None, {}, "print the layout summary too (before the text)"},
           EncodingOption("text in cp1252 (as 'convert' writes it by default) or\nutf-8, byte for byte also on a "
                          "terminal"),
           KindOption(),
           AnyImageOption("read an image that does not look like a WP-1 disk"),
           AnyImageOldSpelling()}},
         ConvOptions::Group()},
        "A damaged document is converted as far as it can be read; the damage is\n"
        "reported on stderr. Exit status: 0 when all was read whole, 1 when an input was\n"
        "damaged or unreadable, 2 for usage errors.\n",
        Completion::Documents};
    return spec;
}

enum class Print { Summary, Body, Text, Rtf };

struct ShowArgs {
    std::string input;
    std::vector<std::u16string> docs;
    std::optional<Print> bytes;  // --body, --text or --rtf
    bool summary = false;
    bool anyImage = false;
    std::optional<TextEncoding> encoding;  // given with --encoding
    // Run allows it only for standard input, where it is passed on to KindOfBytes.
    std::optional<InputKind> kind;
};

class ShowCommand final : public Command {
public:
    const CommandSpec& Spec() const override { return ShowSpec(); }

    // Every option and combination is checked before any input is read, so a usage mistake returns
    // the usage status without touching the file; options ConvOptions takes are consumed there and
    // not looked at again.
    int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override {
        ShowArgs a;
        ConvOptions conv;
        try {
            const ParsedArgs parsed = ParseArgs(args, Spec().groups);
            for (const auto& o : parsed.options) {
                if (conv.Take(o)) continue;
                if (o.name == "--doc") a.docs.push_back(Utf8ToU16(*o.value));
                if (o.name == "--summary") a.summary = true;
                if (o.name == "--any-image") a.anyImage = true;
                if (o.name == "--encoding") a.encoding = ParseEncoding(*o.value);
                if (o.name == "--kind") a.kind = ParseKind(*o.value);
                const std::optional<Print> kind = o.name == "--body"   ? std::optional(Print::Body)
                                                  : o.name == "--text" ? std::optional(Print::Text)
                                                  : o.name == "--rtf"  ? std::optional(Print::Rtf)
                                                                       : std::nullopt;
                if (kind) {
                    // The same option twice is accepted (--text --text); two different ones
                    // (--text --rtf) are a usage error.
                    if (a.bytes && *a.bytes != *kind) throw UsageError("give one of --body, --text and --rtf");
                    a.bytes = kind;
                }
            }
            if (parsed.inputs.size() != 1)
                throw UsageError(parsed.inputs.empty() ? "no document or image given" : "one input at a time");
            a.input = parsed.inputs[0];
            if (a.kind && !IsStandardInput(a.input)) throw UsageError("--kind is for standard input (-) only");
            if (a.bytes && a.docs.size() > 1) throw UsageError("--body, --text and --rtf print one document");
            // For standard input the kind is known only after reading, so the --doc checks for it
            // wait until Show.
            if (!IsStandardInput(a.input)) {
                const bool image = HasExtension(ArgPath(a.input), ".img");
                if (image && a.docs.empty()) throw UsageError("an image needs --doc NAME");
                if (!image && !a.docs.empty()) throw UsageError("--doc is for images only");
            }
            // Inside the try, so any UsageError it throws is reported like the option errors
            // above.
            conv.Load();
        } catch (const UsageError& e) {
            return UsageFailure(err, Spec(), e.what());
        }
        return Show(a, conv, out, err);
    }

private:
    // Loads the input as a document or a disk image, converts each document asked for and prints
    // it through Print1. Every problem goes through fail, which reports on stderr and sets status
    // to kExitFailed but lets the work go on, so one missing or damaged name still leaves the
    // others printed; only a failed load returns early.
    static int Show(const ShowArgs& a, const ConvOptions& conv, std::ostream& out, std::ostream& err) {
        int status = kExitOk;
        const auto fail = [&](const std::string& message) {
            Complain(err, "show", message);
            status = kExitFailed;
        };
        const bool fromStdin = IsStandardInput(a.input);
        const fs::path file = fromStdin ? StandardInputLabel() : ArgPath(a.input);
        std::optional<DiskImage> loadedImage;
        std::optional<Document> loadedDocument;
        if (fromStdin) {
            StandardInputBytes read = ReadStandardInput();
            if (!read.reason.empty()) {
                fail(CannotUse(file, read.reason));
                return status;
            }
            // Standard input has no extension, so KindOfBytes looks at the bytes, with --kind
            // passed along.
            if (KindOfBytes(read.bytes, a.kind) == InputKind::Image)
                loadedImage.emplace(std::move(read.bytes));
            else
                loadedDocument = ParseDocument(read.bytes);
        } else if (HasExtension(file, ".img")) {
            LoadedImage loaded = LoadDiskImage(file);
            if (!loaded.image) {
                fail(CannotUse(file, loaded.reason));
                return status;
            }
            loadedImage = std::move(loaded.image);
        } else {
            // A name without extension is taken as a document; any extension other than .wp1 (or
            // .img above) is refused, the message depending on whether the path exists.
            if (!HasExtension(file, ".wp1") && !FileExtension(file).empty()) {
                fail(PathExists(file) ? NotAnInput(file, Takes::ImagesAndDocuments) : NoSuchFile(file));
                return status;
            }
            LoadedDocument loaded = LoadDocumentFile(file);
            if (!loaded.document) {
                fail(CannotUse(file, loaded.reason));
                return status;
            }
            loadedDocument = std::move(loaded.document);
        }

        if (loadedDocument) {
            if (!a.docs.empty()) {
                // Reached only from standard input: Run already refuses --doc with a named file
                // that is not .img.
                fail(Printable(file) + ": a document file, not a disk image; --doc is for images only");
                return status;
            }
            // The reading damage is taken before the document is moved into the conversion; graded
            // with what the conversion met, each message counts as a failure, so the status
            // becomes 1 though the document is still printed.
            const Outcome damage = DocumentDamage(*loadedDocument);
            const ConvertedDocument converted =
                ConvertForScreen(std::move(*loadedDocument), conv.Conversion(), conv.Fonts());
            for (const auto& m : GradeConverted(damage, DamageMet(converted.conversion)).messages)
                fail(Subject(file) + ": " + Printable(m));
            Print1(converted, Subject(file), a, out, err);
            return status;
        }

        if (a.docs.empty()) {
            // Likewise only for standard input; a named .img without --doc never gets past Run.
            fail(Printable(file) + ": a disk image needs --doc NAME");
            return status;
        }
        const ImageDocuments docs = ReadImageDocuments(*loadedImage, {a.anyImage});
        if (docs.refused) {
            fail(NotAWp1Disk(file, docs.verdict, a.anyImage));
            return status;
        }
        // Problems of the image as a whole are reported once, before any document.
        for (const auto& m : docs.outcome.messages) fail(Subject(file) + ": " + Printable(m));
        for (const auto& name : a.docs) {
            // Documents and hidden entries alike: a name given reaches both.
            const std::vector<const ImageDocument*> named = docs.Named(name);
            for (const ImageDocument* doc : named) {
                const std::string label = Subject(file, doc->name);
                if (doc->read.bytes.empty()) {
                    // Nothing was read; its outcome says so.
                    for (const auto& m : doc->outcome.messages) fail(label + ": " + Printable(m));
                    continue;
                }
                const ConvertedDocument converted =
                    ConvertForScreen(doc->document, conv.Conversion(), conv.Fonts(), true, &doc->read);
                for (const auto& m : GradeConverted(doc->outcome, DamageMet(converted.conversion)).messages)
                    fail(label + ": " + Printable(m));
                Print1(converted, label, a, out, err);
            }
            // One message per name that matched nothing: with --doc A --doc B and only A on the
            // image, A is printed and B fails.
            if (named.empty()) fail(NoDocumentNamed(file, name));
        }
        return status;
    }

    // On a terminal, text in its encoding; elsewhere, or with --encoding,
    // the bytes the file would hold.
    static void Print1(const ConvertedDocument& doc, const std::string& label, const ShowArgs& a, std::ostream& out,
                       std::ostream& err) {
        // Terminal handling needs all three: no --encoding, output going to std::cout itself
        // rather than a stream handed in, and stdout being a terminal.
        const bool terminal = !a.encoding && &out == &std::cout && OutputIsTerminal();
        const auto text = [&](const std::string& utf8) { return terminal ? ForTerminal(utf8) : utf8; };
        // The header and layout lines come when no bytes option was given or --summary asked for
        // them, so plain show prints the summary alone.
        if (!a.bytes || a.summary) out << text("== " + label + "\n" + Lines(doc.layout.text) + "\n");
        if (!a.bytes) return;
        if (a.summary) out << "\n";
        switch (*a.bytes) {
        case Print::Body: out << text(U16ToUtf8(doc.conversion.text) + "\n"); break;
        case Print::Text: {
            if (terminal) {
                // Written as UTF-8 and then converted for the terminal, so nothing counts as
                // unencodable here.
                out << ForTerminal(WriteFile(*FindWriter("txt"), doc, {TextEncoding::Utf8}));
                break;
            }
            WriteNote note;
            // cp1252 unless --encoding says otherwise; characters it cannot hold are counted in
            // note and reported on stderr as a warning only, leaving the exit status as it is.
            out << WriteFile(*FindWriter("txt"), doc, {a.encoding.value_or(TextEncoding::Cp1252)}, &note);
            if (note.unencodable > 0)
                Complain(err, "show", label + ": " + Printable(UnencodableText(note.unencodable)) + "; " + kKeepThemHint);
            break;
        }
        // RTF goes out as the file would hold it, with no terminal conversion, on a terminal too.
        case Print::Rtf: out << WriteFile(*FindWriter("rtf"), doc); break;
        case Print::Summary: break;
        }
    }
};

}  // namespace

std::unique_ptr<Command> MakeShowCommand() { return std::make_unique<ShowCommand>(); }

}  // namespace wp1::cli
