// Helpers shared by the wp1conv commands: printing names that come from disks,
// JSON strings, paths, and a ShowFileUi that answers the flow's questions with
// Yes and keeps what it was told for the command's messages.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "export/ShowFile.h"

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

// A JSON string literal, quotes included, UTF-8.
std::string JsonString(std::u16string_view text);

// A multi-line text of the program (lines joined by CR) with LF line ends.
std::string Lines(std::u16string_view text);

// A command-line argument (UTF-8) as a path or text.
std::filesystem::path ArgPath(const std::string& arg);

// "wp1conv CMD: " in front of a message on err.
void Complain(std::ostream& err, std::string_view command, const std::string& message);

// The flow's boxes for the command line: questions are answered Yes (the
// document is converted as far as it can be read), everything is recorded.
class CliUi final : public ShowFileUi {
public:
    bool AskYesNo(const std::u16string& text) override {
        questions.push_back(text);
        return true;
    }
    void Message(const std::u16string& text) override { messages.push_back(text); }
    void Error(const std::u16string& text) override { errors.push_back(text); }
    void Reset() {
        questions.clear();
        messages.clear();
        errors.clear();
    }

    std::vector<std::u16string> questions, messages, errors;
};

// Messages for what went wrong while a document was read or extracted, one a
// line, empty when nothing did.
std::vector<std::string> DamageNotes(const ShowReport& report);
std::vector<std::string> ExtractionNotes(const ExtractReport& report);

}  // namespace wp1::cli
