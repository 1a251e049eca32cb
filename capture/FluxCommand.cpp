/*
 * Builds the flux reader's command from the form's fixed words, the image name, an optional SVG
 * switch and the user's further parameters. The parameters are split into words, their file values
 * are made absolute against the folder they were typed in, scanned for a flux source, and
 * appended. The log becomes the standard output file. ResolveCaptureFolder and MakeCaptureFiles
 * supply the folder and the three paths the command names, and a display line quotes words for the
 * memo.
 */
#include "capture/FluxCommand.h"

#include <optional>
#include <system_error>
#include <utility>

#include "base/PathText.h"

namespace wp1 {
namespace {

// The fixed words of each command form, before the image name.
const std::vector<std::u16string> kClassicRead = {u"read", u"brother", u"-s", u":d=1", u"-o"};
// Both lists end in "-o", so the image name pushed right after them becomes its value.
const std::vector<std::u16string> kCurrentRead = {u"read", u"-c", u"brother", u"--240", u"-s", u"drive:1", u"-o"};
// It is added only for Classic2021, which FormWritesSvg checks.
constexpr std::u16string_view kSvgSwitch = u"--write-svg";
// The reader's options whose value is a file, and those among them that name
// the source.
constexpr std::u16string_view kFileOptions[] = {u"-s",          u"--source",       u"-o",         u"--dest",
                                                u"--write-svg", u"--copy-flux-to", u"--write-csv"};
// These are a subset of the file options and are scanned afterwards to fill
// FluxCommand::fluxSource.
constexpr std::u16string_view kSourceOptions[] = {u"-s", u"--source"};
// A source that is the drive, not a file.
constexpr std::u16string_view kDriveSource = u"drive:";

// The comparison is exact, so "-s=x" matches neither list; only "--name=value" is split, by
// Joined.
template <std::size_t N>
bool OneOf(std::u16string_view word, const std::u16string_view (&list)[N]) {
    for (auto w : list)
        if (w == word) return true;
    return false;
}

// The option and its value of "--name=value".
std::optional<std::pair<std::u16string_view, std::u16string_view>> Joined(std::u16string_view word) {
    // The word is split at its first "=": "--source=a.flux:d=1" gives ("--source", "a.flux:d=1").
    // A short option such as "-s=x" gives nullopt.
    const auto eq = word.find(u'=');
    if (!word.starts_with(u"--") || eq == std::u16string_view::npos) return std::nullopt;
    return std::pair{word.substr(0, eq), word.substr(eq + 1)};
}

// An empty value, a value starting with ":" (":d=1") or one starting with "drive:" names no file.
bool NamesAFile(std::u16string_view value) {
    return !value.empty() && value[0] != u':' && !value.starts_with(kDriveSource);
}

// An absolute value is returned unchanged. A relative one is split at its first colon, so that
// only the file part is joined to base: "x.flux:d=1" with base "/base" gives "/base/x.flux:d=1".
std::u16string ResolveFileValue(std::u16string_view value, const std::filesystem::path& base) {
    if (!NamesAFile(value) || PathFromText(value).is_absolute()) return std::u16string(value);
    const auto colon = value.find(u':');
    const std::u16string_view file = value.substr(0, colon);
    const std::u16string_view modifiers = colon == std::u16string_view::npos ? u"" : value.substr(colon);
    return TextOfPath((base / PathFromText(file)).lexically_normal()) + std::u16string(modifiers);
}

bool IsWordSeparator(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// A word that is empty or holds a blank, tab, line end or quote is wrapped in double quotes, with
// inner double quotes preceded by a backslash. So "my disk" is shown in quotes and an empty word
// as two quotes.
std::u16string DisplayWord(std::u16string_view word) {
    bool plain = !word.empty();
    for (char16_t c : word)
        if (IsWordSeparator(c) || c == u'"' || c == u'\'') plain = false;
    if (plain) return std::u16string(word);
    std::u16string out = u"\"";
    for (char16_t c : word) {
        if (c == u'"') out += u"\\";
        out.push_back(c);
    }
    return out + u"\"";
}

// If the system cannot make the path absolute, the path is returned as given, without normalising
// it.
std::filesystem::path Absolute(const std::filesystem::path& p) {
    std::error_code ec;
    auto a = std::filesystem::absolute(p, ec);
    return ec ? p : a.lexically_normal();
}

}  // namespace

std::filesystem::path ResolveCaptureFolder(std::u16string_view fluxOut, std::u16string_view fluxexe,
                                           const std::filesystem::path& base) {
    const std::filesystem::path out = PathFromText(fluxOut);
    // For example, fluxOut "Images", fluxexe "/opt/fe/fluxengine" and an empty base give
    // "/opt/fe/Images".
    if (out.is_absolute()) return Absolute(out);
    return Absolute((base.empty() ? PathFromText(fluxexe).parent_path() : base) / out);
}

CaptureFiles MakeCaptureFiles(const std::filesystem::path& folder, std::u16string_view stem) {
    CaptureFiles f;
    f.folder = folder;
    f.stem = std::u16string(stem);
    // imageName has no folder, because the reader runs in the capture folder. image, svg and log
    // are full paths.
    f.imageName = f.stem + u".img";
    f.image = folder / PathFromText(f.imageName);
    f.svg = folder / PathFromText(f.stem + u".svg");
    f.log = folder / PathFromText(f.stem + u".log");
    return f;
}

std::vector<std::u16string> SplitOptions(std::u16string_view options) {
    std::vector<std::u16string> words;
    std::u16string word;
    bool inWord = false;
    // The open quote character, or 0 outside quotes. Inside quotes the other quote character is
    // taken literally.
    char16_t quote = 0;
    for (char16_t c : options) {
        if (quote != 0) {
            if (c == quote) quote = 0;
            else word.push_back(c);
        } else if (c == u'"' || c == u'\'') {
            // Setting inWord at the opening quote keeps an empty quoted word such as '' as an
            // empty argument. Quotes inside a word join parts, so a"b c"d gives "ab cd".
            quote = c;
            inWord = true;
        } else if (IsWordSeparator(c)) {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word.push_back(c);
            inWord = true;
        }
    }
    // An unclosed quote takes the rest of the text into the last word.
    if (inWord) words.push_back(std::move(word));
    return words;
}

std::vector<std::u16string> ResolveOptionPaths(std::vector<std::u16string> words, const std::filesystem::path& base) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (OneOf(words[i], kFileOptions) && i + 1 < words.size()) {
            // The value is skipped so that it is never taken as an option itself. A file option at
            // the very end, with no value, stays as it is.
            ++i;
            words[i] = ResolveFileValue(words[i], base);
        } else if (auto joined = Joined(words[i]); joined && OneOf(joined->first, kFileOptions)) {
            words[i] = std::u16string(joined->first) + u"=" + ResolveFileValue(joined->second, base);
        }
    }
    return words;
}

bool FormWritesSvg(FluxCommandForm form) { return form == FluxCommandForm::Classic2021; }

FluxCommand BuildFluxCommand(FluxCommandForm form, const std::filesystem::path& program, const CaptureFiles& files,
                             bool writeSvg, bool keepLog, std::u16string_view options,
                             const std::filesystem::path& optionsBase) {
    FluxCommand c;
    c.program = Absolute(program);
    c.workingFolder = files.folder;
    c.arguments = form == FluxCommandForm::Current ? kCurrentRead : kClassicRead;
    c.arguments.push_back(files.imageName);
    if (writeSvg && FormWritesSvg(form)) {
        c.arguments.emplace_back(kSvgSwitch);
        c.arguments.push_back(TextOfPath(files.svg));
    }
    // Resolving happens before the source scan, so fluxSource holds the absolute path.
    const std::vector<std::u16string> words = ResolveOptionPaths(SplitOptions(options), Absolute(optionsBase));
    // The scan covers only the user's words, not the form's fixed "-s". Each file-naming source
    // overwrites the previous one, so the last wins; a drive source leaves an earlier file in
    // place.
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::optional<std::u16string_view> source;
        if (OneOf(words[i], kSourceOptions) && i + 1 < words.size()) source = words[i + 1];
        else if (auto joined = Joined(words[i]); joined && OneOf(joined->first, kSourceOptions)) source = joined->second;
        if (source && NamesAFile(*source)) c.fluxSource = std::u16string(*source);
    }
    // The user's words come after the image name, and after the SVG switch when there is one.
    c.arguments.insert(c.arguments.end(), words.begin(), words.end());
    if (keepLog) c.stdoutFile = files.log;

    c.display = DisplayWord(TextOfPath(c.program));
    for (const auto& a : c.arguments) c.display += u" " + DisplayWord(a);
    // The redirection appears only in the display line; the log itself is not an argument but the
    // stdoutFile set above.
    if (keepLog) c.display += u" > " + DisplayWord(TextOfPath(files.log));
    return c;
}

}  // namespace wp1
