/*
 * Implements the shared string helpers: an 8-bit character set kept as a 256-bit bitset, replacing
 * and padding, and conversions between ASCII, UTF-8, UTF-16 and JSON. The conversions never fail.
 * Malformed UTF-8 and unpaired surrogates each become U+FFFD, and decoding resumes after one byte
 * or unit. JsonString builds on U16ToUtf8, and PadStr takes its fill through Windows-1252.
 */
#include "base/wbasic.h"

#include "base/Cp1252.h"

namespace wp1 {

CharSet::CharSet(std::initializer_list<char16_t> members) {
    for (char16_t c : members) Add(c);
}

void CharSet::Add(char16_t c) {
    // Characters above 255 are ignored, which matches Contains reporting them as never present.
    if (c <= 0xFF) bits_.set(c);
}

void ReplaceChars(const CharSet& Chars, char16_t NewChar, std::u16string& S) {
    for (char16_t& c : S)
        if (Chars.Contains(c)) c = NewChar;
}

std::u16string ChooseStr(bool Flag, std::u16string_view A, std::u16string_view B) {
    return std::u16string(Flag ? A : B);
}

std::u16string ReplaceAll(std::u16string_view Find, std::u16string_view Replace, std::u16string_view S) {
    std::u16string out(S);
    if (Find.empty()) return out;

    // With Find "a" and Replace "aa", repeated search would grow forever. The single pass instead
    // turns "aXa" into "aaXaa".
    if (Replace.find(Find) != std::u16string_view::npos) {
        // One pass: the repeated search would never end for such a pair.
        std::u16string result;
        result.reserve(S.size());
        std::size_t pos = 0;
        for (;;) {
            std::size_t hit = S.find(Find, pos);
            if (hit == std::u16string_view::npos) break;
            result.append(S.substr(pos, hit - pos));
            result.append(Replace);
            // The search resumes after the match in S, so inserted Replace text is never searched.
            pos = hit + Find.size();
        }
        result.append(S.substr(pos));
        return result;
    }

    // Repeated search from the start. A new occurrence can only begin where the
    // last replacement changed the text, at most Find.size() - 1 characters
    // before it, so each search resumes there: same result, linear time for the
    // usual shrinking replacements.
    std::size_t from = 0;
    for (;;) {
        std::size_t hit = out.find(Find, from);
        if (hit == std::u16string::npos) break;
        out.replace(hit, Find.size(), Replace);
        // With Find "  " and "a    b", each hit at 1 restarts the search from 0, and three
        // replacements give "a b".
        from = hit >= Find.size() - 1 ? hit - (Find.size() - 1) : 0;
    }
    return out;
}

std::u16string PadStr(std::u16string_view S, char Fill, unsigned Len, unsigned Side) {
    // A longer S is cut to its first Len characters whatever Side is, and Len 0 gives an empty
    // string.
    if (S.size() >= Len) return std::u16string(S.substr(0, Len));
    const std::size_t n = Len - S.size();
    // Fill is read as unsigned, so bytes above 127 map through Windows-1252 rather than becoming
    // negative.
    const char16_t fill = Cp1252ToUnicode(static_cast<unsigned char>(Fill));
    switch (Side) {
    case 0: return std::u16string(n, fill) + std::u16string(S);
    case 2: return std::u16string(S) + std::u16string(n, fill);
    default: return std::u16string(S);
    }
}

std::u16string TrimBlanks(std::u16string_view S) {
    std::size_t b = 0, e = S.size();
    while (b < e && S[b] == u' ') ++b;
    while (e > b && S[e - 1] == u' ') --e;
    return std::u16string(S.substr(b, e - b));
}

std::u16string U16(std::string_view ascii) {
    std::u16string out;
    out.reserve(ascii.size());
    // Each byte becomes the code unit of the same value, so 0x80 to 0xFF map as Latin-1, not
    // Windows-1252.
    for (unsigned char c : ascii) out.push_back(c);
    return out;
}

std::u16string Utf8ToU16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // cp starts as U+FFFD, so a byte that begins no sequence, such as a stray continuation
        // byte or 0xF8 and above, is replaced and skipped alone.
        char32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6) {
            len = 2;
        } else if ((c >> 4) == 0xE) {
            len = 3;
        } else if ((c >> 3) == 0x1E) {
            len = 4;
        }
        if (len > 1) {
            bool ok = i + len <= s.size();
            // The lead byte keeps its payload bits: 0x1F for two bytes, 0x0F for three and 0x07
            // for four.
            char32_t v = c & (0x3F >> (len - 1));
            for (std::size_t k = 1; ok && k < len; ++k) {
                const unsigned char cc = static_cast<unsigned char>(s[i + k]);
                if ((cc & 0xC0) != 0x80) ok = false;
                v = (v << 6) | (cc & 0x3F);
            }
            static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
            // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values beyond U+10FFFF and
            // encoded surrogates. A rejected sequence yields one U+FFFD and decoding resumes at
            // the next byte, so each of its continuation bytes becomes U+FFFD too.
            if (ok && v >= kMin[len] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                cp = v;
            } else {
                len = 1;
            }
        }
        // Code points above U+FFFF become a surrogate pair. For U+1F600, 0xF600 >> 10 = 0x3D and
        // 0xF600 & 0x3FF = 0x200, giving D83D DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

std::string U16ToUtf8(std::u16string_view t) {
    std::string out;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] < 0x80) {  // a run of ASCII, the bulk of most text, in one step
            std::size_t end = i + 1;
            while (end < t.size() && t[end] < 0x80) ++end;
            const std::size_t at = out.size();
            out.resize(at + (end - i));
            for (std::size_t k = i; k < end; ++k) out[at + (k - i)] = static_cast<char>(t[k]);
            // i is set to the run's last unit because the loop's ++i steps past it.
            i = end - 1;
            continue;
        }
        char32_t cp = t[i];
        // A high surrogate followed by a low one is joined: D83D DE00 gives 0x10000 + (0x3D << 10)
        // + 0x200 = U+1F600, written as four bytes.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (t[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::string JsonString(std::u16string_view text) {
    std::string out = "\"";
    std::size_t from = 0;
    // The unescaped run between escapes goes through U16ToUtf8 in one call, so surrogate pairs
    // inside it stay together. Escapes occur only below 0x80, so they never split a pair.
    const auto flush = [&](std::size_t to) { out += U16ToUtf8(text.substr(from, to - from)); };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        std::string esc;
        switch (c) {
        case u'"': esc = "\\\""; break;
        case u'\\': esc = "\\\\"; break;
        case u'\n': esc = "\\n"; break;
        case u'\r': esc = "\\r"; break;
        case u'\t': esc = "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                const char* digits = "0123456789ABCDEF";
                esc = std::string("\\u00") + digits[c >> 4] + digits[c & 0xF];
            }
            break;
        }
        if (esc.empty()) continue;
        flush(i);
        out += esc;
        from = i + 1;
    }
    flush(text.size());
    return out + "\"";
}

}  // namespace wp1
