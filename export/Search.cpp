#include "export/Search.h"

#include <algorithm>
#include <regex>

#include "base/OrderedTasks.h"
#include "base/PathText.h"
#include "base/wbasic.h"
#include "export/Batch.h"
#include "view/ScreenModel.h"

namespace wp1 {
namespace fs = std::filesystem;

// ---------------------------------------------------------------- finding images

namespace {

// The images of a folder, then (recursive) those of its subfolders, each
// level in natural order. Links to folders are not followed, so a link
// back up cannot loop.
void CollectFolder(const fs::path& folder, bool recursive, std::vector<fs::path>& images) {
    const std::vector<fs::path> here = ImagesInFolder(folder);
    images.insert(images.end(), here.begin(), here.end());
    if (!recursive) return;
    std::vector<fs::path> subfolders;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (fs::is_directory(it->symlink_status(typeError))) subfolders.push_back(it->path());
    }
    std::sort(subfolders.begin(), subfolders.end(), NaturalLess);
    for (const fs::path& sub : subfolders) CollectFolder(sub, true, images);
}

}  // namespace

ImageList FindImages(const std::vector<fs::path>& inputs, bool recursive) {
    ImageList list;
    for (const fs::path& input : inputs) {
        std::error_code ec;
        const auto status = fs::status(input, ec);
        if (fs::is_directory(status)) {
            CollectFolder(input, recursive, list.images);
        } else if (!fs::exists(status)) {
            list.problems.push_back(TextOfPath(input) + u": no such file or folder");
        } else if (!HasExtension(input, ".img")) {
            list.problems.push_back(TextOfPath(input) + u": not a disk image (*.img) nor a folder");
        } else {
            list.images.push_back(input);
        }
    }
    return list;
}

// ---------------------------------------------------------------- a document's lines

const char* LinePlaceName(LinePlace place) {
    switch (place) {
    case LinePlace::Header: return "header";
    case LinePlace::Text: return "text";
    case LinePlace::Footer: return "footer";
    }
    return "text";
}

std::vector<GutterPlace> GutterPlaces(const DocumentConversion& conversion, std::size_t lines) {
    std::vector<GutterPlace> places;
    places.reserve(lines);
    GutterPlace at{0, 1};
    bool first = true;
    for (std::size_t i = 0; i < lines; ++i) {
        if (i < conversion.lineKinds.size()) {
            // "NN marker": the number the gutter shows, then the line's kind;
            // a page break's line ("00 ------") starts the next page.
            const std::u16string& kind = conversion.lineKinds[i];
            unsigned n = 0;
            std::size_t k = 0;
            for (; k < kind.size() && kind[k] >= u'0' && kind[k] <= u'9'; ++k) n = n * 10 + (kind[k] - u'0');
            if (!first && kind.compare(k, 7, u" ------") == 0) ++at.page;
            at.number = n;
        } else {
            at.number = (at.number + 1) % 256;  // the gutter's counter is 8 bits wide
        }
        first = false;
        places.push_back(at);
    }
    return places;
}

std::vector<DocumentLine> DocumentLines(const Document& document, const ConversionOptions& options,
                                        LayoutSummary* layout) {
    const DocumentConversion conversion = ConvertDocument(document, options, false);
    ScreenModel screen;
    screen.UpdateRTF(ScreenPart::HeaderLine, conversion.headerLine, false);
    screen.UpdateRTF(ScreenPart::Text, conversion.text, false);
    screen.UpdateRTF(ScreenPart::FooterLine, conversion.footerLine, false);

    std::vector<DocumentLine> lines;
    const auto add = [&](ScreenPart part, LinePlace place) {
        std::vector<std::u16string> texts = screen.Lines(part);
        const std::vector<GutterPlace> gutter =
            place == LinePlace::Text ? GutterPlaces(conversion, texts.size()) : std::vector<GutterPlace>();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            DocumentLine& line = lines.emplace_back();
            line.place = place;
            line.screenLine = i;
            line.number = place == LinePlace::Text ? gutter[i].number : static_cast<unsigned>(i + 1);
            line.page = place == LinePlace::Text ? gutter[i].page : 1;
            line.text = std::move(texts[i]);
            std::erase(line.text, u'\v');
        }
        return texts.size();
    };
    add(ScreenPart::HeaderLine, LinePlace::Header);
    const std::size_t textLines = add(ScreenPart::Text, LinePlace::Text);
    add(ScreenPart::FooterLine, LinePlace::Footer);
    if (layout) *layout = MakeLayoutSummary(document.header, textLines, conversion.state.Cpi);
    return lines;
}

ImageText ReadImageText(const DiskImage& image, const fs::path& imageFile, const ReadOptions& options) {
    ImageText result;
    result.image = imageFile;
    const DiskVerdict verdict = CheckDisk(image);
    if (!verdict.LooksLikeWp1() && (verdict.empty || !options.anyImage)) {
        result.outcome.Note(Grade::Fatal, Utf8ToU16(verdict.Text()));
        return result;
    }
    if (!image.DirectoryComplete()) result.outcome.Note(Grade::Damaged, Utf8ToU16(ShortDirectoryNote(image)));
    for (const std::size_t slot : verdict.invalidSlots)
        result.outcome.Note(Grade::Damaged, u"the directory entry in slot " + U16(std::to_string(slot)) + u" (\"" +
                                                TrimBlanks(image.EntryName(slot)) +
                                                u"\") cannot be a WP-1 document's; left out");
    for (const DocumentRow& row : image.Rows()) {
        if (row.kind != RowKind::Document || !row.slot) continue;
        if (std::find(verdict.invalidSlots.begin(), verdict.invalidSlots.end(), *row.slot) !=
            verdict.invalidSlots.end())
            continue;
        ImageDocument doc = ReadImageDocument(image, *row.slot);
        DocumentText& text = result.documents.emplace_back();
        text.slot = doc.slot;
        text.name = doc.name;
        text.blocks = doc.read.blocks.size();
        text.bytes = doc.read.bytes.size();
        text.outcome = std::move(doc.outcome);
        if (doc.read.bytes.empty()) {
            text.outcome.Note(Grade::Failed, u"no block of the document lies inside the image; nothing read");
            continue;
        }
        text.lines = DocumentLines(doc.document, options.conversion, &text.layout);
        text.stream = std::move(doc.document.textStream);
    }
    return result;
}

ImageText ReadImageFileText(const fs::path& imageFile, const ReadOptions& options) {
    LoadedImage loaded = LoadDiskImage(imageFile);
    if (!loaded.image) {
        ImageText result;
        result.image = imageFile;
        result.outcome.Note(Grade::Fatal, Utf8ToU16(loaded.error));
        return result;
    }
    return ReadImageText(*loaded.image, imageFile, options);
}

// ---------------------------------------------------------------- matching

namespace {

// Base letters of U+0100 to U+017F; '?' where a letter folds to two (Ĳ, Œ).
constexpr char kLatinExtendedA[] =
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii??jjkkkllllllllllnnnnnnnnnoooooo??rrrrrrssssssssttttttuuuuuuuuuu"
    "uuwwyyyzzzzzzs";
static_assert(sizeof kLatinExtendedA - 1 == 0x80);

// Base letters of U+00C0 to U+00FF; '?' for those that fold otherwise.
constexpr char kLatin1[] = "aaaaaa?ceeeeiiiidnooooo?ouuuuy??aaaaaa?ceeeeiiiidnooooo?ouuuuy?y";
static_assert(sizeof kLatin1 - 1 == 0x40);

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Appends the folded character to out.
void FoldChar(char16_t c, std::u16string& out) {
    if (c < 0x80) {
        out += (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
        return;
    }
    if (c >= 0xC0 && c <= 0xFF) {
        switch (c) {
        case u'\u00C6':
        case u'\u00E6': out += u"ae"; return;
        case u'\u00DF': out += u"ss"; return;
        case u'\u00D7':
        case u'\u00F7': out += c; return;
        case u'\u00DE': out += u'\u00FE'; return;
        case u'\u00FE': out += c; return;
        default: out += static_cast<char16_t>(kLatin1[c - 0xC0]); return;
        }
    }
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x132 || c == 0x133) out += u"ij";
        else if (c == 0x152 || c == 0x153) out += u"oe";
        else out += static_cast<char16_t>(kLatinExtendedA[c - 0x100]);
        return;
    }
    if (c == 0x1E9E) {  // capital sharp s
        out += u"ss";
        return;
    }
    if (c >= 0x300 && c <= 0x36F) {
        // A combining accent after a Latin letter goes with the accent of
        // a precomposed letter; elsewhere it stays.
        if (!out.empty() && IsAsciiLetter(out.back())) return;
        out += c;
        return;
    }
    // Greek: case only, accents kept.
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) {
        out += static_cast<char16_t>(c + 0x20);
        return;
    }
    if (c == 0x386) {
        out += u'\u03AC';
        return;
    }
    if (c >= 0x388 && c <= 0x38A) {
        out += static_cast<char16_t>(c + 0x25);
        return;
    }
    if (c == 0x38C || c == 0x38E || c == 0x38F) {
        out += static_cast<char16_t>(c + 0x40 - (c == 0x38C ? 0 : 1));
        return;
    }
    out += c;
}

// The pattern of a regular expression folded like the text, except for the
// character after a backslash (\W is not \w).
std::u16string FoldPattern(std::u16string_view pattern) {
    std::u16string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'\\' && i + 1 < pattern.size()) {
            out += pattern[i];
            out += pattern[++i];
            continue;
        }
        FoldChar(pattern[i], out);
    }
    return out;
}

std::wstring Wide(std::u16string_view s) {
    std::wstring w;
    w.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            w += static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00));
            ++i;
        } else {
            w += static_cast<wchar_t>(c);
        }
    }
    return w;
}

// A basic expression without special characters is a plain text.
bool PlainInBasic(std::u16string_view pattern) {
    return pattern.find_first_of(u"\\.[]*^$") == std::u16string_view::npos;
}

}  // namespace

std::u16string FoldForSearch(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size() + 4);
    for (const char16_t c : text) FoldChar(c, out);
    return out;
}

struct LineMatcher::Compiled {
    bool ignoreCase = false;
    std::u16string fixed;            // for Fixed, and Basic without special characters
    std::optional<std::wregex> regex;
};

LineMatcher::LineMatcher(std::u16string_view pattern, PatternKind kind, bool ignoreCase)
    : compiled_(std::make_unique<Compiled>()) {
    compiled_->ignoreCase = ignoreCase;
    if (kind == PatternKind::Fixed || (kind == PatternKind::Basic && PlainInBasic(pattern))) {
        compiled_->fixed = ignoreCase ? FoldForSearch(pattern) : std::u16string(pattern);
        return;
    }
    const std::u16string source = ignoreCase ? FoldPattern(pattern) : std::u16string(pattern);
    auto flags = std::regex::nosubs | std::regex::optimize;
    flags |= kind == PatternKind::Extended ? std::regex::extended : std::regex::basic;
    try {
        compiled_->regex.emplace(Wide(source), flags);
    } catch (const std::regex_error& e) {
        throw PatternError("the regular expression \"" + U16ToUtf8(pattern) + "\" is not valid: " + e.what());
    }
}

LineMatcher::~LineMatcher() = default;
LineMatcher::LineMatcher(LineMatcher&&) noexcept = default;
LineMatcher& LineMatcher::operator=(LineMatcher&&) noexcept = default;

bool LineMatcher::Matches(std::u16string_view line) const {
    const Compiled& c = *compiled_;
    std::u16string folded;
    if (c.ignoreCase) {
        folded = FoldForSearch(line);
        line = folded;
    }
    if (!c.regex) return line.find(c.fixed) != std::u16string_view::npos;
    const std::wstring wide = Wide(line);
    return std::regex_search(wide, *c.regex);
}

// ---------------------------------------------------------------- searching

std::size_t ImageHits::MatchingDocuments() const {
    return static_cast<std::size_t>(
        std::count_if(documents.begin(), documents.end(), [](const DocumentHits& d) { return !d.hits.empty(); }));
}

std::size_t ImageHits::MatchingLines() const {
    std::size_t n = 0;
    for (const DocumentHits& d : documents) n += d.hits.size();
    return n;
}

ImageHits SearchImageText(ImageText text, const LineMatcher& matcher) {
    ImageHits result;
    result.image = std::move(text.image);
    result.outcome = std::move(text.outcome);
    for (DocumentText& doc : text.documents) {
        ++result.documentsSearched;
        std::vector<std::size_t> hits;
        for (std::size_t i = 0; i < doc.lines.size(); ++i)
            if (matcher.Matches(doc.lines[i].text)) hits.push_back(i);
        if (hits.empty() && doc.outcome.Whole()) continue;
        DocumentHits& d = result.documents.emplace_back();
        d.slot = doc.slot;
        d.name = std::move(doc.name);
        d.outcome = std::move(doc.outcome);
        if (!hits.empty()) d.lines = std::move(doc.lines);
        d.hits = std::move(hits);
    }
    return result;
}

SearchRun SearchImages(const std::vector<fs::path>& images, const LineMatcher& matcher, const ReadOptions& options,
                       const std::function<void(const SearchProgress&, const ImageHits&)>& imageDone,
                       const std::function<bool()>& cancelled, unsigned threads) {
    SearchRun run;
    run.images.reserve(images.size());
    const std::function<ImageHits(std::size_t)> task = [&](std::size_t i) {
        return SearchImageText(ReadImageFileText(images[i], options), matcher);
    };
    const std::function<void(std::size_t, ImageHits&&)> done = [&](std::size_t i, ImageHits&& hits) {
        run.images.push_back(std::move(hits));
        if (imageDone) imageDone(SearchProgress{i + 1, images.size()}, run.images.back());
    };
    const std::function<bool()> stop = [&] { return cancelled && cancelled(); };
    const std::size_t handed = RunOrdered(images.size(), task, done, stop, threads);
    run.cancelled = handed < images.size();
    return run;
}

}  // namespace wp1
