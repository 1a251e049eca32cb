// wp1conv show: a document the way the Convert page shows it - its layout
// summary - or exactly the bytes a save would write. Reads in memory and
// writes nothing but standard output.
#include <filesystem>
#include <ostream>

#include "base/FileIo.h"
#include "base/wbasic.h"
#include "cli/CliUtil.h"
#include "cli/Command.h"
#include "cli/ConvOptions.h"
#include "export/Writers.h"
#include "image/DiskImage.h"
#include "convert/DocumentGrade.h"
#include "image/Document.h"
#include "image/ImageDocuments.h"
#include "view/ConvertedDocument.h"

namespace wp1::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: wp1conv show DOCUMENT [--summary] [--body|--text|--rtf] [OPTIONS]\n"
    "       wp1conv show IMAGE --doc NAME... [--summary] [--body|--text|--rtf] [OPTIONS]\n";

constexpr OptionSpec kSpecs[] = {
    {"--doc", 'd', ValueKind::Required},      {"--body", 0, ValueKind::None},
    {"--text", 0, ValueKind::None},           {"--rtf", 0, ValueKind::None},
    {"--summary", 0, ValueKind::None},        {"--encoding", 'e', ValueKind::Required},
    {"--force", 'f', ValueKind::None},
};

enum class Print { Summary, Body, Text, Rtf };

struct ShowArgs {
    fs::path input;
    std::vector<std::u16string> docs;
    std::optional<Print> bytes;  // --body, --text or --rtf
    bool summary = false;
    bool force = false;
    TextEncoding encoding = TextEncoding::Cp1252;
};

class ShowCommand final : public Command {
public:
    std::string_view Name() const override { return "show"; }
    std::string_view Summary() const override { return "show a document's layout or converted text"; }
    void Help(std::ostream& out) const override {
        out << kUsage
            << "\nShows a WP-1 document file (*.wp1 or a name without extension) or the named\n"
               "documents of a disk image (*.img): the page layout summary (paper, lines per\n"
               "page, text area, characters per inch, pages, lines), or exactly what one kind\n"
               "of file would hold, so that the output can be redirected into that file.\n\n"
               "  -d, --doc NAME       a document of the image, as listed by 'list' (repeatable)\n"
               "  --text               print what saving as plain text writes\n"
               "  --rtf                print what saving as RTF writes\n"
               "  --body               print the RTF body the conversion makes (UTF-8)\n"
               "  --summary            print the layout summary too (before the text)\n"
               "  -e, --encoding ENC   text in cp1252 (default, as 'convert' writes it) or utf-8\n"
               "  -f, --force          read an image that does not look like a WP-1 disk\n\n";
        ConvOptions::Help(out);
        out << "\nA damaged document is converted as far as it can be read; the damage is\n"
               "reported on stderr. Exit status: 0 when all was read whole, 1 when an input was\n"
               "damaged or unreadable, 2 for usage errors.\n";
    }

    int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override {
        ShowArgs a;
        ConvOptions conv;
        try {
            std::vector<OptionSpec> specs(std::begin(kSpecs), std::end(kSpecs));
            specs.insert(specs.end(), ConvOptions::Specs().begin(), ConvOptions::Specs().end());
            const ParsedArgs parsed = ParseArgs(args, specs);
            for (const auto& o : parsed.options) {
                if (conv.Take(o)) continue;
                if (o.name == "--doc") a.docs.push_back(Utf8ToU16(*o.value));
                if (o.name == "--summary") a.summary = true;
                if (o.name == "--force") a.force = true;
                if (o.name == "--encoding") a.encoding = ParseEncoding(*o.value);
                const std::optional<Print> kind = o.name == "--body"   ? std::optional(Print::Body)
                                                  : o.name == "--text" ? std::optional(Print::Text)
                                                  : o.name == "--rtf"  ? std::optional(Print::Rtf)
                                                                       : std::nullopt;
                if (kind) {
                    if (a.bytes && *a.bytes != *kind) throw UsageError("give one of --body, --text and --rtf");
                    a.bytes = kind;
                }
            }
            if (parsed.inputs.size() != 1)
                throw UsageError(parsed.inputs.empty() ? "no document or image given" : "one input at a time");
            a.input = ArgPath(parsed.inputs[0]);
            const bool image = HasExtension(a.input, ".img");
            if (image && a.docs.empty()) throw UsageError("an image needs --doc NAME");
            if (!image && !a.docs.empty()) throw UsageError("--doc is for images only");
            if (a.bytes && a.docs.size() > 1) throw UsageError("--body, --text and --rtf print one document");
            conv.Load();
        } catch (const UsageError& e) {
            Complain(err, "show", e.what());
            err << kUsage;
            return kExitUsage;
        }
        return Show(a, conv, out, err);
    }

private:
    static int Show(const ShowArgs& a, const ConvOptions& conv, std::ostream& out, std::ostream& err) {
        int status = kExitOk;
        const auto fail = [&](const std::string& message) {
            Complain(err, "show", message);
            status = kExitFailed;
        };

        if (!HasExtension(a.input, ".img")) {
            if (!HasExtension(a.input, ".wp1") && !FileExtension(a.input).empty()) {
                fail(Printable(a.input) + ": not a WP-1 document (*.wp1 or no extension) nor a disk image (*.img)");
                return status;
            }
            LoadedDocument loaded = LoadDocumentFile(a.input);
            if (!loaded.document) {
                fail(Printable(Utf8ToU16(loaded.error)));
                return status;
            }
            const Outcome damage = DocumentDamage(*loaded.document);
            const ConvertedDocument converted =
                ConvertForScreen(std::move(*loaded.document), conv.Conversion(), conv.Fonts());
            for (const auto& m : GradeConverted(damage, DamageMet(converted.conversion)).messages)
                fail(Subject(a.input) + ": " + Printable(m));
            Print1(converted, Subject(a.input), a, out);
            return status;
        }

        LoadedImage loaded = LoadDiskImage(a.input);
        if (!loaded.image) {
            fail(Printable(Utf8ToU16(loaded.error)));
            return status;
        }
        ImageDocuments docs = ReadImageDocuments(*loaded.image, {a.force});
        if (docs.refused) {
            fail(Subject(a.input) + ": " + Printable(docs.outcome.messages.front()) +
                 (a.force || docs.verdict.empty ? "" : "; read it with --force"));
            return status;
        }
        for (const auto& m : docs.outcome.messages) fail(Subject(a.input) + ": " + Printable(m));
        for (const auto& name : a.docs) {
            // Documents and hidden entries alike: a name given reaches both.
            const std::vector<const ImageDocument*> named = docs.Named(name);
            for (const ImageDocument* doc : named) {
                const std::string label = Subject(a.input, doc->name);
                if (doc->read.bytes.empty()) {
                    for (const auto& m : doc->outcome.messages) fail(label + ": " + Printable(m));
                    continue;
                }
                const ConvertedDocument converted = ConvertForScreen(doc->document, conv.Conversion(), conv.Fonts());
                for (const auto& m : GradeConverted(doc->outcome, DamageMet(converted.conversion)).messages)
                    fail(label + ": " + Printable(m));
                Print1(converted, label, a, out);
            }
            if (named.empty()) fail(Subject(a.input) + ": no document named \"" + Printable(name) + "\"");
        }
        return status;
    }

    static void Print1(const ConvertedDocument& doc, const std::string& label, const ShowArgs& a, std::ostream& out) {
        if (!a.bytes || a.summary) out << "== " << label << "\n" << Lines(doc.layout.text) << "\n";
        if (!a.bytes) return;
        if (a.summary) out << "\n";
        switch (*a.bytes) {
        case Print::Body: out << U16ToUtf8(doc.conversion.text) << "\n"; break;
        case Print::Text: out << WriteFile(*FindWriter("txt"), doc, {a.encoding}); break;
        case Print::Rtf: out << WriteFile(*FindWriter("rtf"), doc, {a.encoding}); break;
        case Print::Summary: break;
        }
    }
};

}  // namespace

std::unique_ptr<Command> MakeShowCommand() { return std::make_unique<ShowCommand>(); }

}  // namespace wp1::cli
