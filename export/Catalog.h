// A catalogue of a shelf of disk images: one row per document of every image,
// with its size, layout, first line of text, how well it could be read and a
// hash of its text stream, so that the same letter saved on two disks shows
// as the same. Read and converted in memory, one image per task on a few
// threads; nothing is written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/Outcome.h"
#include "export/Search.h"

namespace wp1 {

// How much of a document could be read.
enum class ReadVerdict { Whole, Damaged, Unreadable };

// "whole", "damaged", "unreadable".
const char* ReadVerdictName(ReadVerdict verdict);

// A stable hash of a text stream (64-bit FNV-1a), as 16 lower-case hex digits:
// the same bytes give the same hash on every machine and in every run.
std::string TextStreamHash(std::span<const std::uint8_t> stream);

struct CatalogRow {
    std::filesystem::path image;
    std::optional<std::size_t> slot;  // none: the image itself could not be used
    std::u16string name;              // as listed, blanks trimmed
    std::size_t blocks = 0;
    std::size_t bytes = 0;
    unsigned pages = 0;               // the pages the text is printed on
    unsigned lines = 0;               // "sum lines" of the layout panel
    unsigned pitch = 0;               // characters per inch
    std::u16string paper;
    std::u16string firstLine;         // the first line of text with more than blanks, trimmed
    ReadVerdict verdict = ReadVerdict::Whole;
    std::string hash;                 // of the text stream; "" when nothing was read
    std::vector<std::u16string> problems;  // what is wrong, one sentence each
};

// The rows of one image read: one per document, or a single row without a
// slot when the image could not be used at all. Problems of the image as a
// whole (a short directory, entries left out) are in imageProblems.
std::vector<CatalogRow> CatalogRows(const ImageText& text, std::vector<std::u16string>* imageProblems = nullptr);

struct CatalogImage {
    std::filesystem::path image;
    std::vector<std::u16string> problems;  // of the image as a whole
    std::vector<CatalogRow> rows;
};

// Reads the images, one per task on up to `threads` threads (0: one per
// hardware thread). imageDone hears of each image in list order; cancelled is
// asked between images. Returns the images done, in list order.
std::vector<CatalogImage> MakeCatalog(const std::vector<std::filesystem::path>& images, const ReadOptions& options,
                                      const std::function<void(const CatalogImage&)>& imageDone = {},
                                      const std::function<bool()>& cancelled = {}, unsigned threads = 0);

}  // namespace wp1
