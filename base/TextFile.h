// Text files of lines in one of the encodings a settings file may have: plain
// Windows-1252, or UTF-8 / UTF-16 marked by a byte-order mark.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wp1 {

enum class IniEncoding {
    Cp1252,   // no byte-order mark
    Utf8,     // EF BB BF
    Utf16LE,  // FF FE
    Utf16BE,  // FE FF
};

// The bytes of a text file in an encoding, byte-order mark included, and back.
// Lines are split at CR LF, LF or CR; a final line end adds no empty line.
std::string EncodeIniLines(const std::vector<std::u16string>& lines, IniEncoding encoding);
std::vector<std::u16string> DecodeIniLines(std::string_view bytes, IniEncoding& encoding);

}  // namespace wp1
