#include "base/FileName.h"

#include <algorithm>
#include <array>

#include "base/wbasic.h"

namespace wp1 {
namespace {

constexpr std::u16string_view kWindowsForbidden = u"<>:\"\\|?*";

bool IsControl(char16_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F); }

// A lower-case form for the letters whose case a file system folds: ASCII,
// Latin-1, Latin Extended-A, Greek and Cyrillic.
char16_t FoldCase(char16_t c) {
    if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 0x20);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Pairs: even upper, odd lower; from 0x139 to 0x148 and 0x179 to 0x17E the other way round.
        const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        const bool upper = oddUpper ? (c % 2 == 1) : (c % 2 == 0);
        return upper ? static_cast<char16_t>(c + 1) : c;
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return static_cast<char16_t>(c + 0x20);
    if (c >= 0x388 && c <= 0x38A) return static_cast<char16_t>(c + 0x25);
    if (c == 0x386) return 0x3AC;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return static_cast<char16_t>(c + 0x3F);
    if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 0x20);
    if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 0x50);
    return c;
}

bool IsDeviceName(std::u16string_view stem) {
    std::u16string upper;
    for (char16_t c : stem) upper += (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
    for (std::u16string_view d : {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"})
        if (upper == d) return true;
    if (upper.size() == 4 && (upper.starts_with(u"COM") || upper.starts_with(u"LPT"))) {
        const char16_t n = upper[3];
        // Digits, and the superscript digits Windows takes for them too.
        return (n >= u'0' && n <= u'9') || n == 0xB9 || n == 0xB2 || n == 0xB3;
    }
    return false;
}

// The length of the name under the rules' measure.
std::size_t Length(std::u16string_view name, const NameRules& rules) {
    return rules.windows ? name.size() : U16ToUtf8(name).size();
}

}  // namespace

NameRules SystemNameRules() {
#ifdef _WIN32
    return {true, true, 255};
#else
    return {false, false, 255};
#endif
}

NameRules PortableNameRules() { return {true, true, 255}; }

std::u16string FileNameFor(std::u16string_view in, const NameRules& rules, std::size_t room) {
    std::u16string name(in);
    for (char16_t& c : name)
        if (c == u'/' || IsControl(c) || (rules.windows && kWindowsForbidden.find(c) != std::u16string_view::npos))
            c = u'_';
    // Cut to the length the file system takes, never inside a surrogate pair.
    const std::size_t limit = rules.maxLength > room + 1 ? rules.maxLength - room - 1 : 1;
    while (!name.empty() && Length(name, rules) > limit) {
        name.pop_back();
        if (!name.empty() && name.back() >= 0xD800 && name.back() <= 0xDBFF) name.pop_back();
    }
    if (name.empty()) return u"_";
    if (std::all_of(name.begin(), name.end(), [](char16_t c) { return c == u'.'; })) {
        std::fill(name.begin(), name.end(), u'_');
        return name;
    }
    if (!rules.windows) return name;
    // Windows drops dots and blanks at a name's end: "_" keeps them.
    if (name.back() == u'.' || name.back() == u' ') name += u'_';
    // A device name is one before its extension and blanks: CON, con.txt, "CON .txt".
    const std::size_t dot = name.find(u'.');
    std::size_t stemEnd = dot == std::u16string::npos ? name.size() : dot;
    while (stemEnd > 0 && name[stemEnd - 1] == u' ') --stemEnd;
    if (IsDeviceName(std::u16string_view(name).substr(0, stemEnd))) name.insert(stemEnd, 1, u'_');
    return name;
}

std::u16string NameKey(std::u16string_view name, const NameRules& rules) {
    std::u16string key(name);
    if (rules.caseInsensitive)
        for (char16_t& c : key) c = FoldCase(c);
    return key;
}

}  // namespace wp1
