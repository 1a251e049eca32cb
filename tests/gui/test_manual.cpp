// The "Documentation" button: the manual that comes with the program, read
// from the disk with its pictures and without the network; where the manual
// is looked for, installed or in the source tree; its links.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

#include "app/ManualDialog.h"
#include "test_save_support.h"

using namespace wp1::guitest;
using wp1::gui::ManualDialog;

namespace {

// The manual's path in the source tree, fixed when the test is built.
const QString kSourceManual = QStringLiteral(WP1_SOURCE_DIR "/docs/manual.md");

// The first "# " line of the manual as written.
QString FirstHeadingOfFile() {
    QFile f(kSourceManual);
    // An unreadable file gives an empty heading, which the caller rejects.
    if (!f.open(QIODevice::ReadOnly)) return QString();
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        // Only a level-one line matches, because "## x" does not start with "# ". For example, "#
        // Manual" gives "Manual".
        if (line.startsWith(QStringLiteral("# "))) return line.mid(2).trimmed();
    }
    return QString();
}

QTextBlock FirstHeading(const QTextDocument& doc) {
    // The first block with any heading level counts. If there is none, an invalid block is
    // returned, and its text is empty.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.blockFormat().headingLevel() > 0) return b;
    return {};
}

QStringList ImageNames(const QTextDocument& doc) {
    QStringList names;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                names.append(it.fragment().charFormat().toImageFormat().name());
    return names;
}

bool IsImage(const QVariant& resource) {
    if (resource.canConvert<QImage>() && !resource.value<QImage>().isNull()) return true;
    if (resource.canConvert<QPixmap>() && !resource.value<QPixmap>().isNull()) return true;
    // The resource may arrive as an image, as a pixmap or as raw file bytes. Bytes count only if
    // they decode.
    return !QImage::fromData(resource.toByteArray()).isNull();
}

void Write(const QString& file) {
    // Parent folders such as share/wp1rescue are created first, so the file can be opened.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // One heading is enough content for the search to find a real file.
    f.write("# Manual\n");
}

}  // namespace

class TestManual : public QObject {
    Q_OBJECT

    QTemporaryDir config_;

    // The manual window after a click on "Documentation".
    static ManualDialog* Open(Window& w) {
        // The click goes through the button, as a user's would, and the dialog is then looked up
        // among the form's children. It is null if none was made.
        w.form->Button8->click();
        return w.form->findChild<ManualDialog*>();
    }

private slots:
    void documentationShowsTheManualWithItsPictures() {
        Window w(config_.path());
        ManualDialog* manual = Open(w);
        QVERIFY(manual);
        QVERIFY(manual->isVisible());
        QTextDocument& doc = *manual->Browser()->document();
        const QString heading = FirstHeadingOfFile();
        QVERIFY(!heading.isEmpty());
        // The rendered first heading has to match the file's level-one heading, which shows the
        // file from disk was read.
        QCOMPARE(FirstHeading(doc).text(), heading);
        const QStringList images = ImageNames(doc);
        QVERIFY(!images.isEmpty());
        for (const QString& name : images) {
            // Read from the disk beside the manual, as the browser draws it.
            const QVariant picture = manual->Browser()->loadResource(QTextDocument::ImageResource, QUrl(name));
            QVERIFY2(IsImage(picture), qPrintable(name));
        }
        QVERIFY(w.messages.isEmpty());
        // Nothing went to the desktop and nothing was reported, so the manual needed no network.
        QVERIFY(w.opened.isEmpty());
        // A second click brings the same window forward.
        Open(w);
        // Still one dialog after the second click: the same window was brought forward.
        QCOMPARE(w.form->findChildren<ManualDialog*>().size(), 1);
    }

    // Outside addresses go to the desktop only when clicked; a heading link
    // scrolls within the manual.
    void linksOfTheManual() {
        Window w(config_.path());
        ManualDialog* manual = Open(w);
        QVERIFY(manual);
        QTextBrowser& b = *manual->Browser();
        // The small height makes the manual longer than the view, so a jump to the last heading
        // has to scroll.
        b.resize(600, 300);
        QTextBlock last;
        for (QTextBlock t = b.document()->begin(); t.isValid(); t = t.next())
            if (t.blockFormat().headingLevel() > 0) last = t;
        QVERIFY(last.isValid());

        // The anchor is built the same way the manual's own heading links are, with `#` in front.
        emit b.anchorClicked(QUrl(QLatin1Char('#') + wp1::gui::HeadingAnchor(last.text())));
        QVERIFY(w.opened.isEmpty());
        QCOMPARE(b.textCursor().block().text(), last.text());
        // The last heading lies below the first screen, so the scroll bar has to move.
        QVERIFY(b.verticalScrollBar()->value() > 0);

        const QUrl web(QStringLiteral("https://example.org/wp1/"));
        emit b.anchorClicked(web);
        QCOMPARE(w.opened, QList<QUrl>{web});
        // An outside address is opened exactly once and leaves the browser's page on the manual
        // file.
        QCOMPARE(b.source(), QUrl::fromLocalFile(QFileInfo(kSourceManual).absoluteFilePath()));
    }

    // Each link of the manual to one of its own headings finds the heading.
    void everyHeadingLinkOfTheManualLeadsToAHeading() {
        Window w(config_.path());
        ManualDialog* manual = Open(w);
        QVERIFY(manual);
        QStringList links;
        const QTextDocument& doc = *manual->Browser()->document();
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().anchorHref().startsWith(QLatin1Char('#')))
                    links.append(it.fragment().charFormat().anchorHref().mid(1));
        QVERIFY(!links.isEmpty());
        // ScrollToHeading reports whether a heading with that anchor exists. Each link is named if
        // it fails.
        for (const QString& link : links) QVERIFY2(manual->ScrollToHeading(link), qPrintable(link));
    }

    void manualIsFoundInstalledBesideTheProgramOrInTheSourceTree_data() {
        QTest::addColumn<QStringList>("present");  // manual.md files under the temporary root
        QTest::addColumn<QString>("found");        // relative to the root; "source": the source tree's
        // Installed means share/wp1rescue beside bin, under the same root.
        const QString installed = QStringLiteral("share/wp1rescue/manual.md");
        const QString unpacked = QStringLiteral("bin/manual.md");
        QTest::newRow("installed") << QStringList{installed} << installed;
        // With both present, the installed manual wins.
        QTest::newRow("installed before unpacked") << QStringList{unpacked, installed} << installed;
        QTest::newRow("unpacked beside the program") << QStringList{unpacked} << unpacked;
        // With nothing under the root, the search ends at the source tree's manual.
        QTest::newRow("build tree") << QStringList{} << QStringLiteral("source");
    }

    void manualIsFoundInstalledBesideTheProgramOrInTheSourceTree() {
        QFETCH(QStringList, present);
        QFETCH(QString, found);
        QTemporaryDir root;
        // bin always exists, since it stands for the program's folder that the search starts from.
        QDir(root.path()).mkpath(QStringLiteral("bin"));
        for (const QString& file : present) Write(root.filePath(file));
        const QString expected =
            found == QStringLiteral("source") ? QFileInfo(kSourceManual).absoluteFilePath() : root.filePath(found);
        // Both sides are made absolute so that differently written paths still compare equal.
        QCOMPARE(wp1::gui::FindManual(root.filePath(QStringLiteral("bin"))), QFileInfo(expected).absoluteFilePath());
    }

    void headingAnchors_data() {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("anchor");
        QTest::newRow("words") << QStringLiteral("Getting images from floppies")
                               << QStringLiteral("getting-images-from-floppies");
        // Quotes and the ellipsis are dropped.
        QTest::newRow("punctuation") << QStringLiteral("Damage marks and \"Merge reads…\"")
                                     << QStringLiteral("damage-marks-and-merge-reads");
        QTest::newRow("command") << QStringLiteral("wp1conv, the command line") << QStringLiteral("wp1conv-the-command-line");
        // "&" is dropped, but the blanks on either side each become a hyphen, hence "--". Letters
        // with umlauts and ß are lowercased and kept.
        QTest::newRow("umlauts kept") << QStringLiteral("Grüße & Ähnliches") << QStringLiteral("grüße--ähnliches");
    }

    void headingAnchors() {
        QFETCH(QString, heading);
        QFETCH(QString, anchor);
        QCOMPARE(wp1::gui::HeadingAnchor(heading), anchor);
    }
};

int main(int argc, char** argv) {
    // The offscreen platform is set before QApplication exists, so the tests need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestManual t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_manual.moc"
