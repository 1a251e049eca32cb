// The check of a disk image down to the line: for each document, the blocks of
// its chain, what is missing or damaged among them (from the image and from
// the reader's log), the corrupt-text runs its conversion met, and the lines
// of the converted text that come from damaged blocks, counted as the screen's
// line-number gutter counts them (from 1).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/SectorFacts.h"
#include "convert/DocumentConversion.h"
#include "image/DamageMap.h"
#include "image/DiskImage.h"
#include "image/Document.h"
#include "image/ImageDocuments.h"

namespace wp1 {

enum class DocumentHealth { Whole, Damaged, Unreadable };

// "whole", "damaged", "unreadable".
const char* HealthName(DocumentHealth h);

struct DamagedBlock {
    BlockPlace place;
    std::optional<LineRange> lines;  // none when no line shows its bytes
};

struct DocumentCheck {
    ImageDocument read;
    DocumentDamageMap map;
    DocumentConversion conversion;
    std::vector<DamagedBlock> damaged;          // in chain order
    std::vector<std::u16string> corruptRuns;    // "Skip#n: len chars" of each run
    DocumentHealth health = DocumentHealth::Whole;

    // The lines a block of the chain shows; none when it shows none (or is
    // not in the chain).
    std::optional<LineRange> LinesOf(std::uint16_t block) const;
    // "BRIEF: lines 14-19 from bad sector 3.7; ..." - the name and what is
    // wrong, shortly; the name alone for a whole document.
    std::u16string Brief() const;
};

struct ImageCheck {
    DiskVerdict verdict;
    bool sectorLog = false;                  // a reader's log gave sector facts
    std::vector<BlockPlace> directoryDamage; // directory blocks on marked sectors or missing
    std::vector<DocumentCheck> documents;    // the listed documents (hidden ones too), in slot order
    std::vector<LeftOutEntry> leftOut;       // entries that cannot be followed

    bool AllWhole() const;
    // "12 documents: 10 whole, 1 damaged (BRIEF: lines 14-19 from bad sector
    // 3.7), 1 unreadable"
    std::u16string Summary() const;
};

ImageCheck CheckImage(const DiskImage& image, const SectorFacts& facts, const ConversionOptions& options = {});

// The lines of the text as the gutter numbers them, with their pages:
// "14-19", "14" for one line, "p2:3-5" on the second page (see LineSpanText).
std::string LineRangeText(const DocumentConversion& conversion, const LineRange& r);
// "lines 14-19", or "line 14" for one line (with the page as above).
std::string LinesText(const DocumentConversion& conversion, const LineRange& r);

}  // namespace wp1
