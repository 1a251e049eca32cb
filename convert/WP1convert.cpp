#include "convert/WP1convert.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "convert/BodyText.h"
#include "convert/CodeTable.h"
#include "base/Cp1252.h"
#include "convert/Overprint.h"
#include "convert/ParagraphFill.h"
#include "convert/PieceLog.h"
#include "base/wbasic.h"

namespace wp1 {
namespace {

constexpr std::uint8_t kPastEnd = 0xFF;       // what a read at or past the end gives
constexpr std::uint8_t kTabListEnd = 0xF2;    // ends the tab list of a format record
constexpr std::uint8_t kLineBreak = 0x0F;     // after 0x0B: line break
constexpr std::uint8_t kParagraphEnd = 0x02;  // ends a corrupt run together with 0x0F
constexpr std::uint8_t kLineEndPrefix = 0x0B;
constexpr std::uint8_t kBlank = 0x20;
constexpr std::uint8_t kSpace = 0xF4;
constexpr std::u16string_view kEscapedBlank = uR"(\'20)";

// The fixed outputs of the code table, each padded to one length so that a
// run of plain bytes copies them without a length-dependent loop. The blank
// and the fill space are plain only while they are not shown as marks: one
// table of lengths for each of the four cases.
constexpr std::size_t kLongestPlain = 24;
constexpr std::size_t kPlainBlank = 1;  // the blank is written as itself
constexpr std::size_t kPlainSpace = 2;  // the fill space is written as "\'20"
constexpr std::size_t kShortPlain = 4;  // letters, digits, signs, the blank, "\'fc"
struct PlainOutputs {
    std::array<std::array<std::uint8_t, 256>, 4> length{};  // 0: no plain byte
    std::array<std::array<char16_t, kLongestPlain>, 256> text{};
    std::array<char16_t, 256> character{};  // what the text writes
    // The text's first four characters in one word, so that a short text is
    // copied with one load and one store.
    std::array<std::uint64_t, 256> head{};
    std::array<std::uint8_t, 256> font{};   // the font the text switches to for it, 0: none
    // The lengths for a conversion that is recorded: a byte whose text
    // switches the font is no plain byte there (the main loop records it as
    // a character in its font), so a recorded run is of the current font.
    std::array<std::array<std::uint8_t, 256>, 4> recordedLength{};
    std::array<PlainTable, 4> tables{};     // the four cases, for the record of a run
};

[[gnu::noinline]] PlainOutputs MakePlain() {
    PlainOutputs plain;
    const auto set = [&plain](std::size_t b, std::u16string_view text, std::size_t cases) {
        if (text.size() > kLongestPlain) throw std::logic_error("code table output longer than the plain-run pad");
        std::copy(text.begin(), text.end(), plain.text[b].begin());
        for (std::size_t c = 0; c < 4; ++c)
            if ((c & cases) == cases) plain.length[c][b] = static_cast<std::uint8_t>(text.size());
    };
    for (std::size_t b = 0; b < 256; ++b) {
        const CodeEntry& entry = CodeEntries()[b];
        if (entry.text.empty()) continue;
        set(b, entry.text, 0);
        plain.character[b] = entry.character;
        plain.font[b] = entry.font;
    }
    set(kBlank, u" ", kPlainBlank);
    set(kSpace, kEscapedBlank, kPlainSpace);
    plain.character[kBlank] = plain.character[kSpace] = u' ';
    static_assert(kShortPlain * sizeof(char16_t) == sizeof(std::uint64_t));
    for (std::size_t b = 0; b < 256; ++b) std::memcpy(&plain.head[b], plain.text[b].data(), sizeof(std::uint64_t));
    return plain;
}

// The record's view of the four cases; made once the outputs have their place.
const PlainOutputs& MakeTables(PlainOutputs& plain) {
    for (std::size_t c = 0; c < 4; ++c) {
        plain.recordedLength[c] = plain.length[c];
        for (std::size_t b = 0; b < 256; ++b)
            if (plain.font[b] != 0) plain.recordedLength[c][b] = 0;
        plain.tables[c] = PlainTable{plain.recordedLength[c].data(), plain.character.data()};
    }
    return plain;
}

inline const PlainOutputs& Plain() {
    static PlainOutputs plain = MakePlain();
    static const PlainOutputs& ready = MakeTables(plain);
    return ready;
}

// The notice of a corrupt-text run is "\b0\ul0\nosupersub\cb1\cf0 [corrupt
// text #n skipped ...]\cb1\cf2\par\pard": red on black, after the formatting
// that could hide it was switched off.
constexpr std::u16string_view kCorruptNoticeText = u"[corrupt text #";

void AppendDecimal(std::u16string& out, long long n) {
    char digits[24];
    const auto result = std::to_chars(std::begin(digits), std::end(digits), n);
    out.append(digits, result.ptr);
}

std::u16string Decimal(long long n) {
    std::u16string s;
    AppendDecimal(s, n);
    return s;
}

// "%.2d" of the gutter counter: at least two digits.
std::u16string_view TwoDigits(std::uint8_t n) {
    static const std::array<std::u16string, 256> kNumbers = [] {
        std::array<std::u16string, 256> numbers;
        for (unsigned i = 0; i < 256; ++i) {
            numbers[i] = Decimal(i);
            if (numbers[i].size() < 2) numbers[i].insert(numbers[i].begin(), u'0');
        }
        return numbers;
    }();
    return kNumbers[n];
}

// Fills the status hint: %2d with the pitch, %1.1f with the line spacing and
// %s with the keyboard text. The decimal point is always ".", whatever the
// user's locale says.
std::u16string FormatStatus(std::u16string_view hint, int cpi, double spacing, std::u16string_view keyboard) {
    std::u16string out;
    for (std::size_t i = 0; i < hint.size();) {
        const std::u16string_view rest = hint.substr(i);
        if (rest.starts_with(u"%2d")) {
            std::u16string n = Decimal(cpi);
            if (n.size() < 2) n.insert(n.begin(), u' ');
            out += n;
            i += 3;
        } else if (rest.starts_with(u"%1.1f")) {
            // Spacing is 1.0, 1.5 or 2.0: tenths by hand, as the C++ library
            // of the WebAssembly build has no floating-point to_chars (and
            // printf would follow the locale's decimal mark).
            const long tenths = std::lround(spacing * 10);
            out += Decimal(static_cast<int>(tenths / 10));
            out += u'.';
            out += static_cast<char16_t>(u'0' + tenths % 10);
            i += 5;
        } else if (rest.starts_with(u"%s")) {
            out += keyboard;
            i += 2;
        } else {
            out += hint[i++];
        }
    }
    return out;
}

std::u16string FirstChar(const std::u16string& mark) { return mark.substr(0, 1); }

}  // namespace

bool JoinsControlWord(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
           c == u' ';
}

bool EndsInOpenControlWord(std::u16string_view text) {
    constexpr std::size_t kMaxLetters = 32;  // RTF control words are at most 32 letters long
    constexpr std::size_t kMaxDigits = 10;
    const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    const auto isLetter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    std::size_t j = text.size();
    std::size_t digits = 0;
    while (j > 0 && isDigit(text[j - 1]) && digits <= kMaxDigits) --j, ++digits;
    if (digits > kMaxDigits) return false;
    if (digits > 0 && j > 0 && text[j - 1] == u'-') --j;
    std::size_t letters = 0;
    while (j > 0 && isLetter(text[j - 1]) && letters <= kMaxLetters) --j, ++letters;
    if (letters == 0 || letters > kMaxLetters || j == 0 || text[j - 1] != u'\\') return false;
    // An even number of backslashes is escaped backslashes followed by text.
    std::size_t slashes = 0;
    while (j > 0 && text[j - 1] == u'\\') --j, ++slashes;
    return slashes % 2 == 1;
}

void AppendRtfBody(std::u16string& Out, std::u16string_view Next) {
    if (!Next.empty() && JoinsControlWord(Next.front()) && EndsInOpenControlWord(Out)) Out += u' ';
    Out += Next;
}

std::uint8_t WidthToCpi(std::uint8_t width) {
    switch (width) {
    case 16: return 15;
    case 20: return 12;
    case 24: return 10;
    case 0: return 10;  // no width: the WP-1's default of 24
    default: return static_cast<std::uint8_t>((240u + width / 2u) / width);
    }
}

// The per-call values; a nested call has its own.
struct WP1convert::Call {
    Call(std::span<const std::uint8_t> bytes, PieceLog* pieces, PartSink* sink)
        : in(bytes), log(pieces), page(sink), edits(pieces ? static_cast<BodyEdits*>(pieces) : sink) {}

    std::span<const std::uint8_t> in;
    // What the typed page is made from, when it is made: a record of the
    // pieces, or the part laid out as they come (at most one of the two).
    PieceLog* log;
    PartSink* page;
    BodyEdits* edits;  // whichever of them is given
    // How plain bytes are written in this call: for each byte its text's
    // length, 0 for a byte that is not plain; and the record's view of them.
    const std::uint8_t* plainLengths = nullptr;
    const PlainTable* plainTable = nullptr;
    std::size_t cursor = 0;  // wider than the WP-1's 16 bits: long streams are read whole
    std::size_t codeAt = 0;  // where the code being carried out began
    bool end = false;
    std::uint8_t gutter = 1;  // 8 bits: wraps from 255 to 0
    std::uint8_t tabCount = 0;
    BodyText out;
    FillTrimmer fill;
    // Where out ended before the latest step appended to it (npos once a
    // step changed the text before that end).
    std::size_t openWord = std::u16string::npos;

    // The one reader of the stream: at and past the end it gives 0xFF.
    std::uint8_t Next() {
        const std::uint8_t b = cursor < in.size() ? in[cursor] : kPastEnd;
        ++cursor;
        return b;
    }
    std::uint8_t Peek() const { return cursor < in.size() ? in[cursor] : kPastEnd; }
    bool AtEnd() const { return cursor >= in.size(); }
};

WP1convert::WP1convert(const ConverterHost& host) : host_(host) {}

std::u16string WP1convert::ConvertText(std::span<const std::uint8_t> input, std::size_t last) {
    const std::size_t length = last < input.size() ? last + 1 : input.size();
    return Convert(input.first(length), nullptr);
}

std::u16string WP1convert::ConvertText(std::span<const std::uint8_t> input, PieceLog* log) {
    return Convert(input, log);
}

std::u16string WP1convert::ConvertText(std::span<const std::uint8_t> input, const BodyLook& look, TypedPart& part) {
    // What the conversion changes in the converter, kept to start again
    // from: the gutters only grow, but a format record marks the last
    // gutter line it finds.
    const ConverterState state = State;
    const bool stopItalicOpen = StopItalicOpen;
    const std::size_t gutterLines = lineKinds.size(), numbers = lineNumbers.size(), starts = lineStarts.size();
    const std::u16string lastKind = lineKinds.empty() ? std::u16string() : lineKinds.back();
    const SkipList skipsBefore = skips;
    {
        PartSink sink(look, input.size());
        std::u16string body = Convert(input, nullptr, &sink);
        if (sink.Exact()) {
            part = sink.Finish();
            return body;
        }
    }
    // The fill removal edited the body where the part could not follow: the
    // conversion runs again from the same state, recorded, and the part is
    // made from the record.
    State = state;
    StopItalicOpen = stopItalicOpen;
    lineKinds.resize(gutterLines);
    if (!lineKinds.empty()) lineKinds.back() = lastKind;
    lineNumbers.resize(numbers);
    lineStarts.resize(starts);
    skips = skipsBefore;
    PieceLog log;
    std::u16string body = Convert(input, &log);
    part = BuildPart(log, look, input.size());
    return body;
}

std::size_t WP1convert::StreamBegin(const Call& call) const { return outerCode_ ? *outerCode_ : call.codeAt; }
std::size_t WP1convert::StreamEnd(const Call& call) const { return outerCursor_ ? *outerCursor_ : call.cursor; }

void WP1convert::Emit(Call& call, PieceKind kind, std::u16string_view rtf, int a, int b) {
    const std::size_t at = call.out.size();
    call.out += rtf;
    if (call.log) {
        call.log->Add(kind, at, rtf.size(), StreamBegin(call), StreamEnd(call), a, b);
    } else if (call.page) {
        call.page->Step(kind, a, b, 0, StreamBegin(call), StreamEnd(call), call.out.size());
    }
}

void WP1convert::EmitChar(Call& call, std::u16string_view rtf, char16_t c, int font) {
    const std::size_t at = call.out.size();
    call.out += rtf;
    const auto length = static_cast<std::uint8_t>(std::min<std::size_t>(rtf.size(), 127));
    if (call.log) {
        call.log->AddChars(at, std::u16string_view(&c, 1), &length, StreamBegin(call), StreamEnd(call), font);
    } else if (call.page) {
        call.page->Chars(at, std::u16string_view(&c, 1), &length, font);
    }
}

void WP1convert::EmitText(Call& call, std::u16string_view text) {
    const std::size_t at = call.out.size();
    call.out += text;
    if (call.log) {
        call.log->AddPlainChars(at, text, StreamBegin(call), StreamEnd(call));
    } else if (call.page) {
        call.page->PlainChars(at, text);
    }
}

std::u16string WP1convert::Convert(std::span<const std::uint8_t> input, PieceLog* log, PartSink* page) {
    if (input.empty() || input[0] == 0x00) return {};  // no end steps either
    Call call(input, log, page);
    struct OuterGuard {
        const std::size_t*& outer;
        const std::size_t*& cursor;
        bool set;
        ~OuterGuard() {
            if (set) outer = cursor = nullptr;
        }
    } guard{outerCode_, outerCursor_, outerCode_ == nullptr};
    if (guard.set) {
        outerCode_ = &call.codeAt;
        outerCursor_ = &call.cursor;
    }
    call.out.Reserve(input.size() * 2);
    if (log && guard.set) log->Reserve(input.size());
    // Whether blanks and fill spaces are shown as marks is asked once for the
    // call's plain runs: nothing in a conversion changes the options.
    const PlainOutputs& plain = Plain();
    const std::size_t plainCase = (host_.ShowBlanks() ? 0 : kPlainBlank) | (host_.ShowSpaces() ? 0 : kPlainSpace);
    call.plainLengths =
        call.edits ? plain.recordedLength[plainCase].data() : plain.length[plainCase].data();
    call.plainTable = &plain.tables[plainCase];
    const std::array<CodeEntry, 256>& table = CodeEntries();
    // A step that wrote nothing has nothing to separate, and most steps
    // begin with a control word's backslash, which joins nothing: the word
    // before is looked at, through a call, only for a step that begins with
    // a character that would join it.
    const auto separate = [this, &call] {
        if (call.openWord < call.out.size() && JoinsControlWord(call.out[call.openWord])) {
            SeparateOpenWord(call);
        } else {
            call.openWord = std::u16string::npos;
        }
    };
    for (;;) {
        // A plain run's first character is its first byte's first one, taken
        // from the table: reading it back from the text just copied there
        // would wait for the copy to land. A code that follows a code has no
        // run before it.
        const std::size_t before = call.out.size();
        const std::uint8_t first = call.AtEnd() ? 0 : call.in[call.cursor];
        if (call.plainLengths[first] != 0) {
            if (call.page) {
                AppendPlainRun<Record::Page>(call);
            } else if (call.log) {
                AppendPlainRun<Record::Log>(call);
            } else {
                AppendPlainRun<Record::None>(call);
            }
        }
        if (call.out.size() != before && JoinsControlWord(plain.text[first][0]) &&
            EndsInOpenControlWord(call.out.View().substr(0, before))) {
            call.out.Insert(before, u' ');
            if (call.edits) call.edits->Inserted(before);
        }
        if (call.AtEnd()) break;
        call.codeAt = call.cursor;
        const std::uint8_t code = call.Next();
        const CodeEntry& entry = table[code];
        NoteOpenWord(call);
        switch (entry.kind) {
        case CodeKind::Copied:
        case CodeKind::Fixed:
        case CodeKind::Unknown: EmitChar(call, entry.text, entry.character, entry.font); break;
        case CodeKind::Accent: Accent(call, code); break;
        case CodeKind::Control: Dispatch(call, entry.control); break;
        }
        separate();
        if (call.end || call.AtEnd()) break;
    }
    EndSteps(call);
    return call.out.Take();
}

// Converts the run of bytes at the cursor whose output is one fixed text:
// letters, digits and signs, and blanks and fill spaces while they are not
// shown as marks (the call's lengths, Call::plainLengths, say which bytes
// those are). The texts go straight into the body's room, taken for a piece
// of the run at a time. With a log, the characters the texts write are
// recorded beside them, or written into the page's text in the same step.
template <WP1convert::Record kRecord>
void WP1convert::AppendPlainRun(Call& call) {
    // A piece of the run takes room for its bytes' longest texts at once.
    constexpr std::size_t kRoomPerPiece = 4096;
    constexpr std::size_t kBytesPerPiece = kRoomPerPiece / kLongestPlain;
    const PlainOutputs& plain = Plain();
    const std::uint8_t* lengths = call.plainLengths;
    const std::uint8_t* bytes = call.in.data();
    const std::size_t size = call.in.size();
    std::size_t i = call.cursor;
    for (;;) {
        const std::size_t pieceStart = i;
        const std::size_t pieceEnd = std::min(size, i + kBytesPerPiece);
        char16_t* to = call.out.Room((pieceEnd - i) * kLongestPlain);
        std::size_t used = 0;
        char16_t* chars = nullptr;
        if constexpr (kRecord == Record::Page) chars = call.page->Room(pieceEnd - i);
        while (i < pieceEnd) {
            const std::uint8_t b = bytes[i];
            const std::size_t length = lengths[b];
            if (length == 0) break;
            if constexpr (kRecord == Record::Page) chars[i - pieceStart] = plain.character[b];
            // The first four characters of the padded text, whatever its
            // length, in one copy: no branch on the length for the common
            // texts; a longer one (rare) is copied whole.
            std::memcpy(to + used, &plain.head[b], sizeof(std::uint64_t));
            if (length > kShortPlain) [[unlikely]]
                std::memcpy(to + used, plain.text[b].data(), sizeof(plain.text[b]));
            used += length;
            ++i;
        }
        const std::size_t rtfBegin = call.out.size();
        call.out.Commit(used);
        if constexpr (kRecord == Record::Log)
            call.log->AddBytes(rtfBegin, used, bytes + pieceStart, i - pieceStart, *call.plainTable, pieceStart);
        if constexpr (kRecord == Record::Page)
            call.page->Bytes(rtfBegin, used, bytes + pieceStart, i - pieceStart, *call.plainTable);
        if (i < pieceEnd || i == size) break;
    }
    call.cursor = i;
}

// Paragraph ends, page breaks, format records and the corrupt-text notice end
// in control words without a delimiter ("\par", "\*\page", "\tx720"). Text
// written right after such a word would join it: "\par" and "danach" read as
// the unknown word "\pardanach" and the text is lost. So when the next step
// begins with a character that would join, a delimiting blank goes first;
// readers take that blank as the word's end, and the text stays whole.
//
// The test for the open word looks only at the text before the noted end, which
// a step leaves as it is (the one step that changes it, closing a paragraph,
// drops the note), so it is made only when the step has written a joining
// character.
void WP1convert::NoteOpenWord(Call& call) { call.openWord = call.out.size(); }

void WP1convert::SeparateOpenWord(Call& call) {
    const std::size_t at = call.openWord;
    call.openWord = std::u16string::npos;
    if (at < call.out.size() && JoinsControlWord(call.out[at]) &&
        EndsInOpenControlWord(call.out.View().substr(0, at))) {
        call.out.Insert(at, u' ');
        if (call.edits) call.edits->Inserted(at);
    }
}

void WP1convert::EndSteps(Call& call) {
    if (host_.StopItalic() && StopItalicOpen) {
        Emit(call, PieceKind::GroupClose, u"}");
        StopItalicOpen = false;
    }
    lineKindWidth = State.Cpi * 8 + 1;
    // Before any keyboard code the text was typed on the WP-1's first
    // keyboard, I; the status line says so instead of leaving KB: empty.
    const std::u16string keyboard = PadStr(u"", 'I', std::max<int>(State.Keyboard, 1), 0);
    statusLine = FormatStatus(kStatusLineHint, State.Cpi, State.LineSpacing, keyboard);
}

// The control codes of table 1.
void WP1convert::Dispatch(Call& call, ControlAction control) {
    switch (control) {
    case ControlAction::Nothing: break;
    case ControlAction::DecimalTab: Emit(call, PieceKind::DecimalTab, uR"(\tqdec\'20)"); break;
    case ControlAction::ParagraphEnd: CloseParagraph(call); break;
    case ControlAction::Keyboard1:
        State.Keyboard = 1;
        Emit(call, PieceKind::CodePage, u"\\cpg1252 ", 1252);
        break;
    case ControlAction::Keyboard2:
        State.Keyboard = 2;
        Emit(call, PieceKind::CodePage, u"\\cpg1252 ", 1252);
        break;
    case ControlAction::Keyboard3:
        State.Keyboard = 3;
        Emit(call, PieceKind::CodePage, u"\\cpg1253 ", 1253);
        State.AdvancedChars = true;
        break;
    case ControlAction::Centre:
        Emit(call, PieceKind::Align, u"\\qc ", static_cast<int>(Alignment::Centre));
        GutterLine(call, u"z");
        State.CentreFlag = true;
        State.RightFlag = false;
        break;
    case ControlAction::Right:
        Emit(call, PieceKind::Align, u"\\qr ", static_cast<int>(Alignment::Right));
        GutterLine(call, u"R");
        State.RightFlag = true;
        State.CentreFlag = false;
        break;
    case ControlAction::LineEndPrefix: LineEndPrefix(call); break;
    case ControlAction::Stop: StopCode(call); break;
    case ControlAction::HardSpace: EmitChar(call, u"\\~", u'\u00A0'); break;
    case ControlAction::PageBreak:
        Emit(call, PieceKind::PageBreak, u"\\*\\page");
        GutterLine(call, u"p");
        break;
    case ControlAction::LineStart:
        Emit(call, PieceKind::ParagraphReset, u"\\pard ");
        GutterLine(call, u"");
        break;
    case ControlAction::Indent:
        CloseParagraph(call);
        Emit(call, PieceKind::ParagraphReset, u"\\pard");
        Emit(call, PieceKind::LeftIndent, u"\\li0 ", 0);
        GutterLine(call, u"");
        break;
    case ControlAction::Blank:
        if (host_.ShowBlanks())
            EmitText(call, FirstChar(host_.BlankMark()));
        else
            EmitText(call, u" ");
        break;
    case ControlAction::FormatRecord: FormatRecordCode(call); break;
    case ControlAction::Space:
        if (host_.ShowSpaces())
            EmitText(call, FirstChar(host_.SpaceMark()));
        else
            EmitChar(call, kEscapedBlank, u' ');
        break;
    case ControlAction::Overprint: Overprint(call); break;
    case ControlAction::HardHyphen: EmitChar(call, u"\\_", u'\u2011'); break;
    case ControlAction::BoldOn: Emit(call, PieceKind::Bold, u"\\b ", 1); break;
    case ControlAction::BoldOff: Emit(call, PieceKind::Bold, u"\\b0 ", 0); break;
    case ControlAction::UnderlineOn: Emit(call, PieceKind::Underline, u"\\ul ", 1); break;
    case ControlAction::UnderlineOff: Emit(call, PieceKind::Underline, u"\\ul0 ", 0); break;
    case ControlAction::Superscript: Raised(call, u"\\super ", VerticalPosition::Super); break;
    case ControlAction::Subscript: Raised(call, u"\\sub ", VerticalPosition::Sub); break;
    case ControlAction::Corrupt: CorruptRun(call); break;
    }
}

// 0x0B: line break (0x0F), end mark (0xFF), or a count of hard spaces taken
// from the byte after the next one, which is left for the main loop.
void WP1convert::LineEndPrefix(Call& call) {
    const std::uint8_t c = call.Next();
    if (c == kLineBreak) {
        Emit(call, PieceKind::SoftBreak, u"\\line ");
        if (State.JustifyFlag) Emit(call, PieceKind::Align, u"\\qj ", static_cast<int>(Alignment::Justify));
        GutterLine(call, u"");
    } else if (c == kPastEnd) {
        CloseParagraph(call);
        call.end = true;
    } else {
        for (unsigned n = call.Peek(); n > 0; --n) EmitChar(call, u"\\~", u'\u00A0');
    }
}

void WP1convert::StopCode(Call& call) {
    if (!host_.StopItalic()) {
        EmitChar(call, uR"(\'d7)", u'\u00D7');
    } else if (StopItalicOpen) {
        Emit(call, PieceKind::GroupClose, u"}");
        StopItalicOpen = false;
    } else {
        Emit(call, PieceKind::GroupOpen, u"{");
        Emit(call, PieceKind::Italic, u"\\i ", 1);
        StopItalicOpen = true;
    }
}

// An accent code and the letter after it. Keyboard codes in between are
// dropped; grave+acute leads to the caron forms, acute+grave to circumflex.
void WP1convert::Accent(Call& call, std::uint8_t accent) {
    for (;;) {
        std::uint8_t base = call.Next();
        while (base >= 0x06 && base <= 0x08) base = call.Next();
        if (accent == kGrave && base == kAcute) {
            if (const AccentOutput* caron = CaronFor(call.Next())) EmitChar(call, caron->output, caron->character);
            return;
        }
        if (accent == kAcute && base == kGrave) {
            accent = kCircumflex;
            continue;
        }
        if (const AccentOutput* output = AccentFor(accent, base)) EmitChar(call, output->output, output->character);
        return;
    }
}

// Reads the seven fixed bytes of a format record and its tab list; the cursor
// is left on the byte that ended the list.
void WP1convert::ReadFormatRecord(Call& call, std::array<std::uint8_t, 7>& fields) {
    for (std::uint8_t& b : fields) b = call.Next();
    State.TabStops[1] = 0;
    call.tabCount = 0;
    if (call.Peek() == kTabListEnd) return;
    std::uint8_t n = 0;
    do {
        n = ++call.tabCount;
        const std::uint8_t low = call.Next();
        const std::uint8_t high = call.Next();
        State.TabStops[n] = static_cast<std::uint16_t>(low | high << 8);
        if (n < 10) State.TabStops[n + 1] = 0;
    } while (call.Peek() != kTabListEnd && n < 10);
}

void WP1convert::FormatRecordCode(Call& call) {
    State.JustifyFlag = false;
    GutterLine(call, u"f");
    std::array<std::uint8_t, 7> f{};
    ReadFormatRecord(call, f);
    const unsigned left = f[0] | f[1] << 8;
    const unsigned right = f[2] | f[3] << 8;
    const std::uint8_t width = f[4];
    const std::uint8_t spacing = f[5];
    const std::uint8_t justify = f[6];
    const unsigned twips = (width * 6u) % 256u;  // width of one character
    State.Cpi = WidthToCpi(width);
    // Each word is a piece of its own.
    std::u16string s;
    const auto word = [&](PieceKind kind, std::u16string_view name, long long value) {
        s = name;
        AppendDecimal(s, value);
        Emit(call, kind, s, static_cast<int>(std::min<long long>(value, INT32_MAX)));
    };
    Emit(call, PieceKind::ParagraphReset, u"\\pard", 1, justify == 1 ? 1 : 0);
    word(PieceKind::MarginLeft, u"\\margl", static_cast<long long>(left) * twips);
    word(PieceKind::MarginRight, u"\\margr", static_cast<long long>(right) * twips);
    switch (spacing) {
    case 1:
        State.LineSpacing = 1.0;
        Emit(call, PieceKind::LineSpacing, u"\\sl240\\slmult1 ", 240, 1);
        break;
    case 2:
        State.LineSpacing = 2.0;
        Emit(call, PieceKind::LineSpacing, u"\\sl480\\slmult1 ", 480, 1);
        break;
    case 3:
        State.LineSpacing = 1.5;
        Emit(call, PieceKind::LineSpacing, u"\\sl360\\slmult1 ", 360, 1);
        break;
    default: break;  // spacing unchanged
    }
    if (justify == 1) {
        Emit(call, PieceKind::Align, u"\\qj ", static_cast<int>(Alignment::Justify));
        State.JustifyFlag = true;
    }
    for (unsigned n = 1; n <= call.tabCount; ++n)
        word(PieceKind::TabStop, u"\\tx", static_cast<long long>(State.TabStops[n]) * twips);
    ++call.cursor;  // past the byte that ended the tab list
}

// Superscript or subscript: the next byte converted on its own.
void WP1convert::Raised(Call& call, std::u16string_view on, VerticalPosition position) {
    const std::uint8_t c = call.Next();
    PieceLog inner;
    const std::u16string text = Convert(std::span<const std::uint8_t>(&c, 1), call.edits ? &inner : nullptr);
    Emit(call, PieceKind::Raise, on, static_cast<int>(position));
    AppendNested(call, text, inner);
    Emit(call, PieceKind::Raise, u"\\nosupersub ", static_cast<int>(VerticalPosition::Normal));
}

std::u16string WP1convert::OverprintLookup(std::uint8_t a, std::uint8_t b) {
    if (a == 0x2D && b == 0x0D) return u"-";
    const std::uint8_t pair[2] = {b, a};  // the byte read second comes first
    std::u16string converted = Convert(pair, nullptr);
    if (auto result = MatchOwnDefinition(host_.OwnDefinitions(), converted)) return std::move(*result);
    return converted;
}

// The two bytes after the overprint code, as OverprintLookup gives them, with
// what the result means recorded. An own definition's result stands for the
// characters it holds.
void WP1convert::Overprint(Call& call) {
    const std::uint8_t a = call.Next();
    const std::uint8_t b = call.Next();
    if (a == 0x2D && b == 0x0D) {
        EmitText(call, u"-");
        return;
    }
    const std::uint8_t pair[2] = {b, a};  // the byte read second comes first
    PieceLog nested;
    const std::u16string converted = Convert(pair, call.edits ? &nested : nullptr);
    if (auto result = MatchOwnDefinition(host_.OwnDefinitions(), converted)) {
        EmitText(call, *result);
        return;
    }
    AppendNested(call, converted, nested);
}

void WP1convert::AppendNested(Call& call, std::u16string_view body, const PieceLog& nested) {
    const std::size_t at = call.out.size();
    call.out += body;
    if (call.log) {
        call.log->Append(nested, at, StreamBegin(call), StreamEnd(call));
    } else if (call.page) {
        call.page->Nested(nested, at, StreamBegin(call), StreamEnd(call));
    }
}

// 0xFF: skips the damaged text up to the next line end (0x02 or 0x0B followed
// by 0x0F) or the end of the input, writes a red notice and lists the run.
void WP1convert::CorruptRun(Call& call) {
    const std::uint16_t n = static_cast<std::uint16_t>(skips.Skipcount() + 1u);
    // The notice's formatting words, each a piece, then its text.
    Emit(call, PieceKind::Bold, u"\\b0", 0);
    Emit(call, PieceKind::Underline, u"\\ul0", 0);
    Emit(call, PieceKind::Raise, u"\\nosupersub", static_cast<int>(VerticalPosition::Normal));
    Emit(call, PieceKind::Background, u"\\cb1", 1);
    Emit(call, PieceKind::Foreground, u"\\cf0 ", kNoticeColour);
    const std::size_t notice = call.log ? call.log->Pieces().size() : 0;
    // The page takes the notice once its run is read (below).
    if (!call.page) Emit(call, PieceKind::Notice, u"", n);
    const std::size_t textBegin = call.out.size();
    std::u16string text(kCorruptNoticeText);
    AppendDecimal(text, n);
    text += u" skipped ";
    std::size_t count = 0;  // wider than 16 bits, as the cursor is
    std::u16string skipped;
    for (;;) {
        std::uint8_t x = 0;
        do {
            ++count;
            x = call.Next();
            skipped += Cp1252ToUnicode(x);
            call.end = call.AtEnd();
        } while (!call.end && x != kParagraphEnd && x != kLineEndPrefix);
        std::uint8_t y = 0;
        if (!call.end) {
            y = call.Next();
            skipped += Cp1252ToUnicode(y);
            ++count;
            // A partner that was the last byte ends the input too: reading on
            // would add a byte that is not there to the skipped text.
            call.end = call.AtEnd();
        }
        if (y == kLineBreak || call.end) break;
    }
    text += ChooseStr(call.end, u" until end of document]", Decimal(static_cast<long long>(count)) + u" chars]");
    call.out += text;
    if (call.log) {
        call.log->AddPlainChars(textBegin, call.out.View().substr(textBegin), StreamBegin(call),
                                StreamEnd(call));
        Piece& p = call.log->PieceAt(notice);
        p.b = static_cast<int>(std::min<std::size_t>(count, INT32_MAX));
        p.c = call.end ? 1 : 0;
        p.streamEnd = StreamEnd(call);
    } else if (call.page) {
        call.page->Step(PieceKind::Notice, n, static_cast<int>(std::min<std::size_t>(count, INT32_MAX)),
                        call.end ? 1 : 0, StreamBegin(call), StreamEnd(call), textBegin);
        call.page->PlainChars(textBegin, call.out.View().substr(textBegin));
    }
    Emit(call, PieceKind::Background, u"\\cb1", 1);
    Emit(call, PieceKind::Foreground, u"\\cf2", 2);
    Emit(call, PieceKind::ParagraphEnd, u"\\par");
    Emit(call, PieceKind::ParagraphReset, u"\\pard");
    skips.SkipMemo(n, skipped);
}

void WP1convert::GutterLine(Call& call, std::u16string_view marker) {
    if (marker == u"f") {
        if (!lineKinds.empty()) lineKinds.back() += u'F';
        return;
    }
    if (marker.empty()) marker = u"~";
    if (marker == u"p") {
        call.gutter = 0;
        marker = u"------";
    }
    const std::u16string_view number = TwoDigits(call.gutter);
    lineNumbers.emplace_back(call.gutter % 5 == 0 ? number : std::u16string_view(u":"));
    lineStarts.push_back(outerCode_ ? *outerCode_ : call.codeAt);
    // "NN marker", made in one piece: a gutter line for every line. (The
    // markers are this file's, six characters at most; the number three.)
    char16_t line[16];
    if (number.size() + 1 + marker.size() > std::size(line)) throw std::logic_error("gutter marker too long");
    std::copy(number.begin(), number.end(), line);
    line[number.size()] = u' ';
    std::copy(marker.begin(), marker.end(), line + number.size() + 1);
    lineKinds.emplace_back(line, number.size() + 1 + marker.size());
    ++call.gutter;
}

char16_t WP1convert::FillMark() const {
    if (!host_.ShowSpaces()) return u' ';
    const std::u16string mark = host_.SpaceMark();
    return mark.empty() ? kNoMark : mark[0];
}

void WP1convert::CloseParagraph(Call& call) {
    // "\par" ends any open word before it; the fill removal below may move
    // the text, so the noted position no longer holds.
    call.openWord = std::u16string::npos;
    if (call.log) call.log->Add(PieceKind::ParagraphEnd, call.out.size(), 4, StreamBegin(call), StreamEnd(call));
    call.fill.CloseParagraph(call.out, State.CentreFlag, State.RightFlag, FillMark(), call.edits);
    // The page lays the paragraph's end out once the fill is out of its text.
    if (call.page)
        call.page->Step(PieceKind::ParagraphEnd, 0, 0, 0, StreamBegin(call), StreamEnd(call), call.out.size());
    State.JustifyFlag = false;
    State.CentreFlag = false;
    State.RightFlag = false;
}

}  // namespace wp1
