#include "image/DamageMap.h"

#include <algorithm>

namespace wp1 {

std::string BlockPlace::Why() const {
    if (IsMarked(sectorState))
        return std::string(SectorStateName(sectorState)) + " sector " + sector.Text();
    if (pastEnd) return "block " + std::to_string(block) + " past the end of the image";
    if (partial) return "block " + std::to_string(block) + " cut off by the image's end";
    return {};
}

std::vector<BlockPlace> DocumentDamageMap::Damaged() const {
    std::vector<BlockPlace> out;
    std::copy_if(blocks.begin(), blocks.end(), std::back_inserter(out), [](const BlockPlace& b) { return b.Damaged(); });
    return out;
}

DocumentDamageMap MapDocumentDamage(const DiskImage& image, const ImageDocument& doc, const SectorFacts& facts) {
    const DiskGeometry& g = image.Geometry();
    const std::size_t imageSize = image.Bytes().size();
    // The text stream is the header's bytes after its tab area, then the file's
    // bytes after the header: one run of the document's bytes, from headStart on.
    std::array<std::uint16_t, 11> tabs{};
    const std::size_t headText = ParseTabArea(doc.document.header, tabs).size();
    const std::size_t headStart = kHeaderSize - std::min(headText, kHeaderSize);
    const std::size_t streamSize = doc.document.textStream.size();
    const auto toStream = [&](std::size_t fileOffset) {
        return std::min(fileOffset > headStart ? fileOffset - headStart : 0, streamSize);
    };

    DocumentDamageMap map;
    std::size_t at = 0;  // offset in the document's bytes
    for (const std::uint16_t n : doc.read.blocks) {
        BlockPlace p;
        p.block = n;
        p.sector = g.SectorOf(n);
        p.sectorState = facts.StateOf(p.sector);
        const std::uint64_t offset = g.BlockOffset(n);
        std::size_t got = 0;
        if (offset >= imageSize) {
            p.pastEnd = true;
        } else {
            got = std::min<std::size_t>(g.blockSize, imageSize - static_cast<std::size_t>(offset));
            p.partial = got < g.blockSize;
        }
        p.header = got > 0 && at < kHeaderSize;
        p.streamBegin = toStream(at);
        p.streamEnd = toStream(at + got);
        // The block starts past the text's end (its end mark included). A
        // text without its end mark was cut: a block past what was read held
        // its rest, and stands where it stops.
        p.afterText = at >= headStart + streamSize && doc.document.streamEnd == StreamRead::EndMark;
        at += got;
        map.blocks.push_back(p);
    }
    return map;
}

std::vector<BlockPlace> DirectoryDamage(const DiskImage& image, const SectorFacts& facts) {
    const DiskGeometry& g = image.Geometry();
    std::vector<BlockPlace> out;
    const std::size_t directoryBlocks = g.BlocksIn(g.directorySize);
    for (std::size_t i = 1; i <= directoryBlocks; ++i) {
        BlockPlace p;
        p.block = static_cast<std::uint16_t>(i);
        p.sector = g.SectorOf(p.block);
        p.sectorState = facts.StateOf(p.sector);
        const std::uint64_t offset = g.BlockOffset(p.block);
        p.pastEnd = offset >= image.Bytes().size();
        p.partial = !p.pastEnd && image.Bytes().size() - offset < g.blockSize;
        if (p.Damaged()) out.push_back(p);
    }
    return out;
}

std::vector<std::uint16_t> MarkedBlocks(const DiskGeometry& geometry, const SectorFacts& facts) {
    std::vector<std::uint16_t> out;
    for (const auto& [sector, state] : facts.marked)
        if (const std::uint16_t n = geometry.BlockAt(sector); n != 0 && IsMarked(state)) out.push_back(n);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace wp1
