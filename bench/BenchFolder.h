// The benchmarks' folder of 200 generated disk images, six letters each, in
// the system's temporary folder; made once per run of the benchmarks.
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

inline std::vector<std::uint8_t> Letter(int n) {
    wp1::test::StreamBuilder s;
    s.LineStart().Centre().Text(u"Brief Nummer ").Text(wp1::U16(std::to_string(n))).ParagraphEnd();
    for (int p = 0; p < 12; ++p) {
        s.LineStart().Text(u"Sehr geehrte Damen und Herren, wir danken Ihnen f\u00FCr die").SoftBreak();
        s.Text(u"Anfrage vom 12. Mai 1990 und bieten Ihnen die Silben-").SoftBreak();
        s.Text(u"trennung an, per E-Mail oder als Brief.  Mit Gr\u00FC\u00DFen").ParagraphEnd();
    }
    s.End();
    return wp1::test::DocumentBuilder()
        .Page(3, 3, 2, 2, 58)
        .HeaderLine({}, wp1::test::StreamBuilder().Text(u"Seite %1 ").Data())
        .Columns(10, 70, 24)
        .Stream(s.Data())
        .PadTo(256)
        .Build();
}

inline const fs::path& ImageFolder() {
    static const fs::path folder = [] {
        const fs::path dir = fs::temp_directory_path() / "wp1-bench-export-images";
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (int i = 0; i < kImages; ++i) {
            wp1::test::ImageBuilder img;
            for (int d = 0; d < kDocumentsPerImage; ++d)
                img.AddDocument(wp1::U16("DOC" + std::to_string(d)), Letter(i * 10 + d));
            img.EndDirectory();
            char name[32];
            std::snprintf(name, sizeof name, "disk-%03d.img", i);
            wp1::test::WriteFile(dir / name, img.Build());
        }
        return dir;
    }();
    return folder;
}

// Removes the output folders a run wrote beside the images.
inline void RemoveOutputs(const fs::path& folder) {
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_directory()) fs::remove_all(e.path());
}

}  // namespace wp1::bench
