// Searches in UTF-16 text that look at eight characters at a time where the
// processor can: the passes over a document's written text (float text, line
// splitting) mostly step over characters they do not care about, and the
// standard library's search for char16_t compares one character after the
// other. They find what std::u16string_view::find finds.
#pragma once

#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wp1 {

namespace scan_detail {

#if defined(__SSE2__)
// The bits of the characters of block [p, p + 8) that equal one of the wanted.
inline unsigned Hits(const char16_t* p, __m128i a, __m128i b) {
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(chars, a), _mm_cmpeq_epi16(chars, b))));
}
#endif

}  // namespace scan_detail

// The first place at or after pos holding a or b; npos when there is none.
inline std::size_t FindEither(std::u16string_view text, char16_t a, char16_t b, std::size_t pos = 0) {
    const std::size_t n = text.size();
    const char16_t* t = text.data();
    std::size_t i = pos;
#if defined(__SSE2__)
    const __m128i wantA = _mm_set1_epi16(static_cast<short>(a));
    const __m128i wantB = _mm_set1_epi16(static_cast<short>(b));
    for (; i + 8 <= n; i += 8) {
        if (const unsigned hits = scan_detail::Hits(t + i, wantA, wantB))
            return i + static_cast<std::size_t>(__builtin_ctz(hits)) / 2;
    }
#endif
    for (; i < n; ++i)
        if (t[i] == a || t[i] == b) return i;
    return std::u16string_view::npos;
}

// The first place at or after pos holding c.
inline std::size_t FindChar(std::u16string_view text, char16_t c, std::size_t pos = 0) {
    return FindEither(text, c, c, pos);
}

// The first place at or after pos where a is followed by b.
inline std::size_t FindPair(std::u16string_view text, char16_t a, char16_t b, std::size_t pos = 0) {
    const std::size_t n = text.size();
    const char16_t* t = text.data();
    std::size_t i = pos;
#if defined(__SSE2__)
    const __m128i wantA = _mm_set1_epi16(static_cast<short>(a));
    const __m128i wantB = _mm_set1_epi16(static_cast<short>(b));
    for (; i + 9 <= n; i += 8) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + 1));
        const __m128i both = _mm_and_si128(_mm_cmpeq_epi16(first, wantA), _mm_cmpeq_epi16(second, wantB));
        if (const auto hits = static_cast<unsigned>(_mm_movemask_epi8(both)))
            return i + static_cast<std::size_t>(__builtin_ctz(hits)) / 2;
    }
#endif
    for (; i + 1 < n; ++i)
        if (t[i] == a && t[i + 1] == b) return i;
    return std::u16string_view::npos;
}

// The first place at or after pos where needle (not empty) begins.
inline std::size_t FindText(std::u16string_view text, std::u16string_view needle, std::size_t pos = 0) {
    const std::size_t n = text.size(), m = needle.size();
    if (m == 0) return pos <= n ? pos : std::u16string_view::npos;
    if (m == 1) return FindChar(text, needle[0], pos);
    for (std::size_t i = FindPair(text, needle[0], needle[1], pos); i != std::u16string_view::npos;
         i = FindPair(text, needle[0], needle[1], i + 1))
        if (text.substr(i, m) == needle) return i;
    return std::u16string_view::npos;
}

}  // namespace wp1
