// Paths and the texts that show or hold them. Conversions never throw: a
// character that cannot be converted becomes U+FFFD instead.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/wbasic.h"

namespace wp1 {

inline std::filesystem::path PathFromText(std::u16string_view text) {
    const std::string utf8 = U16ToUtf8(text);
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::u16string TextOfPath(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return Utf8ToU16(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

}  // namespace wp1
