// The window's save routine: who started a save, the save mode kept in "save
// text"'s tag, the type chosen in the save dialog, the target name and the
// ticked output types of the Tools panel, and what such a request writes.
//
// The save dialog's types and the Tools panel's type boxes come from the
// writer table (export/Writers.h): a writer the table gains is offered in both
// without a change here.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "export/SaveText.h"
#include "export/Writers.h"

namespace wp1 {

// Who started the save: "save text", "save floattext", or a batch run.
enum class SaveSender { None, Button1, Button4 };

// The save mode, kept in the tag of "save text".
inline constexpr int kModeAsShown = 1;
inline constexpr int kModeFloat = 4;

// One type of the save dialog: the writer "save text" uses and the one "save
// floattext" uses (the same one where the table has no float text of it).
struct SaveFilter {
    const Writer* asShown = nullptr;
    const Writer* asFloat = nullptr;
    std::u16string label;    // "Richtext (*.rtf)"
    std::u16string pattern;  // "*.rtf"
};

// The dialog's types in the order of their filter index (from 1): every
// writer of the table that is not the float text of another, each paired with
// its float text ("rtf" with "rtf-float"). The first two keep the names the
// save dialog has always given them, "Richtext" and "plain Text".
const std::vector<SaveFilter>& SaveFilters();

// The filter index of RTF and of plain text, as the batch sets them.
inline constexpr int kFilterRtf = 1;
inline constexpr int kFilterText = 2;

// The filter of an index (1 to SaveFilters().size()), or nullptr.
const SaveFilter* FilterAt(int filterIndex);
// The filter index whose type writes this writer (as shown or as float text); 0 for none.
int FilterIndexOf(const Writer& writer);

// The Tools panel's output types: "All types" and a box per writer of the
// table. The first four boxes are the four that "All types" ticks: "to RTF",
// "RTF-Floattext", "to Text" and "Floattext"; the others follow in the
// table's order.
struct OutputTypes {
    bool CheckBox2 = false;  // "All types"
    bool chk_toR = false;    // "to RTF"
    bool chk_toRF = false;   // "RTF-Floattext"
    bool chk_toT = false;    // "to Text"
    bool chk_toTF = false;   // "Floattext"
    // The ticked writers after the four of "All types", in no particular order.
    std::vector<const Writer*> others;

    // Ticking or unticking "All types" sets the four types to its state.
    void CheckBox2Click() { chk_toR = chk_toRF = chk_toT = chk_toTF = CheckBox2; }
    void SetAllTypes(bool on) {
        CheckBox2 = on;
        CheckBox2Click();
    }
    bool Ticked(const Writer& writer) const;
    void Tick(const Writer& writer, bool on);
    bool Any() const;
    // The ticked writers in the table's order: what a batch writes.
    std::vector<const Writer*> Writers() const;
};

struct SaveRequest {
    SaveSender sender = SaveSender::None;
    int saveMode = kModeAsShown;       // kModeAsShown or kModeFloat
    int filterIndex = kFilterRtf;      // the dialog's type, from 1
    std::filesystem::path fileName;    // the dialog's name, or the batch's name
    OutputTypes types;                 // the Tools panel as it is
    TextEncoding encoding = TextEncoding::Cp1252;

    bool UserStarted() const { return sender != SaveSender::None; }
    bool Rtf() const { return filterIndex == kFilterRtf; }
};

// Whether the request writes float text. A user's save writes float text for
// "save floattext" only; a batch save as its save mode and the boxes "to
// Text" say.
bool SavesFloat(const SaveRequest& request);

// The writer the request writes with.
const Writer& SaveWriter(const SaveRequest& request);

// The file the request writes. A batch save keeps its name. A user's save of
// RTF as shown keeps the chosen name; the others give it the writer's ending
// in place of the one it has ("BRIEF.rtf" -> "BRIEF.F.rtf", "BRIEF.txt" ->
// "BRIEF.odt"): an ending of any type of the table is replaced, any other
// name is kept whole and the ending added. The result stays in the chosen
// folder.
std::filesystem::path SaveTarget(const SaveRequest& request);

// The name with the writer's ending, as SaveTarget gives it to a user's save.
std::filesystem::path WithEnding(const std::filesystem::path& name, const Writer& writer);

// Everything a request writes, as bytes: the writer table's bytes of the
// document for the request's writer.
std::string SaveBytes(const SaveRequest& request, const ConvertedDocument& document);

}  // namespace wp1
