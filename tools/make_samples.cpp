// Writes the bundled sample disks and documents into a folder (default
// "samples"): two realistic disks, a damaged disk, a disk cut off inside its
// directory, and a stand-alone document. Everything is built from our own
// builders, so the output is the same byte for byte on every run.
//
//   make_samples [FOLDER]
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "support/DocumentBuilder.h"
#include "support/ImageBuilder.h"
#include "support/StreamBuilder.h"

namespace {

namespace fs = std::filesystem;
using wp1::test::DocumentBuilder;
using wp1::test::ImageBuilder;
using wp1::test::StreamBuilder;
using Bytes = std::vector<std::uint8_t>;

// Written into the stream as a single raw byte through Byte(), just before each right-hand amount
// in the letter's appendix, the invoice lines and the invoice total.
constexpr std::uint8_t kDecimalTab = 0x01;

// Builds a bare text run with no LineStart, ParagraphEnd or End, for use as the body of a header
// or footer line; "%1" goes in as literal text, like any other characters.
Bytes Line(std::u16string_view text) { return StreamBuilder().Text(text).Data(); }

// A paragraph of typed lines: each line after the first follows a soft break.
StreamBuilder& Paragraph(StreamBuilder& s, std::initializer_list<std::u16string_view> lines) {
    // LineStart opens the paragraph once, and soft breaks go only between lines. Four address
    // lines therefore give three soft breaks, and a single line gives none.
    s.LineStart();
    bool first = true;
    for (auto line : lines) {
        if (!first) s.SoftBreak();
        s.Text(line);
        first = false;
    }
    return s.ParagraphEnd();
}

// Gives the same sequence as Paragraph with an empty list: a line start followed straight away by
// a paragraph end.
StreamBuilder& Empty(StreamBuilder& s) { return s.LineStart().ParagraphEnd(); }

// A centred line as the WP-1 stores it: fill spaces on both sides.
StreamBuilder& Centred(StreamBuilder& s, std::u16string_view text, int fill) {
    // The same fill count goes on both sides. The caller picks it for each call; nothing here
    // measures the text against the margins.
    return s.LineStart().Centre().Spaces(fill).Text(text).Spaces(fill).ParagraphEnd();
}

// The fill goes only before the text, so the caller's count alone decides where the text ends.
StreamBuilder& RightAligned(StreamBuilder& s, std::u16string_view text, int fill) {
    return s.LineStart().Right().Spaces(fill).Text(text).ParagraphEnd();
}

Bytes GermanLetter() {
    StreamBuilder s;
    // The margins and tabs given here are passed again to Columns and Tabs below. Keep both sets
    // in step when changing either.
    s.Format(10, 70, 24, 1, 0, {5, 30, 45});
    RightAligned(s, u"M\u00FCnchen, den 14. M\u00E4rz 1990", 26);
    Empty(s);
    Paragraph(s, {u"Frau", u"Gr\u00E4fin \u00C4nne M\u00FCller-Stra\u00DFer", u"Schlo\u00DFallee 7",
                  u"80331 M\u00FCnchen"});
    Empty(s);
    s.LineStart().BoldOn().Text(u"Betreff: ").UnderlineOn().Text(u"Ihre Anfrage vom 2. M\u00E4rz").UnderlineOff()
        .BoldOff().ParagraphEnd();
    Empty(s);
    Paragraph(s, {u"Sehr geehrte Frau M\u00FCller-Stra\u00DFer,"});
    Empty(s);
    Paragraph(s, {u"vielen Dank f\u00FCr Ihre freundliche Anfrage. Gern best\u00E4tigen wir",
                  u"Ihnen die gew\u00FCnschte Lieferung. Die gro\u00DFe Silben-",
                  u"trennung am Zeilenende \u00FCbernimmt die Maschine, \u00FCber",
                  u"\u00D6l, \u00C4pfel und \u00DCbergr\u00F6\u00DFen m\u00FCssen Sie sich keine Sorgen machen."});
    Empty(s);
    s.LineStart().Text(u"Wir bitten um ").Stop().Text(u"baldige").Stop().Text(u" Antwort.").ParagraphEnd();
    s.PageBreak();
    Centred(s, u"Anlage", 27);
    Empty(s);
    // Column widths for the heading: "Pos." plus 2 blanks ends at 6, the same as "1" plus 5 below;
    // "Pos." plus 2 blanks plus "Artikel" plus 18 blanks gives 4+2+7+18 = 31 characters.
    s.LineStart().Text(u"Pos.").Blanks(2).Text(u"Artikel").Blanks(18).Text(u"Preis").ParagraphEnd();
    // The item rows use 5 and 6 blanks so the 20-letter and 19-letter article names both reach
    // column 31: 1+5+20+5 = 31 and 1+5+19+6 = 31.
    s.LineStart().Text(u"1").Blanks(5).Text(u"Schreibmaschinenband").Blanks(5).Byte(kDecimalTab).Text(u"12,50 DM")
        .ParagraphEnd();
    s.LineStart().Text(u"2").Blanks(5).Text(u"Typenrad Courier 10").Blanks(6).Byte(kDecimalTab).Text(u"34,90 DM")
        .ParagraphEnd();
    Empty(s);
    Paragraph(s, {u"Mit freundlichen Gr\u00FC\u00DFen"});
    Empty(s);
    Paragraph(s, {u"Hans Wei\u00DF"});
    s.End();
    // Every document built here is padded with PadTo(256) except the stand-alone one, which is
    // written as built.
    return DocumentBuilder()
        .Page(3, 3, 2, 2, 58)
        .HeaderLine({}, Line(u"Seite %1 "))
        .FooterLine({}, Line(u"Wei\u00DF & S\u00F6hne - M\u00FCnchen"))
        .Columns(10, 70, 24)
        .Tabs({5, 30, 45})
        .Stream(s.Data())
        .PadTo(256)
        .Build();
}

Bytes GermanInvoice() {
    StreamBuilder s;
    // Unlike the letter, all five format values are repeated in Columns, including the last two.
    s.Format(8, 72, 20, 1, 1, {10, 50});
    Centred(s, u"RECHNUNG Nr. 1990-117", 24);
    Empty(s);
    Paragraph(s, {u"F\u00FCr die Lieferung vom 12. M\u00E4rz erlauben wir uns zu berechnen:"});
    Empty(s);
    // The amounts are plain text. Nothing adds them up, so the total below (9,80 + 12,50 + 4,95 +
    // 6,00 = 33,25) has to be edited by hand if an item changes.
    const char16_t* items[][2] = {{u"Papier, 500 Blatt", u"9,80"}, {u"Farbband, schwarz", u"12,50"},
                                  {u"Korrekturband", u"4,95"}, {u"Versand", u"6,00"}};
    for (auto& item : items)
        s.LineStart().Text(item[0]).Blanks(2).Byte(kDecimalTab).Text(item[1]).ParagraphEnd();
    s.LineStart().BoldOn().Text(u"Summe").Blanks(2).Byte(kDecimalTab).Text(u"33,25 DM").BoldOff().ParagraphEnd();
    Empty(s);
    Paragraph(s, {u"Zahlbar innerhalb von 14 Tagen ohne Abzug. Bei Zahlung inner-",
                  u"halb von 8 Tagen gew\u00E4hren wir 2 % Skonto."});
    s.End();
    return DocumentBuilder()
        .Page(4, 4, 1, 1, 60)
        .FooterLine({}, Line(u"Seite %1 von 1"))
        .Columns(8, 72, 20, 1, 1)
        .Tabs({10, 50})
        .Stream(s.Data())
        .PadTo(256)
        .Build();
}

Bytes GermanNote() {
    StreamBuilder s;
    s.Format(10, 70, 24, 1, 0);
    Paragraph(s, {u"Notiz: Diskette Nr. 7 - beim Kopieren besch\u00E4digt."});
    // The bytes given to Corrupt sit between two readable runs in one paragraph, so the document
    // keeps readable text on both sides of them.
    s.LineStart().Text(u"Der folgende Absatz ist teilweise lesbar: ")
        .Corrupt({0x41, 0x9A, 0x00, 0x13, 0xC9, 0x7A})
        .SoftBreak()
        .Text(u"danach geht es normal weiter.")
        .ParagraphEnd();
    s.End();
    // This note has no header or footer line and no tab stops, only page and column settings.
    return DocumentBuilder().Page(6, 6, 0, 0, 54).Columns(10, 70, 24).Stream(s.Data()).PadTo(256).Build();
}

Bytes EnglishLetter() {
    StreamBuilder s;
    s.Format(12, 72, 24, 1, 0, {6, 40});
    RightAligned(s, u"Oxford, 3rd May 1989", 40);
    Empty(s);
    Paragraph(s, {u"Mr J. Smith", u"12 High Street", u"Cambridge CB2 1TN"});
    Empty(s);
    Paragraph(s, {u"Dear Mr Smith,"});
    Empty(s);
    Paragraph(s, {u"Thank you for your letter of 28th April. I am glad to hear that",
                  u"the conference in Z\u00FCrich went well and that the pro-",
                  u"ceedings will be published in the autumn. The fee of",
                  u"\u00A3120 has been paid; the r\u00E9sum\u00E9 follows by separate post."});
    Empty(s);
    s.LineStart().Text(u"Please note the ").UnderlineOn().Text(u"new address").UnderlineOff()
        .Text(u" from 1st June:").ParagraphEnd();
    Centred(s, u"Department of Mathematics", 22);
    Centred(s, u"St Giles, Oxford OX1 3LB", 23);
    Empty(s);
    Paragraph(s, {u"Yours sincerely,"});
    Empty(s);
    s.LineStart().Stop().Text(u"Margaret Brown").Stop().ParagraphEnd();
    s.End();
    return DocumentBuilder()
        .Page(3, 3, 2, 2, 58)
        .HeaderLine({}, Line(u"Page %1 "))
        .Columns(12, 72, 24)
        .Tabs({6, 40})
        .Stream(s.Data())
        .PadTo(256)
        .Build();
}

Bytes EnglishFormulae() {
    StreamBuilder s;
    s.Format(10, 80, 16, 2, 0, {8, 24});
    Centred(s, u"Formulae", 36);
    Empty(s);
    // Super and Sub take a raw byte value, not a char16_t as Text does; the value is written as
    // given.
    s.LineStart().Text(u"Circle: A = \u03C0r").Super(0x32).Text(u", C = 2\u03C0r").ParagraphEnd();
    s.LineStart().Text(u"Water: H").Sub(0x32).Text(u"O, sum \u03A3 of x").Sub(0x69).Text(u" for i = 1 to \u221E")
        .ParagraphEnd();
    s.LineStart().Text(u"\u03B1 + \u03B2 + \u03B3 = 180\u00B0, \u0394x \u2260 0, \u221A2 \u00B1 0,1")
        .ParagraphEnd();
    s.LineStart().Text(u"\u222B f(x) dx, \u03BB = c / f, \u03C9 = 2\u03C0f, \u03A9 = V / A, 6 \u00F7 3 = 2, 3 \u00D7 3 = 9")
        .ParagraphEnd();
    // Each Overprint call puts two characters in the same position, here three times within one
    // line.
    s.LineStart().Text(u"Overprint: ").Overprint('O', '/').Text(u"re, ").Overprint('c', ',')
        .Text(u"a va, ").Overprint('C', '=').Text(u" 20").ParagraphEnd();
    s.PageBreak();
    // Keyboard(3) starts the line after the page break, ahead of the Greek text.
    s.LineStart().Keyboard(3).Text(u"Keyboard III: \u03B4\u03B5\u03B8\u03BC\u03C1\u03C3\u03C4").ParagraphEnd();
    s.End();
    return DocumentBuilder()
        .Page(2, 2, 1, 1, 60)
        .FooterLine({}, Line(u"- %1 -"))
        .Columns(10, 80, 16, 2)
        .Tabs({8, 24})
        .Stream(s.Data())
        .PadTo(256)
        .Build();
}

// Used for the short and deleted documents on several disks; every note shares the same page and
// column layout.
Bytes ShortNote(std::u16string_view text) {
    StreamBuilder s;
    s.Format(10, 70, 24, 1, 0);
    Paragraph(s, {text});
    s.End();
    return DocumentBuilder().Page(3, 3, 0, 0, 60).Columns(10, 70, 24).Stream(s.Data()).PadTo(256).Build();
}

// Directory order follows the order of the calls: a skipped slot, a deleted entry and a hidden one
// sit among ordinary documents, and the last name holds a question mark.
Bytes DeutschDisk() {
    ImageBuilder img;
    img.AddDocument(u"BRIEF", GermanLetter());
    img.AddDocument(u"RECHNUNG", GermanInvoice());
    img.SkipSlot();  // a slot freed earlier: lists nothing
    img.AddDocument(u"NOTIZ", GermanNote());
    img.AddDeleted(u"ALT", ShortNote(u"Dieser Text wurde gel\u00F6scht."));
    img.AddDocument(u"PRIVAT", ShortNote(u"Versteckte Notiz."), /*hidden=*/true);
    img.AddDocument(u"WAS?", ShortNote(u"Ein Name mit Fragezeichen."));
    img.EndDirectory();
    return img.Build();
}

Bytes EnglishDisk() {
    ImageBuilder img;
    // The system entry is 256 bytes of one repeated value, added before any document.
    img.AddSystem(u"SYSTEM", Bytes(256, 0xE5));
    img.AddDocument(u"LETTER", EnglishLetter());
    img.AddDocument(u"FORMULAE", EnglishFormulae());
    img.AddDeleted(u"DRAFT", ShortNote(u"An old draft."));
    img.AddDocument(u"MEMO", ShortNote(u"Remember the meeting on Friday at 10 o'clock."));
    img.EndDirectory();
    return img.Build();
}

// A disk cut off inside its data: one sound document, one whose chain loops
// back into itself, one whose chain runs past the end of the image and ends
// in a block the image has only in part.
Bytes DamagedDisk() {
    ImageBuilder img;
    img.AddDocument(u"GOOD", ShortNote(u"This document survived."));          // block 14
    // AddDocument returns an index, and StartBlockOf turns it into the first block number. The
    // links below can only be set once both documents have been added.
    const std::size_t loop = img.AddDocument(u"LOOP", EnglishLetter());       // blocks 15..
    const std::uint16_t loopStart = img.StartBlockOf(loop);
    img.SetLink(static_cast<std::uint16_t>(loopStart + 2), loopStart);        // third block back to the first
    const std::size_t lost = img.AddDocument(u"LOST", GermanLetter());
    const std::uint16_t lostStart = img.StartBlockOf(lost);
    // LOST's chain goes from its first block to block 600 and from there back to its second block,
    // so a reader following it leaves the image and is sent back in.
    img.SetLink(lostStart, 600);                                              // far past the cut
    img.SetLink(600, static_cast<std::uint16_t>(lostStart + 1));
    img.EndDirectory();
    // Keep the first block of LOST and a part of its second one.
    return img.BuildTruncated(std::size_t{lostStart} * 256 + 240);
}

// An image that ends inside its directory.
Bytes CutoffDisk() {
    ImageBuilder img;
    img.AddDocument(u"FIRST", ShortNote(u"x"));
    img.AddDocument(u"SECOND", ShortNote(u"y"));
    // EndDirectory is never called, and 1000 is not a multiple of 256: three whole 256-byte blocks
    // are kept and 232 bytes of the fourth (1000 − 768).
    return img.BuildTruncated(1000);
}

Bytes StandaloneDocument() {
    StreamBuilder s;
    s.Format(10, 70, 24, 1, 0, {10});
    Centred(s, u"Einladung", 26);
    Empty(s);
    Paragraph(s, {u"Liebe Gr\u00FC\u00DFe an alle: Am Samstag feiern wir im Gro\u00DFen",
                  u"Saal. F\u00FCr Getr\u00E4nke ist gesorgt."});
    RightAligned(s, u"Familie K\u00F6hler", 40);
    s.End();
    // No PadTo here, so this file is exactly the length the builder produces.
    return DocumentBuilder()
        .Page(3, 3, 2, 2, 58)
        .HeaderLine({}, Line(u"Einladung"))
        .FooterLine({}, Line(u"Seite %1 "))
        .Columns(10, 70, 24)
        .Tabs({10})
        .Stream(s.Data())
        .Build();
}

}  // namespace

int main(int argc, char** argv) {
    // A relative path, the default included, is resolved against the current working directory.
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path("samples");
    try {
        fs::create_directories(folder);
        // All five images are built before any file is written, so an exception from a builder
        // leaves no new file. A failing write does leave the files written before it.
        const std::pair<const char*, Bytes> files[] = {
            {"deutsch.img", DeutschDisk()},   {"english.img", EnglishDisk()}, {"damaged.img", DamagedDisk()},
            {"cutoff.img", CutoffDisk()},     {"einladung.wp1", StandaloneDocument()},
        };
        for (const auto& [name, bytes] : files) {
            wp1::test::WriteFile(folder / name, bytes);
            // Each path is printed only after WriteFile has returned for it.
            std::cout << (folder / name).string() << "\n";
        }
    } catch (const std::exception& e) {
        // Every std::exception, whether from the builders, from creating the folder or from
        // writing, ends here with one line on standard error and exit status 1.
        std::cerr << "make_samples: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
