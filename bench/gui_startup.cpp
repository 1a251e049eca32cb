// Window timings (not a test): the start of the window until it is shown, and
// a click on a document row until the document is painted, for a document of
// 1,600 screen lines, both on a fresh window and on one that has shown a
// document before. Targets: start <= 300 ms, row click <= 50 ms after the
// first show.
//   build/release/gui_startup [repetitions]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "support/DocumentBuilder.h"
#include "support/ImageBuilder.h"
#include "support/StreamBuilder.h"
#include "view/widgets/FileBrowser.h"
#include "view/widgets/RichTextEdit.h"

namespace {

// A long manuscript: 1,600 lines of typewriter text, every tenth one bold,
// paragraphs of five lines.
std::vector<std::uint8_t> BigDocument() {
    wp1::test::StreamBuilder s;
    s.Format(10, 75, 24, 1, 0, {5, 20, 40});
    const std::u16string line = u"Der WP-1 schrieb diese Zeile mit Typenrad.";
    for (int i = 0; i < 1600; ++i) {
        s.LineStart();
        if (i % 10 == 0) s.BoldOn().Text(u"Absatz").BoldOff().Blanks();
        s.Text(line);
        if (i % 5 == 4)
            s.ParagraphEnd();
        else
            s.SoftBreak();
    }
    s.End();
    return wp1::test::DocumentBuilder().Page(3, 3, 2, 2, 58).Columns(10, 75, 24).Stream(s.Data()).PadTo(256).Build();
}

// The core flow alone, without a window: what the row click costs before
// anything is drawn.
class SilentUi final : public wp1::ShowFileUi {
public:
    bool AskYesNo(const std::u16string&) override { return true; }
    void Message(const std::u16string&) override {}
    void Error(const std::u16string&) override {}
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

    QTemporaryDir dir, config;
    wp1::test::ImageBuilder img;
    const auto doc = BigDocument();
    img.AddDocument(u"GROSS", doc);
    img.AddDocument(u"ZWEI", doc);
    img.EndDirectory();
    const QString image = QDir(dir.path()).filePath(QStringLiteral("big.img"));
    wp1::test::WriteFile(std::filesystem::path(image.toStdU16String()), img.Build());

    std::vector<double> start, click, again, core;
    {
        wp1::ConversionOptions options;
        wp1::OptionsHost host(options);
        SilentUi ui;
        wp1::ConvertSession session(host, ui);
        session.FileListBox1Click(std::filesystem::path(image.toStdU16String()));
        for (int r = 0; r < reps; ++r) {
            QElapsedTimer t;
            t.start();
            session.lb_imageClick(0);
            core.push_back(t.nsecsElapsed() / 1e6);
        }
    }
    int lines = 0;
    for (int r = 0; r < reps; ++r) {
        QElapsedTimer t;
        t.start();
        auto form = std::make_unique<TForm1>(config.path());
        form->show();
        QCoreApplication::processEvents();
        start.push_back(t.nsecsElapsed() / 1e6);

        form->OpenPath(image);
        form->lb_image->setCurrentRow(0);
        t.restart();
        form->lb_imageClick(form->lb_image);
        QCoreApplication::processEvents();  // drawn
        click.push_back(t.nsecsElapsed() / 1e6);
        lines = form->RichEdit1->LineCount();
        // The other row on the same window: what a user sees after the first.
        form->lb_image->setCurrentRow(1);
        t.restart();
        form->lb_imageClick(form->lb_image);
        form->RichEdit1->viewport()->repaint();
        QCoreApplication::processEvents();  // drawn
        again.push_back(t.nsecsElapsed() / 1e6);
        form->askYesNoHook = [](const QString&) { return true; };
        form->hide();
        form.reset();
        QCoreApplication::processEvents();
    }
    std::printf("document: %zu bytes, %d screen lines; %d runs\n", doc.size(), lines, reps);
    std::printf("start until shown:     median %7.1f ms  min %7.1f ms  (target 300 ms)\n", Median(start),
                *std::min_element(start.begin(), start.end()));
    std::printf("first row click until painted: median %7.1f ms  min %7.1f ms\n", Median(click),
                *std::min_element(click.begin(), click.end()));
    std::printf("next row click until painted:  median %7.1f ms  min %7.1f ms  (target 50 ms)\n", Median(again),
                *std::min_element(again.begin(), again.end()));
    std::printf("  of which the core:   median %7.1f ms  (convert four times, read the RTF, layout summary)\n",
                Median(core));
    return 0;
}
