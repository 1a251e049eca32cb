// Ends a paragraph of converted text and removes the fill marks that the WP-1
// put around centred and right-aligned lines.
//
// Positions in the comments are 1-based, k is a position in the text. For a
// centred paragraph, a trailing run of marks is removed (walking back from two
// characters before the end), then the nearest "\pard" before k is searched
// backwards and the first run of two or more marks after it is removed; a
// right-aligned paragraph gets the last two steps only.
//
// The searches are kept linear over a whole conversion: the backward search
// remembers the last "\pard" it found and the forward search where it stopped,
// and both memories are cut back whenever text before them is deleted. The
// results are the same as those of the plain searches.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wp1 {

class BodyEdits;
class BodyText;

class FillTrimmer {
public:
    // Appends "\par" to out, then trims fill for a centred and/or right-aligned
    // paragraph. mark is the fill mark (blank, space mark or a character never
    // written). A blank that ends an RTF control word is never removed, so the
    // control word stays apart from the text after it.
    // Each removal is reported to edits, when given.
    void CloseParagraph(std::u16string& out, bool centre, bool right, char16_t mark, BodyEdits* edits = nullptr);
    // The same on the body as the conversion writes it.
    void CloseParagraph(BodyText& out, bool centre, bool right, char16_t mark, BodyEdits* edits = nullptr);

private:
    using Pos = std::int64_t;

    template <class Text>
    void Close(Text& out, bool centre, bool right, char16_t mark, BodyEdits* edits);
    Pos FindPardBack(std::u16string_view out, Pos k);
    Pos FindFillRun(std::u16string_view out, Pos k, char16_t mark);
    template <class Text>
    void EraseRun(Text& out, Pos k, char16_t mark, BodyEdits* edits);
    void Erased(Pos p);

    // Backward search memory: among the positions 6..pardLimit_, pardBest_ is
    // the last one preceded by "\pard" (0 when none is).
    Pos pardLimit_ = 5;
    Pos pardBest_ = 0;
    // Forward search memory: searching from runStart_ for runMark_, no pair of
    // marks starts at the positions runStart_+1 .. runResume_-1.
    Pos runStart_ = -1;
    char16_t runMark_ = 0;
    Pos runResume_ = 0;
};

// True when the blank at position k (1-based) ends an RTF control word such as
// "\qc " or "\li0 ".
bool EndsControlWord(std::u16string_view text, std::int64_t k);

}  // namespace wp1
