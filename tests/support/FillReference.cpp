/*
 * Appends \par and then, for centred or right-aligned text, deletes runs of the fill mark near the
 * paragraph end. It walks 1-based positions with plain character tests, where at gives -1 outside
 * the string.
 */
#include "support/FillReference.h"

#include <cstdint>
#include <string_view>

#include "convert/ParagraphFill.h"
#include "convert/WP1convert.h"

namespace wp1::test {

void ReferenceCloseParagraph(std::u16string& out, bool centre, bool right, char16_t mark) {
    using Pos = std::int64_t;
    const auto at = [&out](Pos k) {
        return k >= 1 && k <= static_cast<Pos>(out.size()) ? static_cast<int>(out[static_cast<std::size_t>(k - 1)]) : -1;
    };
    const auto pardBefore = [&out](Pos k) {
        return k >= 6 && k - 1 <= static_cast<Pos>(out.size()) &&
               std::u16string_view(out).substr(static_cast<std::size_t>(k - 6), 5) == u"\\pard";
    };
    const auto eraseRun = [&](Pos k) {
        if (at(k) != mark) return;
        Pos from = k;
        if (mark == u' ' && EndsControlWord(out, k)) ++from;
        if (at(from) != mark) return;
        while (at(from) == mark) out.erase(static_cast<std::size_t>(from - 1), 1);
        // The text after the run must not join a control word before it.
        const auto p = static_cast<std::size_t>(from - 1);
        if (p < out.size() && JoinsControlWord(out[p]) && EndsInOpenControlWord(std::u16string_view(out).substr(0, p)))
            out.insert(p, 1, u' ');
    };
    // Steps back to just after the nearest "\pard" (or to position 5 or below), then forward to
    // the first two marks in a row, and erases that run; with none, k passes the end and nothing
    // is erased.
    const auto backToPardThenRun = [&](Pos& k) {
        do --k;
        while (!(k <= 5 || pardBefore(k)));
        do ++k;
        while (!((at(k) == mark && at(k + 1) == mark) || k > static_cast<Pos>(out.size())));
        eraseRun(k);
    };

    // k is taken before \par is appended. Example with mark '_': "a___b" starts at k=4, the centre
    // step walks back to 2 and erases the three marks in front of b.
    Pos k = static_cast<Pos>(out.size()) - 1;
    out += u"\\par";
    if (centre) {
        do --k;
        while (k > 1 && at(k - 1) == mark);
        eraseRun(k);
        backToPardThenRun(k);
    }
    if (right) backToPardThenRun(k);
}

}  // namespace wp1::test
