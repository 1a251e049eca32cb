// Helpers shared by the wp1conv commands: printing names that come from disks,
// JSON strings, paths, labels and outcomes in messages, output types and
// encodings by name.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/Outcome.h"
#include "base/wbasic.h"  // JsonString
#include "cli/Args.h"
#include "export/Writers.h"

namespace wp1::cli {

// Text for a terminal, as UTF-8: control characters (below 0x20, 0x7F and
// 0x80 to 0x9F) become \xNN and a backslash becomes \\, so a name read from a
// disk can neither move the cursor nor pass for another name.
std::string Printable(std::u16string_view text);

// Exact matches, so that a string never has to choose between the text and
// the path form.
inline std::string Printable(const std::u16string& text) { return Printable(std::u16string_view(text)); }
inline std::string Printable(const char16_t* text) { return Printable(std::u16string_view(text)); }

// A path for messages, escaped like Printable.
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

// "rtf,txt" or "all" -> the writers, in the order a batch writes them.
// Throws UsageError.
std::vector<const Writer*> ParseTypes(const std::string& list);

// An encoding's name, in any letter case: cp1252, windows-1252, utf-8, utf8.
// Throws UsageError.
TextEncoding ParseEncoding(const std::string& name);

}  // namespace wp1::cli
