// Windows-1252, the 8-bit code page of document names, RTF and text files.
//
// The five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) decode to the C1 control characters of the same value, as Windows does,
// so every byte has a character and decoding then encoding gives the bytes back.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace wp1 {

char16_t Cp1252ToUnicode(unsigned char byte);

// The byte for a character, or nothing when the code page lacks it.
std::optional<unsigned char> UnicodeToCp1252(char16_t c);

std::u16string DecodeCp1252(std::string_view bytes);

// Characters the code page lacks become Fallback (a surrogate pair becomes one
// Fallback).
std::string EncodeCp1252(std::u16string_view text, char Fallback = '?');

// The same bytes appended to out. Returns how many characters became
// Fallback: what the code page could not hold, counted as it is written.
std::size_t AppendCp1252(std::u16string_view text, std::string& out, char Fallback = '?');

// True when every character of the text has a byte in the code page.
bool FitsCp1252(std::u16string_view text);

}  // namespace wp1
