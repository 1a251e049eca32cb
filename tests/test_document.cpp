/*
 * Checks how a document file's bytes are read: a fixed header with its fields at set offsets, a
 * 20-byte tab area that yields up to ten tab stops and the first text bytes, and a text stream
 * that ends at the first 0x0B 0xFF pair or at the file end. ParseDocument works on bytes in
 * memory, while LoadDocumentFile reads a file first and reports a failure in its error text.
 * MakeLayoutSummary derives the lines per page, the paper name and page counts from a header.
 * DocumentBuilder assembles test files, and HeaderOf copies their first bytes into a TDocHeader.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "image/DocHeader.h"
#include "image/Document.h"
#include "support/DocumentBuilder.h"
#include "support/ScratchDir.h"
#include "support/ImageBuilder.h"
#include "support/StreamBuilder.h"

namespace wp1 {
namespace {

using test::DocumentBuilder;
using test::StreamBuilder;
using Bytes = std::vector<std::uint8_t>;

// Copies at most kHeaderSize bytes, so a file shorter than the header fills only its front part.
TDocHeader HeaderOf(const Bytes& file) {
    TDocHeader h;
    std::copy_n(file.begin(), std::min(file.size(), kHeaderSize), h.bytes.begin());
    return h;
}

// A header whose tab area (offsets 447..466) is the given bytes.
TDocHeader WithTabArea(const Bytes& area) {
    // Writes the area's bytes starting at hdr::TabArea and leaves every other header byte as
    // default-constructed.
    TDocHeader h;
    std::copy(area.begin(), area.end(), h.bytes.begin() + hdr::TabArea);
    return h;
}

// Gives each test a scratch folder named after the test, so tests that write files do not share
// them.
class DocumentFile : public ::testing::Test {
protected:
    // Writes the bytes under the scratch folder and returns the full path for LoadDocumentFile.
    std::filesystem::path Write(const std::string& name, const Bytes& bytes) {
        test::WriteFile(dir / name, bytes);
        return dir / name;
    }
    test::ScratchDir scratch{"doc_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
    // Binds to the path that scratch owns, so scratch must stay declared above it and be
    // constructed first.
    const std::filesystem::path& dir = scratch.Path();
};

TEST(DocHeader, FieldsAtTheirOffsets) {
    // Page takes the top and bottom margins, the top and bottom spacing and the text lines, in the
    // order the checks below read them back.
    const Bytes file = DocumentBuilder()
                           .Page(3, 4, 2, 1, 58)
                           .HeaderLine({0x41}, {0x42})
                           .Columns(10, 70, 20, 2, 1)
                           .Build();
    const TDocHeader h = HeaderOf(file);
    EXPECT_EQ(h.MarginTop(), 3);
    EXPECT_EQ(h.MarginBottom(), 4);
    EXPECT_EQ(h.SpaceTop(), 2);
    EXPECT_EQ(h.SpaceBottom(), 1);
    EXPECT_EQ(h.TextLines(), 58);
    // The mark is read little-endian: byte 10 holds the low byte 0xF0.
    EXPECT_EQ(h.HeaderMark(), 0xF1F0);
    EXPECT_EQ(h.bytes[10], 0xF0);
    EXPECT_EQ(h.HeaderPrefix()[0], 0x41);
    EXPECT_EQ(h.HeaderText()[0], 0x42);
    // Only a header line was built, so no footer line is reported.
    EXPECT_FALSE(h.HasFooterLine());
    EXPECT_EQ(h.LeftColumn(), 10);
    EXPECT_EQ(h.RightColumn(), 70);
    EXPECT_EQ(h.WidthCode(), 20);
    EXPECT_EQ(h.SpacingCode(), 2);
    EXPECT_EQ(h.JustifyCode(), 1);
    // Without explicit tab stops, the builder's tab area starts with the 0xF2 end marker.
    EXPECT_EQ(h.TabArea()[0], 0xF2);
}

TEST(TabArea, Cases) {
    struct Case {
        const char* what;
        Bytes area;
        std::vector<std::uint16_t> slots;  // slots 1..10 afterwards (previous values 99)
        Bytes text;                        // start of the text buffer
    };
    // Slots start at 99, so each case shows which slots ParseTabArea clears and which it keeps.
    const std::vector<std::uint16_t> old(10, 99);
    Bytes tail19(19);
    for (std::size_t i = 0; i < 19; ++i) tail19[i] = static_cast<std::uint8_t>(0x41 + i);
    Bytes noTabs{0xF2};
    noTabs.insert(noTabs.end(), tail19.begin(), tail19.end());
    // Pairs are read little-endian into slots 1..10 until a 0xF2. The end is looked for at each
    // pair's first byte and at every second byte except the first pair's. The slot after the last
    // stop is set to 0, and the text is every area byte after the 0xF2. In case three, the 0xF2 at
    // byte 3 ends the area, so 0x14 is lost, slot 2 becomes 0 and the text is 0x43 plus the 15
    // zeros left of the 20 bytes.
    const Case cases[] = {
        {"no tab stops: slot 1 cleared, 2..10 kept, text from 448", noTabs,
         {0, 99, 99, 99, 99, 99, 99, 99, 99, 99}, tail19},
        {"two stops then F2", {0x0A, 0x00, 0x14, 0x00, 0xF2, 0x41, 0x42},
         {10, 20, 0, 99, 99, 99, 99, 99, 99, 99}, {0x41, 0x42, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"F2 as a pair's second byte drops its first byte", {0x0A, 0x00, 0x14, 0xF2, 0x43},
         {10, 0, 99, 99, 99, 99, 99, 99, 99, 99}, {0x43, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"the first pair's second byte is never the end", {0x05, 0xF2, 0xF2, 0x44},
         {0xF205, 0, 99, 99, 99, 99, 99, 99, 99, 99}, {0x44, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"ten stops and no end: empty text",
         {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0, 10, 0},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {}},
    };
    for (const auto& c : cases) {
        // Slot 0 is not used, so the array holds 11 entries and the stops sit at indexes 1 to 10.
        std::array<std::uint16_t, 11> tabs{};
        std::copy(old.begin(), old.end(), tabs.begin() + 1);
        // Besides filling tabs, ParseTabArea returns the text bytes that follow the end marker.
        const Bytes text = ParseTabArea(WithTabArea(c.area), tabs);
        EXPECT_EQ(std::vector<std::uint16_t>(tabs.begin() + 1, tabs.end()), c.slots) << c.what;
        EXPECT_EQ(text, c.text) << c.what;
    }
}

TEST_F(DocumentFile, StreamStopsAtTheEndMarkAndKeepsALoneFF) {
    // The 467 zero bytes are a complete header whose tab area holds ten zero pairs and no 0xF2, so
    // it adds no text and the stream is only the tail.
    Bytes file(467, 0);
    const Bytes tail{0x41, 0xFF, 0x42, 0x0C, 0xFF, 0x0B, 0xFF, 0x43};
    file.insert(file.end(), tail.begin(), tail.end());
    const Document d = ParseDocument(file);
    EXPECT_EQ(d.streamEnd, StreamRead::EndMark);
    // The stream keeps the 0x0B 0xFF that ends it and drops 0x43 after it. The 0xFF after 0x41 and
    // the 0xFF after 0x0C do not end it.
    EXPECT_EQ(d.textStream, (Bytes{0x41, 0xFF, 0x42, 0x0C, 0xFF, 0x0B, 0xFF}));
}

// A stream read in pieces: the 0x0B of the end mark may end one piece and its
// 0xFF begin the next, and an empty piece changes nothing.
TEST(EndMark, FoundAcrossPieces) {
    struct Case {
        const char* what;
        std::vector<Bytes> pieces;
        Bytes text;      // the buffer after the last piece read
        int endsAt;      // the piece that completed the mark, -1 for none
    };
    // afterVt carries across calls whether the last byte appended was 0x0B, so a mark split
    // between pieces is still found. An empty piece leaves it as it was, and a byte other than
    // 0xFF after the 0x0B clears it, as in the last case.
    const Case cases[] = {
        {"mark split", {{0x41, 0x0B}, {0xFF, 0x42}}, {0x41, 0x0B, 0xFF}, 1},
        {"empty piece between", {{0x0B}, {}, {0xFF}}, {0x0B, 0xFF}, 2},
        {"lone FF at a piece start", {{0x41}, {0xFF, 0x42}}, {0x41, 0xFF, 0x42}, -1},
        {"lone FF first, mark later", {{0xFF, 0x0B, 0xFF, 0x43}}, {0xFF, 0x0B, 0xFF}, 0},
        {"0x0B not last", {{0x0B, 0x41}, {0xFF}}, {0x0B, 0x41, 0xFF}, -1},
    };
    for (const Case& c : cases) {
        Bytes buffer;
        bool afterVt = false;
        int endsAt = -1;
        // Reading stops with the piece that completed the mark, so bytes after the mark in that
        // piece, and any later pieces, never reach the buffer.
        for (std::size_t i = 0; i < c.pieces.size() && endsAt < 0; ++i)
            if (AppendUntilEndMark(c.pieces[i], buffer, afterVt)) endsAt = static_cast<int>(i);
        EXPECT_EQ(buffer, c.text) << c.what;
        EXPECT_EQ(endsAt, c.endsAt) << c.what;
    }
}

TEST_F(DocumentFile, StreamWithoutEndMarkRunsToTheFileEnd) {
    // With no 0x0B 0xFF pair, the stream ends at the last byte of the file, and a trailing 0x0B is
    // kept as text.
    Bytes file(467, 0);
    file.push_back(0x41);
    file.push_back(0x0B);
    const Document d = ParseDocument(file);
    EXPECT_EQ(d.streamEnd, StreamRead::FileEnd);
    EXPECT_EQ(d.textStream, (Bytes{0x41, 0x0B}));
}

TEST_F(DocumentFile, FileOfExactly467BytesGivesTheTabAreaTextAndOneZero) {
    // The builder places the stream bytes in the 19 bytes after the tab area's 0xF2. Nothing
    // follows offset 466, so streamEnd is Empty, and the text is those 19 bytes plus one appended
    // 0, 20 bytes in all.
    const Bytes file = DocumentBuilder().Stream({0x41, 0x42}).Build();
    ASSERT_EQ(file.size(), 467u);
    const LoadedDocument loaded = LoadDocumentFile(Write("c.wp1", file));
    ASSERT_TRUE(loaded.document);
    EXPECT_TRUE(loaded.document->HeaderComplete());
    EXPECT_EQ(loaded.document->streamEnd, StreamRead::Empty);
    const Bytes& stream = loaded.document->textStream;
    ASSERT_EQ(stream.size(), 20u);  // the 19 bytes after the tab area, then one 0
    EXPECT_EQ(stream[0], 0x41);
    EXPECT_EQ(stream.back(), 0);
}

TEST_F(DocumentFile, AShortHeaderHoldsItsOwnBytesAndZeros) {
    // Only 100 of the header's bytes are present: headerBytes records that count, and the header
    // is not complete.
    const Document d = ParseDocument(Bytes(100, 0x07));
    EXPECT_FALSE(d.HeaderComplete());
    EXPECT_EQ(d.headerBytes, 100u);
    EXPECT_EQ(d.header.bytes[99], 0x07);
    // Header bytes past those read are zero.
    EXPECT_EQ(d.header.bytes[300], 0x00);  // nothing of an earlier document
    // A missing file gives no document, and the error text names the file together with the
    // system's message.
    const LoadedDocument none = LoadDocumentFile(dir / "none.wp1");
    EXPECT_FALSE(none.document);
    EXPECT_NE(none.error.find("none.wp1: No such file or directory"), std::string::npos);
}

TEST(LayoutSummary, TotalsPaperNamesAndText) {
    struct Case {
        std::uint8_t mt, mb, st, sb, lines;
        bool head, foot;
        unsigned total;
        const char16_t* paper;
    };
    // The total is the sum of margins, spacing and text lines, plus one each for a header line and
    // a footer line: 3+3+2+2+58 = 68, plus 2 gives 70. The sum is kept in 8 bits, so
    // 100+100+60+6+60 = 326 becomes 326 − 256 = 70. A paper name is given only for totals 35, 60,
    // 66, 70 and 85, and any other total shows "Format: own".
    const Case cases[] = {
        {3, 3, 2, 2, 58, true, true, 70, u"DIN A4"},
        {3, 3, 2, 2, 58, false, false, 68, u"Format: own"},
        {100, 100, 60, 6, 60, false, false, 70, u"DIN A4"},  // 326 wraps to 70
        {0, 0, 0, 0, 35, false, false, 35, u"DIN A5"},
        {0, 0, 0, 0, 60, false, false, 60, u"DIN B5"},
        {0, 0, 0, 0, 66, false, false, 66, u"predefined"},
        {0, 0, 0, 0, 84, true, false, 85, u"DIN B4"},
    };
    for (const auto& c : cases) {
        DocumentBuilder d;
        d.Page(c.mt, c.mb, c.st, c.sb, c.lines);
        if (c.head) d.HeaderLine({});
        if (c.foot) d.FooterLine({});
        // The arguments after the header are one screen line and 10 characters per inch.
        const LayoutSummary s = MakeLayoutSummary(HeaderOf(d.Build()), 1, 10);
        EXPECT_EQ(s.linesPerPage, c.total);
        EXPECT_EQ(s.paperName, c.paper);
    }
    const LayoutSummary s =
        MakeLayoutSummary(HeaderOf(DocumentBuilder().Page(3, 3, 2, 2, 58).HeaderLine({}).FooterLine({}).Build()), 1, 12);
    // The summary's lines are separated by single CR characters. With one screen line, the page
    // and line counts come out as 0.
    EXPECT_EQ(s.text, u"DIN A4\r\rlines/page: 70\rtext area: 58\r\rCPI 12\rpages: 0\rsum lines: 0");
}

TEST(LayoutSummary, PagesRoundUpAndAZeroTextAreaIsOnePage) {
    // The second argument is the screen line count, and sumLines is one less than it, bottoming
    // out at 0.
    const auto pages = [](std::uint8_t textLines, std::size_t screenLines) {
        return MakeLayoutSummary(HeaderOf(DocumentBuilder().Page(0, 0, 0, 0, textLines).Build()), screenLines, 10);
    };
    // The page count is sumLines divided by the text area, rounded up: 24 / 12 = 2 and 25 / 12
    // gives 3.
    EXPECT_EQ(pages(12, 25).sumLines, 24u);
    EXPECT_EQ(pages(12, 25).pages, 2u);
    EXPECT_EQ(pages(12, 26).sumLines, 25u);
    EXPECT_EQ(pages(12, 26).pages, 3u);
    // A text area of 0 counts as one page whenever there are lines at all, and as 0 pages when
    // sumLines is 0.
    EXPECT_EQ(pages(0, 26).pages, 1u);  // no division by zero
    EXPECT_EQ(pages(0, 1).pages, 0u);
    EXPECT_EQ(pages(12, 0).sumLines, 0u);
}

}  // namespace
}  // namespace wp1
