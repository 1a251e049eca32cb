/*
 * Tests the low-level reading of a disk image: bounded byte reads, the directory listing built
 * from fixed slots, block chains followed through the big-endian link map, and how a short or
 * missing image file is reported. Two helpers cut a built image down to a TDirectory and pull the
 * text out of listing rows. Each test builds an image with ImageBuilder, feeds its directory to
 * the function under test and checks the rows, chains or notes that come back. A check of file
 * extensions closes the file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "base/wbasic.h"
#include "image/ByteReader.h"
#include "image/DiskImage.h"
#include "support/ImageBuilder.h"

namespace wp1 {
namespace {

using test::ImageBuilder;
using test::SlotName;

// Copies the first kDirectorySize bytes of the built image into a directory, or fewer if the image
// is shorter; bytes past that size are dropped.
TDirectory DirOf(const std::vector<std::uint8_t>& image) {
    TDirectory dir;
    std::copy_n(image.begin(), std::min(image.size(), kDirectorySize), dir.bytes.begin());
    return dir;
}

std::vector<std::u16string> Texts(const std::vector<DocumentRow>& rows) {
    std::vector<std::u16string> out;
    for (const auto& r : rows) out.push_back(r.text);
    return out;
}

TEST(ByteReader, ReadsInsideOnlyAndNamesTheByteOrder) {
    const std::uint8_t bytes[] = {0x12, 0x34, 0x56};
    const ByteReader r(bytes);
    EXPECT_EQ(r.U16BE(0), 0x1234);
    EXPECT_EQ(r.U16LE(0), 0x3412);
    EXPECT_EQ(r.U16BE(1), 0x3456);
    // A read reaching past the end gives an empty result: a 16-bit read at offset 2 needs bytes 2
    // and 3, and only byte 2 exists.
    EXPECT_FALSE(r.U16BE(2));
    EXPECT_FALSE(r.U8(3));
    EXPECT_FALSE(r.Bytes(1, 3));
    // An offset of SIZE_MAX plus 2 bytes must be refused, not wrapped round to a small sum that
    // would look in range.
    EXPECT_FALSE(r.Has(SIZE_MAX, 2));
    EXPECT_TRUE(r.Tail(5).empty());
}

TEST(Directory, ListsRowsInSlotOrderAndStopsAtTheEndSlot) {
    ImageBuilder img;
    img.AddDocument(u"BRIEF", {1});
    img.AddDeleted(u"OLD");
    img.AddSystem(u"SYS");
    img.AddDocument(u"SECRET", {2}, /*hidden=*/true);
    img.EndDirectory();
    img.AddDocument(u"AFTER", {3});  // behind the end slot: ignored
    const auto rows = ListDirectory(DirOf(img.Build()));
    // Names are padded with blanks to eight characters. Deleted, system and hidden entries show a
    // starred label instead of their names, and AFTER, written past the end slot, adds no row.
    EXPECT_EQ(Texts(rows), (std::vector<std::u16string>{u"BRIEF   ", u"*deleted", u"*sysfile", u"*hidden"}));
    // Slots 0 to 3 are all in use, so each row's slot equals its position.
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].slot, i);
    EXPECT_EQ(rows[0].kind, RowKind::Document);
    EXPECT_EQ(rows[3].kind, RowKind::Hidden);
}

TEST(Directory, DeletedWinsOverHiddenAndEmptySlotsAddNoRow) {
    ImageBuilder img;
    img.SetSlot(0, SlotName(u"A"), 0, 0);
    img.SetSlot(2, SlotName(u"B"), 0, 0);  // slot 1 empty
    std::vector<std::uint8_t> deleted = SlotName(u"X");
    // A first name byte of 0xE5 marks the entry deleted; the slot also carries flag 1, yet the row
    // reads *deleted.
    deleted[0] = 0xE5;
    img.SetSlot(3, deleted, 1, 0);
    const auto rows = ListDirectory(DirOf(img.Build()));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].text, u"B       ");
    // The empty slot 1 adds no row, so the row at position 1 comes from slot 2.
    EXPECT_EQ(rows[1].slot, 2u);
    EXPECT_EQ(rows[2].text, u"*deleted");
}

TEST(Directory, BlankImageAndImmediateEndGiveTheErrorRowWithoutSlot) {
    // A first byte of 0x00 or 0xF0 in slot 0 gives a single error row that points at no slot.
    for (const std::uint8_t first : {std::uint8_t{0x00}, std::uint8_t{0xF0}}) {
        ImageBuilder img;
        img.SetSlot(0, {first, 0, 0, 0, 0, 0, 0, 0}, 0, 0);
        const auto rows = ListDirectory(DirOf(img.Build()));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].text, u"*image error!");
        EXPECT_EQ(rows[0].kind, RowKind::ImageError);
        EXPECT_FALSE(rows[0].slot);
    }
}

TEST(Directory, ExaminesAtMost127SlotsAndDecodesNamesAsWindows1252) {
    ImageBuilder img;
    for (std::size_t s = 0; s < 128; ++s) img.SetSlot(s, {0x80, 0xE4, 'x', 0x01, ' ', ' ', ' ', ' '}, 0, 0);
    const auto rows = ListDirectory(DirOf(img.Build()));
    // All 128 slots are filled, but only 127 are examined.
    ASSERT_EQ(rows.size(), 127u);
    // 0x80 becomes the euro sign U+20AC and 0xE4 becomes U+00E4, as Windows-1252 maps them; the
    // byte 0x01 passes through as U+0001.
    EXPECT_EQ(rows[0].text, u"\u20AC\u00E4x\u0001    ");
}

TEST(ChainWalk, FollowsTheBigEndianMapFromBlock14) {
    ImageBuilder img;
    img.SetSlot(0, SlotName(u"D"), 0, 0x000E);
    // The chain runs 14, 20, 15 and then reaches a link of 640, which ends it the same way 0 does.
    img.SetLink(14, 20).SetLink(20, 15).SetLink(15, 0x0280);  // 640 ends like 0
    const TDirectory dir = DirOf(img.Build());
    // Block 14's link sits at 2046 + 2 × 14 = 2074 as two big-endian bytes: high byte 0, low byte
    // 20.
    EXPECT_EQ(dir.bytes[2046 + 28], 0x00);
    EXPECT_EQ(dir.bytes[2046 + 29], 20);
    const Chain chain = ChainWalk(dir, 0);
    EXPECT_EQ(chain.blocks, (std::vector<std::uint16_t>{14, 20, 15}));
    EXPECT_FALSE(chain.cycle);
}

TEST(ChainWalk, EndsWhereABlockComesAgain) {
    ImageBuilder img;
    img.SetSlot(0, SlotName(u"C"), 0, 14);
    // Block 16 links back to 15; the walk stops before repeating it and sets cycle.
    img.SetLink(14, 15).SetLink(15, 16).SetLink(16, 15);
    img.SetSlot(1, SlotName(u"S"), 0, 30);
    img.SetLink(30, 30);  // links to itself
    const TDirectory dir = DirOf(img.Build());
    const Chain c = ChainWalk(dir, 0);
    EXPECT_EQ(c.blocks, (std::vector<std::uint16_t>{14, 15, 16}));
    EXPECT_TRUE(c.cycle);
    // A block that links to itself yields just that block, once.
    EXPECT_EQ(ChainWalk(dir, 1).blocks, std::vector<std::uint16_t>{30});
}

TEST(ChainWalk, StartOutsideTheMapGivesNoBlocks) {
    ImageBuilder img;
    img.SetSlot(0, SlotName(u"Z"), 0, 0);
    img.SetSlot(1, SlotName(u"Y"), 0, 640);
    img.SetSlot(2, SlotName(u"X"), 0, 0xFFFF);
    const TDirectory dir = DirOf(img.Build());
    // Start block 0 and starts at or past 640, here 640 and 0xFFFF, give an empty chain.
    for (std::size_t s = 0; s < 3; ++s) EXPECT_TRUE(ChainWalk(dir, s).blocks.empty());
    EXPECT_EQ(dir.Link(640), 0);  // block 640's place is never consulted
}

TEST(DiskImage, AShortImageReadsNothingButItsOwnBytesAndSaysWhy) {
    ImageBuilder small;
    small.AddDocument(u"NEW", {1});
    // Only the first 1000 bytes are kept, short of the 3328 the directory needs.
    const DiskImage image(small.BuildTruncated(1000));
    EXPECT_FALSE(image.DirectoryComplete());
    EXPECT_EQ(image.DirectoryBytes(), 1000u);
    EXPECT_EQ(ShortDirectoryNote(image), "The file ends after 1000 of 3328 directory bytes");
    // An entry lying within the bytes present is still listed.
    EXPECT_EQ(image.Rows()[0].text, u"NEW     ");
    // The directory bytes past the end of the file read as zero.
    EXPECT_TRUE(std::all_of(image.Directory().bytes.begin() + 1000, image.Directory().bytes.end(),
                            [](std::uint8_t b) { return b == 0; }));

    const LoadedImage missing = LoadDiskImage("/nonexistent/missing.img");
    EXPECT_FALSE(missing.image);
    // A file that cannot be opened gives no image, and an error made of the path followed by the
    // system's reason.
    EXPECT_EQ(missing.error, "/nonexistent/missing.img: No such file or directory");
}

TEST(Extension, ComparesWithoutCase) {
    EXPECT_TRUE(HasExtension("DISK.IMG", ".img"));
    EXPECT_TRUE(HasExtension("a/b.c/disk.Img", ".img"));
    EXPECT_TRUE(HasExtension("DOC.WP1", ".wp1"));
    // Only the last extension counts and case is ignored; a dot inside a directory name is not
    // taken for one.
    EXPECT_FALSE(HasExtension("disk.img.bak", ".img"));
    EXPECT_EQ(FileExtension("dir.x/noext"), "");
    EXPECT_EQ(FileExtension("x.tar.gz"), ".gz");
}

}  // namespace
}  // namespace wp1
