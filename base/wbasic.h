// Small string helpers shared by the whole program: the conversion, the
// show-file flow, saving, batch naming and capture naming.
//
// Strings are UTF-16; positions in comments are 1-based as in the routines'
// descriptions. No routine touches program state.
#pragma once

#include <bitset>
#include <initializer_list>
#include <string>
#include <string_view>

namespace wp1 {

// A set of 8-bit character codes. A character above 255 is never a member.
class CharSet {
public:
    CharSet() = default;
    CharSet(std::initializer_list<char16_t> members);
    void Add(char16_t c);
    bool Contains(char16_t c) const { return c <= 0xFF && bits_.test(c); }

private:
    std::bitset<256> bits_;
};

// Every character of S that is in Chars becomes NewChar; the length never changes.
void ReplaceChars(const CharSet& Chars, char16_t NewChar, std::u16string& S);

// A when Flag is set, otherwise B.
std::u16string ChooseStr(bool Flag, std::u16string_view A, std::u16string_view B);

// Replaces Find by Replace, each search starting again at the first position, so
// text made by one replacement takes part in the next search ("  " -> " " shrinks
// every blank run to one blank). An empty Find is never found.
//
// A Replace that contains Find would be found again forever. Such a pair is
// handled in one left-to-right pass instead: every occurrence of Find in S is
// replaced once, which is what the repeated search would produce for the
// occurrences that were in S, and it always ends.
std::u16string ReplaceAll(std::u16string_view Find, std::u16string_view Replace, std::u16string_view S);

// Cuts S to Len characters, or fills it with Fill up to Len: Side 0 fills on the
// left, Side 2 on the right, any other Side leaves a short S unchanged.
// Fill is a single-byte character taken through Windows-1252.
std::u16string PadStr(std::u16string_view S, char Fill, unsigned Len, unsigned Side);

// Removes blanks (U+0020 only) from both ends.
std::u16string TrimBlanks(std::u16string_view S);

// Conveniences for the many places that mix UTF-16 text with ASCII literals.
std::u16string U16(std::string_view ascii);          // ASCII (and Latin-1) bytes widened
std::u16string Utf8ToU16(std::string_view utf8);      // invalid sequences become U+FFFD
std::string U16ToUtf8(std::u16string_view text);     // unpaired surrogates become U+FFFD

// A JSON string literal, quotes included, UTF-8.
std::string JsonString(std::u16string_view text);

}  // namespace wp1
