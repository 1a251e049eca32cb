// The display RTF: the frame that wraps a converted RTF body for the screen
// controls - font table with the screen font and the three daisywheel fonts,
// colour table, and the screen look (yellow on black) or the paper look.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "view/RichText.h"

namespace wp1 {

struct TypedPart;

// The three daisywheel font slots and the choice of screen font.
struct FontNames {
    std::u16string f10 = u"Lucida Sans Typewriter";
    std::u16string f12 = u"LM Mono 10";
    std::u16string f15 = u"LM Mono Light Cond 10";
    // "Font for screen view": 0 Lucida Sans Typewriter, 1 the 10-pitch slot,
    // 2 the 12-pitch slot, 3 the 15-pitch slot.
    int screenFontItem = 0;

    std::u16string ScreenFontName() const;
};

inline constexpr int kScreenFontSize = 10;  // points

// The eight lines of the display RTF around Body; black chooses the paper look.
std::vector<std::u16string> DisplayRtfLines(std::u16string_view Body, const FontNames& fonts, bool black);

// The same lines, each followed by CR LF.
std::u16string DisplayRtf(std::u16string_view Body, const FontNames& fonts, bool black);

// The frame of the display RTF as a screen control holds it: the font table
// (the screen font and the three daisywheel fonts) and the colour table, with
// no paragraphs.
RichDocument ScreenFrame(const FontNames& fonts);

// A part of the typed page in the screen's frame: what its control shows.
RichDocument ScreenDocument(const TypedPart& part, const FontNames& fonts);

}  // namespace wp1
