/*
 * Builds the message texts shared by the commands. Each one starts with the file as Printable
 * renders it, then ": " and the reason. Reasons that arrive as UTF-8 are converted to UTF-16
 * first, so Printable treats them like names. NoSuchFile goes through CannotUse with the system's
 * ENOENT text.
 */
#include "cli/Messages.h"

#include <cerrno>

#include "base/FileIo.h"
#include "cli/CliUtil.h"

namespace wp1::cli {

std::string NoSuchFile(const std::filesystem::path& input) { return CannotUse(input, OsMessage(ENOENT)); }

std::string CannotUse(const std::filesystem::path& file, std::string_view reason) {
    return Printable(file) + ": " + Printable(Utf8ToU16(reason));
}

std::string NotAnInput(const std::filesystem::path& input, Takes takes) {
    switch (takes) {
    case Takes::Images: return Printable(input) + ": not a disk image (*.img)";
    case Takes::ImagesAndDocuments:
        return Printable(input) + ": not a disk image (*.img) nor a document file (*.wp1 or no extension)";
    case Takes::ImagesAndFolders: return Printable(input) + ": not a disk image (*.img) nor a folder";
    case Takes::Everything:
        return Printable(input) + ": not a disk image (*.img), a document file (*.wp1 or no extension) nor a folder";
    }
    // Reached only for a value outside the enum; the path alone still makes a message.
    return Printable(input);
}

std::string NotAWp1Disk(const std::filesystem::path& image, const DiskVerdict& verdict, bool anyImageGiven) {
    // The --any-image hint is left out when the option was given already or when the verdict marks
    // the image empty.
    return Printable(image) + ": " + verdict.Text() +
           (anyImageGiven || verdict.empty ? "" : "; give --any-image to read it all the same");
}

std::string NoDocumentNamed(const std::filesystem::path& image, std::u16string_view name) {
    return Printable(image) + ": no document named \"" + Printable(name) + "\"";
}

std::string NotReplaced(const std::filesystem::path& file) {
    return Printable(file) + ": exists; not replaced (give --overwrite to replace it)";
}

std::string ExistsAlready(const std::filesystem::path& file) {
    return Printable(file) + ": exists already; choose another name";
}

std::string Counted(std::size_t n, std::string_view one, std::string_view many) {
    // Picks the noun by n: 1 gives "1 block", while 0 and 3 give "0 blocks" and "3 blocks".
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace wp1::cli
