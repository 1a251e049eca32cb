/*
 * Lists a folder's .img files and sorts them so that runs of digits in their names compare by
 * value. ImagesInFolder gathers the files through the platform folder listing and sorts them with
 * NaturalLess. NaturalLess compares only the file-name part of each path.
 */
#include "image/ImageFiles.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <system_error>

#include "base/Platform.h"
#include "image/DiskImage.h"

namespace wp1 {
namespace fs = std::filesystem;

bool NaturalLess(const fs::path& a, const fs::path& b) {
    const std::string x = a.filename().string(), y = b.filename().string();
    std::size_t i = 0, j = 0;
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    // Walks both names in step. Where both hold a digit, the whole digit runs are compared as
    // numbers. For d2 against d10, the run 2 is shorter than 10 once leading zeros go, so d2 comes
    // first.
    while (i < x.size() && j < y.size()) {
        if (digit(x[i]) && digit(y[j])) {
            std::size_t i2 = i, j2 = j;
            while (i2 < x.size() && digit(x[i2])) ++i2;
            while (j2 < y.size() && digit(y[j2])) ++j2;
            std::string_view nx(x.data() + i, i2 - i), ny(y.data() + j, j2 - j);
            const auto strip = [](std::string_view s) {
                while (s.size() > 1 && s.front() == '0') s.remove_prefix(1);
                return s;
            };
            const std::string_view sx = strip(nx), sy = strip(ny);
            if (sx.size() != sy.size()) return sx.size() < sy.size();
            if (sx != sy) return sx < sy;
            // Equal values with different padding: d7 comes before d07 because its run is shorter.
            if (nx.size() != ny.size()) return nx.size() < ny.size();  // fewer leading zeros first
            i = i2;
            j = j2;
            continue;
        }
        // Outside digit runs, bytes compare as unsigned, so bytes above 127 sort after ASCII.
        if (x[i] != y[j]) return static_cast<unsigned char>(x[i]) < static_cast<unsigned char>(y[j]);
        ++i;
        ++j;
    }
    // When one name ran out first, the one with less left (the prefix) comes first. Otherwise the
    // names are identical, and x < y gives false.
    if (x.size() - i != y.size() - j) return x.size() - i < y.size() - j;
    return x < y;
}

std::vector<fs::path> ImagesInFolder(const fs::path& folder) {
    std::vector<fs::path> images;
    // Listed by the system at any path length (a folder deeper than 260
    // characters on Windows); the images are named under the folder as given.
    for (const platform::FolderEntry& e : platform::ListFolder(folder))
        if (e.file && HasExtension(e.name, ".img")) images.push_back(folder / e.name);
    // Sorting looks only at file names; every path here is folder / name, so the folders match
    // anyway.
    std::sort(images.begin(), images.end(), NaturalLess);
    return images;
}

}  // namespace wp1
