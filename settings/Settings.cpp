/*
 * Reads and writes the program's settings in two files side by side. typcon.ini holds nine lines
 * taken by position; typcon-capture.ini holds key=value lines in UTF-8. ReadIni fills a Settings
 * from the first file and then the second; WriteIni writes both, each through a temporary file
 * that is renamed over the old one. The own-definitions list travels on a single line as
 * comma-separated items with quoting. The rest finds a default reader program and copies the
 * capture fields between Settings and a CaptureRun.
 */
#include "settings/Settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <optional>
#ifndef _WIN32
#include <unistd.h>
#endif
#include <system_error>

#include "base/FileIo.h"
#include "base/PathText.h"
#include "base/Platform.h"
#include "base/Cp1252.h"
#include "capture/CaptureRun.h"
#include "convert/WP1convert.h"
#include "base/wbasic.h"

namespace wp1 {
namespace {

// Line numbers of typcon.ini, counted from 0.
enum IniLine : std::size_t {
    kLineFolder = 0,
    kLineOwnDefinitions = 1,
    kLineF10 = 2,
    kLineF12 = 3,
    kLineF15 = 4,
    kLineFluxExe = 5,
    kLineFluxOut = 6,
    kLineFluxConv = 7,
    kLineFluxOptions = 8,
    // WriteIni always writes this many lines; ReadIni takes as many as the file holds.
    kIniLineCount = 9,
};

// Lines 6-9 count only in a file of more than this many lines.
constexpr std::size_t kFluxLinesFrom = 5;

constexpr char16_t kQuote = u'"';
constexpr char16_t kComma = u',';

// Codes 1 to 32 separate items and are skipped around them.
bool IsSeparatorChar(char16_t c) { return c >= 1 && c <= 32; }

// An item holding one of these is written in quotes.
bool NeedsQuotes(std::u16string_view item) {
    // Blanks, control codes, quotes and commas would split or end an unquoted item when it is read
    // back. An empty item gets no quotes here.
    for (char16_t c : item)
        if (c <= 32 || c == kQuote || c == kComma) return true;
    return false;
}

std::u16string Quoted(std::u16string_view item) {
    // Doubles each quote inside the item, so a"b is written as "a""b".
    std::u16string out(1, kQuote);
    for (char16_t c : item) {
        out.push_back(c);
        if (c == kQuote) out.push_back(kQuote);
    }
    out.push_back(kQuote);
    return out;
}

// Reads a quoted item starting at the opening quote; pos ends behind the
// closing quote (or at the end when the quote is never closed).
std::u16string ReadQuotedItem(std::u16string_view text, std::size_t& pos) {
    std::u16string item;
    ++pos;
    while (pos < text.size()) {
        char16_t c = text[pos++];
        if (c != kQuote) {
            item.push_back(c);
        } else if (pos < text.size() && text[pos] == kQuote) {
            item.push_back(kQuote);
            ++pos;
        } else {
            break;
        }
    }
    return item;
}


std::string PathText(const std::filesystem::path& p) { return "'" + PathUtf8(p) + "'"; }

std::string ReadFileBytes(const std::filesystem::path& path) {
    // errno is cleared so a failed open reports its own error, not an earlier one.
    errno = 0;
    std::FILE* f = platform::OpenFile(path, "rb");
    if (!f) throw SettingsError("cannot read settings file " + PathText(path) + ": " + OsMessage(errno));
    std::string bytes;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    const bool failed = std::ferror(f) != 0;
    const int error = errno;
    std::fclose(f);
    if (failed) throw SettingsError("cannot read settings file " + PathText(path) + ": " + OsMessage(error));
    return bytes;
}

// Writes bytes to a temporary file beside path, then renames it over path.
void WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes) {
    // The temporary file is the path plus .tmp, as in typcon.ini.tmp, in the same folder as the
    // target.
    std::filesystem::path temp = path;
    temp += ".tmp";
    // Each failure after the temporary file is opened tries to remove it before throwing.
    auto fail = [&](int error) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        throw SettingsError("cannot write settings file " + PathText(path) + ": " + OsMessage(error));
    };

    errno = 0;
    std::FILE* f = platform::OpenFile(temp, "wb");
    if (!f) throw SettingsError("cannot write settings file " + PathText(path) + ": " + OsMessage(errno));
    // The flush counts as part of the write, so buffered data that fails to go out is caught
    // before the close.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0;
    int error = written ? 0 : errno;
    const bool closed = std::fclose(f) == 0;
    // A close error is reported only when the write succeeded, so the first error wins. EIO is
    // used when no errno was set.
    if (!closed && written) error = errno;
    if (!written || !closed) fail(error != 0 ? error : EIO);

    std::error_code ec;
    // The old file is replaced only after the new bytes are fully written and closed, so a failed
    // write leaves it as it was.
    std::filesystem::rename(temp, path, ec);
    if (ec) fail(ec.value());
}


bool AllFitCp1252(const std::vector<std::u16string>& lines) {
    for (const auto& line : lines)
        if (!FitsCp1252(line)) return false;
    return true;
}

// --- the second file: key=value lines, UTF-8 ---

constexpr std::string_view kKeyCommandForm = "commandForm";

// The window's yes/no choices by key.
struct FlagKey {
    std::string_view key;
    // Points at the bool member of WindowChoices that the key sets, so reading and writing share
    // one table.
    bool Settings::WindowChoices::*flag;
};
constexpr FlagKey kFlagKeys[] = {
    {"showBlanks", &Settings::WindowChoices::showBlanks}, {"showSpaces", &Settings::WindowChoices::showSpaces},
    {"toRtf", &Settings::WindowChoices::toRtf},           {"toRtfFloat", &Settings::WindowChoices::toRtfFloat},
    {"toText", &Settings::WindowChoices::toText},         {"toTextFloat", &Settings::WindowChoices::toTextFloat},
};
constexpr std::string_view kKeyScreenFont = "screenFont";
constexpr std::string_view kKeyCaptureCounter = "captureCounter";

std::optional<long long> ParseInteger(const std::string& text, long long low, long long high) {
    // Accepts an optional minus and then decimal digits only: no plus sign, no blanks, and no bare
    // "-". The value must lie in [low, high].
    if (text.empty() || text.size() > 19) return std::nullopt;
    std::size_t at = text[0] == '-' ? 1 : 0;
    if (at == text.size()) return std::nullopt;
    long long v = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') return std::nullopt;
        v = v * 10 + (text[at] - '0');
    }
    if (text[0] == '-') v = -v;
    if (v < low || v > high) return std::nullopt;
    return v;
}

void ReadCaptureIni(const std::filesystem::path& path, Settings& s) {
    std::error_code ec;
    // A missing second file leaves every choice as it was; an unreadable one throws from
    // ReadFileBytes.
    if (!std::filesystem::exists(path, ec)) return;
    IniEncoding ignored;
    // The encoding found is discarded. Lines without '=' are skipped.
    for (const auto& line : DecodeIniLines(ReadFileBytes(path), ignored)) {
        const std::string text = U16ToUtf8(line);
        const auto eq = text.find('=');
        if (eq == std::string::npos) continue;
        // Key and value are both trimmed of blanks, so "screenFont = 2" is taken as screenFont and
        // 2.
        const std::string key = U16ToUtf8(TrimBlanks(U16(text.substr(0, eq))));
        const std::string value = U16ToUtf8(TrimBlanks(Utf8ToU16(text.substr(eq + 1))));
        // Unknown keys and malformed or out-of-range values are ignored, leaving the earlier
        // value. A later line for the same key overrides an earlier one.
        if (key == kKeyCommandForm) {
            if (auto form = ParseFluxCommandForm(value)) s.fluxCommandForm = *form;
        } else if (key == kKeyScreenFont) {
            // screenFont takes 0 to 3; captureCounter takes the whole 32-bit signed range.
            if (auto v = ParseInteger(value, 0, 3)) s.window.screenFont = static_cast<int>(*v);
        } else if (key == kKeyCaptureCounter) {
            if (auto v = ParseInteger(value, -2147483648LL, 2147483647LL)) s.window.captureCounter = *v;
        } else {
            for (const FlagKey& f : kFlagKeys)
                if (key == f.key && (value == "0" || value == "1")) s.window.*f.flag = value == "1";
        }
    }
}

void WriteCaptureIni(const std::filesystem::path& path, const Settings& s) {
    // Written in a fixed order: commandForm, the six flags, screenFont, captureCounter, always as
    // UTF-8.
    std::vector<std::u16string> lines = {
        U16(std::string(kKeyCommandForm) + "=" + std::string(FluxCommandFormName(s.fluxCommandForm)))};
    for (const FlagKey& f : kFlagKeys) lines.push_back(U16(std::string(f.key) + (s.window.*f.flag ? "=1" : "=0")));
    lines.push_back(U16(std::string(kKeyScreenFont) + "=" + std::to_string(s.window.screenFont)));
    lines.push_back(U16(std::string(kKeyCaptureCounter) + "=" + std::to_string(s.window.captureCounter)));
    WriteFileAtomically(path, EncodeIniLines(lines, IniEncoding::Utf8));
}

#ifdef _WIN32
constexpr std::string_view kReaderName = "fluxengine.exe";
constexpr char16_t kPathSeparator = u';';

std::u16string PathVariable() {
    const wchar_t* path = ::_wgetenv(L"PATH");
    // A missing PATH gives an empty string, so the search goes straight to the program folder.
    return path ? std::u16string(path, path + std::wcslen(path)) : std::u16string();
}

// On Windows any regular file with the name counts as the program.
bool IsProgram(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec);
}
#else
constexpr std::string_view kReaderName = "fluxengine";
constexpr char16_t kPathSeparator = u':';

std::u16string PathVariable() {
    const char* path = std::getenv("PATH");
    return path ? Utf8ToU16(path) : std::u16string();
}

// Outside Windows, the file must also pass an execute-permission check for this process.
bool IsProgram(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec) && ::access(file.c_str(), X_OK) == 0;
}
#endif

}  // namespace

std::u16string DefaultReaderProgram(const std::filesystem::path& programFolder) {
    const std::filesystem::path name(kReaderName);
    const std::u16string path = PathVariable();
    std::u16string_view rest = path;
    // Splits PATH at the platform separator. Empty entries are skipped rather than taken as the
    // current folder.
    while (!rest.empty()) {
        const auto end = rest.find(kPathSeparator);
        const std::u16string_view dir = rest.substr(0, end);
        rest = end == std::u16string_view::npos ? std::u16string_view() : rest.substr(end + 1);
        if (dir.empty()) continue;
        if (const std::filesystem::path candidate = PathFromText(dir) / name; IsProgram(candidate))
            return TextOfPath(candidate);
    }
    // PATH is searched first, then the program's own folder. When neither holds the program, the
    // bare name is returned.
    if (!programFolder.empty() && IsProgram(programFolder / name)) return TextOfPath(programFolder / name);
    return U16(std::string(kReaderName));
}

Settings DefaultSettings(const std::filesystem::path& programFolder) {
    Settings s;
    s.folder = programFolder;
    s.ownDefinitions = DefaultOwnDefinitions();
#ifndef _WIN32
    s.fluxexe = DefaultReaderProgram(programFolder);
    const char* home = std::getenv("HOME");
    const std::filesystem::path base = home && *home ? std::filesystem::path(home) : programFolder;
    s.fluxConv = (base / "WP1" / "Disks").u16string();
#endif
    return s;
}

std::filesystem::path IniPath(const std::filesystem::path& programFolder) { return programFolder / "typcon.ini"; }

// The second file is always named typcon-capture.ini, in the folder of whatever first-file path is
// given.
std::filesystem::path CaptureIniPath(const std::filesystem::path& iniPath) {
    return iniPath.parent_path() / "typcon-capture.ini";
}

std::u16string OwnDefinitionsToCommaText(const std::vector<std::u16string>& lines) {
    // A single empty line is written as "" so that it reads back as one empty item rather than
    // none.
    if (lines.size() == 1 && lines.front().empty()) return u"\"\"";
    std::u16string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text.push_back(kComma);
        // Items are joined by commas with no blanks; each is quoted only when NeedsQuotes asks for
        // it.
        text += NeedsQuotes(lines[i]) ? Quoted(lines[i]) : lines[i];
    }
    return text;
}

std::vector<std::u16string> CommaTextToOwnDefinitions(std::u16string_view text) {
    // A NUL ends the text, as it ends a C string.
    text = text.substr(0, text.find(u'\0'));
    std::vector<std::u16string> lines;
    std::size_t pos = 0;
    while (pos < text.size() && IsSeparatorChar(text[pos])) ++pos;
    while (pos < text.size()) {
        if (text[pos] == kQuote) {
            lines.push_back(ReadQuotedItem(text, pos));
        } else {
            const std::size_t start = pos;
            while (pos < text.size() && text[pos] > 32 && text[pos] != kComma) ++pos;
            lines.emplace_back(text.substr(start, pos - start));
        }
        while (pos < text.size() && IsSeparatorChar(text[pos])) ++pos;
        if (pos < text.size() && text[pos] == kComma) {
            // A comma at the very end adds an empty last item, so "a," reads as "a" and "".
            if (pos + 1 == text.size()) lines.emplace_back();
            ++pos;
            while (pos < text.size() && IsSeparatorChar(text[pos])) ++pos;
        }
    }
    return lines;
}

bool ReadIni(const std::filesystem::path& iniPath, Settings& s) {
    std::error_code ec;
    if (!std::filesystem::exists(iniPath, ec)) return false;
    const std::string bytes = ReadFileBytes(iniPath);

    // Works on a copy and assigns it back only after every line of the first file is taken.
    Settings read = s;
    // DecodeIniLines stores the file's encoding in read.encoding; WriteIni later starts from that
    // encoding.
    const auto lines = DecodeIniLines(bytes, read.encoding);
    // A short file leaves every line it lacks at the value it had.
    auto take = [&](std::size_t index, std::u16string& value) {
        if (index < lines.size()) value = lines[index];
    };
    if (kLineFolder < lines.size()) read.folder = PathFromText(lines[kLineFolder]);
    if (kLineOwnDefinitions < lines.size())
        read.ownDefinitions = CommaTextToOwnDefinitions(lines[kLineOwnDefinitions]);
    take(kLineF10, read.f10);
    take(kLineF12, read.f12);
    take(kLineF15, read.f15);
    // The four capture lines count only when the file has at least six lines. A file of exactly
    // six lines sets fluxexe alone.
    if (lines.size() > kFluxLinesFrom) {
        take(kLineFluxExe, read.fluxexe);
        take(kLineFluxOut, read.FluxOut);
        take(kLineFluxConv, read.fluxConv);
        take(kLineFluxOptions, read.fluxOptions);
    }
    s = std::move(read);
    // The nine lines stand even when the second file cannot be read.
    ReadCaptureIni(CaptureIniPath(iniPath), s);
    // true means typcon.ini existed and was read; false leaves s untouched.
    return true;
}

void WriteIni(const std::filesystem::path& iniPath, const Settings& s) {
    // Always nine lines, however many the file that was read held.
    std::vector<std::u16string> lines(kIniLineCount);
    lines[kLineFolder] = TextOfPath(s.folder);
    lines[kLineOwnDefinitions] = OwnDefinitionsToCommaText(s.ownDefinitions);
    lines[kLineF10] = s.f10;
    lines[kLineF12] = s.f12;
    lines[kLineF15] = s.f15;
    lines[kLineFluxExe] = s.fluxexe;
    lines[kLineFluxOut] = s.FluxOut;
    lines[kLineFluxConv] = s.fluxConv;
    lines[kLineFluxOptions] = s.fluxOptions;

    // Windows-1252 cannot hold every character a definition or a path may
    // have; such a file is written as marked UTF-8 instead of losing them.
    IniEncoding encoding = s.encoding;
    if (encoding == IniEncoding::Cp1252 && !AllFitCp1252(lines)) encoding = IniEncoding::Utf8;

    // The first file is written before the second, so if the second write throws, the first stays
    // written.
    WriteFileAtomically(iniPath, EncodeIniLines(lines, encoding));
    WriteCaptureIni(CaptureIniPath(iniPath), s);
}

// Copies the five capture fields from the settings into the run; StoreCaptureSettings copies the
// same fields back.
void ApplyCaptureSettings(const Settings& s, CaptureRun& run) {
    run.readerProgram = s.fluxexe;
    run.captureFolder = s.FluxOut;
    run.convertFolder = s.fluxConv;
    run.readerOptions = s.fluxOptions;
    run.commandForm = s.fluxCommandForm;
}

void StoreCaptureSettings(const CaptureRun& run, Settings& s) {
    s.fluxexe = run.readerProgram;
    s.FluxOut = run.captureFolder;
    s.fluxConv = run.convertFolder;
    s.fluxOptions = run.readerOptions;
    s.fluxCommandForm = run.commandForm;
}

}  // namespace wp1
