// Shared pieces of the window tests: a folder with a disk image and a
// document file made by our builders, and a window whose settings live in a
// folder of the test's own.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <filesystem>
#include <string>
#include <vector>

#include "support/DocumentBuilder.h"
#include "support/ImageBuilder.h"
#include "support/StreamBuilder.h"

namespace wp1::guitest {

using Bytes = std::vector<std::uint8_t>;

// A letter of the given number of paragraphs, one screen line each, after a
// first paragraph with the given text.
inline Bytes Letter(std::u16string_view first, int lines, std::uint8_t textLines = 58) {
    test::StreamBuilder s;
    s.LineStart().Text(first).ParagraphEnd();
    for (int i = 2; i <= lines; ++i) {
        std::u16string t = u"Zeile ";
        for (char c : std::to_string(i)) t += static_cast<char16_t>(c);
        t += u" des Briefes mit etwas Text";
        s.LineStart().Text(t).ParagraphEnd();
    }
    s.End();
    return test::DocumentBuilder()
        .Page(3, 3, 2, 2, textLines)
        .HeaderLine(test::StreamBuilder().Text(u"Kopfzeile").Data())
        .FooterLine(test::StreamBuilder().Text(u"Fusszeile").Data())
        .Columns(10, 70, 24)
        .Tabs({5, 20})
        .Stream(s.Data())
        .PadTo(256)
        .Build();
}

// disk.img: BRIEF (60 lines, trailing blanks in its name), a system file,
// a deleted document, KURZ (3 lines) and LOOP (a chain that runs back into
// itself); doc.wp1 beside it: a stand-alone document.
inline void WriteSampleFolder(const std::filesystem::path& dir) {
    test::ImageBuilder img;
    img.AddDocument(u"BRIEF", Letter(u"Sehr geehrte Damen und Herren,", 60));
    img.AddSystem(u"SYS");
    img.AddDeleted(u"ALT");
    img.AddDocument(u"KURZ", Letter(u"Kurzer Brief", 3));
    const std::size_t loop = img.AddDocument(u"LOOP", Letter(u"Im Kreis", 20));
    const std::uint16_t start = img.StartBlockOf(loop);
    img.SetLink(static_cast<std::uint16_t>(start + 1), start);
    img.EndDirectory();
    test::WriteFile(dir / "disk.img", img.Build());
    test::WriteFile(dir / "doc.wp1", Letter(u"Ein einzelnes Dokument", 5));
}

inline std::filesystem::path Path(const QString& s) {
    return std::filesystem::path(s.toStdU16String());
}

}  // namespace wp1::guitest
