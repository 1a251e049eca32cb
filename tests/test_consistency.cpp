// Every command reports a document's lines and pages from the one typed page:
// the lines check names for a damaged block are the lines whose text changes
// when that block's bytes change, a loss stands on the line where the text
// stops or joins, and grep's and the catalogue's pages are the page's.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/wbasic.h"
#include "convert/DiskCheck.h"
#include "convert/DocumentConversion.h"
#include "export/SaveText.h"
#include "export/Search.h"
#include "image/DamageMap.h"
#include "image/DiskImage.h"
#include "image/Document.h"
#include "support/DocumentBuilder.h"
#include "support/ImageBuilder.h"
#include "support/SampleDocument.h"
#include "support/StreamBuilder.h"

namespace wp1 {
namespace {

using test::DocumentBuilder;
using test::ImageBuilder;
using test::StreamBuilder;

// A letter over five blocks: right-aligned and centred lines, soft breaks,
// bold, a page break and decimal tabs.
std::vector<std::uint8_t> LongLetter() {
    StreamBuilder s;
    s.Format(10, 70, 24, 1, 0, {20, 40});
    s.Right().Spaces(30).Text(u"Hamburg, 3. M\u00E4rz 1991").ParagraphEnd();
    for (int paragraph = 0; paragraph < 12; ++paragraph) {
        s.LineStart().ParagraphEnd();
        if (paragraph % 4 == 0) s.Centre().Spaces(20).BoldOn().Text(u"Abschnitt").BoldOff().Spaces(20).ParagraphEnd();
        s.LineStart();
        for (int line = 0; line < 4; ++line)
            s.Text(u"Zeile " + U16(std::to_string(paragraph * 4 + line)) + u" eines langen Absatzes mit Text").SoftBreak();
        s.Text(u"Ende").ParagraphEnd();
        if (paragraph == 6) s.PageBreak();
    }
    s.LineStart().Text(u"Betrag").Byte(0x01).Text(u"12,50").ParagraphEnd();
    return DocumentBuilder().Page(3, 3, 2, 2, 40).Stream(s.End().Data()).Build();
}

struct Disk {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

std::vector<Disk> Disks() {
    std::vector<Disk> disks;
    ImageBuilder img;
    img.AddDocument(u"LANG", LongLetter());
    img.EndDirectory();
    disks.push_back({"generated", img.Build()});
    for (const char* sample : {"deutsch.img", "english.img"})
        disks.push_back({sample, test::ReadFile(test::SamplesFolder() / sample)});
    return disks;
}

// The lines of show --text: header line, text, footer line.
std::vector<std::u16string> ShownText(const Document& document) {
    return TextSaveLines(ConvertDocument(document, ConversionOptions{}, false).page, false);
}

// Letters and digits are plain characters of text, but for F (written as an
// escape) and the bytes of a code's operands.
bool IsLetterOrDigit(std::uint8_t b) {
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z' && b != 'F') || (b >= '0' && b <= '9');
}

TEST(Consistency, CheckNamesTheLinesAChangedByteOfTheBlockChanges) {
    std::size_t tried = 0;
    for (const Disk& disk : Disks()) {
        const DiskImage image(disk.bytes);
        for (const DocumentRow& row : image.Rows()) {
            if (row.kind != RowKind::Document) continue;
            const ImageDocument doc = ReadImageDocument(image, *row.slot);
            const DocumentConversion c = ConvertDocument(doc.document, ConversionOptions{}, false);
            const std::vector<std::u16string> before = ShownText(doc.document);
            const std::size_t headerLines = c.page.header.lines.size();
            for (const BlockPlace& block : MapDocumentDamage(image, doc, SectorFacts{}).blocks) {
                if (block.streamBegin == block.streamEnd || block.afterText) continue;
                const std::string what = disk.name + " " + U16ToUtf8(doc.name) + " block " + std::to_string(block.block);
                // check names the lines of the block, a sector of it marked bad.
                SectorFacts facts;
                facts.readerLog = true;
                facts.Mark(block.sector, SectorState::Bad);
                const ImageCheck check = CheckImage(image, facts);
                const auto named = std::find_if(check.documents.begin(), check.documents.end(),
                                                [&](const DocumentCheck& d) { return d.read.slot == *row.slot; });
                ASSERT_NE(named, check.documents.end()) << what;
                const std::optional<LineRange> lines = named->LinesOf(block.block);
                ASSERT_TRUE(lines) << what;
                // The first and the last character of text the block holds:
                // each changed alone changes its line, and no other.
                const auto change = [&](std::size_t from, int step) -> std::optional<std::size_t> {
                    const std::vector<std::uint8_t>& stream = doc.document.textStream;
                    for (std::size_t at = from; at >= block.streamBegin && at < block.streamEnd; at += step) {
                        if (!IsLetterOrDigit(stream[at])) continue;
                        Document changed = doc.document;
                        changed.textStream[at] = stream[at] == 'x' ? 'y' : 'x';
                        const std::vector<std::u16string> after = ShownText(changed);
                        EXPECT_EQ(after.size(), before.size()) << what;
                        std::vector<std::size_t> differ;
                        for (std::size_t i = 0; i < std::min(after.size(), before.size()); ++i)
                            if (after[i] != before[i]) differ.push_back(i - headerLines + 1);
                        // A byte of a code's operand (a format record's
                        // margin) changes no text: the next one is taken.
                        if (differ.empty()) continue;
                        EXPECT_EQ(differ.size(), 1u) << what << " byte " << at;
                        ++tried;
                        return differ.front();
                    }
                    return std::nullopt;
                };
                if (const auto first = change(block.streamBegin, 1)) {
                    EXPECT_GE(*first, lines->first) << what;
                    // No character of text before it in the block: the block's first line is its line.
                    const auto last = change(block.streamEnd - 1, -1);
                    ASSERT_TRUE(last) << what;
                    EXPECT_LE(*last, lines->last) << what;
                    // The lines between are the block's own, every one of them:
                    // the range is as narrow as the text it holds.
                    const std::optional<LineRange> ofText = LinesOfStreamRange(c, block.streamBegin, block.streamEnd);
                    ASSERT_TRUE(ofText) << what;
                    EXPECT_EQ(ofText->first, lines->first) << what;
                    EXPECT_EQ(ofText->last, lines->last) << what;
                }
            }
        }
    }
    EXPECT_GT(tried, 40u);
}

// Blocks the image lacks: check's lines for a missing block, the loss in the
// page and the first line that is not as the whole document has it are one
// and the same.
TEST(Consistency, AMissingBlockStandsOnTheLineWhereTheTextJoins) {
    ImageBuilder img(24);  // blocks 14 to 24 fit
    const std::size_t slot = img.AddDocument(u"LANG", LongLetter());
    img.EndDirectory();
    const std::vector<std::uint8_t> whole = img.Build();
    const DiskImage wholeImage(whole);
    const ImageDocument complete = ReadImageDocument(wholeImage, slot);
    const std::vector<std::u16string> full = ShownText(complete.document);
    const std::uint16_t start = img.StartBlockOf(slot);
    for (const std::uint16_t lost : {static_cast<std::uint16_t>(start + 2), static_cast<std::uint16_t>(start + 3)}) {
        // The block's link leads past the image: the block and all after it
        // are missing.
        ImageBuilder cut = img;
        cut.SetLink(static_cast<std::uint16_t>(lost - 1), 600);
        const DiskImage image(cut.Build());
        const ImageDocument doc = ReadImageDocument(image, slot);
        const DocumentConversion c = ConvertDocument(doc.document, ConversionOptions{}, false, &doc.read);
        const auto loss = std::find_if(c.page.losses.begin(), c.page.losses.end(),
                                       [](const Loss& l) { return l.kind == LossKind::MissingBlocks; });
        ASSERT_NE(loss, c.page.losses.end()) << lost;
        const std::vector<std::u16string> shown = ShownText(doc.document);
        const std::size_t headerLines = c.page.header.lines.size();
        std::size_t firstDifferent = 0;
        while (firstDifferent < shown.size() && firstDifferent < full.size() &&
               shown[firstDifferent] == full[firstDifferent])
            ++firstDifferent;
        EXPECT_EQ(loss->line, firstDifferent - headerLines) << lost;
        const ImageCheck check = CheckImage(image, SectorFacts{});
        const DocumentCheck& d = check.documents.at(0);
        const std::optional<LineRange> lines = d.LinesOf(600);
        ASSERT_TRUE(lines) << lost;
        EXPECT_EQ(lines->first, loss->line + 1) << lost;
    }
}

// grep's page and number of every text line, and the catalogue's pages, are
// the typed page's.
TEST(Consistency, GrepAndCatalogueTakeThePagesOfTheTypedPage) {
    for (const Disk& disk : Disks()) {
        const DiskImage image(disk.bytes);
        const ImageText text = ReadImageText(image, disk.name, ReadOptions{});
        for (const DocumentText& d : text.documents) {
            const ImageDocument doc = ReadImageDocument(image, d.slot);
            const DocumentConversion c = ConvertDocument(doc.document, ConversionOptions{}, false);
            EXPECT_EQ(d.pages, c.page.pages) << disk.name << " " << U16ToUtf8(d.name);
            std::size_t i = 0;
            for (const DocumentLine& line : d.lines) {
                if (line.place != LinePlace::Text) continue;
                ASSERT_LT(i, c.page.text.lines.size());
                EXPECT_EQ(line.page, c.page.text.lines[i].page) << disk.name << " " << U16ToUtf8(d.name) << " " << i;
                EXPECT_EQ(line.number, c.page.text.lines[i].number) << disk.name << " " << U16ToUtf8(d.name) << " " << i;
                ++i;
            }
            EXPECT_EQ(i, c.page.text.lines.size());
        }
    }
}

}  // namespace
}  // namespace wp1
