/*
 * Builds the names of a batch's output from an image path or a document name: characters file
 * systems refuse are replaced, and the result goes through FileNameFor under the given rules.
 * Numbered names let a document's files share one number, tried from the plain name up to
 * kMaxExportNumber.
 */
#include "batch/ExportName.h"

#include <algorithm>

#include "base/FileIo.h"
#include "base/PathText.h"
#include "base/wbasic.h"

namespace wp1 {
namespace {

constexpr std::size_t kMaxNameLength = 255;           // the entry is handled as a short 8-bit string
constexpr std::u16string_view kToUnderscore = u"\\/?=$<>+*:;|%";
constexpr std::u16string_view kToApostrophe = u"\u00B4`\"";  // acute accent, grave accent, double quote

bool IsControl(char16_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F); }


}  // namespace

std::filesystem::path OutputFolder(const std::filesystem::path& image, const NameRules& rules) {
    std::u16string file = image.filename().u16string();
    // "hd-001.img" (10 characters) keeps 6, giving "hd-001"; a name of four characters or fewer
    // leaves nothing, and that empty name bypasses FileNameFor.
    file.resize(file.size() > 4 ? file.size() - 4 : 0);
    if (file.empty()) return image.parent_path() / std::filesystem::path(file);
    return image.parent_path() / std::filesystem::path(FileNameFor(file, rules));
}

std::u16string CleanName(std::u16string_view entry, const NameRules& rules) {
    std::u16string name = TrimBlanks(entry);
    // Cut before the characters are replaced, so a 300-character entry keeps its first 255;
    // FileNameFor then leaves kNameRoom for a number and an ending.
    if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);
    for (auto& c : name) {
        if (kToUnderscore.find(c) != std::u16string_view::npos || IsControl(c)) {
            c = u'_';
        } else if (kToApostrophe.find(c) != std::u16string_view::npos) {
            c = u'\'';
        }
    }
    return FileNameFor(name, rules, kNameRoom);
}

std::filesystem::path NumberedFileName(const std::filesystem::path& folder, std::u16string_view cleanName,
                                       unsigned number, std::u16string_view ending) {
    std::u16string file(cleanName);
    // Number 3 with ending ".docx" gives "name.3.docx"; number 0 gives "name.docx".
    if (number != 0) file += u"." + U16(std::to_string(number));
    file += ending;
    return folder / std::filesystem::path(file);
}

std::optional<unsigned> FreeDocumentNumber(const std::filesystem::path& folder, std::u16string_view cleanName,
                                           const std::vector<std::u16string_view>& endings) {
    // Probes the disk once per ending for each number, stopping at the first number whose endings
    // are all absent.
    for (unsigned n = 0; n <= kMaxExportNumber; ++n) {
        const bool free = std::none_of(endings.begin(), endings.end(), [&](std::u16string_view ending) {
            return PathExists(NumberedFileName(folder, cleanName, n, ending));
        });
        if (free) return n;
    }
    return std::nullopt;
}

std::u16string SafeDocumentName(std::u16string_view trimmedName) {
    std::u16string name(trimmedName);
    for (char16_t& c : name)
        if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F) c = u'_';
    // An empty name becomes "_", and ".." becomes "__".
    if (std::all_of(name.begin(), name.end(), [](char16_t c) { return c == u'.'; }))
        name.assign(std::max<std::size_t>(name.size(), 1), u'_');
    return name;
}

std::filesystem::path ExtractionFileName(const std::filesystem::path& image, std::u16string_view documentName,
                                         const NameRules& rules) {
    std::u16string imageName = TextOfPath(image.filename());
    // "disk.img" with document "Memo" gives "disk.Memo.wp1" before the character replacements and
    // FileNameFor.
    imageName.resize(imageName.size() >= 4 ? imageName.size() - 4 : 0);  // drop ".img"
    std::u16string name = imageName + u"." + SafeDocumentName(documentName) + u".wp1";
    ReplaceChars(CharSet{u'*', u'+', u';', u'<', u'>', u'?'}, u'_', name);
    return std::filesystem::path(FileNameFor(name, rules));
}

}  // namespace wp1
