// Disk naming and counting: the controls of the group " Insert the disk and
// press Start ... " and the names derived from them.
//
// A box of floppies is imaged one after the other; each image gets a running
// number with leading zeros (or a typed name), an optional prefix and postfix,
// and after each completed run the number advances.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wp1 {

// Extensions of the three files of one capture.
inline constexpr std::u16string_view kImageExt = u".img";
inline constexpr std::u16string_view kSvgExt = u".svg";
inline constexpr std::u16string_view kLogExt = u".log";

struct DiskNaming {
    bool usePrefix = false;                        // "set" beside the prefix
    std::u16string prefix = u"hd-";  // "Prefix"
    std::u16string diskName;                 // "Diskname (will be folder name too)"
    bool diskNameEnabled = true;            // starts enabled although counting is on
    bool usePostfix = false;                       // "set" beside the postfix
    std::u16string postfix = u"1";   // "Postfix"
    int postfixNumber = 1;                   // where the arrows beside the postfix stand
    bool countUp = true;                    // "... or simple count up"
    std::int64_t counter = 1;                  // number of the next disk
    bool fillWithZeros = true;                          // "Fill length with leading zeros": not consulted
    int counterWidth = 3;                             // width, taken as 0..255

    // The counter's change event: writes the padded number into the disk-name
    // edit, whether or not counting is on.
    void CounterChanged();
    // The click event of "... or simple count up": the disk-name edit is
    // enabled exactly while counting is off.
    void CountUpClicked();
    // An arrow beside the postfix: steps the postfix's number by delta within
    // -99999..99999 and writes it without thousands separators.
    void StepPostfix(int delta);

    // The counter's text with leading zeros up to the width. A text already as
    // long as the width, or longer, is used unchanged: cutting it would give
    // the name of an earlier disk.
    std::u16string PaddedNumber() const;
    // The padded number when counting, otherwise the edit's text as typed.
    std::u16string DiskName() const;
    // What "Start" does first: when counting, writes the padded number into
    // the edit; returns the disk name of this run.
    std::u16string TakeDiskName();
    // Prefix (when its "set" is ticked) + disk name + postfix (likewise).
    std::u16string FileStem(std::u16string_view diskName) const;
    // After a run that was not cancelled: counter + 1 when counting.
    void CountUp();
};

std::u16string ImageName(std::u16string_view fileStem);
std::u16string SvgName(std::u16string_view fileStem);
std::u16string LogName(std::u16string_view fileStem);
// The stem of a further read of a disk: "001" read 2 is "001.r2"; read 1
// (the first read, once it is moved aside for a merge) is "001.r1".
std::u16string ReadStem(std::u16string_view fileStem, int read);

// Why a file stem cannot name the capture's files, or empty when it can. A
// stem must name a file inside the capture folder: not empty, no folder
// separators, no control characters.
std::u16string FileStemProblem(std::u16string_view fileStem);

}  // namespace wp1
