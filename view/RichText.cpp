/*
 * Joins a paragraph's run texts in order into one unformatted string.
 */
#include "view/RichText.h"

namespace wp1 {

std::u16string Paragraph::Text() const {
    std::u16string text;
    for (const Run& run : runs) text += run.text;
    return text;
}

}  // namespace wp1
