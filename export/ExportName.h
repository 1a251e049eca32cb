// Names of the batch's output: the output folder beside an image, the cleaned
// document name, and numbered file names that never hit an existing file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wp1 {

// Numbers tried after the plain name, ".1" to ".255".
inline constexpr unsigned kMaxExportNumber = 255;

// The image path without its last four characters (its ".img"): hd-001.img ->
// hd-001. Only the file name part is cut.
std::filesystem::path OutputFolder(const std::filesystem::path& image);

// A document name made fit for a file name: blanks trimmed at both ends, cut to
// 255 characters; \ / ? = $ < > + * : ; | % become "_", the acute and grave
// accents and the double quote become "'". For path safety, control characters
// and characters outside Windows-1252 become "_" too, an empty name becomes "_"
// and a name of dots only gets "_" for each dot, so the name always stays one
// file inside its folder.
std::u16string CleanName(std::u16string_view entry);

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
// become '_'.
std::filesystem::path ExtractionFileName(const std::filesystem::path& image, std::u16string_view documentName);

}  // namespace wp1
