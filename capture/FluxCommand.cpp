#include "capture/FluxCommand.h"

#include <system_error>

#include "base/PathText.h"

namespace wp1 {
namespace {

// The fixed words of each command form, before the image name.
const std::vector<std::u16string> kClassicRead = {u"read", u"brother", u"-s", u":d=1", u"-o"};
const std::vector<std::u16string> kCurrentRead = {u"read", u"-c", u"brother", u"--240", u"-s", u"drive:1", u"-o"};
constexpr std::u16string_view kSvgSwitch = u"--write-svg";

bool IsWordSeparator(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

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

std::filesystem::path Absolute(const std::filesystem::path& p) {
    std::error_code ec;
    auto a = std::filesystem::absolute(p, ec);
    return ec ? p : a.lexically_normal();
}

}  // namespace

std::filesystem::path ResolveCaptureFolder(std::u16string_view fluxOut, std::u16string_view fluxexe) {
    const std::filesystem::path out = PathFromText(fluxOut);
    if (out.is_absolute()) return Absolute(out);
    const std::filesystem::path exeFolder = PathFromText(fluxexe).parent_path();
    return Absolute(exeFolder / out);
}

CaptureFiles MakeCaptureFiles(const std::filesystem::path& folder, std::u16string_view stem) {
    CaptureFiles f;
    f.folder = folder;
    f.stem = std::u16string(stem);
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
    char16_t quote = 0;
    for (char16_t c : options) {
        if (quote != 0) {
            if (c == quote) quote = 0;
            else word.push_back(c);
        } else if (c == u'"' || c == u'\'') {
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
    if (inWord) words.push_back(std::move(word));
    return words;
}

bool FormWritesSvg(FluxCommandForm form) { return form == FluxCommandForm::Classic2021; }

FluxCommand BuildFluxCommand(FluxCommandForm form, const std::filesystem::path& program, const CaptureFiles& files,
                             bool writeSvg, bool keepLog, std::u16string_view options) {
    FluxCommand c;
    c.program = Absolute(program);
    c.workingFolder = files.folder;
    c.arguments = form == FluxCommandForm::Current ? kCurrentRead : kClassicRead;
    c.arguments.push_back(files.imageName);
    if (writeSvg && FormWritesSvg(form)) {
        c.arguments.emplace_back(kSvgSwitch);
        c.arguments.push_back(TextOfPath(files.svg));
    }
    for (auto& word : SplitOptions(options)) c.arguments.push_back(std::move(word));
    if (keepLog) c.stdoutFile = files.log;

    c.display = DisplayWord(TextOfPath(c.program));
    for (const auto& a : c.arguments) c.display += u" " + DisplayWord(a);
    if (keepLog) c.display += u" > " + DisplayWord(TextOfPath(files.log));
    return c;
}

}  // namespace wp1
