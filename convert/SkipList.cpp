#include <string_view>

#include "convert/WP1convert.h"

namespace wp1 {
namespace {

constexpr std::u16string_view kSkipTag = u"Skip#";
constexpr std::u16string_view kLineBreak = u"\r\n";

// Non-overlapping occurrences of "Skip#" in one line. Lines are joined by
// commas (and quotes) in the list's comma text, so no occurrence spans two lines.
unsigned CountTags(std::u16string_view line) {
    unsigned n = 0;
    for (std::size_t p = line.find(kSkipTag); p != std::u16string_view::npos; p = line.find(kSkipTag, p + kSkipTag.size()))
        ++n;
    return n;
}

std::u16string Decimal(std::size_t n) {
    std::u16string s;
    do {
        s.insert(s.begin(), static_cast<char16_t>(u'0' + n % 10));
        n /= 10;
    } while (n != 0);
    return s;
}

}  // namespace

void SkipList::SkipMemo(std::uint16_t n, const std::u16string& T) {
    // The preview converts the stream a second time; its runs are listed already.
    if (text_.find(T) != std::u16string::npos) return;
    std::u16string head = u"Skip#" + Decimal(n) + u": " + Decimal(T.size()) + u" chars";
    count_ = static_cast<std::uint8_t>(count_ + CountTags(head) + CountTags(T));
    for (std::u16string line : {head, T, std::u16string()}) {
        if (!lines_.empty()) text_ += kLineBreak;
        text_ += line;
        lines_.push_back(std::move(line));
    }
    visible_ = true;
}

std::uint8_t SkipList::Skipcount() const { return count_; }

void SkipList::Clear() {
    lines_.clear();
    text_.clear();
    count_ = 0;
    visible_ = false;
}

}  // namespace wp1
