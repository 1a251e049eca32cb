// wp1conv extract: copies documents out of a disk image into document files,
// the way the Convert page does before it shows one.
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <set>

#include "cli/CliUtil.h"
#include "cli/Command.h"
#include "convert/WP1convert.h"
#include "base/wbasic.h"
#include "export/ShowFile.h"

namespace wp1::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage = "usage: wp1conv extract IMAGE [--doc NAME]... [--out DIR] [--force]\n";

struct ExtractArgs {
    fs::path image;
    std::vector<std::u16string> docs;
    std::optional<fs::path> out;
    bool force = false;
};

// Document rows to extract: those named (trimmed names compared exactly), or
// all documents. Names that match no document are returned in missing.
std::vector<std::size_t> ChooseRows(const std::vector<DocumentRow>& rows, const std::vector<std::u16string>& docs,
                                    std::vector<std::u16string>& missing) {
    std::vector<std::size_t> chosen;
    const auto isDocument = [&](std::size_t i) { return rows[i].kind == RowKind::Document; };
    if (docs.empty()) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (isDocument(i)) chosen.push_back(i);
        return chosen;
    }
    for (const auto& name : docs) {
        bool found = false;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (!isDocument(i) || TrimBlanks(rows[i].text) != TrimBlanks(name)) continue;
            found = true;
            if (std::find(chosen.begin(), chosen.end(), i) == chosen.end()) chosen.push_back(i);
        }
        if (!found) missing.push_back(name);
    }
    return chosen;
}

// A second document of the same name would overwrite the first one's file:
// it gets the next free number in front of ".wp1" (NAME.1.wp1, NAME.2.wp1).
fs::path Distinct(const fs::path& target, const std::set<fs::path>& written) {
    fs::path stem = target;
    stem.replace_extension();
    fs::path candidate = target;
    for (int n = 1; written.contains(candidate); ++n) candidate = fs::path(stem.native() + "." + std::to_string(n) + ".wp1");
    return candidate;
}

class ExtractCommand final : public Command {
public:
    std::string_view Name() const override { return "extract"; }
    std::string_view Summary() const override { return "copy documents out of a disk image"; }
    void Help(std::ostream& out) const override {
        out << kUsage
            << "\nWrites the chosen documents of the disk image (all documents when no --doc is\n"
               "given) as document files named IMAGE.NAME.wp1, where IMAGE is the image's file\n"
               "name without \".img\" and NAME the document's name without its blanks, and prints\n"
               "each path written.\n\n"
               "  --doc NAME  a document to extract (repeatable); NAME as listed by 'list'\n"
               "  --out DIR   write into DIR instead of the folder wp1_temp beside the image\n"
               "  --force     overwrite existing files in DIR (files in wp1_temp are always\n"
               "              replaced, as the window does)\n\n"
               "Characters that cannot stand in a file name (* + ; < > ? / \\ and control\n"
               "characters) become _. A damaged chain is extracted as far as it can be read\n"
               "and reported on stderr.\n\n"
               "Exit status: 0 when everything was extracted whole, 1 when a document or the\n"
               "image was damaged or a file could not be written, 2 for usage errors.\n";
    }

    int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override {
        ExtractArgs a;
        std::vector<std::string> positional;
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& s = args[i];
            if (s == "--doc" || s == "--out") {
                if (i + 1 >= args.size()) return Usage(err, s + " needs a value");
                if (s == "--doc")
                    a.docs.push_back(Utf8ToU16(args[++i]));
                else
                    a.out = ArgPath(args[++i]);
            } else if (s == "--force") {
                a.force = true;
            } else if (s.size() > 1 && s[0] == '-') {
                return Usage(err, "unknown option " + s);
            } else {
                positional.push_back(s);
            }
        }
        if (positional.size() != 1) return Usage(err, positional.empty() ? "no image given" : "one image at a time");
        a.image = ArgPath(positional[0]);
        return Extract(a, out, err);
    }

private:
    static int Usage(std::ostream& err, const std::string& message) {
        Complain(err, "extract", message);
        err << kUsage;
        return kExitUsage;
    }

    static int Extract(const ExtractArgs& a, std::ostream& out, std::ostream& err) {
        const auto fail = [&](const std::string& message) {
            Complain(err, "extract", message);
            return kExitFailed;
        };
        if (!HasExtension(a.image, ".img")) return fail(Printable(a.image) + ": not a disk image (the name must end in .img)");

        const ConversionOptions options;
        const OptionsHost host(options);
        CliUi ui;
        ConvertSession session(host, ui);
        session.SetExtractionFolder(a.out);
        session.FileListBox1Click(a.image);
        if (!ui.errors.empty()) return fail(Printable(ui.errors.front()));

        int status = kExitOk;
        for (const auto& line : session.Page().memo_convLog) status = fail(Printable(line));
        std::vector<std::u16string> missing;
        const auto& rows = session.Page().lb_image;
        const std::vector<std::size_t> chosen = ChooseRows(rows, a.docs, missing);
        for (const auto& name : missing)
            status = fail(Printable(a.image) + ": no document named \"" + Printable(name) + "\"");

        std::set<fs::path> written;
        for (std::size_t row : chosen) {
            const fs::path target = Distinct(session.ExtractionTarget(row), written);
            const std::string label = Printable(a.image) + " [" + Printable(TrimBlanks(rows[row].text)) + "]: ";
            if (a.out && !a.force && !written.contains(target) && fs::exists(target)) {
                status = fail(label + Printable(target) + " exists; not overwritten (use --force)");
                continue;
            }
            const ExtractReport r = session.ExtractRow(row, target);
            for (const auto& note : ExtractionNotes(r)) status = fail(label + note);
            if (!r.created) continue;
            written.insert(target);
            out << Printable(target) << "\n";
        }
        return status;
    }
};

}  // namespace

std::unique_ptr<Command> MakeExtractCommand() { return std::make_unique<ExtractCommand>(); }

}  // namespace wp1::cli
