#include "cli/CliUtil.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "base/wbasic.h"
#include "base/FileIo.h"
#include "base/PathText.h"

namespace wp1::cli {

namespace {

std::string Hex2(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X", v & 0xFF);
    return buf;
}

}  // namespace

std::string Printable(std::u16string_view text) {
    std::string out;
    std::size_t from = 0;
    const auto flush = [&](std::size_t to) { out += U16ToUtf8(text.substr(from, to - from)); };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        if (!control && c != u'\\') continue;
        flush(i);
        out += control ? "\\x" + Hex2(c) : "\\\\";
        from = i + 1;
    }
    flush(text.size());
    return out;
}

std::string Printable(const std::filesystem::path& path) {
    if constexpr (std::filesystem::path::preferred_separator == '/') return Printable(TextOfPath(path));
    // On Windows a backslash is always a separator, never part of a name:
    // it stays as it is.
    const std::u16string text = TextOfPath(path);
    std::string out;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(u'\\', from)) != std::u16string::npos; from = at + 1)
        out += Printable(std::u16string_view(text).substr(from, at - from)) + "\\";
    return out + Printable(std::u16string_view(text).substr(from));
}

std::string Lines(std::u16string_view text) {
    std::string out = U16ToUtf8(text);
    for (char& c : out)
        if (c == '\r') c = '\n';
    return out;
}

std::filesystem::path ArgPath(const std::string& arg) {
    return std::filesystem::path(std::u8string(arg.begin(), arg.end()));
}

void Complain(std::ostream& err, std::string_view command, const std::string& message) {
    err << "wp1conv " << command << ": " << message << "\n";
}

std::string Subject(const std::filesystem::path& file, std::u16string_view document) {
    std::string label = Printable(file);
    if (!document.empty()) label += " [" + Printable(document) + "]";
    return label;
}

void Report(std::ostream& err, std::string_view command, const std::string& label, const Outcome& outcome) {
    for (const auto& m : outcome.messages) Complain(err, command, label + ": " + Printable(m));
}

std::vector<const Writer*> ParseTypes(const std::string& list) {
    std::vector<const Writer*> writers;
    std::size_t from = 0;
    while (from <= list.size()) {
        const std::size_t comma = std::min(list.find(',', from), list.size());
        const std::string name = list.substr(from, comma - from);
        from = comma + 1;
        if (name.empty()) continue;
        if (name == "all") {
            for (const Writer* w : AllTypesWriters())
                if (std::find(writers.begin(), writers.end(), w) == writers.end()) writers.push_back(w);
            continue;
        }
        const Writer* w = FindWriter(name);
        if (!w) {
            std::string known;
            for (const Writer& each : Writers()) known += std::string(each.name) + ", ";
            throw UsageError("unknown output type '" + name + "' (use " + known + "or all)");
        }
        if (std::find(writers.begin(), writers.end(), w) == writers.end()) writers.push_back(w);
    }
    if (writers.empty()) throw UsageError("--to needs at least one output type");
    // A batch writes the types in the table's order, whatever the list's.
    std::vector<const Writer*> ordered;
    for (const Writer& w : Writers())
        if (std::find(writers.begin(), writers.end(), &w) != writers.end()) ordered.push_back(&w);
    return ordered;
}

TextEncoding ParseEncoding(const std::string& name) {
    std::string n;
    for (char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (n == "cp1252" || n == "windows-1252" || n == "cp-1252") return TextEncoding::Cp1252;
    if (n == "utf-8" || n == "utf8") return TextEncoding::Utf8;
    throw UsageError("unknown encoding '" + name + "' (use cp1252 or utf-8)");
}

}  // namespace wp1::cli
