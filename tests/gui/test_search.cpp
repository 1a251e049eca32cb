// "Find in all images of this folder" on the Convert page: typing and Enter
// search every image of the file list's folder in a worker thread, the hits
// appear as image, document and line, a click opens the document on the
// screen with the line selected, and Cancel ends a long search.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "GuiFixture.h"
#include "app/Unit1.h"
#include "view/widgets/FileBrowser.h"
#include "view/widgets/RichTextEdit.h"

using namespace wp1::guitest;

namespace {

// disk1.img: KURZ (3 lines) and BRIEF (40 lines, line 23 to grandmother);
// disk2.img: NOTIZ, whose header line names her; junk.img: no WP-1 disk.
void WriteShelf(const std::filesystem::path& dir) {
    wp1::test::ImageBuilder one;
    one.AddDocument(u"KURZ", Letter(u"Kurzer Brief", 3));
    {
        wp1::test::StreamBuilder s;
        for (int i = 1; i <= 40; ++i) {
            const std::u16string t = i == 23 ? u"Liebe Gro\u00DFmutter, das Haus ist verkauft."
                                             : u"Zeile " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
            s.LineStart().Text(t).ParagraphEnd();
        }
        s.End();
        one.AddDocument(u"BRIEF", wp1::test::DocumentBuilder()
                                      .Page(3, 3, 2, 2, 58)
                                      .Columns(10, 70, 24)
                                      .Stream(s.Data())
                                      .PadTo(256)
                                      .Build());
    }
    one.EndDirectory();
    wp1::test::WriteFile(dir / "disk1.img", one.Build());

    wp1::test::ImageBuilder two;
    two.AddDocument(u"NOTIZ", wp1::test::DocumentBuilder()
                                  .Page(3, 3, 2, 2, 58)
                                  .HeaderLine(wp1::test::StreamBuilder().Text(u"An die Grossmutter").Data())
                                  .Columns(10, 70, 24)
                                  .Stream(wp1::test::StreamBuilder().LineStart().Text(u"Notiz").ParagraphEnd().End().Data())
                                  .PadTo(256)
                                  .Build());
    // SEITEN: three lines, a page break, then Hans Weiss on the third line
    // of the second page.
    {
        wp1::test::StreamBuilder s;
        for (int i = 1; i <= 3; ++i) s.LineStart().Text(u"Erste Seite").ParagraphEnd();
        s.PageBreak();
        s.LineStart().Text(u"Zweite Seite").ParagraphEnd();
        s.LineStart().Text(u"Mit Gruss").ParagraphEnd();
        s.LineStart().Text(u"Hans Weiss").ParagraphEnd().End();
        two.AddDocument(u"SEITEN", wp1::test::DocumentBuilder()
                                       .Page(3, 3, 2, 2, 58)
                                       .Columns(10, 70, 24)
                                       .Stream(s.Data())
                                       .PadTo(256)
                                       .Build());
    }
    two.EndDirectory();
    wp1::test::WriteFile(dir / "disk2.img", two.Build());
    wp1::test::WriteFile(dir / "junk.img", Bytes(640 * 256, 0x41));
}

}  // namespace

class TestSearch : public QObject {
    Q_OBJECT

    QTemporaryDir shelf_;
    QTemporaryDir config_;
    std::unique_ptr<TForm1> form_;

    TForm1& F() { return *form_; }

    void Search(const QString& text) {
        F().ed_search->clear();
        QTest::keyClicks(F().ed_search, text);
        QTest::keyClick(F().ed_search, Qt::Key_Return);
    }

private slots:
    void initTestCase() {
        QVERIFY(shelf_.isValid() && config_.isValid());
        WriteShelf(Path(shelf_.path()));
        form_ = std::make_unique<TForm1>(config_.path());
        F().resize(1280, 800);
        F().show();
        QVERIFY(QTest::qWaitForWindowExposed(&F()));
        QVERIFY(F().OpenPath(shelf_.path()));
    }

    void typedTextFindsEveryImageAndReportsTheJunk() {
        Search(QStringLiteral("grossmutter"));
        QVERIFY(F().SearchRunning() || F().lb_searchHits->count() > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!F().SearchRunning(), 20000);
        QStringList rows;
        for (int i = 0; i < F().lb_searchHits->count(); ++i) rows << F().lb_searchHits->item(i)->text();
        // In the order of the file list: disk1, disk2, junk.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0], QStringLiteral("disk1.img [BRIEF] 23: Liebe Gro\u00DFmutter, das Haus ist verkauft."));
        QCOMPARE(rows[1], QStringLiteral("disk2.img [NOTIZ] header: An die Grossmutter"));
        QVERIFY2(rows[2].startsWith(QStringLiteral("junk.img: does not look like a WP-1 disk image")), qPrintable(rows[2]));
        QCOMPARE(F().pb_search->value(), 3);
        QCOMPARE(F().pb_search->maximum(), 3);
        QCOMPARE(F().lb_searchStatus->text(), QStringLiteral("2 lines in 2 documents, 1 image not searched"));
        QVERIFY(F().btn_search->isEnabled());
        QVERIFY(!F().btn_searchCancel->isEnabled());
    }

    void clickOpensTheDocumentAtTheLine() {
        const QRect r = F().lb_searchHits->visualItemRect(F().lb_searchHits->item(0));
        QTest::mouseClick(F().lb_searchHits->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(F().Session().Page().selectedName, std::u16string(u"BRIEF"));
        QCOMPARE(F().RichEdit1->CaretLine(), 22);
        QCOMPARE(F().RichEdit1->textCursor().selectedText(),
                 QStringLiteral("Liebe Gro\u00DFmutter, das Haus ist verkauft."));
        // The screen's gutter shows the same number beside it.
        QVERIFY(F().re_left->LineText(22).startsWith(QStringLiteral("23 ")));
        QVERIFY(F().lb_Status->text().contains(QStringLiteral("ZEI.:23 ")));

        // A header line opens with the header line selected.
        F().lb_searchHitsClick(1);
        QCOMPARE(F().Session().Page().selectedName, std::u16string(u"NOTIZ"));
        QCOMPARE(F().RichEdit2->textCursor().selectedText(), QStringLiteral("An die Grossmutter"));
        // The junk row leads nowhere.
        F().lb_searchHitsClick(2);
        QCOMPARE(F().Session().Page().selectedName, std::u16string(u"NOTIZ"));
    }

    // A hit after a page break is named by page and line as the gutter
    // numbers it, and opens with the same page and line in the status line.
    void aHitAfterAPageBreakOpensOnItsPageAndLine() {
        QVERIFY(F().OpenPath(shelf_.path()));
        Search(QStringLiteral("hans weiss"));
        QTRY_VERIFY_WITH_TIMEOUT(!F().SearchRunning(), 20000);
        QCOMPARE(F().lb_searchHits->count(), 2);  // the hit and the junk image
        const QString hit = F().lb_searchHits->item(0)->text();
        const QRegularExpression where(QStringLiteral("^disk2.img \\[SEITEN\\] p2:(\\d+): Hans Weiss$"));
        const QRegularExpressionMatch m = where.match(hit);
        QVERIFY2(m.hasMatch(), qPrintable(hit));
        const int line = m.captured(1).toInt();
        F().lb_searchHitsClick(0);
        QVERIFY2(F().lb_Status->text().contains(QStringLiteral("SEI.:2 ")), qPrintable(F().lb_Status->text()));
        QVERIFY2(F().lb_Status->text().contains(QStringLiteral("ZEI.:%1 ").arg(line)), qPrintable(F().lb_Status->text()));
        // The caret's line moved by hand: the status line follows the gutter.
        F().RichEdit1->SelectLine(0);
        F().RichEdit1KeyUp(F().RichEdit1);
        QVERIFY2(F().lb_Status->text().contains(QStringLiteral("SEI.:1 ")), qPrintable(F().lb_Status->text()));
        QVERIFY2(F().lb_Status->text().contains(QStringLiteral("ZEI.:1 ")), qPrintable(F().lb_Status->text()));
    }

    void cancelEndsALongSearch() {
        QTemporaryDir many;
        for (int i = 0; i < 150; ++i) {
            wp1::test::ImageBuilder img;
            for (int d = 0; d < 6; ++d)
                img.AddDocument(u"DOC" + std::u16string(1, static_cast<char16_t>(u'0' + d)), Letter(u"Sehr geehrte", 60));
            img.EndDirectory();
            wp1::test::WriteFile(Path(many.path()) / ("d" + std::to_string(i) + ".img"), img.Build());
        }
        QVERIFY(F().OpenPath(many.path()));
        Search(QStringLiteral("zeile 5"));
        QVERIFY(F().SearchRunning());
        QVERIFY(F().btn_searchCancel->isEnabled());
        QTest::mouseClick(F().btn_searchCancel, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!F().SearchRunning(), 20000);
        QVERIFY2(F().lb_searchStatus->text().endsWith(QStringLiteral("(cancelled)")),
                 qPrintable(F().lb_searchStatus->text()));
        QVERIFY(F().pb_search->value() < 150);

        // The next search runs to its end.
        QVERIFY(F().OpenPath(shelf_.path()));
        Search(QStringLiteral("verkauft"));
        QTRY_VERIFY_WITH_TIMEOUT(!F().SearchRunning(), 20000);
        QCOMPARE(F().lb_searchStatus->text(), QStringLiteral("1 line in 1 document, 1 image not searched"));
    }

    void cleanupTestCase() { form_.reset(); }
};

QTEST_MAIN(TestSearch)
#include "test_search.moc"
