/*
 * Escapes names read from disks and paths into terminal text, prints messages in the "wp1conv CMD:
 * ..." form, and turns command-line arguments into standard input reads, paths, input kinds,
 * output types and encodings. Printable is the base of Subject and Report, so every label in a
 * message is escaped the same way. ReadStandardInput reads the whole stream into memory, and
 * LoadImageInput and KindOfBytes work on those bytes. The stream can be read only once, so
 * StandardInputAtMostOnce must run before any read, as the convert command's Parse does. The parse
 * functions throw UsageError for unknown names, and a command turns that into one usage failure.
 */
#include "cli/CliUtil.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>

#include "base/wbasic.h"
#include "base/FileIo.h"
#include "base/PathText.h"
#include "cli/Messages.h"
#include "image/DiskImage.h"

namespace wp1::cli {

namespace {

// Gives two uppercase hex digits of the low byte: 0x1B gives "1B" and 0x9F gives "9F". The mask
// limits the output to two digits whatever v holds, so the result always fits in buf.
std::string Hex2(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X", v & 0xFF);
    return buf;
}

// Where a backslash can be part of a name it is doubled, so that an escaped
// control character (\x1B) never passes for a name's own characters. On
// Windows a backslash is never part of a file name: it parts the folders of
// a path, and messages print it once, as the system writes paths.
constexpr bool kDoubleBackslash = std::filesystem::path::preferred_separator == '/';

}  // namespace

// Copies each run of ordinary characters with a single U16ToUtf8 call and breaks a run only at a
// character to escape, so a surrogate pair inside a run stays together. Example: u"a\tb" flushes
// "a", appends "\x09", sets from to 2, and the final flush adds "b", giving "a\x09b".
std::string Printable(std::u16string_view text) {
    std::string out;
    std::size_t from = 0;
    // Converts text[from, to) to UTF-8. When two escaped characters are adjacent the range is
    // empty and nothing is added.
    const auto flush = [&](std::size_t to) { out += U16ToUtf8(text.substr(from, to - from)); };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // These are C0 controls, DEL and the C1 range 0x80 to 0x9F. Every character above 0x9F
        // passes unchanged.
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        // A backslash breaks the run only where kDoubleBackslash holds. On Windows it stays inside
        // the run.
        if (!control && (c != u'\\' || !kDoubleBackslash)) continue;
        flush(i);
        out += control ? "\\x" + Hex2(c) : "\\\\";
        // The escaped character is consumed here, so the next run starts just after it.
        from = i + 1;
    }
    flush(text.size());
    return out;
}

std::string Printable(const std::filesystem::path& path) { return Printable(TextOfPath(path)); }

// Replaces CR bytes after the conversion to UTF-8. In UTF-8 a CR is always the single byte 0x0D
// and never part of a multi-byte sequence, so the byte-wise loop cannot split a character.
std::string Lines(std::u16string_view text) {
    std::string out = U16ToUtf8(text);
    for (char& c : out)
        if (c == '\r') c = '\n';
    return out;
}

// Builds the path from a u8string, so the argument's bytes are taken as UTF-8 and not in the
// system's narrow encoding.
std::filesystem::path ArgPath(const std::string& arg) {
    return std::filesystem::path(std::u8string(arg.begin(), arg.end()));
}

void Complain(std::ostream& err, std::string_view command, const std::string& message) {
    err << "wp1conv " << command << ": " << message << "\n";
}

// Example: the file disk.img with document u"BRIEF" gives "disk.img [BRIEF]". An empty document
// gives the file alone. Both parts are escaped.
std::string Subject(const std::filesystem::path& file, std::u16string_view document) {
    std::string label = Printable(file);
    if (!document.empty()) label += " [" + Printable(document) + "]";
    return label;
}

// Prints one line per message, in the outcome's order. An outcome without messages prints nothing.
void Report(std::ostream& err, std::string_view command, const std::string& label, const Outcome& outcome) {
    for (const auto& m : outcome.messages) Complain(err, command, label + ": " + Printable(m));
}

bool IsStandardInput(const std::string& arg) { return arg == "-" || arg == "/dev/stdin"; }

std::filesystem::path StandardInputLabel() { return ArgPath("(standard input)"); }

InputKind ParseKind(const std::string& name) {
    if (name == "img") return InputKind::Image;
    if (name == "wp1") return InputKind::Document;
    throw UsageError("unknown kind '" + name + "' (use img or wp1)");
}

// Grows the buffer by 64 KiB on each pass and reads into the new tail. A short read, at end of
// file or on an error, ends the loop, and the final resize drops the unused tail. Example: 100000
// bytes take 65536 on the first pass; the second pass gets 34464, which is less than 65536, so the
// size becomes 100000.
StandardInputBytes ReadStandardInput() {
    StandardInputBytes in;
    constexpr std::size_t kChunk = 1 << 16;
    std::size_t have = 0;
    for (;;) {
        in.bytes.resize(have + kChunk);
        const std::size_t got = std::fread(in.bytes.data() + have, 1, kChunk, stdin);
        have += got;
        if (got < kChunk) break;
    }
    in.bytes.resize(have);
    // EIO's text is used when errno is 0, so a stream error always leaves a non-empty reason.
    // Callers test reason for emptiness to tell success.
    if (std::ferror(stdin)) in.reason = OsMessage(errno != 0 ? errno : EIO);
    return in;
}

// An explicit --kind always wins. Otherwise LooksLikeDiskImage decides, and anything it does not
// take for an image is handled as a document.
InputKind KindOfBytes(const std::vector<std::uint8_t>& bytes, std::optional<InputKind> told) {
    if (told) return *told;
    return LooksLikeDiskImage(bytes) ? InputKind::Image : InputKind::Document;
}

// Counts both spellings together, so "-" and "/dev/stdin" given once each also throw.
void StandardInputAtMostOnce(const std::vector<std::string>& inputs) {
    if (std::count_if(inputs.begin(), inputs.end(), IsStandardInput) > 1)
        throw UsageError("standard input (- or /dev/stdin) can be read only once");
}

// In each path exactly one of image and problem is set. Standard input is taken as an image
// whatever its bytes. A named file must end in .img; otherwise the message tells a file of the
// wrong kind from a missing one.
ImageInput LoadImageInput(const std::string& arg) {
    ImageInput in;
    if (IsStandardInput(arg)) {
        in.label = StandardInputLabel();
        StandardInputBytes read = ReadStandardInput();
        if (!read.reason.empty())
            in.problem = CannotUse(in.label, read.reason);
        else
            in.image.emplace(std::move(read.bytes));
        return in;
    }
    in.label = ArgPath(arg);
    if (!HasExtension(in.label, ".img")) {
        in.problem = PathExists(in.label) ? NotAnInput(in.label, Takes::Images) : NoSuchFile(in.label);
        return in;
    }
    LoadedImage loaded = LoadDiskImage(in.label);
    if (!loaded.image)
        in.problem = CannotUse(in.label, loaded.reason);
    else
        in.image = std::move(loaded.image);
    return in;
}

// Gathers consecutive file arguments and passes each run to files just before standard input is
// handled, and once more at the end, so the order is kept. Example: "a b - c" calls files({a,b}),
// then standard(), then files({c}). A lone "-" calls only standard().
void ForEachInputRun(const std::vector<std::string>& inputs,
                     const std::function<void(const std::vector<std::string>&)>& files,
                     const std::function<void()>& standard) {
    std::vector<std::string> run;
    for (const std::string& in : inputs) {
        if (!IsStandardInput(in)) {
            run.push_back(in);
            continue;
        }
        if (!run.empty()) files(run);
        run.clear();
        standard();
    }
    if (!run.empty()) files(run);
}

std::vector<std::filesystem::path> InputPaths(const std::vector<std::string>& args) {
    std::vector<std::filesystem::path> paths;
    for (const std::string& a : args) paths.push_back(ArgPath(a));
    return paths;
}

OptionSpec EncodingOption(std::string help) {
    return {"--encoding", 'e', ValueKind::Required, "ENC", std::move(help), Completion::Words, "cp1252 utf-8"};
}

OptionSpec KindOption() {
    return {"--kind", 0, ValueKind::Required, "KIND",
            "what standard input holds: img (a disk image) or wp1\n(a document file); by default its bytes tell",
            Completion::Words, "img wp1"};
}

OptionSpec AnyImageOption(std::string help) {
    return {"--any-image", 0, ValueKind::None, {}, std::move(help)};
}

OptionSpec AnyImageOldSpelling() { return {"--force", 'f', ValueKind::None, {}, {}, {}, {}, "--any-image"}; }

// Splits the list on commas and skips empty items, so "rtf,,txt," is accepted. A duplicate, or a
// type also covered by all, is kept once. The result follows the order of Writers(), not the order
// of the list, so "txt,rtf" and "rtf,txt" give the same vector.
std::vector<const Writer*> ParseTypes(const std::string& list) {
    std::vector<const Writer*> writers;
    std::size_t from = 0;
    // Uses <= so the text after the last comma is still read. When find returns npos, min sets
    // comma to the size, and from then moves past the end, which ends the loop. Example: "" gives
    // one empty name, then stops.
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
            // The message names every writer of the table.
            for (const Writer& each : Writers()) known += std::string(each.name) + ", ";
            throw UsageError("unknown output type '" + name + "' (use " + known + "or all)");
        }
        if (std::find(writers.begin(), writers.end(), w) == writers.end()) writers.push_back(w);
    }
    // Reached by an empty or comma-only list such as "" or ",,".
    if (writers.empty()) throw UsageError("--to needs at least one output type");
    // A batch writes the types in the table's order, whatever the list's.
    std::vector<const Writer*> ordered;
    // Matching is by pointer, so each chosen writer appears once, at its table position.
    for (const Writer& w : Writers())
        if (std::find(writers.begin(), writers.end(), &w) != writers.end()) ordered.push_back(&w);
    return ordered;
}

// Lower-cases byte by byte before comparing, so "UTF-8" and "Windows-1252" are accepted. The cast
// to unsigned char keeps tolower defined for bytes above 0x7F. The error quotes the name as it was
// given.
TextEncoding ParseEncoding(const std::string& name) {
    std::string n;
    for (char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (n == "cp1252" || n == "windows-1252" || n == "cp-1252") return TextEncoding::Cp1252;
    if (n == "utf-8" || n == "utf8") return TextEncoding::Utf8;
    throw UsageError("unknown encoding '" + name + "' (use cp1252 or utf-8)");
}

}  // namespace wp1::cli
