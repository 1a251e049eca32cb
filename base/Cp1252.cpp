#include "base/Cp1252.h"

#include <algorithm>
#include <array>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wp1 {
namespace {

// 0x80..0x9F; the undefined bytes map to the C1 control of the same value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// kHigh sorted by character, for a binary search instead of a walk.
struct HighByte {
    char16_t c;
    unsigned char byte;
};
constexpr std::array<HighByte, 32> MakeHighSorted() {
    std::array<HighByte, 32> sorted{};
    for (std::size_t i = 0; i < kHigh.size(); ++i) sorted[i] = {kHigh[i], static_cast<unsigned char>(0x80 + i)};
    for (std::size_t i = 1; i < sorted.size(); ++i)  // insertion sort: constexpr and tiny
        for (std::size_t j = i; j > 0 && sorted[j].c < sorted[j - 1].c; --j) std::swap(sorted[j], sorted[j - 1]);
    return sorted;
}
constexpr std::array<HighByte, 32> kHighSorted = MakeHighSorted();

}  // namespace

char16_t Cp1252ToUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kHigh[byte - 0x80];
    return byte;
}


std::optional<unsigned char> UnicodeToCp1252(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
    const auto it = std::lower_bound(kHighSorted.begin(), kHighSorted.end(), c,
                                     [](const HighByte& h, char16_t x) { return h.c < x; });
    if (it != kHighSorted.end() && it->c == c) return it->byte;
    return std::nullopt;
}

std::u16string DecodeCp1252(std::string_view bytes) {
    std::u16string out;
    out.resize(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = Cp1252ToUnicode(static_cast<unsigned char>(bytes[i]));
    return out;
}

// One byte per character but for surrogate pairs: the output is sized once and
// written through a pointer; blocks of ASCII are narrowed eight at a time,
// Latin-1 characters go without a lookup.
std::size_t AppendCp1252(std::u16string_view text, std::string& out, char Fallback) {
    constexpr std::size_t kBlock = 8;
    std::size_t lost = 0;
    const std::size_t old = out.size();
    out.resize(old + text.size());
    char* w = out.data() + old;
    const char16_t* t = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
#if defined(__SSE2__)
        // Sixteen characters that are their own byte (ASCII and 0xA0..0xFF,
        // the umlauts and accents of a Latin text) narrowed at once where the
        // processor can.
        if (i + 16 <= n) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + 8));
            const __m128i high = _mm_or_si128(a, b);
            const __m128i c1 = _mm_set1_epi16(static_cast<short>(0xFFE0)), c1Block = _mm_set1_epi16(0x0080);
            // 0x80..0x9F are the C1 controls, which Windows-1252 maps elsewhere.
            const __m128i c1Hit = _mm_or_si128(_mm_cmpeq_epi16(_mm_and_si128(a, c1), c1Block),
                                               _mm_cmpeq_epi16(_mm_and_si128(b, c1), c1Block));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(high, _mm_set1_epi16(static_cast<short>(0xFF00))),
                                                  _mm_setzero_si128())) == 0xFFFF &&
                _mm_movemask_epi8(c1Hit) == 0) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(w), _mm_packus_epi16(a, b));
                w += 16;
                i += 16;
                continue;
            }
        }
#endif
        if (i + kBlock <= n) {
            char16_t any = 0;
            for (std::size_t k = 0; k < kBlock; ++k) any |= t[i + k];
            if (any < 0x80) {
                for (std::size_t k = 0; k < kBlock; ++k) w[k] = static_cast<char>(t[i + k]);
                w += kBlock;
                i += kBlock;
                continue;
            }
        }
        const char16_t c = t[i];
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            *w++ = static_cast<char>(c);
        } else if (auto b = UnicodeToCp1252(c)) {
            *w++ = static_cast<char>(*b);
        } else {
            *w++ = Fallback;
            ++lost;
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF) ++i;
        }
        ++i;
    }
    out.resize(static_cast<std::size_t>(w - out.data()));
    return lost;
}

std::string EncodeCp1252(std::u16string_view text, char Fallback) {
    std::string out;
    AppendCp1252(text, out, Fallback);
    return out;
}

bool FitsCp1252(std::u16string_view text) {
    for (char16_t c : text)
        if (!UnicodeToCp1252(c)) return false;
    return true;
}

}  // namespace wp1
