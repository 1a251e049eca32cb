// What a conversion wrote into its RTF body, piece by piece, with what each
// piece means, and the typed page's part made of it without reading the body
// back: laid out as the pieces are written (PartSink), or built from their
// record (PieceLog, BuildPart).
//
// Every piece knows where its text stands in the body, because the body is
// edited after the fact in two ways the page must follow: a delimiting blank
// is put after an open control word, and the fill around centred and
// right-aligned text is taken out of a closed paragraph (ParagraphFill). Both
// report their edits here (Inserted, Erased).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert/TypedPage.h"

namespace wp1 {

enum class PieceKind : std::uint8_t {
    Chars,          // characters of text: text, with each character's body length
    Bytes,          // a run of plain bytes, each written as its table gives it
    DecimalTab,     // "\tqdec\'20": a tab stop that follows is decimal, and a blank
    SoftBreak,      // "\line"
    ParagraphEnd,   // "\par"
    PageBreak,      // "\*\page"
    ParagraphReset, // "\pard"; a 1 when it starts a format record, b 1 when that record justifies
    Align,          // a: Alignment
    LeftIndent,     // a: twips
    MarginLeft,     // a: twips
    MarginRight,    // a: twips
    LineSpacing,    // a: \sl, b: \slmult
    TabStop,        // a: twips
    Bold,           // a: on
    Italic,         // a: on
    Underline,      // a: on
    Raise,          // a: VerticalPosition
    CodePage,       // a: \cpgN
    Background,     // a: \cbN
    Foreground,     // a: \cfN
    GroupOpen,      // "{"
    GroupClose,     // "}"
    Notice,         // a corrupt-text notice begins: a its number, b the bytes skipped, c 1 when until the end
};

// How plain bytes are written: for each byte value its body text's length (0
// for a byte that is not plain) and the character it writes, in the current
// font.
struct PlainTable {
    const std::uint8_t* length = nullptr;
    const char16_t* character = nullptr;
};

struct Piece {
    PieceKind kind = PieceKind::Chars;
    bool edited = false;  // characters of it were taken out
    int a = 0, b = 0, c = 0;
    std::size_t rtfBegin = 0, rtfLength = 0;    // its text in the body
    std::size_t textBegin = 0, textLength = 0;  // Chars, DecimalTab: its characters in the log's text
    const std::uint8_t* bytes = nullptr;        // Bytes: the run, textLength bytes
    const PlainTable* table = nullptr;          // Bytes: how they are written
    // The input bytes of the code it came from, as far as read when it was
    // written: [streamBegin, streamEnd).
    std::size_t streamBegin = 0, streamEnd = 0;
};

// Where the body is edited after the fact (see above): what follows the
// edits' places learns of each.
class BodyEdits {
public:
    // One character was put into the body at rtf (between two pieces).
    virtual void Inserted(std::size_t rtf) = 0;
    // count characters of the body were taken out at rtf.
    virtual void Erased(std::size_t rtf, std::size_t count) = 0;

protected:
    ~BodyEdits() = default;
};

class PieceLog final : public BodyEdits {
public:
    // A piece whose body text of `rtfLength` characters was just appended at
    // rtfBegin.
    // (Inline, as AddBytes: a conversion records thousands of pieces.)
    void Add(PieceKind kind, std::size_t rtfBegin, std::size_t rtfLength, std::size_t streamBegin,
             std::size_t streamEnd, int a = 0, int b = 0, int c = 0) {
        Piece& p = pieces_.emplace_back();
        p.kind = kind;
        p.a = a;
        p.b = b;
        p.c = c;
        p.rtfBegin = rtfBegin;
        p.rtfLength = rtfLength;
        p.streamBegin = streamBegin;
        p.streamEnd = streamEnd;
        if (kind == PieceKind::SoftBreak) ++softBreaks_;
        if (kind == PieceKind::ParagraphEnd || kind == PieceKind::PageBreak) ++paragraphEnds_;
        if (kind == PieceKind::DecimalTab) AddDecimalTab(p);
    }
    // Characters whose body text was appended at rtfBegin, each character's
    // body text being lengths[i] long; font: the font the text switches to.
    void AddChars(std::size_t rtfBegin, std::u16string_view chars, const std::uint8_t* lengths, std::size_t streamBegin,
                  std::size_t streamEnd, int font = 0);
    // Characters whose body text is the characters themselves.
    void AddPlainChars(std::size_t rtfBegin, std::u16string_view chars, std::size_t streamBegin, std::size_t streamEnd);
    // A run of plain bytes written at rtfBegin as table writes them, rtfLength
    // characters in all. The bytes must outlive the log.
    void AddBytes(std::size_t rtfBegin, std::size_t rtfLength, const std::uint8_t* bytes, std::size_t count,
                  const PlainTable& table, std::size_t streamBegin) {
        if (count == 0) return;
        Piece& p = pieces_.emplace_back();
        p.kind = PieceKind::Bytes;
        p.rtfBegin = rtfBegin;
        p.rtfLength = rtfLength;
        p.bytes = bytes;
        p.textLength = count;
        p.table = &table;
        p.streamBegin = streamBegin;
        p.streamEnd = streamBegin + count;
    }

    // The pieces of another log (a nested conversion) whose body was appended
    // at rtfOffset; their input places become [streamBegin, streamEnd), the
    // code that ran the nested conversion. Their bytes are copied.
    void Append(const PieceLog& nested, std::size_t rtfOffset, std::size_t streamBegin, std::size_t streamEnd);
    // The pieces of the conversion of a following input whose body was
    // appended at rtfOffset; their input places move on by streamOffset.
    void Join(const PieceLog& next, std::size_t rtfOffset, std::size_t streamOffset);

    // Room for the record of an input of inputSize bytes, taken once instead
    // of growing piece by piece.
    void Reserve(std::size_t inputSize);

    void Inserted(std::size_t rtf) override;
    void Erased(std::size_t rtf, std::size_t count) override;
    // Empty again, its room kept.
    void Clear();

    const std::vector<Piece>& Pieces() const { return pieces_; }
    // How many of them are soft breaks, and paragraph ends or page breaks.
    std::size_t SoftBreaks() const { return softBreaks_; }
    std::size_t ParagraphEnds() const { return paragraphEnds_; }
    Piece& PieceAt(std::size_t i) { return pieces_[i]; }
    // The characters of a Chars or DecimalTab piece.
    std::u16string_view Text(const Piece& p) const {
        return std::u16string_view(text_).substr(p.textBegin, p.textLength);
    }
    // Whether the k-th character of such a piece was taken out.
    bool ErasedChar(const Piece& p, std::size_t k) const { return (lengths_[p.textBegin + k] & kErased) != 0; }

private:
    static constexpr std::uint8_t kErased = 0x80;  // a character's length with this bit: taken out

    // A decimal tab's blank, its one character.
    void AddDecimalTab(Piece& p);
    // A Bytes piece made a Chars piece, so that its characters can be taken out.
    void Materialize(Piece& p);

    std::vector<Piece> pieces_;  // in body order
    std::u16string text_;        // the characters of the Chars pieces
    std::vector<std::uint8_t> lengths_;  // each character's body length, parallel to text_
    std::size_t softBreaks_ = 0, paragraphEnds_ = 0;
};

// How the screen frames a body: the formats its own groups set before the
// body's text. The screen look is yellow on black in the screen font, the
// paper look black on white in the 10-pitch font.
struct BodyLook {
    int font = 0;
    int sizeHalfPoints = 20;
    int background = 1;
    int foreground = 2;
};
inline constexpr BodyLook kScreenLook{0, 20, 1, 2};
inline constexpr BodyLook kPaperLook{1, 20, 3, 1};

// The part a body's pieces make in the screen's frame. streamSize is the size
// of the input, where the part's last line ends. The bytes of the input the
// log refers to must still be there.
TypedPart BuildPart(const PieceLog& log, const BodyLook& look, std::size_t streamSize);

// The part laid out while the conversion writes the body, piece by piece, with
// no record of the pieces kept: the same part BuildPart makes of the record.
//
// The fill removal edits the body after the fact. It takes characters out of
// the paragraph it closes; those the sink takes out of the open paragraph's
// text too. An edit that reaches back into a paragraph already laid out (a
// paragraph without a "\pard" of its own), or that would have laid out the
// open paragraph otherwise, cannot be followed: the part is then not Exact,
// and the caller makes it from a record instead.
class PartSink final : public BodyEdits {
public:
    PartSink(const BodyLook& look, std::size_t streamSize);
    ~PartSink();
    PartSink(const PartSink&) = delete;
    PartSink& operator=(const PartSink&) = delete;

    // A piece that is not text of its own (any kind but Chars and Bytes): a,
    // b, c and the input places as in Piece; rtfEnd, where its body text ends.
    void Step(PieceKind kind, int a, int b, int c, std::size_t streamBegin, std::size_t streamEnd,
              std::size_t rtfEnd);
    // Characters whose body text was appended at rtfBegin, as PieceLog::AddChars
    // and AddPlainChars take them.
    void Chars(std::size_t rtfBegin, std::u16string_view chars, const std::uint8_t* lengths, int font = 0);
    void PlainChars(std::size_t rtfBegin, std::u16string_view chars);
    // Plain bytes: Room gives the place for the characters of up to count
    // bytes, which the caller writes there; Bytes then takes the first count
    // of them, as PieceLog::AddBytes takes the run.
    char16_t* Room(std::size_t count);
    void Bytes(std::size_t rtfBegin, std::size_t rtfLength, const std::uint8_t* bytes, std::size_t count,
               const PlainTable& table);
    // The pieces of a nested conversion, as PieceLog::Append takes them.
    void Nested(const PieceLog& nested, std::size_t rtfOffset, std::size_t streamBegin, std::size_t streamEnd);

    void Inserted(std::size_t rtf) override;
    void Erased(std::size_t rtf, std::size_t count) override;

    // Whether the part follows every edit of the body so far.
    bool Exact() const;
    // The part, once the body is written.
    TypedPart Finish();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace wp1
