// The WP-1 screen: status line, cursor mark and ruler after caret moves,
// gutters that follow every vertical scroll, one-line header and footer
// fields, the text box's round trip of a document, and font fallback.
#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

#include "GuiFixture.h"
#include "app/Fonts.h"
#include "app/Unit1.h"
#include "view/widgets/FileBrowser.h"
#include "view/widgets/RadioGroup.h"
#include "view/widgets/RichTextEdit.h"

using namespace wp1::guitest;

// The cases share one window (form_), opened in initTestCase on the first document of the sample
// image. They run in the order declared and some lean on what an earlier case left behind. For
// example, clickUpdatesStatus clicks where caretMovesUpdateStatusAndCursorMark put the caret.
class TestScreen : public QObject {
    Q_OBJECT

private:
    // The sample folder is written once here and opened by path; config_ is the configuration
    // folder handed to the window.
    QTemporaryDir samples_;
    QTemporaryDir config_;
    // The one window for all cases, made in initTestCase and reset in cleanupTestCase after its
    // yes/no hook is set.
    std::unique_ptr<TForm1> form_;

    TForm1& F() { return *form_; }

    // The first visible line of the text and of both gutters agree.
    void VerifyGuttersInStep() {
        // FirstVisibleLine also fills the hidden part of that top line, so the gutters must match
        // the text to the pixel and not just by line.
        int hidden = 0, hiddenLeft = 0, hiddenLinle = 0;
        const int top = F().RichEdit1->FirstVisibleLine(&hidden);
        QCOMPARE(F().re_left->FirstVisibleLine(&hiddenLeft), top);
        QCOMPARE(F().re_linle->FirstVisibleLine(&hiddenLinle), top);
        QCOMPARE(hiddenLeft, hidden);
        QCOMPARE(hiddenLinle, hidden);
        // Only re_left's scroll bar value is compared; re_linle is checked by its top line and
        // hidden part alone.
        QCOMPARE(F().re_left->verticalScrollBar()->value(), F().RichEdit1->verticalScrollBar()->value());
    }

private slots:
    void initTestCase() {
        QVERIFY(samples_.isValid() && config_.isValid());
        WriteSampleFolder(Path(samples_.path()));
        form_ = std::make_unique<TForm1>(config_.path());
        // Edits the cases make on the screen are dropped when they show another document.
        F().askUnsavedHook = [](const QString&, QMessageBox::StandardButtons) { return QMessageBox::Discard; };
        // The window gets a fixed size and must be exposed before the first document is shown, so
        // mapTo, cursorRect and LineTop work on real geometry.
        F().resize(1280, 800);
        F().show();
        QVERIFY(QTest::qWaitForWindowExposed(&F()));
        QVERIFY(F().OpenPath(QDir(samples_.path()).filePath(QStringLiteral("disk.img"))));
        F().lb_image->setCurrentRow(0);
        F().lb_imageClick(F().lb_image);
        // Later cases read LineTop(59) and need room to scroll, so the shown document must have at
        // least 60 screen lines.
        QVERIFY(F().RichEdit1->LineCount() >= 60);
    }

    void caretMovesUpdateStatusAndCursorMark() {
        F().RichEdit1->setFocus();
        F().RichEdit1->moveCursor(QTextCursor::Start);
        QTest::keyClick(F().RichEdit1, Qt::Key_Home);
        QVERIFY(F().lb_Status->text().contains(QStringLiteral("SEI.:1        ZEI.:1          POS:1 ")));
        // Lines and columns count from 0 but the status line counts from 1: eleven Downs give
        // CaretLine 11 shown as ZEI.:12, and four Rights give column 4 shown as POS:5.
        for (int i = 0; i < 11; ++i) QTest::keyClick(F().RichEdit1, Qt::Key_Down);
        for (int i = 0; i < 4; ++i) QTest::keyClick(F().RichEdit1, Qt::Key_Right);
        QCOMPARE(F().RichEdit1->CaretLine(), 11);
        QCOMPARE(F().RichEdit1->CaretColumn(), 4);
        QVERIFY(F().lb_Status->text().contains(QStringLiteral("ZEI.:12          POS:5 ")));
        // The mark stands under ruler position column + Cpi (within a pixel:
        // characters are placed at fractional widths).
        const double w = QFontMetricsF(F().lb_cursor->font()).horizontalAdvance(QLatin1Char('W'));
        // With w the advance of 'W' in the mark's font, column 4 puts the mark 14·w right of the
        // ruler's left edge (4 columns plus the 10 of Cpi).
        QVERIFY(std::abs(F().lb_cursor->x() - ((4 + 10) * w + F().lb_Lineal->x())) <= 1.0);
        // Ruler position Cpi stands above the text's first column.
        const int textLeft = F().RichEdit1->viewport()->mapTo(&F(), QPoint(0, 0)).x() +
                             static_cast<int>(F().RichEdit1->document()->documentMargin());
        // The ruler's left edge plus 10·w must meet the viewport's left edge plus the document
        // margin.
        QVERIFY(std::abs(F().lb_Lineal->mapTo(&F(), QPoint(0, 0)).x() + 10 * w - textLeft) <= 1.0);
        // The gutters' carets went to the same line.
        QCOMPARE(F().re_left->CaretLine(), 11);
        QCOMPARE(F().re_linle->CaretLine(), 11);
    }

    void clickUpdatesStatus() {
        const QRect r = F().RichEdit1->cursorRect(F().RichEdit1->textCursor());
        F().RichEdit1->moveCursor(QTextCursor::Start);
        QTest::mouseClick(F().RichEdit1->viewport(), Qt::LeftButton, {}, r.center());
        QVERIFY(F().lb_Status->text().contains(QStringLiteral("ZEI.:12 ")));
    }

    void wheelMovesBothGutters() {
        F().RichEdit1->verticalScrollBar()->setValue(0);
        const QPoint at = F().RichEdit1->viewport()->rect().center();
        // An angle delta of -240 is two wheel steps of 120 downwards, starting from the top.
        QWheelEvent wheel(at, F().RichEdit1->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(F().RichEdit1->viewport(), &wheel);
        // The text has to move first, or the gutter check would pass with everything still at 0.
        QVERIFY(F().RichEdit1->verticalScrollBar()->value() > 0);
        VerifyGuttersInStep();
    }

    void arrowsPagesAndThumbMoveBothGutters() {
        QScrollBar* bar = F().RichEdit1->verticalScrollBar();
        bar->setValue(0);
        // Each kind of scroll bar move is checked on its own, because each may reach the gutters
        // by a different signal.
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);  // arrow click
        QVERIFY(bar->value() > 0);
        VerifyGuttersInStep();
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);  // page click
        VerifyGuttersInStep();
        bar->setSliderPosition(bar->maximum() / 2);  // thumb
        VerifyGuttersInStep();
        bar->setValue(bar->maximum());
        VerifyGuttersInStep();
    }

    void keyboardScrollingMovesBothGutters() {
        F().RichEdit1->setFocus();
        F().RichEdit1->moveCursor(QTextCursor::Start);
        F().RichEdit1->verticalScrollBar()->setValue(0);
        // PageDown from the top has to scroll the text, and Ctrl+End then jumps to the end.
        QTest::keyClick(F().RichEdit1, Qt::Key_PageDown);
        QVERIFY(F().RichEdit1->verticalScrollBar()->value() > 0);
        VerifyGuttersInStep();
        QTest::keyClick(F().RichEdit1, Qt::Key_End, Qt::ControlModifier);
        VerifyGuttersInStep();
    }

    void gutterLinesStandBesideTheirTextLines() {
        // The text is scrolled a third of the way down, so the tops are compared away from scroll
        // position 0.
        F().RichEdit1->verticalScrollBar()->setValue(F().RichEdit1->verticalScrollBar()->maximum() / 3);
        for (int line : {0, 5, 30, 59}) {
            const int y = static_cast<int>(F().RichEdit1->LineTop(line));
            QCOMPARE(static_cast<int>(F().re_left->LineTop(line)), y);
            QCOMPARE(static_cast<int>(F().re_linle->LineTop(line)), y);
        }
    }

    void headerFieldSwallowsEnterAndDown() {
        // RichEdit2 is a one-line field, so Return and Enter (main and keypad) must leave its text
        // and its block count unchanged.
        wp1::gui::RichTextEdit* head = F().RichEdit2;
        head->setFocus();
        head->moveCursor(QTextCursor::Start);
        const QString before = head->toPlainText();
        QTest::keyClick(head, Qt::Key_Return);
        QTest::keyClick(head, Qt::Key_Enter);
        QCOMPARE(head->toPlainText(), before);
        QCOMPARE(head->document()->blockCount(), 1);
        QTest::keyClick(head, Qt::Key_Right);
        const int pos = head->textCursor().position();
        // Down on the only line must not move the caret, while Left still does. From the start,
        // Right gives position 1 and Left gives 0, so the typed "x" lands in front of the old
        // text.
        QTest::keyClick(head, Qt::Key_Down);
        QCOMPARE(head->textCursor().position(), pos);
        QTest::keyClick(head, Qt::Key_Left);
        QCOMPARE(head->textCursor().position(), pos - 1);
        QTest::keyClicks(head, QStringLiteral("x"));
        QCOMPARE(head->toPlainText(), QStringLiteral("x") + before);
        // The other one-line field must swallow Return as well.
        QTest::keyClick(F().RichEdit3, Qt::Key_Return);
        QCOMPARE(F().RichEdit3->document()->blockCount(), 1);
    }

    void richDocumentComesBackFromTheTextBox() {
        wp1::RichDocument doc;
        // Font 1 is not installed, yet the round trip must keep its name.
        doc.fonts = {{0, u"Lucida Sans Typewriter"}, {1, u"No Such Font 42"}};
        doc.colors = {{255, 0, 0}, {0, 0, 0}, {255, 255, 0}};
        wp1::Paragraph p1;
        p1.format.alignment = wp1::Alignment::Centre;
        p1.format.tabStopsTwips = {720, 2880};
        p1.format.tabStopsDecimal = {false, true};
        wp1::CharFormat bold;
        bold.bold = true;
        bold.foreground = 2;
        bold.background = 1;
        wp1::CharFormat sup;
        sup.vpos = wp1::VerticalPosition::Super;
        sup.font = 1;
        p1.runs = {{u"Fett", bold}, {u"2", sup}, {u" weiter\u000Bzweite Zeile\tTab", {}}};
        wp1::Paragraph p2;
        p2.format.leftIndentTwips = 1440;
        p2.runs = {{u"Unterstrichen", wp1::CharFormat{0, 20, false, true, true}}};
        doc.paragraphs = {p1, p2};

        wp1::gui::RichTextEdit box;
        box.SetRichDocument(doc);
        QCOMPARE(box.LineCount(), 3);  // the soft break ends a screen line
        QCOMPARE(box.LineText(1), QStringLiteral("zweite Zeile\tTab"));
        // The whole document is compared, so a format, colour, tab stop or font lost in the text
        // box fails here.
        QVERIFY(box.ToRichDocument() == doc);

        // Typed text takes the format of the text it was typed into.
        QTextCursor c(box.document());
        // Position 2 falls inside the bold run "Fett", so "XY" must give "FeXYtt" and keep the
        // bold format.
        c.setPosition(2);
        box.setTextCursor(c);
        QTest::keyClicks(&box, QStringLiteral("XY"));
        const wp1::RichDocument edited = box.ToRichDocument();
        QCOMPARE(edited.paragraphs.size(), 2u);
        QVERIFY(edited.paragraphs[0].runs[0].text == u"FeXYtt");
        QVERIFY(edited.paragraphs[0].runs[0].format == bold);
    }

    void missingFontsDrawWithAnInstalledMonospacedFontAndKeepTheirName() {
        // The preferred monospaced font must be installed. Both an unknown name and a name in
        // other case resolve to it.
        QVERIFY(wp1::gui::FontInstalled(wp1::gui::kPreferredMono));
        QCOMPARE(wp1::gui::InstalledFamily(QStringLiteral("No Such Font 42")), wp1::gui::kPreferredMono);
        QCOMPARE(wp1::gui::InstalledFamily(QStringLiteral("dejavu sans mono")), wp1::gui::kPreferredMono);
        // The screen font is not installed here; the screen draws with the
        // fallback while the display RTF keeps the name.
        if (!wp1::gui::FontInstalled(QStringLiteral("Lucida Sans Typewriter"))) {
            QCOMPARE(F().RichEdit1->font().family(), wp1::gui::kPreferredMono);
            QCOMPARE(F().lb_Lineal->font().family(), wp1::gui::kPreferredMono);
        }
        // The display document keeps the font name even when the screen draws with the fallback.
        QVERIFY(F().Screen().Document(wp1::ScreenPart::Text).fonts.at(0).name == u"Lucida Sans Typewriter");
    }

    void screenFontChoiceReachesTheScreenControls() {
        F().rg_screenFont->SetItemIndex(2);  // "Font 12": the 12-pitch slot's font
        F().rg_screenFontClick(F().rg_screenFont);
        // Comparing with InstalledFamily lets this pass whether or not LM Mono 10 is installed
        // here.
        const QString family = wp1::gui::InstalledFamily(QStringLiteral("LM Mono 10"));
        for (QWidget* w : std::initializer_list<QWidget*>{F().RichEdit1, F().re_left, F().lb_Status, F().lb_Lineal})
            QCOMPARE(w->font().family(), family);
        QVERIFY(F().Screen().fonts.ScreenFontName() == u"LM Mono 10");
        // The screen font is set back to index 0 so the later cases see the first choice again.
        F().rg_screenFont->SetItemIndex(0);
        F().rg_screenFontClick(F().rg_screenFont);
        QVERIFY(F().Screen().fonts.ScreenFontName() == u"Lucida Sans Typewriter");
        QCOMPARE(F().Label4->text(), QStringLiteral("\u24D8"));
    }

    void gutterLinesKeepTheirPlacesInALongGutter() {
        // Far more lines than a gutter keeps in one block of its document.
        QStringList lines;
        // 150 lines, a number on every fifth line and ":" on the others.
        for (int i = 1; i <= 150; ++i) lines.append(i % 5 == 0 ? QString::number(i) : QStringLiteral(":"));
        lines[70] = QStringLiteral("a\u000Bb");  // a soft break stays inside its gutter line
        wp1::gui::RichTextEdit box;
        box.SetFixedLineHeight(15);
        box.SetLines(lines);
        QCOMPARE(box.LineCount(), 150);
        for (int i = 0; i < 150; ++i) {
            QCOMPARE(box.LineText(i), i == 70 ? QStringLiteral("a b") : lines[i]);
            QCOMPARE(box.LineTop(i) - box.LineTop(0), 15.0 * i);
        }
    }

    void aNewDocumentDropsTheTintOfTheLastOne() {
        wp1::gui::RichTextEdit box;
        box.SetLines(QStringList{QStringLiteral("eins"), QStringLiteral("zwei"), QStringLiteral("drei")});
        box.TintLines({{0, 1}}, Qt::red);
        QCOMPARE(box.extraSelections().size(), 2);
        wp1::RichDocument doc;
        doc.paragraphs.push_back(wp1::Paragraph{{}, {{u"neu", {}}}});
        // Loading a new document must clear both the tinted lines and their selections.
        box.SetRichDocument(doc);
        QVERIFY(box.TintedLines().empty());
        QVERIFY(box.extraSelections().isEmpty());
    }

    // Last: the window keeps the long document.
    void guttersFollowAJumpToTheEndOfALongDocumentAtOnce() {
        QTemporaryDir dir;
        wp1::test::WriteFile(Path(dir.path()) / "lang.wp1", Letter(u"Ein langer Brief", 400));
        QVERIFY(F().OpenPath(QDir(dir.path()).filePath(QStringLiteral("lang.wp1"))));
        // No events in between: the end of the text may not be laid out yet.
        const int lines = F().RichEdit1->LineCount();
        QVERIFY(lines >= 400);
        F().RichEdit1->setFocus();
        // Ctrl+End comes right after opening, so the gutters must follow a jump made before the
        // whole text is laid out.
        QTest::keyClick(F().RichEdit1, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(F().RichEdit1->CaretLine(), lines - 1);
        QCOMPARE(F().re_linle->CaretLine(), lines - 1);
        VerifyGuttersInStep();
        // The lines checked run from near 64 down to the last, far past where the earlier cases
        // looked.
        for (int line : {63, 64, 65, 200, lines - 1}) {
            const int y = static_cast<int>(F().RichEdit1->LineTop(line));
            QCOMPARE(static_cast<int>(F().re_left->LineTop(line)), y);
            QCOMPARE(static_cast<int>(F().re_linle->LineTop(line)), y);
        }
    }

    void cleanupTestCase() {
        // Any yes/no question asked while the window is destroyed is answered Yes without a modal
        // box.
        F().askYesNoHook = [](const QString&) { return true; };
        form_.reset();
    }
};

int main(int argc, char** argv) {
    // The offscreen platform is set before QApplication is made, so the tests need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestScreen t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_screen.moc"
