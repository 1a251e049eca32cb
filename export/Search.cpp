#include "export/Search.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <regex>

#include "base/FileIo.h"
#include "base/OrderedTasks.h"
#include "base/PathText.h"
#include "base/Platform.h"
#include "base/wbasic.h"
#include "convert/DocumentGrade.h"
#include "image/ImageDocuments.h"
#include "image/ImageFiles.h"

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
    for (const platform::FolderEntry& e : platform::ListFolder(folder))
        if (e.folder) subfolders.push_back(folder / e.name);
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
            list.problems.push_back(TextOfPath(input) + u": " + U16(OsMessage(ENOENT)));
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

namespace {

// A document's lines held compactly: the lines of the typed page's header,
// text and footer parts, each as a view into one string. A search matches on
// these and makes DocumentLines only for the documents it shows.
struct CompactLines {
    std::u16string text;  // every line's characters, one after the other
    struct Line {
        LinePlace place;
        std::size_t screenLine;
        unsigned number, page;
        std::size_t begin, end;  // in text
    };
    std::vector<Line> lines;
    std::size_t textLines = 0;
    unsigned pages = 0;     // the pages the text is printed on
    unsigned cpi = 0;       // the pitch the layout summary gives
    ConversionDamage met;   // what the conversion met

    std::u16string_view Text(const Line& l) const { return std::u16string_view(text).substr(l.begin, l.end - l.begin); }

    std::vector<DocumentLine> Lines() const {
        std::vector<DocumentLine> out;
        out.reserve(lines.size());
        for (const Line& l : lines) out.push_back({l.place, l.screenLine, l.number, l.page, std::u16string(Text(l))});
        return out;
    }
};

// The lines the screen shows, as the typed page gives them; a soft line's
// break is left out.
CompactLines ReadCompactLines(const Document& document, const ConversionOptions& options) {
    const DocumentConversion conversion = ConvertDocument(document, options, false);
    const TypedPage& page = conversion.page;
    CompactLines c;
    std::size_t size = 0;
    for (const TypedPart* part : {&page.header, &page.text, &page.footer})
        for (const TypedLine& l : part->lines) size += l.end - l.begin;
    c.text.reserve(size);
    c.lines.reserve(page.header.lines.size() + page.text.lines.size() + page.footer.lines.size());
    const std::pair<LinePlace, const TypedPart*> parts[] = {
        {LinePlace::Header, &page.header}, {LinePlace::Text, &page.text}, {LinePlace::Footer, &page.footer}};
    for (const auto& [place, part] : parts) {
        for (std::size_t i = 0; i < part->lines.size(); ++i) {
            const TypedLine& l = part->lines[i];
            const std::size_t begin = c.text.size();
            c.text += part->LineText(i);
            c.lines.push_back({place, i, l.number, place == LinePlace::Text ? l.page : 1u, begin, c.text.size()});
        }
    }
    c.textLines = page.text.lines.size();
    c.pages = page.pages;
    c.cpi = conversion.state.Cpi;
    c.met = DamageMet(conversion);
    return c;
}

// Reads every document of an image; lines(document, text, k) fills in the
// lines of each one that could be read, the k-th of the documents listed.
template <class Lines>
ImageText ReadDocuments(const DiskImage& image, const fs::path& imageFile, const ReadOptions& options, Lines lines) {
    ImageText result;
    result.image = imageFile;
    ImageDocuments docs = ReadImageDocuments(image, {options.anyImage});
    result.outcome = std::move(docs.outcome);
    if (docs.refused) return result;
    for (ImageDocument& doc : docs.documents) {
        DocumentText& text = result.documents.emplace_back();
        text.slot = doc.slot;
        text.name = doc.name;
        text.blocks = doc.read.blocks.size();
        text.bytes = doc.read.bytes.size();
        text.outcome = std::move(doc.outcome);
        if (doc.read.bytes.empty()) continue;  // its outcome says so
        lines(doc.document, text, result.documents.size() - 1);
    }
    return result;
}

// An image file that cannot be loaded.
ImageText Unreadable(const fs::path& imageFile, const std::string& error) {
    ImageText result;
    result.image = imageFile;
    result.outcome.Note(Grade::Fatal, Utf8ToU16(error));
    return result;
}

}  // namespace

std::vector<DocumentLine> DocumentLines(const Document& document, const ConversionOptions& options,
                                        LayoutSummary* layout, unsigned* pages) {
    const CompactLines c = ReadCompactLines(document, options);
    if (layout) *layout = MakeLayoutSummary(document.header, c.textLines, c.cpi);
    if (pages) *pages = c.pages;
    return c.Lines();
}

ImageText ReadImageText(const DiskImage& image, const fs::path& imageFile, const ReadOptions& options) {
    return ReadDocuments(image, imageFile, options, [&](Document& document, DocumentText& text, std::size_t) {
        const CompactLines c = ReadCompactLines(document, options.conversion);
        text.layout = MakeLayoutSummary(document.header, c.textLines, c.cpi);
        text.pages = c.pages;
        text.lines = c.Lines();
        text.outcome = GradeConverted(text.outcome, c.met);
        text.stream = std::move(document.textStream);
    });
}

ImageText ReadImageFileText(const fs::path& imageFile, const ReadOptions& options) {
    LoadedImage loaded = LoadDiskImage(imageFile);
    if (!loaded.image) return Unreadable(imageFile, loaded.reason);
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

// Writes the folded character at w and returns the end of what it wrote:
// at most two characters. begin is where the folded text starts (a combining
// accent looks at the character before it).
char16_t* FoldOne(char16_t c, const char16_t* begin, char16_t* w) {
    if (c < 0x80) {
        *w++ = static_cast<char16_t>(c + (static_cast<unsigned>(c - u'A') < 26u ? 0x20 : 0));
        return w;
    }
    const auto two = [&w](char16_t a, char16_t b) {
        *w++ = a;
        *w++ = b;
        return w;
    };
    if (c >= 0xC0 && c <= 0xFF) {
        switch (c) {
        case u'\u00C6':
        case u'\u00E6': return two(u'a', u'e');
        case u'\u00DF': return two(u's', u's');
        case u'\u00D7':
        case u'\u00F7': *w++ = c; return w;
        case u'\u00DE': *w++ = u'\u00FE'; return w;
        case u'\u00FE': *w++ = c; return w;
        default: *w++ = static_cast<char16_t>(kLatin1[c - 0xC0]); return w;
        }
    }
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x132 || c == 0x133) return two(u'i', u'j');
        if (c == 0x152 || c == 0x153) return two(u'o', u'e');
        *w++ = static_cast<char16_t>(kLatinExtendedA[c - 0x100]);
        return w;
    }
    if (c == 0x1E9E) return two(u's', u's');  // capital sharp s
    if (c >= 0x300 && c <= 0x36F) {
        // A combining accent after a Latin letter goes with the accent of
        // a precomposed letter; elsewhere it stays.
        if (w != begin && IsAsciiLetter(w[-1])) return w;
        *w++ = c;
        return w;
    }
    // Greek: case only, accents kept.
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) {
        *w++ = static_cast<char16_t>(c + 0x20);
        return w;
    }
    if (c == 0x386) {
        *w++ = u'\u03AC';
        return w;
    }
    if (c >= 0x388 && c <= 0x38A) {
        *w++ = static_cast<char16_t>(c + 0x25);
        return w;
    }
    if (c == 0x38C || c == 0x38E || c == 0x38F) {
        *w++ = static_cast<char16_t>(c + 0x40 - (c == 0x38C ? 0 : 1));
        return w;
    }
    *w++ = c;
    return w;
}

// Appends the folded character to out.
void FoldChar(char16_t c, std::u16string& out) {
    const std::size_t old = out.size();
    out.resize(old + 2);
    char16_t* end = FoldOne(c, out.data(), out.data() + old);
    out.resize(static_cast<std::size_t>(end - out.data()));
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

namespace {

// FoldForSearch written at begin, which has room for twice the text (a folded
// character is at most two); returns its length.
std::size_t FoldInto(std::u16string_view text, char16_t* const begin) {
    constexpr std::size_t kBlock = 8;
    const auto lower = [](char16_t c) {
        return static_cast<char16_t>(c + (static_cast<unsigned>(c - u'A') < 26u ? 0x20 : 0));
    };
    char16_t* w = begin;
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        // Eight ASCII characters at a time, folded without a branch.
        // Through local copies, which the compiler knows no store can touch.
        if (i + kBlock <= n) {
            char16_t block[kBlock];
            std::memcpy(block, text.data() + i, sizeof block);
            char16_t any = 0;
            for (const char16_t c : block) any |= c;
            if (any < 0x80) {
                char16_t folded[kBlock];
                for (std::size_t k = 0; k < kBlock; ++k) folded[k] = lower(block[k]);
                std::memcpy(w, folded, sizeof folded);
                w += kBlock;
                i += kBlock;
                continue;
            }
        }
        // One by one up to and with the next character beyond ASCII, so
        // that a block is tried again only past it.
        for (;;) {
            const char16_t c = text[i++];
            if (c >= 0x80) {
                w = FoldOne(c, begin, w);
                break;
            }
            *w++ = lower(c);
            if (i == n) break;
        }
    }
    return static_cast<std::size_t>(w - begin);
}

// The same into buffer, which is grown as needed and never shrunk; the folded
// text lies in the buffer.
std::u16string_view FoldInto(std::u16string_view text, std::u16string& buffer) {
    if (buffer.size() < 2 * text.size()) buffer.resize(2 * text.size());
    return std::u16string_view(buffer.data(), FoldInto(text, buffer.data()));
}

}  // namespace

std::u16string FoldForSearch(std::u16string_view text) {
    std::u16string buffer;
    return std::u16string(FoldInto(text, buffer));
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
    // One buffer per thread for the folded line: no allocation per line.
    thread_local std::u16string buffer;
    if (c.ignoreCase) line = FoldInto(line, buffer);
    if (!c.regex) return line.find(c.fixed) != std::u16string_view::npos;
    const std::wstring wide = Wide(line);
    return std::regex_search(wide, *c.regex);
}

namespace {

// Finds a text by skipping ahead on the character under the window's last
// position (Horspool's rule). Characters share a skip by their low byte, each
// skip the smallest of its characters', so no occurrence is stepped over.
class TextFinder {
public:
    explicit TextFinder(std::u16string_view pattern) : p_(pattern) {
        skip_.fill(p_.size());
        for (std::size_t j = 0; j + 1 < p_.size(); ++j) skip_[p_[j] & 0xFF] = p_.size() - 1 - j;
    }
    // The first occurrence at or after from, or npos. The pattern is not empty.
    std::size_t Find(std::u16string_view text, std::size_t from) const {
        const std::size_t m = p_.size();
        const char16_t last = p_[m - 1];
        for (std::size_t at = from; at + m <= text.size();) {
            const char16_t c = text[at + m - 1];
            if (c == last && text.compare(at, m - 1, p_, 0, m - 1) == 0) return at;
            at += skip_[c & 0xFF];
        }
        return std::u16string_view::npos;
    }

private:
    std::u16string_view p_;
    std::array<std::size_t, 256> skip_{};
};

}  // namespace

std::vector<std::size_t> LineMatcher::MatchingLines(const std::vector<std::u16string_view>& lines) const {
    const Compiled& c = *compiled_;
    std::vector<std::size_t> hits;
    if (c.regex || c.fixed.empty()) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (Matches(lines[i])) hits.push_back(i);
        return hits;
    }
    // The lines one after the other in one text (folded each on its own, as
    // Matches folds it); an occurrence counts when it lies inside one line.
    thread_local std::u16string text;
    thread_local std::vector<std::size_t> ends;
    std::size_t size = 0;
    for (const auto line : lines) size += line.size();
    if (c.ignoreCase) size *= 2;
    if (text.size() < size) text.resize(size);
    ends.clear();
    std::size_t used = 0;
    for (const auto line : lines) {
        if (c.ignoreCase) {
            used += FoldInto(line, text.data() + used);
        } else {
            std::copy(line.begin(), line.end(), text.begin() + static_cast<std::ptrdiff_t>(used));
            used += line.size();
        }
        ends.push_back(used);
    }
    const std::u16string_view all(text.data(), used);
    const TextFinder finder(c.fixed);
    std::size_t line = 0;
    for (std::size_t at = finder.Find(all, 0); at != std::u16string_view::npos;) {
        while (ends[line] <= at) ++line;  // the line the occurrence starts in
        if (at + c.fixed.size() <= ends[line]) {
            hits.push_back(line);
            if (line + 1 == ends.size()) break;
            at = finder.Find(all, ends[line]);
        } else {
            at = finder.Find(all, at + 1);
        }
    }
    return hits;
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

namespace {

// The image's hits from its documents and the indexes of their matching
// lines (one list per document).
ImageHits CollectHits(ImageText text, std::vector<std::vector<std::size_t>> hitsOf) {
    ImageHits result;
    result.image = std::move(text.image);
    result.outcome = std::move(text.outcome);
    for (std::size_t k = 0; k < text.documents.size(); ++k) {
        DocumentText& doc = text.documents[k];
        ++result.documentsSearched;
        std::vector<std::size_t>& hits = hitsOf[k];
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

// Reads and searches an image file: each document's lines are matched as
// they are read, and only a document with hits gets its DocumentLines.
ImageHits SearchImageFile(const fs::path& imageFile, const LineMatcher& matcher, const ReadOptions& options) {
    LoadedImage loaded = LoadDiskImage(imageFile);
    if (!loaded.image) return SearchImageText(Unreadable(imageFile, loaded.reason), matcher);
    std::vector<std::vector<std::size_t>> hitsOf;
    ImageText text = ReadDocuments(*loaded.image, imageFile, options,
                                   [&](Document& document, DocumentText& doc, std::size_t k) {
        const CompactLines c = ReadCompactLines(document, options.conversion);
        doc.outcome = GradeConverted(doc.outcome, c.met);
        std::vector<std::u16string_view> texts;
        texts.reserve(c.lines.size());
        for (const CompactLines::Line& l : c.lines) texts.push_back(c.Text(l));
        std::vector<std::size_t> hits = matcher.MatchingLines(texts);
        if (!hits.empty()) doc.lines = c.Lines();
        hitsOf.resize(k + 1);
        hitsOf[k] = std::move(hits);
    });
    hitsOf.resize(text.documents.size());
    return CollectHits(std::move(text), std::move(hitsOf));
}

}  // namespace

ImageHits SearchImageText(ImageText text, const LineMatcher& matcher) {
    std::vector<std::vector<std::size_t>> hitsOf(text.documents.size());
    for (std::size_t k = 0; k < text.documents.size(); ++k) {
        const DocumentText& doc = text.documents[k];
        for (std::size_t i = 0; i < doc.lines.size(); ++i)
            if (matcher.Matches(doc.lines[i].text)) hitsOf[k].push_back(i);
    }
    return CollectHits(std::move(text), std::move(hitsOf));
}

SearchRun SearchImages(const std::vector<fs::path>& images, const LineMatcher& matcher, const ReadOptions& options,
                       const std::function<void(const SearchProgress&, const ImageHits&)>& imageDone,
                       const std::function<bool()>& cancelled, unsigned threads) {
    SearchRun run;
    run.images.reserve(images.size());
    const std::function<ImageHits(std::size_t)> task = [&](std::size_t i) {
        return SearchImageFile(images[i], matcher, options);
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
