#include "cli/CliUtil.h"

#include <cstdio>

#include "base/wbasic.h"
#include "base/FileIo.h"

namespace wp1::cli {

namespace {

std::string Hex2(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X", v & 0xFF);
    return buf;
}

std::string BlockList(const std::vector<std::uint16_t>& blocks) {
    std::string s;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i == 8) return s + ", ...";
        s += (i ? ", " : "") + std::to_string(blocks[i]);
    }
    return s;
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

std::string Printable(const std::filesystem::path& path) { return Printable(Utf8ToU16(PathUtf8(path))); }

std::string JsonString(std::u16string_view text) {
    std::string out = "\"";
    std::size_t from = 0;
    const auto flush = [&](std::size_t to) { out += U16ToUtf8(text.substr(from, to - from)); };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        std::string esc;
        switch (c) {
        case u'"': esc = "\\\""; break;
        case u'\\': esc = "\\\\"; break;
        case u'\n': esc = "\\n"; break;
        case u'\r': esc = "\\r"; break;
        case u'\t': esc = "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) esc = "\\u00" + Hex2(c);
            break;
        }
        if (esc.empty()) continue;
        flush(i);
        out += esc;
        from = i + 1;
    }
    flush(text.size());
    return out + "\"";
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

std::vector<std::string> ExtractionNotes(const ExtractReport& r) {
    std::vector<std::string> notes;
    if (!r.imageOpened) {
        notes.push_back("cannot open the image: " + r.imageError);
        return notes;
    }
    if (!r.created)
        notes.push_back("cannot create " + Printable(r.target) + ": " + r.createMessage);
    if (r.cycle)
        notes.push_back("the block chain leads back into itself after " + std::to_string(r.blocks.size()) +
                        " blocks; extracted up to there");
    if (!r.missingBlocks.empty())
        notes.push_back("the chain names blocks past the end of the image (" + BlockList(r.missingBlocks) +
                        "); they are missing from the document");
    if (r.partialBlock) notes.push_back("the image ends inside a block of the chain; its bytes were kept");
    if (r.ioError) notes.push_back("reading or writing the document failed: " + r.ioMessage);
    return notes;
}

std::vector<std::string> DamageNotes(const ShowReport& report) {
    std::vector<std::string> notes;
    if (report.extraction) notes = ExtractionNotes(*report.extraction);
    if (report.header.opened && !report.header.Complete())
        notes.push_back("the document header is incomplete (" + std::to_string(report.header.bytesRead) +
                        " of 467 bytes); converted what could be read");
    switch (report.stream.status) {
    case StreamRead::Empty: notes.push_back("the document has no text after its header"); break;
    case StreamRead::ReadError: notes.push_back("reading the text failed: " + report.stream.error); break;
    default: break;
    }
    return notes;
}

}  // namespace wp1::cli
