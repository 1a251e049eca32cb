#include "support/SampleDocument.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <random>
#include <stdexcept>
#include <string_view>

#include "base/wbasic.h"
#include "convert/WP1convert.h"
#include "export/ShowFile.h"
#include "support/ScratchDir.h"

namespace wp1::test {
namespace fs = std::filesystem;

namespace {

class QuietUi final : public ShowFileUi {
public:
    bool AskYesNo(const std::u16string&) override { return true; }
    void Message(const std::u16string&) override {}
    void Error(const std::u16string&) override {}
};

std::string ScratchName() {
    static std::atomic<unsigned> counter{0};
    return "samples_" + std::to_string(std::random_device{}()) + "_" + std::to_string(counter++);
}

// A document name as it may stand in a file name.
std::string FileNameOf(std::string_view name) {
    std::string out;
    for (const char c : name) out += std::isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : '_';
    return out.empty() ? "_" : out;
}

std::string Trimmed(std::string s) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), blank));
    s.erase(std::find_if_not(s.rbegin(), s.rend(), blank).base(), s.end());
    return s;
}

bool EndsWith(const fs::path& p, std::string_view ext) {
    std::string e = p.extension().string();
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return std::tolower(c); });
    return e == ext;
}

SampleDocument Take(const std::string& file, std::string document, const ConvertSession& session) {
    SampleDocument d{file, FileNameOf(document), session.Screen(), session.Header(), session.Screen().fonts};
    return d;
}

// Shows the documents of one sample file; wanted, when given, picks one.
void LoadFrom(const fs::path& file, const std::string* wanted, std::vector<SampleDocument>& out) {
    const ConversionOptions options;
    const OptionsHost host(options);
    QuietUi ui;
    ScratchDir scratch(ScratchName());
    ConvertSession session(host, ui);
    session.SetExtractionFolder(scratch.Path());
    const std::string name = file.filename().string();
    if (EndsWith(file, ".wp1")) {
        if (session.FileListBox1Click(file).outcome == ShowOutcome::Shown)
            out.push_back(Take(name, file.stem().string(), session));
        return;
    }
    if (!EndsWith(file, ".img")) return;
    session.FileListBox1Click(file);
    const std::size_t rows = session.Page().lb_image.size();
    for (std::size_t row = 0; row < rows; ++row) {
        const DocumentRow r = session.Page().lb_image[row];
        if (r.kind != RowKind::Document) continue;
        if (session.lb_imageClick(static_cast<int>(row)).outcome != ShowOutcome::Shown) continue;
        const std::string docName = Trimmed(U16ToUtf8(session.Page().selectedName));
        if (wanted && docName != *wanted) continue;
        out.push_back(Take(name, docName, session));
        if (wanted) return;
    }
}

}  // namespace

fs::path SamplesFolder() { return fs::path(WP1_SOURCE_DIR) / "samples"; }

std::vector<SampleDocument> AllSampleDocuments() {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(SamplesFolder(), ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file()) files.push_back(it->path());
    std::sort(files.begin(), files.end());
    std::vector<SampleDocument> out;
    for (const fs::path& file : files) LoadFrom(file, nullptr, out);
    return out;
}

SampleDocument LoadSampleDocument(const std::string& file, const std::string& document) {
    std::vector<SampleDocument> found;
    LoadFrom(SamplesFolder() / file, document.empty() ? nullptr : &document, found);
    if (found.empty()) throw std::runtime_error("sample document " + file + ":" + document + " not found");
    return std::move(found.front());
}

SampleDocument LoadDocumentFile(const fs::path& file) {
    std::vector<SampleDocument> found;
    LoadFrom(file, nullptr, found);
    if (found.empty()) throw std::runtime_error("document file " + file.string() + " could not be shown");
    return std::move(found.front());
}

}  // namespace wp1::test
