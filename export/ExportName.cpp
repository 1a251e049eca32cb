/*
 * Turns an image path and a listed document name into output paths. OutputFolder drops the last
 * four characters of the image's file name, and CleanName makes a document name usable as a single
 * file name. ExportFileName appends an optional number, an optional ".F" and ".txt" or ".rtf".
 * ExportName cleans the name once, then tries numbers upward until a candidate is free.
 */
#include "export/ExportName.h"

#include <algorithm>

#include "base/Cp1252.h"
#include "base/wbasic.h"

namespace wp1 {
namespace {

constexpr std::size_t kMaxNameLength = 255;           // the entry is handled as a short 8-bit string
constexpr std::u16string_view kToUnderscore = u"\\/?=$<>+*:;|%";
constexpr std::u16string_view kToApostrophe = u"\u00B4`\"";  // acute accent, grave accent, double quote

// C0 controls, DEL and the C1 range 0x80 to 0x9F.
bool IsControl(char16_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F); }

bool Exists(const std::filesystem::path& p) {
    std::error_code ec;
    // A dangling link counts too: writing there would follow it.
    return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

}  // namespace

std::filesystem::path OutputFolder(const std::filesystem::path& image) {
    std::u16string file = image.filename().u16string();
    // "hd-001.img" gives "hd-001"; a file name of four characters or fewer leaves an empty name.
    file.resize(file.size() > 4 ? file.size() - 4 : 0);
    return image.parent_path() / std::filesystem::path(file);
}

std::u16string CleanName(std::u16string_view entry) {
    std::u16string name = TrimBlanks(entry);
    // Trimming comes before the cut, so a long name keeps its first 255 characters after any
    // leading blanks.
    if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);
    for (auto& c : name) {
        if (kToUnderscore.find(c) != std::u16string_view::npos || IsControl(c) || !UnicodeToCp1252(c)) {
            c = u'_';
        } else if (kToApostrophe.find(c) != std::u16string_view::npos) {
            c = u'\'';
        }
    }
    if (name.empty()) return u"_";
    // A name such as ".." would name the parent folder; it becomes "__".
    if (std::all_of(name.begin(), name.end(), [](char16_t c) { return c == u'.'; })) {
        std::fill(name.begin(), name.end(), u'_');
    }
    return name;
}

std::filesystem::path ExportFileName(const std::filesystem::path& folder, std::u16string_view cleanName, bool text,
                                     bool asFloat, unsigned number) {
    std::u16string file(cleanName);
    // With number 3, asFloat and text, "Brief" gives "Brief.3.F.txt"; number 0 gives
    // "Brief.F.txt".
    if (number != 0) file += u"." + U16(std::to_string(number));
    if (asFloat) file += u".F";
    file += text ? u".txt" : u".rtf";
    return folder / std::filesystem::path(file);
}

std::optional<std::filesystem::path> ExportName(const std::filesystem::path& folder, std::u16string_view entry,
                                                bool text, bool asFloat, bool existenceTest, unsigned number) {
    const std::u16string clean = CleanName(entry);
    // A start above kMaxExportNumber yields nothing at all. Without existenceTest, the first
    // candidate is returned unchecked.
    for (unsigned n = number; n <= kMaxExportNumber; ++n) {
        auto name = ExportFileName(folder, clean, text, asFloat, n);
        if (!existenceTest || !Exists(name)) return name;
    }
    return std::nullopt;
}

}  // namespace wp1
