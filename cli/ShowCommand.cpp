// wp1conv show: shows a document the way the Convert page does - its layout
// summary and, on request, the converted text - through the same show-file
// flow as the window.
#include <filesystem>
#include <ostream>

#include "cli/CliUtil.h"
#include "cli/Command.h"
#include "cli/ConvOptions.h"
#include "base/wbasic.h"
#include "export/Exporter.h"
#include "export/ShowFile.h"

namespace wp1::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: wp1conv show DOCUMENT [--body] [OPTIONS]\n"
    "       wp1conv show IMAGE --doc NAME... [--body] [OPTIONS]\n";

struct ShowArgs {
    fs::path input;
    std::vector<std::u16string> docs;
    bool body = false;
    bool text = false;  // print what a plain-text save would write
    bool rtf = false;   // print what an RTF save would write
};

class ShowCommand final : public Command {
public:
    std::string_view Name() const override { return "show"; }
    std::string_view Summary() const override { return "show a document's layout and converted text"; }
    void Help(std::ostream& out) const override {
        out << kUsage
            << "\nShows a WP-1 document file (*.wp1 or a name without extension) or the named\n"
               "documents of a disk image (*.img): the page layout summary (paper, lines per\n"
               "page, text area, characters per inch, pages, lines) and, with --body, the\n"
               "RTF body the conversion makes of the document's text (UTF-8).\n\n"
               "  --doc NAME  a document of the image, as listed by 'list' (repeatable)\n"
               "  --body      also print the converted text\n"
               "  --text      also print what saving as plain text writes (UTF-8 here)\n"
               "  --rtf       also print what saving as RTF writes\n\n";
        ConvOptions::Help(out);
        out << "\nA damaged document is converted as far as it can be read; the damage is\n"
               "reported on stderr. Exit status: 0 when all was read whole, 1 when an input was\n"
               "damaged or unreadable, 2 for usage errors.\n";
    }

    int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override {
        ShowArgs a;
        ConvOptions conv;
        std::vector<std::string> positional;
        try {
            for (std::size_t i = 0; i < args.size();) {
                if (conv.Take(args, i)) continue;
                const std::string& s = args[i];
                if (s == "--doc") {
                    if (i + 1 >= args.size()) throw UsageError("--doc needs a name");
                    a.docs.push_back(Utf8ToU16(args[i + 1]));
                    i += 2;
                    continue;
                }
                if (s == "--body")
                    a.body = true;
                else if (s == "--text")
                    a.text = true;
                else if (s == "--rtf")
                    a.rtf = true;
                else if (s.size() > 1 && s[0] == '-')
                    throw UsageError("unknown option " + s);
                else
                    positional.push_back(s);
                ++i;
            }
            if (positional.size() != 1)
                throw UsageError(positional.empty() ? "no document or image given" : "one input at a time");
            a.input = ArgPath(positional[0]);
            if (HasExtension(a.input, ".img") && a.docs.empty()) throw UsageError("an image needs --doc NAME");
            if (!HasExtension(a.input, ".img") && !a.docs.empty()) throw UsageError("--doc is for images only");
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
        const OptionsHost host(conv.Conversion());
        CliUi ui;
        ConvertSession session(host, ui);
        session.Screen().fonts = conv.Fonts();
        int status = kExitOk;
        const auto fail = [&](const std::string& message) {
            Complain(err, "show", message);
            status = kExitFailed;
        };

        if (!HasExtension(a.input, ".img")) {
            const ShowReport r = session.FileListBox1Click(a.input);
            if (r.outcome == ShowOutcome::NotRun)
                fail(Printable(a.input) + ": not a WP-1 document (*.wp1 or no extension) nor a disk image (*.img)");
            else
                Report(session, ui, r, Printable(a.input), a, out, fail);
            return status;
        }

        session.FileListBox1Click(a.input);
        for (const auto& e : ui.errors) fail(Printable(e));
        if (!ui.errors.empty()) return status;
        for (const auto& line : session.Page().memo_convLog) fail(Printable(line));
        const auto& rows = session.Page().lb_image;
        for (const auto& name : a.docs) {
            bool found = false;
            for (std::size_t i = 0; i < rows.size(); ++i) {
                if (rows[i].kind != RowKind::Document || TrimBlanks(rows[i].text) != TrimBlanks(name)) continue;
                found = true;
                ui.Reset();
                const ShowReport r = session.lb_imageClick(static_cast<int>(i));
                Report(session, ui, r, Printable(a.input) + " [" + Printable(TrimBlanks(rows[i].text)) + "]",
                       a, out, fail);
            }
            if (!found) fail(Printable(a.input) + ": no document named \"" + Printable(name) + "\"");
        }
        return status;
    }

    template <class Fail>
    static void Report(const ConvertSession& session, const CliUi& ui, const ShowReport& r, const std::string& label,
                       const ShowArgs& a, std::ostream& out, Fail& fail) {
        for (const auto& m : ui.messages) fail(label + ": " + Printable(m));
        for (const auto& e : ui.errors) fail(Printable(e));
        for (const auto& note : DamageNotes(r)) fail(label + ": " + note);
        if (r.outcome != ShowOutcome::Shown) return;
        out << "== " << label << "\n" << Lines(session.Page().layout.lb_Layout) << "\n";
        if (a.body) out << "\n" << U16ToUtf8(session.Shown().screen) << "\n";
        if (a.text) out << "\n" << ShownBytes(session, true, false, TextEncoding::Utf8);
        if (a.rtf) out << "\n" << ShownBytes(session, false, false);
    }
};

}  // namespace

std::unique_ptr<Command> MakeShowCommand() { return std::make_unique<ShowCommand>(); }

}  // namespace wp1::cli
