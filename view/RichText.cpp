#include "view/RichText.h"

namespace wp1 {

std::u16string Paragraph::Text() const {
    std::u16string text;
    for (const Run& run : runs) text += run.text;
    return text;
}

const FontEntry* RichDocument::FindFont(int number) const {
    for (const FontEntry& f : fonts)
        if (f.number == number) return &f;
    return nullptr;
}

}  // namespace wp1
