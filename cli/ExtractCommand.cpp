// wp1conv extract: copies documents out of a disk image into document files,
// the way the Convert page does before it shows one.
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <set>

#include "cli/CliUtil.h"
#include "cli/Command.h"
#include "cli/Help.h"
#include "cli/Messages.h"
#include "base/FileIo.h"
#include "base/wbasic.h"
#include "batch/ExportName.h"
#include "batch/OutputFile.h"
#include "image/DiskImage.h"
#include "image/Document.h"
#include "image/ImageDocuments.h"

namespace wp1::cli {
namespace {

namespace fs = std::filesystem;

// The spec is a function-local static, built on the first call and then returned by reference, so
// every Spec() call on an ExtractCommand sees the same object.
const CommandSpec& ExtractSpec() {
    static const CommandSpec spec{
        "extract",
        "copy documents out of a disk image",
        "wp1conv extract IMAGE [-d NAME]... [-o DIR] [--overwrite] [--any-image]\n",
        "Writes the chosen documents of the disk image (all documents when no --doc is\n"
        "given) as document files named IMAGE.NAME.wp1, where IMAGE is the image's file\n"
        "name without \".img\" (stdin for - , standard input) and NAME the document's\n"
        "name without its blanks, and prints each path written.\n",
        {{"",
          {{"--doc", 'd', ValueKind::Required, "NAME", "a document to extract (repeatable); NAME as listed by\n'list'"},
           {"--out", 'o', ValueKind::Required, "DIR", "write into DIR instead of the folder wp1_temp beside\nthe image",
            Completion::Folders},
           {"--overwrite", 0, ValueKind::None, {},
            "replace existing files in DIR (files in wp1_temp are\nalways replaced, as the window does)"},
           {"--force", 'f', ValueKind::None, {}, {}, {}, {}, "--overwrite"},
           AnyImageOption("extract from an image that does not look like a WP-1\ndisk")}}},
        "Characters that cannot stand in a file name (* + ; < > ? / \\ and control\n"
        "characters) become _. A damaged chain is extracted as far as it can be read\n"
        "and reported on stderr.\n"
        "\n"
        "Exit status: 0 when everything was extracted whole, 1 when a document or the\n"
        "image was damaged or a file could not be written, 2 for usage errors.\n",
        Completion::Images};
    return spec;
}

// Options gathered by Run. An empty out means the default wp1_temp folder beside the image, and in
// that case existing files are replaced even without overwrite.
struct ExtractArgs {
    std::string image;
    std::vector<std::u16string> docs;
    std::optional<fs::path> out;
    bool overwrite = false;
    bool anyImage = false;
};

// The documents to extract: those named (trimmed names compared exactly,
// hidden entries included), or every document. Names that match none are
// returned in missing.
std::vector<const ImageDocument*> Choose(const ImageDocuments& docs, const std::vector<std::u16string>& names,
                                         std::vector<std::u16string>& missing) {
    // With no names, every document is taken in the order of docs.documents. Otherwise documents
    // follow the order of the names given, and all matches of a name are appended. A document
    // matched by two names is kept once, found by comparing pointers. For example, names {"A",
    // "X", "A"}, where only A matches, give A's documents once, and missing holds X.
    std::vector<const ImageDocument*> chosen;
    if (names.empty()) {
        for (const ImageDocument& d : docs.documents) chosen.push_back(&d);
        return chosen;
    }
    for (const auto& name : names) {
        // One name can match several documents, and all of them are taken; a name matching none is
        // reported but does not stop the others.
        const std::vector<const ImageDocument*> named = docs.Named(name);
        if (named.empty()) missing.push_back(name);
        for (const ImageDocument* d : named)
            if (std::find(chosen.begin(), chosen.end(), d) == chosen.end()) chosen.push_back(d);
    }
    return chosen;
}

// A second document of the same name would overwrite the first one's file:
// it gets the next free number in front of ".wp1" (NAME.1.wp1, NAME.2.wp1).
// Names are compared as the folder's file system compares them: where it
// ignores case, brief and BRIEF are one name.
fs::path Distinct(const fs::path& target, const std::set<std::u16string>& written, const NameRules& rules) {
    // replace_extension strips only the last extension. For folder/disk.brief.wp1, the stem is
    // folder/disk.brief, and the loop tries disk.brief.1.wp1, then disk.brief.2.wp1, and so on.
    // The loop ends because written is finite. written holds only files written in this run, so
    // files already in the folder are left to the write calls in Extract.
    fs::path stem = target;
    stem.replace_extension();
    fs::path candidate = target;
    for (int n = 1; written.contains(NameKey(candidate.filename().u16string(), rules)); ++n) {
        candidate = stem;
        candidate += "." + std::to_string(n) + ".wp1";
    }
    return candidate;
}

class ExtractCommand final : public Command {
public:
    const CommandSpec& Spec() const override { return ExtractSpec(); }
    // Options are applied in the order given, so a repeated --out keeps the last one and repeated
    // --doc names accumulate. Exactly one input is accepted. Every UsageError ends the run through
    // UsageFailure before anything is read.
    int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override {
        ExtractArgs a;
        try {
            const ParsedArgs parsed = ParseArgs(args, Spec().groups);
            for (const auto& o : parsed.options) {
                if (o.name == "--doc") a.docs.push_back(Utf8ToU16(*o.value));
                if (o.name == "--out") a.out = ArgPath(*o.value);
                if (o.name == "--overwrite") a.overwrite = true;
                if (o.name == "--any-image") a.anyImage = true;
            }
            if (parsed.inputs.size() != 1)
                throw UsageError(parsed.inputs.empty() ? "no image given" : "one image at a time");
            a.image = parsed.inputs[0];
        } catch (const UsageError& e) {
            return UsageFailure(err, Spec(), e.what());
        }
        return Extract(a, out, err);
    }

private:
    // fail prints the message and returns kExitFailed. The pattern `status = fail(...)` records
    // the failure and goes on, while `return fail(...)` stops at once. The image is loaded, its
    // documents are chosen, and each is written in turn.
    static int Extract(const ExtractArgs& a, std::ostream& out, std::ostream& err) {
        const auto fail = [&](const std::string& message) {
            Complain(err, "extract", message);
            return kExitFailed;
        };
        const ImageInput in = LoadImageInput(a.image);
        if (!in.image) return fail(in.problem);
        const fs::path& file = in.label;
        // Files from standard input are named as if it were stdin.img here.
        const fs::path named = IsStandardInput(a.image) ? ArgPath(std::string(kStandardInputStem) + ".img") : file;
        int status = kExitOk;
        // anyImage is passed to the reader, which may refuse the image as no WP-1 disk; a refusal
        // ends the run before any folder is made or file is written.
        const ImageDocuments docs = ReadImageDocuments(*in.image, {a.anyImage});
        if (docs.refused) return fail(NotAWp1Disk(file, docs.verdict, a.anyImage));
        // Image-level messages make the status a failure, but the documents are still extracted.
        for (const auto& m : docs.outcome.messages) status = fail(Subject(file) + ": " + Printable(m));
        std::vector<std::u16string> missing;
        const std::vector<const ImageDocument*> chosen = Choose(docs, a.docs, missing);
        // A name that matches nothing fails the run, yet the documents that were found are still
        // written.
        for (const auto& name : missing) status = fail(NoDocumentNamed(file, name));

        // The default folder sits beside the named path. When named has no folder part, this gives
        // wp1_temp relative to the working directory.
        const fs::path folder = a.out ? *a.out : named.parent_path() / "wp1_temp";
        if (const WriteResult w = MakeFolder(folder); !w.ok) return fail(Printable(Utf8ToU16(w.error)));
        std::set<std::u16string> written;
        // The case rule is taken from the target folder itself, because ExtractionFileName and
        // NameKey both use these rules to decide when two names are one.
        NameRules rules = SystemNameRules();
        rules.caseInsensitive = FolderIgnoresCase(folder);
        for (const ImageDocument* d : chosen) {
            const ImageDocument& doc = *d;
            const fs::path target = Distinct(folder / ExtractionFileName(named, doc.name, rules), written, rules);
            const std::string label = Subject(file, doc.name) + ": ";
            // Chain damage is reported and fails the run, but the bytes read so far are still
            // written.
            for (const auto& m : ChainOutcome(doc.read).messages) status = fail(label + Printable(m));
            // The view points into doc.read.bytes without copying, and it is used only while docs
            // is alive.
            const std::string_view bytes(reinterpret_cast<const char*>(doc.read.bytes.data()), doc.read.bytes.size());
            // Files in the window's wp1_temp are replaced, as the window does;
            // elsewhere only with --overwrite.
            const bool replace = !a.out || a.overwrite;
            const WriteResult w = replace ? ReplaceFile(target, bytes) : WriteNewFile(target, bytes);
            if (!w.ok) {
                // A write that failed on an existing file that was not to be replaced gets the
                // NotReplaced message; any other failure shows the write error.
                status = fail(label + (PathExists(target) && !replace ? NotReplaced(target) : Printable(Utf8ToU16(w.error))));
                continue;
            }
            // Nothing is reported written that is not on disk.
            if (!fs::is_regular_file(target)) {
                status = fail(label + Printable(target) + ": not found after writing");
                continue;
            }
            // Only files actually written enter written, so a failed name can be taken again by
            // the next document of the same name.
            written.insert(NameKey(target.filename().u16string(), rules));
            // Paths written go to standard output, one per line; every problem goes to err, so the
            // output can be piped on as a list of files.
            out << Printable(target) << "\n";
        }
        return status;
    }
};

}  // namespace

// Creates the command object; each call returns a new instance with no shared state besides the
// static spec.
std::unique_ptr<Command> MakeExtractCommand() { return std::make_unique<ExtractCommand>(); }

}  // namespace wp1::cli
