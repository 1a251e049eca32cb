// File names made from names read off a disk (a document's, an image's) for
// the file system they are written to. Every character the target takes is
// kept - a Greek document name gives a Greek file name on Linux - and what
// it does not take is made safe:
//
//   everywhere  "/", control characters and DEL become "_"; an empty name
//               becomes "_", a name of dots only gets "_" for each dot
//   Windows     < > : " \ | ? * become "_"; a name ending in dots or blanks
//               gets "_" after them (Windows would drop them, and "Disk "
//               would meet "Disk"); a device name (CON, PRN, AUX, NUL,
//               COM0-9, LPT0-9, in any case, with or without an extension or
//               blanks after it) gets "_" after it: CON_, con_.txt
//
// On a file system that ignores case, names that differ only in case are one
// file: NameKey tells which names meet, and whoever numbers files numbers
// those apart. Whether a folder ignores case is tested there, never assumed
// from the system (batch/OutputFile.h).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace wp1 {

struct NameRules {
    bool windows = false;          // Windows' characters, device names, trailing dots and blanks
    bool caseInsensitive = false;  // names that differ only in case are the same file
    // How long a file name may be: UTF-16 units on Windows, UTF-8 bytes elsewhere.
    std::size_t maxLength = 255;
};

// The rules of the system this program runs on; case as the system's usual
// file system has it (FolderIgnoresCase tells for a real folder).
NameRules SystemNameRules();

// Rules every system takes: Windows' characters and device names, case
// ignored. For a zip that may be unpacked anywhere.
NameRules PortableNameRules();

// The name made fit for one file name under the rules, cut so that `room`
// more units (a number and an ending) still fit.
std::u16string FileNameFor(std::u16string_view name, const NameRules& rules, std::size_t room = 0);

// What two names share when the rules take them for the same file: the name
// itself, or its case-folded form where case is ignored.
std::u16string NameKey(std::u16string_view name, const NameRules& rules);

}  // namespace wp1
