// The ruler and the cursor mark over the WP-1 screen's text: right after a
// show, a change of pitch, a change of screen font, a resize and a sideways
// scroll, without a click into the text; centred and right-aligned lines
// stand within the page's text width, whatever the window's width.
#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>

#include <cmath>

#include "test_save_support.h"
#include "view/widgets/RadioGroup.h"
#include "view/widgets/RichTextEdit.h"

using namespace wp1::guitest;

namespace {

// A document at the pitch of the width code (24: 10, 20: 12, 16: 15 per
// inch) between columns 10 and 70: a long line, a centred and a right line.
Bytes Pitched(std::uint8_t widthCode) {
    wp1::test::StreamBuilder s;
    std::u16string longLine;
    for (int i = 0; i < 24; ++i) longLine += u"Wort ";
    s.LineStart().Text(longLine).ParagraphEnd();
    s.LineStart().Centre().Text(u"Mitte").ParagraphEnd();
    s.LineStart().Right().Text(u"Datum").ParagraphEnd();
    s.LineStart().Text(u"Ende").ParagraphEnd().End();
    return wp1::test::DocumentBuilder()
        .Page(3, 3, 2, 2, 50)
        .Columns(10, 70, widthCode)
        .Stream(s.Data())
        .PadTo(256)
        .Build();
}

int Cpi(std::uint8_t widthCode) { return widthCode == 16 ? 15 : widthCode == 20 ? 12 : 10; }

}  // namespace

class TestRuler : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QTemporaryDir config_;
    std::unique_ptr<Window> w_;
    QString image_;

    TForm1& F() { return *w_->form; }

    // The caret's left edge, in the window's coordinates.
    int CaretX() {
        const QRect r = F().RichEdit1->cursorRect();
        return F().RichEdit1->viewport()->mapTo(&F(), r.topLeft()).x();
    }

    // Puts the caret on the line and column without a click or key.
    void PutCaret(int line, int column) {
        QTextCursor c(F().RichEdit1->document());
        c.movePosition(QTextCursor::NextBlock, QTextCursor::MoveAnchor, line);
        c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
        F().RichEdit1->setTextCursor(c);
    }

    // The cursor mark stands under the caret, and the ruler's position for
    // the caret's column (counted with the inch left of the text) over it.
    void VerifyRulerOverCaret(int cpi, int column, const char* when) {
        const int caret = CaretX();
        const int mark = F().lb_cursor->mapTo(&F(), QPoint(0, 0)).x();
        QVERIFY2(std::abs(mark - caret) <= 1,
                 qPrintable(QStringLiteral("%1: mark %2, caret %3").arg(QLatin1String(when)).arg(mark).arg(caret)));
        const double advance = QFontMetricsF(F().lb_Lineal->font()).horizontalAdvance(QLatin1Char('W'));
        const double ruler = F().lb_Lineal->mapTo(&F(), QPoint(0, 0)).x() + (cpi + column) * advance;
        QVERIFY2(std::abs(ruler - caret) <= 1.0,
                 qPrintable(QStringLiteral("%1: ruler column at %2, caret %3").arg(QLatin1String(when)).arg(ruler).arg(caret)));
        // The ruler begins inside its line: its "0" is never cut off.
        if (F().RichEdit1->horizontalScrollBar()->value() == 0) QVERIFY(F().lb_Lineal->x() >= 0);
    }

    void ShowPitch(std::uint8_t widthCode) {
        wp1::test::ImageBuilder img;
        img.AddDocument(u"P", Pitched(widthCode));
        img.EndDirectory();
        image_ = QDir(dir_.path()).filePath(QStringLiteral("p%1.img").arg(widthCode));
        wp1::test::WriteFile(std::filesystem::path(image_.toStdU16String()), img.Build());
        w_->Show(image_, 0);
        QCOMPARE(F().Session().Conversion().state.Cpi, Cpi(widthCode));
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid() && config_.isValid());
        w_ = std::make_unique<Window>(config_.path());
        F().resize(1280, 800);
        F().show();
        QVERIFY(QTest::qWaitForWindowExposed(&F()));
    }

    void markAndRulerStandOverTheCaretForEveryPitchAndFont_data() {
        QTest::addColumn<int>("fontItem");
        for (int item : {0, 1, 2, 3}) QTest::addRow("screen font %d", item) << item;
    }

    void markAndRulerStandOverTheCaretForEveryPitchAndFont() {
        QFETCH(int, fontItem);
        F().rg_screenFont->SetItemIndex(fontItem);
        F().rg_screenFontClick(F().rg_screenFont);
        // 10 first, then the narrower pitches: no click between.
        for (std::uint8_t code : {std::uint8_t{24}, std::uint8_t{20}, std::uint8_t{16}, std::uint8_t{24}}) {
            ShowPitch(code);
            VerifyRulerOverCaret(Cpi(code), 0, "after the show");
            PutCaret(0, 17);
            VerifyRulerOverCaret(Cpi(code), 17, "after a caret move");
        }
    }

    void markAndRulerFollowResizeAndSidewaysScroll() {
        ShowPitch(16);
        PutCaret(0, 40);
        F().resize(900, 800);
        QCoreApplication::processEvents();
        VerifyRulerOverCaret(15, 40, "after a resize");
        QScrollBar* bar = F().RichEdit1->horizontalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum() / 2);
        VerifyRulerOverCaret(15, 40, "after a sideways scroll");
        bar->setValue(0);
        F().resize(1280, 800);
        QCoreApplication::processEvents();
        VerifyRulerOverCaret(15, 40, "after growing again");
    }

    void changeOfScreenFontMovesRulerAndMarkAtOnce() {
        ShowPitch(20);
        PutCaret(0, 9);
        for (int item : {1, 3, 0}) {
            F().rg_screenFont->SetItemIndex(item);
            F().rg_screenFontClick(F().rg_screenFont);
            VerifyRulerOverCaret(12, 9, "after a font change");
        }
    }

    void centredAndRightLinesStandWithinThePageWhateverTheWidth() {
        ShowPitch(24);
        const double advance = QFontMetricsF(F().RichEdit1->font()).horizontalAdvance(QLatin1Char('W'));
        const double margin = F().RichEdit1->document()->documentMargin();
        const int textLeft = F().RichEdit1->viewport()->mapTo(&F(), QPoint(0, 0)).x();
        auto columnOf = [&](int line) {
            PutCaret(line, 0);
            // The caret may have scrolled the text sideways to be seen.
            return (CaretX() + F().RichEdit1->horizontalScrollBar()->value() - textLeft - margin) / advance;
        };
        for (int width : {1600, 700, 1280}) {
            F().resize(width, 800);
            QCoreApplication::processEvents();
            // Page text width 60 columns: "Mitte" from column 27.5, "Datum" from 55.
            QVERIFY2(std::abs(columnOf(1) - 27.5) <= 1.0, qPrintable(QString::number(columnOf(1))));
            QVERIFY2(std::abs(columnOf(2) - 55.0) <= 0.5, qPrintable(QString::number(columnOf(2))));
        }
    }

    void cleanupTestCase() { w_.reset(); }
};

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestRuler t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_ruler.moc"
