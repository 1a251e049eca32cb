// Names of the batch's output: the output folder beside an image, the cleaned
// document name, and numbered file names that never hit an existing file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/FileName.h"

namespace wp1 {

// Numbers tried after the plain name, ".1" to ".255".
inline constexpr unsigned kMaxExportNumber = 255;

// The image path without its last four characters (its ".img"): hd-001.img ->
// hd-001. Only the file name part is cut, and made a folder name the rules
// take (FileNameFor: "Disk .img" gets "Disk _" on Windows).
std::filesystem::path OutputFolder(const std::filesystem::path& image, const NameRules& rules = SystemNameRules());

// Room a file name leaves after a cleaned name: a number (".255") and the
// longest ending (".F.docx" and the like).
inline constexpr std::size_t kNameRoom = 16;

// A document name made fit for a file name: blanks trimmed at both ends, cut to
// 255 characters; \ / ? = $ < > + * : ; | % become "_", the acute and grave
// accents and the double quote become "'"; then made a file name the rules
// take (FileNameFor), every other character kept.
std::u16string CleanName(std::u16string_view entry, const NameRules& rules = SystemNameRules());

// folder / name [.number] ending; number 0 gives no number.
std::filesystem::path NumberedFileName(const std::filesystem::path& folder, std::u16string_view cleanName,
                                       unsigned number, std::u16string_view ending);

// The first number from 0 (no number) to 255 for which no file of the
// document's endings exists in the folder, so that the files of one document
// share one number. Nothing when every number is taken.
std::optional<unsigned> FreeDocumentNumber(const std::filesystem::path& folder, std::u16string_view cleanName,
                                           const std::vector<std::u16string_view>& endings);


// The document name as it may appear in a file name: path separators, control
// characters and DEL become '_', and a name that is empty or only dots becomes
// underscores, so that it never reaches beyond its folder.
std::u16string SafeDocumentName(std::u16string_view trimmedName);

// File name of the extracted document: the image's name without its last four
// characters, ".", the safe trimmed document name, ".wp1"; in it * + ; < > ?
// become '_'; then made a file name the rules take (FileNameFor).
std::filesystem::path ExtractionFileName(const std::filesystem::path& image, std::u16string_view documentName,
                                         const NameRules& rules = SystemNameRules());

}  // namespace wp1
