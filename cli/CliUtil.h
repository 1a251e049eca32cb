// Helpers shared by the wp1conv commands: printing names that come from disks,
// JSON strings, paths, labels and outcomes in messages, output types and
// encodings by name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/Outcome.h"
#include "base/wbasic.h"  // JsonString
#include "cli/Args.h"
#include "export/Writers.h"
#include "image/DiskImage.h"

namespace wp1::cli {

// Text for a terminal, as UTF-8: control characters (below 0x20, 0x7F and
// 0x80 to 0x9F) become \xNN and a backslash becomes \\ (but on Windows, where
// it only ever parts the folders of a path), so a name read from a disk can
// neither move the cursor nor pass for another name.
std::string Printable(std::u16string_view text);

// Exact matches, so that a string never has to choose between the text and
// the path form.
inline std::string Printable(const std::u16string& text) { return Printable(std::u16string_view(text)); }
inline std::string Printable(const char16_t* text) { return Printable(std::u16string_view(text)); }

// A path for messages, escaped like Printable: on Windows as the system writes it.
std::string Printable(const std::filesystem::path& path);

// A multi-line text of the program (lines joined by CR) with LF line ends.
std::string Lines(std::u16string_view text);

// A command-line argument (UTF-8) as a path or text.
std::filesystem::path ArgPath(const std::string& arg);

// "wp1conv CMD: " in front of a message on err.
void Complain(std::ostream& err, std::string_view command, const std::string& message);

// "IMAGE [DOCUMENT]" (or the file alone): what a message is about.
std::string Subject(const std::filesystem::path& file, std::u16string_view document = {});

// Each message of the outcome on err, as "wp1conv CMD: LABEL: message".
void Report(std::ostream& err, std::string_view command, const std::string& label, const Outcome& outcome);

// ---------------------------------------------------------------- standard input
// "-" and /dev/stdin name standard input: a disk image or a document file
// read from it once, in memory. Messages call it "(standard input)"; files
// made from it are named "stdin".

bool IsStandardInput(const std::string& arg);

// Where standard input stands in messages and results.
std::filesystem::path StandardInputLabel();

// The name files made from standard input take instead of an image's or a
// document file's name ("stdin": the folder stdin/, the file stdin.rtf).
inline constexpr const char* kStandardInputStem = "stdin";

enum class InputKind { Image, Document };

// "img" or "wp1" (--kind). Throws UsageError.
InputKind ParseKind(const std::string& name);

struct StandardInputBytes {
    std::vector<std::uint8_t> bytes;
    std::string reason;  // why it could not be read; "" when it was
};

// Reads all of standard input (in binary mode on every system).
StandardInputBytes ReadStandardInput();

// The kind of standard input's bytes: as told, else as the bytes show.
InputKind KindOfBytes(const std::vector<std::uint8_t>& bytes, std::optional<InputKind> told);

// Throws UsageError when standard input is named more than once.
void StandardInputAtMostOnce(const std::vector<std::string>& inputs);

// A disk image named by an argument (a file *.img or standard input), loaded
// in memory; problem is the whole message when it could not be.
struct ImageInput {
    std::filesystem::path label;  // the file, or "(standard input)"
    std::optional<DiskImage> image;
    std::string problem;
};

ImageInput LoadImageInput(const std::string& arg);

// The inputs in their order: files(run) for each run of files and folders,
// standard() where standard input stands among them.
void ForEachInputRun(const std::vector<std::string>& inputs,
                     const std::function<void(const std::vector<std::string>&)>& files,
                     const std::function<void()>& standard);

// Arguments as paths.
std::vector<std::filesystem::path> InputPaths(const std::vector<std::string>& args);

// --encoding (-e) ENC with its help, and --kind KIND for standard input.
OptionSpec EncodingOption(std::string help);
OptionSpec KindOption();

// --any-image with its help, and the old spelling --force (-f) that still
// means it in the commands where it never meant anything else.
OptionSpec AnyImageOption(std::string help);
OptionSpec AnyImageOldSpelling();

// "rtf,txt" or "all" -> the writers, in the order a batch writes them.
// Throws UsageError.
std::vector<const Writer*> ParseTypes(const std::string& list);

// An encoding's name, in any letter case: cp1252, windows-1252, utf-8, utf8.
// Throws UsageError.
TextEncoding ParseEncoding(const std::string& name);

}  // namespace wp1::cli
