#include "image/DiskImage.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "base/Cp1252.h"
#include "image/ByteReader.h"
#include "base/FileIo.h"

namespace wp1 {

TDirEntry TDirectory::Entry(std::size_t slot) const {
    TDirEntry e;
    if (slot >= kSlotCount) return e;
    const ByteReader r(bytes);
    const std::size_t at = slot * kEntrySize;
    if (auto name = r.Bytes(at, 8)) std::copy(name->begin(), name->end(), e.name.begin());
    e.hidden = r.U8(at + 8).value_or(0);
    e.startBlock = r.U16BE(at + 9).value_or(0);
    return e;
}

std::uint16_t TDirectory::Link(std::uint16_t n) const {
    // The link of block n sits at 2046 + 2n; block 640's place is never consulted.
    if (n < 1 || n >= kChainLimit) return 0;
    return ByteReader(bytes).U16BE(kBlockMapOffset - 2 + 2 * std::size_t{n}).value_or(0);
}

namespace {

DocumentRow RowForEntry(const TDirEntry& e, std::size_t slot) {
    switch (e.Status()) {
    case kStatusSystem: return {u"*sysfile", RowKind::SysFile, slot};
    case kStatusDeleted: return {u"*deleted", RowKind::Deleted, slot};
    default: break;
    }
    if (e.hidden == 1) return {u"*hidden", RowKind::Hidden, slot};
    const std::string_view raw(reinterpret_cast<const char*>(e.name.data()), e.name.size());
    return {DecodeCp1252(raw), RowKind::Document, slot};
}

}  // namespace

std::vector<DocumentRow> ListDirectory(const TDirectory& dir) {
    std::vector<DocumentRow> rows;
    for (std::size_t slot = 0; slot < kListedSlots; ++slot) {
        const TDirEntry e = dir.Entry(slot);
        if (e.Status() == kStatusEnd) break;
        if (e.Status() == kStatusEmpty) continue;
        rows.push_back(RowForEntry(e, slot));
    }
    if (rows.empty()) rows.push_back({u"*image error!", RowKind::ImageError, std::nullopt});
    return rows;
}

const char* RowKindName(RowKind kind) {
    switch (kind) {
    case RowKind::Document: return "document";
    case RowKind::SysFile: return "sysfile";
    case RowKind::Deleted: return "deleted";
    case RowKind::Hidden: return "hidden";
    case RowKind::ImageError: return "error";
    }
    return "error";
}

Chain ChainWalk(const TDirectory& dir, std::size_t slot) {
    Chain chain;
    std::array<bool, kChainLimit> taken{};
    std::uint16_t n = dir.Entry(slot).startBlock;
    while (n != 0 && n < kChainLimit) {
        if (taken[n]) {
            chain.cycle = true;
            break;
        }
        taken[n] = true;
        chain.blocks.push_back(n);
        n = dir.Link(n);
    }
    return chain;
}

DirectoryRead ReadDirectory(const std::filesystem::path& image, TDirectory& dir) {
    DirectoryRead result;
    const FileRead read = ReadFilePrefix(image, kDirectorySize);
    result.opened = read.opened;
    if (!read.opened) {
        result.error = read.message;
        return result;
    }
    std::copy(read.bytes.begin(), read.bytes.end(), dir.bytes.begin());
    result.bytesRead = read.bytes.size();
    if (!read.message.empty())
        result.error = read.message;
    else if (result.bytesRead < kDirectorySize)
        result.error = "The file ends after " + std::to_string(result.bytesRead) + " of " +
                       std::to_string(kDirectorySize) + " directory bytes";
    return result;
}

std::string FileExtension(const std::filesystem::path& file) {
    const std::u8string name = file.filename().u8string();
    const auto dot = name.rfind(u8'.');
    if (dot == std::u8string::npos) return {};
    return std::string(name.begin() + static_cast<std::ptrdiff_t>(dot), name.end());
}

bool HasExtension(const std::filesystem::path& file, std::string_view ext) {
    const std::string own = FileExtension(file);
    return own.size() == ext.size() &&
           std::equal(own.begin(), own.end(), ext.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

}  // namespace wp1
