// The window's save routine: who started a save, the save mode kept in "save
// text"'s tag, the format chosen in the save dialog, the target name and the
// ticked output types of the Tools panel, and what such a request writes.
#pragma once

#include <filesystem>
#include <string>

#include "export/SaveText.h"
#include "image/DocHeader.h"
#include "view/ConvertedDocument.h"

namespace wp1 {

// Who started the save: "save text", "save floattext", or a batch run.
enum class SaveSender { None, Button1, Button4 };

// The save mode, kept in the tag of "save text".
inline constexpr int kModeAsShown = 1;
inline constexpr int kModeFloat = 4;

// The filter index of the save dialog ("Richtext|*.rtf|plain Text|*.txt"),
// then the page as it was typed: OpenDocument, Word, web page, Markdown.
inline constexpr int kFilterRtf = 1;
inline constexpr int kFilterText = 2;
inline constexpr int kFilterOdt = 3;
inline constexpr int kFilterMarkdown = 6;

// The writer's name for a layout filter (3 to 6), or nullptr.
const char* LayoutWriterName(int filterIndex);

// The four output types of the Tools panel and "All types".
struct OutputTypes {
    bool CheckBox2 = false;  // "All types"
    bool chk_toR = false;    // "to RTF"
    bool chk_toRF = false;   // "RTF-Floattext"
    bool chk_toT = false;    // "to Text"
    bool chk_toTF = false;   // "Floattext"
    // The page as it was typed; not part of "All types".
    bool chk_toODT = false;
    bool chk_toDOCX = false;
    bool chk_toHTML = false;
    bool chk_toMD = false;

    // Ticking or unticking "All types" sets the four types to its state.
    void CheckBox2Click() { chk_toR = chk_toRF = chk_toT = chk_toTF = CheckBox2; }
    void SetAllTypes(bool on) {
        CheckBox2 = on;
        CheckBox2Click();
    }
    bool Any() const {
        return chk_toR || chk_toRF || chk_toT || chk_toTF || chk_toODT || chk_toDOCX || chk_toHTML || chk_toMD;
    }
};

struct SaveRequest {
    SaveSender sender = SaveSender::None;
    int saveMode = kModeAsShown;       // kModeAsShown or kModeFloat
    int filterIndex = kFilterRtf;      // kFilterRtf, any other value is text
    std::filesystem::path fileName;    // the dialog's name, or the batch's name
    OutputTypes types;                 // the Tools panel as it is
    TextEncoding encoding = TextEncoding::Cp1252;

    bool UserStarted() const { return sender != SaveSender::None; }
    bool Rtf() const { return filterIndex == kFilterRtf; }
    bool Layout() const { return LayoutWriterName(filterIndex) != nullptr; }
};

// Whether the request writes float text, by format.
bool SavesFloat(const SaveRequest& request);

// The file the request writes: a user-started save replaces the last four
// characters of the chosen name by ".txt", ".F.txt" or ".F.rtf" (an RTF as
// shown keeps the name); a batch save keeps its name. Only the file name part
// is cut, so the result stays in the chosen folder.
std::filesystem::path SaveTarget(const SaveRequest& request);

// Everything a request writes, as bytes.
std::string SaveBytes(const SaveRequest& request, const ConvertedDocument& document);

}  // namespace wp1
