// The benchmarks' folders of 200 generated disk images in the system's
// temporary folder, each made once per run of the benchmarks:
//
//   ImageFolder      six short letters per image (1,200 documents)
//   RealisticFolder  twelve letters of about 10 KB per image (2,400 documents):
//                    a realistic shelf, as people bring them
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/wbasic.h"
#include "support/DocumentBuilder.h"
#include "support/ImageBuilder.h"
#include "support/StreamBuilder.h"

namespace wp1::bench {

namespace fs = std::filesystem;

constexpr int kImages = 200;
constexpr int kDocumentsPerImage = 6;
constexpr int kRealisticDocumentsPerImage = 12;

// A letter's text on an A4 page with a page-number header.
inline std::vector<std::uint8_t> LetterDocument(wp1::test::StreamBuilder& s) {
    s.End();
    return wp1::test::DocumentBuilder()
        .Page(3, 3, 2, 2, 58)
        .HeaderLine({}, wp1::test::StreamBuilder().Text(u"Seite %1 ").Data())
        .Columns(10, 70, 24)
        .Stream(s.Data())
        .PadTo(256)
        .Build();
}

inline std::vector<std::uint8_t> Letter(int n) {
    wp1::test::StreamBuilder s;
    s.LineStart().Centre().Text(u"Brief Nummer ").Text(wp1::U16(std::to_string(n))).ParagraphEnd();
    for (int p = 0; p < 12; ++p) {
        s.LineStart().Text(u"Sehr geehrte Damen und Herren, wir danken Ihnen f\u00FCr die").SoftBreak();
        s.Text(u"Anfrage vom 12. Mai 1990 und bieten Ihnen die Silben-").SoftBreak();
        s.Text(u"trennung an, per E-Mail oder als Brief.  Mit Gr\u00FC\u00DFen").ParagraphEnd();
    }
    return LetterDocument(s);
}

// A letter of about 10 KB: umlauts, a centred heading ("Angebot Nummer n"), a
// right-aligned date, tab columns, soft line breaks and paragraphs.
inline std::vector<std::uint8_t> RealisticLetter(int n) {
    wp1::test::StreamBuilder s;
    s.Format(10, 70, 24, 1, 0, {10, 30, 50});
    s.LineStart().Right().Text(u"M\u00FCnchen, den 12. Mai 1990").ParagraphEnd();
    s.LineStart().Centre().Text(u"Angebot Nummer ").Text(wp1::U16(std::to_string(n))).ParagraphEnd();
    while (s.Size() < 10 * 1024) {
        s.LineStart().Text(u"Sehr geehrte Frau M\u00FCller, wir danken Ihnen f\u00FCr die").SoftBreak();
        s.Text(u"Anfrage und bieten Ihnen gern an: Gr\u00FC\u00DFe aus der Stra\u00DFe,").SoftBreak();
        s.Text(u"die Silben-").SoftBreak().Text(u"trennung inbegriffen.").ParagraphEnd();
        s.LineStart().Text(u"Papier, 500 Blatt").Byte(0x09).Text(u"9,80").ParagraphEnd();
        s.LineStart().Text(u"Farbband").Byte(0x09).Text(u"12,50").ParagraphEnd();
    }
    return LetterDocument(s);
}

// Writes the folder of kImages images, each made by addDocuments.
template <class AddDocuments>
fs::path MakeImageFolder(const std::string& name, AddDocuments addDocuments) {
    const fs::path dir = fs::temp_directory_path() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (int i = 0; i < kImages; ++i) {
        wp1::test::ImageBuilder img;
        addDocuments(img, i);
        img.EndDirectory();
        char file[32];
        std::snprintf(file, sizeof file, "disk-%03d.img", i);
        wp1::test::WriteFile(dir / file, img.Build());
    }
    return dir;
}

inline const fs::path& ImageFolder() {
    static const fs::path folder = MakeImageFolder("wp1-bench-export-images", [](wp1::test::ImageBuilder& img, int i) {
        for (int d = 0; d < kDocumentsPerImage; ++d)
            img.AddDocument(wp1::U16("DOC" + std::to_string(d)), Letter(i * 10 + d));
    });
    return folder;
}

inline const fs::path& RealisticFolder() {
    static const fs::path folder =
        MakeImageFolder("wp1-bench-export-realistic", [](wp1::test::ImageBuilder& img, int i) {
            for (int d = 0; d < kRealisticDocumentsPerImage; ++d)
                img.AddDocument(wp1::U16("BRIEF" + std::to_string(d)),
                                RealisticLetter(i * kRealisticDocumentsPerImage + d));
        });
    return folder;
}

// Removes the output folders a run wrote beside the images.
inline void RemoveOutputs(const fs::path& folder) {
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_directory()) fs::remove_all(e.path());
}

}  // namespace wp1::bench
