/*
 * Implements the events of the naming controls and the names built from them. The counter's text
 * is padded to the width, and the disk name is either that number or the typed text. The file stem
 * is the disk name between the optional prefix and postfix. TakeDiskName is meant to run before
 * FileStem when a run starts. CountUp moves the counter and rewrites the edit through
 * CounterChanged, so the edit and DiskName agree. The free functions add the extensions and the
 * ".rN" suffix, and FileStemProblem checks a stem before anything is written.
 */
#include "capture/DiskNaming.h"

#include <algorithm>
#include <charconv>

#include "base/wbasic.h"

namespace wp1 {
namespace {

constexpr int kPostfixMin = -99999;
constexpr int kPostfixMax = 99999;
constexpr unsigned kPadLeft = 0;  // PadStr side: fill on the left

std::u16string NumberText(std::int64_t n) { return U16(std::to_string(n)); }

}  // namespace

void DiskNaming::CounterChanged() { diskName = PaddedNumber(); }

void DiskNaming::CountUpClicked() { diskNameEnabled = !countUp; }

void DiskNaming::StepPostfix(int delta) {
    // The arrows follow the number in the edit when it holds one.
    const std::string text = U16ToUtf8(postfix);
    int value = postfixNumber;
    // The whole text must parse as a number. For "12a", an empty text or a number outside int, the
    // last arrow position is used instead: with postfixNumber 3, "abc" plus 1 gives "4".
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) value = postfixNumber;
    // The clamp holds the ends: 99999 plus 1 stays 99999.
    postfixNumber = std::clamp(value + delta, kPostfixMin, kPostfixMax);
    postfix = NumberText(postfixNumber);
}

std::u16string DiskNaming::PaddedNumber() const {
    const std::u16string text = NumberText(counter);
    // The width is cut to a byte, so 3 stays 3 and 258 becomes 2. A counter of 7 at width 3 gives
    // "007", while 1234 stays "1234".
    const auto width = static_cast<std::uint8_t>(counterWidth);
    if (text.size() >= width) return text;
    return PadStr(text, '0', width, kPadLeft);
}

std::u16string DiskNaming::DiskName() const { return countUp ? PaddedNumber() : diskName; }

// Only when counting is the edit overwritten; a typed name is left exactly as the user wrote it.
std::u16string DiskNaming::TakeDiskName() {
    if (countUp) diskName = PaddedNumber();
    return DiskName();
}

// With the prefix "hd-" ticked, the disk name "007" and the postfix unticked, the stem is
// "hd-007".
std::u16string DiskNaming::FileStem(std::u16string_view diskName) const {
    return ChooseStr(usePrefix, prefix, u"") + std::u16string(diskName) +
           ChooseStr(usePostfix, postfix, u"");
}

void DiskNaming::CountUp() {
    if (!countUp) return;
    ++counter;
    CounterChanged();
}

std::u16string ImageName(std::u16string_view fileStem) { return std::u16string(fileStem) + std::u16string(kImageExt); }
std::u16string SvgName(std::u16string_view fileStem) { return std::u16string(fileStem) + std::u16string(kSvgExt); }
std::u16string LogName(std::u16string_view fileStem) { return std::u16string(fileStem) + std::u16string(kLogExt); }

// Stem "hd-007" with read 3 gives "hd-007.r3", and ImageName then makes it "hd-007.r3.img".
std::u16string ReadStem(std::u16string_view fileStem, int read) {
    return std::u16string(fileStem) + u".r" + NumberText(read);
}

// The empty check comes first. After that, the first offending character decides which message is
// returned.
std::u16string FileStemProblem(std::u16string_view fileStem) {
    if (fileStem.empty()) return u"the disk name is empty";
    for (char16_t c : fileStem) {
        if (c == u'/' || c == u'\\') return u"a disk name must not contain \"/\" or \"\\\"";
        if (c < 32 || c == 0x7F) return u"a disk name must not contain control characters";
    }
    return {};
}

}  // namespace wp1
