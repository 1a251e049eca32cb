// The conversion engine: turns a WP-1 text stream into an RTF body.
//
// One WP1convert object is the program's converter. It keeps the converter
// state between calls (keyboard, alignment flags, tab stops, pitch, line
// spacing, the open stop-code italic group), asks its host for the user's
// options at the moment it needs them, and writes its side results - the two
// gutters, the width of the line-kind gutter, the lower status line and the
// skip list - into members that the screen shows later.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert/TypedPage.h"

namespace wp1 {

// The options the conversion reads while it runs. The window answers from its
// controls, the command line and the tests from plain values (OptionsHost).
class ConverterHost {
public:
    virtual ~ConverterHost() = default;
    virtual bool ShowBlanks() const = 0;           // "show blanks" (code 0x20)
    virtual std::u16string BlankMark() const = 0;  // its mark, first character used
    virtual bool ShowSpaces() const = 0;           // "show spaces" (code 0xF4, fill marks)
    virtual std::u16string SpaceMark() const = 0;  // its mark, first character used
    virtual bool StopItalic() const = 0;           // "italic-mode on stopcode" (code 0x0C)
    virtual std::vector<std::u16string> OwnDefinitions() const = 0;  // overprint lines
};

// The 21 overprint definitions a new installation starts with.
std::vector<std::u16string> DefaultOwnDefinitions();

// The help text behind the "ⓘ" sign of the definitions: eight lines joined by
// single carriage returns.
std::u16string OwnDefinitionsHelpText();

struct ConversionOptions {
    bool showBlanks = false;
    std::u16string blankMark = u"\u00B7";  // ·
    bool showSpaces = false;
    std::u16string spaceMark = u"\u00A4";  // ¤
    bool stopItalic = true;
    std::vector<std::u16string> ownDefinitions = DefaultOwnDefinitions();
};

// A host that answers from a ConversionOptions value (which it refers to, so a
// change between calls is seen by the next read).
class OptionsHost final : public ConverterHost {
public:
    explicit OptionsHost(const ConversionOptions& options) : o_(options) {}
    bool ShowBlanks() const override { return o_.showBlanks; }
    std::u16string BlankMark() const override { return o_.blankMark; }
    bool ShowSpaces() const override { return o_.showSpaces; }
    std::u16string SpaceMark() const override { return o_.spaceMark; }
    bool StopItalic() const override { return o_.stopItalic; }
    std::vector<std::u16string> OwnDefinitions() const override { return o_.ownDefinitions; }

private:
    const ConversionOptions& o_;
};

// The options a host answers now, as a value.
inline ConversionOptions OptionsOf(const ConverterHost& host) {
    return {host.ShowBlanks(), host.BlankMark(), host.ShowSpaces(), host.SpaceMark(), host.StopItalic(),
            host.OwnDefinitions()};
}

// Values that outlive one conversion call; zero when the program starts.
struct ConverterState {
    std::uint8_t Keyboard = 0;       // 1, 2 or 3 once codes 0x06-0x08 were met
    bool AdvancedChars = false;      // set by code 0x08, never cleared
    bool CentreFlag = false;
    bool RightFlag = false;
    bool JustifyFlag = false;
    std::array<std::uint16_t, 11> TabStops{};  // slots 1..10; slot 0 unused
    std::uint8_t Cpi = 0;            // 10, 12 or 15
    double LineSpacing = 0.0;        // 0 until set, then 1.0, 1.5 or 2.0
};

// True when Text ends in an RTF control word with nothing after it to end it
// ("\par", "\pard", "\*\page", "\tx720"): a letter, digit, hyphen or blank
// written next would join the word and be lost to every RTF reader.
bool EndsInOpenControlWord(std::u16string_view Text);

// True for the characters that would join an open control word: ASCII
// letters and digits, the hyphen, and the blank (which a reader takes as the
// word's end and drops).
bool JoinsControlWord(char16_t c);

// Appends Next to Out, with one delimiting blank between them when Out ends in
// an open control word that the start of Next would join. The blank is what
// ends the word for a reader, so the text stays as converted.
void AppendRtfBody(std::u16string& Out, std::u16string_view Next);

// Characters per inch for a character width in 1/240 inch: 16 -> 15, 20 -> 12,
// 24 -> 10; any other width w gives 240 / w rounded, 0 counting as 24.
std::uint8_t WidthToCpi(std::uint8_t width);

// The skip list: three lines for each run of corrupt text, hidden until the
// first entry.
class SkipList {
public:
    // Appends "Skip#n: len chars", the text and an empty line, unless the text
    // already occurs in the list.
    void SkipMemo(std::uint16_t n, const std::u16string& T);
    // Number of "Skip#" in the list, 8 bits wide.
    std::uint8_t Skipcount() const;
    void Clear();  // empties and hides
    const std::vector<std::u16string>& Lines() const { return lines_; }
    bool Visible() const { return visible_; }

private:
    std::vector<std::u16string> lines_;
    std::u16string text_;       // the lines joined by line breaks, for the duplicate test
    bool visible_ = false;
    std::uint8_t count_ = 0;    // "Skip#" occurrences in the lines, 8 bits wide
};

enum class ControlAction : std::uint8_t;  // what a control code does (convert/CodeTable.h)
enum class PieceKind : std::uint8_t;      // what a piece of the body means (convert/PieceLog.h)
class PieceLog;
class PartSink;
class BodyEdits;
struct BodyLook;

class WP1convert {
public:
    explicit WP1convert(const ConverterHost& host);

    // Converts input[0..last]; returns the RTF body. The callers never pass an
    // empty input; an empty span gives an empty result.
    std::u16string ConvertText(std::span<const std::uint8_t> input, std::size_t last);
    std::u16string ConvertText(std::span<const std::uint8_t> input) {
        return input.empty() ? std::u16string() : ConvertText(input, input.size() - 1);
    }
    // The same, with what each piece of the body means recorded in log (when
    // given): what the typed page is built from.
    std::u16string ConvertText(std::span<const std::uint8_t> input, PieceLog* log);
    // The body, and in the same pass the part of the typed page its text
    // makes in the frame of look: what BuildPart makes of the record.
    std::u16string ConvertText(std::span<const std::uint8_t> input, const BodyLook& look, TypedPart& part);

    const ConverterHost& Host() const { return host_; }

    // The text that an overprint of the bytes a (read first) and b (read
    // second) becomes: "-" for a hyphen over a hard space, otherwise the own
    // definition whose pair equals the conversion of b then a, or that
    // conversion itself. Runs a nested conversion (with its end steps).
    std::u16string OverprintLookup(std::uint8_t a, std::uint8_t b);

    // The mark that stands for fill around centred and right-aligned text:
    // the space mark when "show spaces" is on, else the blank. An empty space
    // mark gives kNoMark, which the conversion never writes.
    char16_t FillMark() const;
    static constexpr char16_t kNoMark = u'\uFFFF';

    ConverterState State;
    bool StopItalicOpen = false;  // an italic group opened by a stop code is open

    // Side results shown by the screen. The caller empties the gutters before a
    // document is converted (ClearGutters); every call appends to them.
    std::vector<std::u16string> lineKinds;   // line kinds: "%.2d %s"
    std::vector<std::u16string> lineNumbers;  // line numbers every fifth line, ":" otherwise
    // For each gutter line, the offset in the input of the outermost call of
    // the code that began the line (0x0F, the 0x0B of a line break, ...): a
    // damaged byte of the input can so be traced to the lines it shows on.
    std::vector<std::size_t> lineStarts;
    int lineKindWidth = 81;                // pixels: Cpi * 8 + 1
    static constexpr const char16_t* kStatusLineHint = u"  TLG.:%2d   Z.ABSTAND:%1.1f   KB:%s";
    std::u16string statusLine = u"  TLG.:10   Z.ABSTAND:1.0   KB:I";
    SkipList skips;

    void ClearGutters() {
        lineKinds.clear();
        lineNumbers.clear();
        lineStarts.clear();
    }

private:
    struct Call;  // the values of one (possibly nested) call

    std::u16string Convert(std::span<const std::uint8_t> input, PieceLog* log, PartSink* page = nullptr);
    enum class Record : std::uint8_t { None, Log, Page };  // where a plain run's pieces go
    template <Record kRecord>
    void AppendPlainRun(Call& call);
    // Appends body text that means one thing, and records it.
    void Emit(Call& call, PieceKind kind, std::u16string_view rtf, int a = 0, int b = 0);
    // Appends body text that writes one character (in font `font`, 0 for the
    // current one), or text that is its own characters.
    void EmitChar(Call& call, std::u16string_view rtf, char16_t c, int font = 0);
    void EmitText(Call& call, std::u16string_view text);
    void Overprint(Call& call);
    // Appends the body of a nested conversion, and its pieces when recorded.
    void AppendNested(Call& call, std::u16string_view body, const PieceLog& nested);
    std::size_t StreamBegin(const Call& call) const;
    std::size_t StreamEnd(const Call& call) const;
    void Dispatch(Call& call, ControlAction control);
    void LineEndPrefix(Call& call);
    void StopCode(Call& call);
    void Accent(Call& call, std::uint8_t accent);
    void FormatRecordCode(Call& call);
    void ReadFormatRecord(Call& call, std::array<std::uint8_t, 7>& fields);
    void Raised(Call& call, std::u16string_view on, VerticalPosition position);
    void CorruptRun(Call& call);
    void GutterLine(Call& call, std::u16string_view marker);
    void CloseParagraph(Call& call);
    void EndSteps(Call& call);
    void NoteOpenWord(Call& call);
    void SeparateOpenWord(Call& call);

    const ConverterHost& host_;
    // Where the code being carried out by the outermost running call began
    // (an overprint runs a nested call over two bytes of its own); null
    // between calls.
    const std::size_t* outerCode_ = nullptr;
    const std::size_t* outerCursor_ = nullptr;  // the outermost call's cursor
};

}  // namespace wp1
