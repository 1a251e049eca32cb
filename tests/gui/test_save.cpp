// The window's saving: "save text" and "save floattext" on a shown document,
// with the save dialog, the boxes and the desktop's "open" answered by hooks.
#include <QApplication>
#include <QCheckBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QUrl>

#include "batch/ExportName.h"
#include "export/Writers.h"
#include "app/Exporter.h"
#include "export/SaveText.h"
#include "test_save_support.h"
#include "view/widgets/RichTextEdit.h"

using namespace wp1::guitest;

class TestSave : public QObject {
    Q_OBJECT

    QString Out(const QString& name) const { return QDir(out_.path()).filePath(name); }
    static TForm1::SaveChoice Choice(const QString& file, int filter, bool utf8 = false) {
        TForm1::SaveChoice c;
        c.fileName = file;
        c.filterIndex = filter;
        c.utf8 = utf8;
        return c;
    }

    QTemporaryDir config_, images_, out_;
    QString image_;

private slots:
    void initTestCase() {
        image_ = MakeImage(images_.path(), QStringLiteral("disk.img"), {u"BRIEF", u"*OLD", u"NOTIZ"});
    }

    void rtfAndTextAreWhatTheScreenShows() {
        Window w(config_.path());
        w.Show(image_, 0);
        w.yes = true;
        // What a batch would write for the document as converted: the trip
        // through the screen's text boxes changes nothing.
        const QByteArray shownRtf = QByteArray::fromStdString(wp1::RtfBytes(w.form->Session().Header(), w.form->Session().ShownForSaving().conversion.page, w.form->Session().Shown().fonts, false));
        const QByteArray shownText = QByteArray::fromStdString(wp1::TextBytes(w.form->Session().ShownForSaving().conversion.page, false, wp1::TextEncoding::Cp1252));
        w.dialog = Choice(Out(QStringLiteral("BRIEF.rtf")), 1);
        w.form->Button1Click(w.form->Button1);
        QCOMPARE(w.proposedNames, QStringList{QStringLiteral("BRIEF")});
        const QByteArray rtf = ReadAll(Out(QStringLiteral("BRIEF.rtf")));
        QCOMPARE(rtf, shownRtf);
        QVERIFY(rtf.contains("\\headerr"));
        QVERIFY(rtf.contains("\\pgnstart1\\chpgn"));
        // The question after saving, and the file opened on Yes.
        QCOMPARE(w.questions.last(), QStringLiteral("Text saved. Show the result now?"));
        QCOMPARE(w.opened, QList<QUrl>{QUrl::fromLocalFile(Out(QStringLiteral("BRIEF.rtf")))});

        // Plain text: the chosen name gets ".txt"; No opens nothing.
        w.yes = false;
        w.dialog = Choice(Out(QStringLiteral("BRIEF.rtf")), 2);
        w.form->Button1Click(w.form->Button1);
        const QByteArray text = ReadAll(Out(QStringLiteral("BRIEF.txt")));
        QCOMPARE(text, shownText);
        QVERIFY(text.startsWith("Seite %1 \r\n"));  // plain text keeps the placeholder
        QVERIFY(text.contains("Silben-\r\ntrennung"));
        QCOMPARE(w.opened.size(), 1);
        // The dialog keeps the filter chosen last.
        w.dialog.reset();
        w.form->Button1Click(w.form->Button1);
        QCOMPARE(w.filters.last(), 2);
    }

    void floatTextIsRenamed() {
        Window w(config_.path());
        w.Show(image_, 0);
        // "save floattext": RTF filter proposed, ".F.rtf" written.
        w.dialog = Choice(Out(QStringLiteral("F1.rtf")), 1);
        w.form->Button6Click(w.form->Button4);
        QCOMPARE(w.filters.last(), 1);
        const QByteArray floatRtf = ReadAll(Out(QStringLiteral("F1.F.rtf")));
        QCOMPARE(floatRtf, QByteArray::fromStdString(wp1::RtfBytes(w.form->Session().Header(), w.form->Session().ShownForSaving().conversion.page, w.form->Session().Shown().fonts, true)));
        QVERIFY(floatRtf.contains("Silbentrennung"));
        // Saved elsewhere, the image's output folder is not made.
        QVERIFY(!QFileInfo::exists(QDir(images_.path()).filePath(QStringLiteral("disk"))));
        // In text: ".F.txt", the paragraph on one line.
        w.dialog = Choice(Out(QStringLiteral("F2.rtf")), 2);
        w.form->Button6Click(w.form->Button4);
        QVERIFY(ReadAll(Out(QStringLiteral("F2.F.txt"))).contains("Silbentrennung ist fertig."));
        // "save text" saves as shown whatever the Tools panel's boxes say:
        // they are for the batch runs.
        w.form->chk_toRF->setChecked(true);
        w.dialog = Choice(Out(QStringLiteral("brief_float")), 1);
        w.form->Button1Click(w.form->Button1);
        QCOMPARE(ReadAll(Out(QStringLiteral("brief_float"))), QByteArray::fromStdString(wp1::RtfBytes(w.form->Session().Header(), w.form->Session().ShownForSaving().conversion.page, w.form->Session().Shown().fonts, false)));
        QVERIFY(!QFile::exists(Out(QStringLiteral("brief_float.F.rtf"))));
        w.form->chk_toRF->setChecked(false);
    }

    // A cancelled "save floattext" leaves nothing behind, so the next folder
    // run with "but skip yet existing" converts the image; a float text saved
    // into the image's output folder makes that folder as the file is written.
    void aCancelledSaveMakesNoFolder() {
        QTemporaryDir dir;
        const QString image = MakeImage(dir.path(), QStringLiteral("deutsch.img"), {u"BRIEF", u"NOTIZ"});
        const QString folder = QDir(dir.path()).filePath(QStringLiteral("deutsch"));
        Window w(config_.path());
        w.Show(image, 0);
        w.dialog.reset();
        w.form->Button6Click(w.form->Button4);
        QCOMPARE(w.proposedNames, QStringList{QStringLiteral("BRIEF")});
        QVERIFY(!QFileInfo::exists(folder));
        w.form->chk_toR->setChecked(true);
        QVERIFY(w.form->chk_convSkip->isChecked());
        w.form->Button5Click(w.form->Button5);
        QCOMPARE(w.messages.last(), QStringLiteral("We converted 1 image."));
        QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("BRIEF.rtf"))));

        QTemporaryDir second;
        const QString other = MakeImage(second.path(), QStringLiteral("disk.img"), {u"BRIEF"});
        w.Show(other, 0);
        const QString into = QDir(second.path()).filePath(QStringLiteral("disk/BRIEF.rtf"));
        w.dialog = Choice(into, 1);
        w.form->Button6Click(w.form->Button4);
        QVERIFY(QFile::exists(QDir(second.path()).filePath(QStringLiteral("disk/BRIEF.F.rtf"))));
    }

    void allTypesStaysTickedAndTheTextIsSavedAsShown() {
        Window w(config_.path());
        w.Show(image_, 0);
        w.form->CheckBox2->setChecked(true);
        w.form->CheckBox2Click(w.form->CheckBox2);
        QVERIFY(w.form->chk_toRF->isChecked());
        w.dialog = Choice(Out(QStringLiteral("A.rtf")), 1);
        w.form->Button1Click(w.form->Button1);
        for (QCheckBox* c : {w.form->CheckBox2, w.form->chk_toR, w.form->chk_toRF, w.form->chk_toT, w.form->chk_toTF})
            QVERIFY2(c->isChecked(), qPrintable(c->objectName()));
        QVERIFY(QFile::exists(Out(QStringLiteral("A.rtf"))));  // as shown, not float
        QVERIFY(!QFile::exists(Out(QStringLiteral("A.F.rtf"))));
    }

    void refusalsAndCancel() {
        Window w(config_.path());
        w.dialog = Choice(Out(QStringLiteral("never.rtf")), 1);
        w.form->Button1Click(w.form->Button1);  // nothing shown or selected
        QCOMPARE(w.messages, QStringList{QStringLiteral("Please select a document first.")});
        QVERIFY(w.proposedNames.isEmpty());
        // The deleted entry cannot be saved as float text either.
        w.form->OpenPath(image_);
        w.form->lb_image->setCurrentRow(1);
        w.form->lb_imageClick(nullptr);
        w.form->Button6Click(w.form->Button4);
        QVERIFY(w.proposedNames.isEmpty());
        // A cancelled dialog writes nothing and asks nothing.
        w.Show(image_, 0);
        w.messages.clear();
        w.dialog.reset();
        w.form->Button1Click(w.form->Button1);
        QCOMPARE(w.proposedNames.size(), 1);
        QVERIFY(w.questions.isEmpty());
        QVERIFY(!QFile::exists(Out(QStringLiteral("never.rtf"))));
    }

    void advancedCharactersBoxComesFirst() {
        QTemporaryDir dir;
        const QString greek = MakeImage(dir.path(), QStringLiteral("greek.img"), {u"GRIECH", u"LATEIN"}, 3);
        Window w(config_.path());
        w.Show(greek, 0);
        w.dialog = Choice(Out(QStringLiteral("G.rtf")), 2, true);
        w.form->Button1Click(w.form->Button1);
        const QString info = QString::fromStdU16String(std::u16string(wp1::kAdvancedCharsInfo));
        QCOMPARE(w.messages, QStringList{info});
        QCOMPARE(w.dialogAfterMessages, QList<int>{1});  // the box came before the dialog
        // UTF-8 chosen in the dialog keeps the Greek letter.
        QCOMPARE(ReadAll(Out(QStringLiteral("G.txt"))),
                 QByteArray::fromStdString(wp1::TextBytes(w.form->Session().ShownForSaving().conversion.page, false, wp1::TextEncoding::Utf8)));
        // The next document has a converter of its own: no box for it.
        w.Show(image_, 0);
        w.messages.clear();
        w.dialog.reset();
        w.form->Button1Click(w.form->Button1);
        QVERIFY(w.messages.isEmpty());
    }

    void editsOnTheScreenReachTheFile() {
        Window w(config_.path());
        w.Show(image_, 2);
        QTextCursor c(w.form->RichEdit1->document());
        c.insertText(QStringLiteral("GEAENDERT "));
        QTextCursor h(w.form->RichEdit2->document());
        h.movePosition(QTextCursor::End);
        h.insertText(QStringLiteral(" KOPF"));
        w.dialog = Choice(Out(QStringLiteral("E.txt")), 2);
        w.form->Button1Click(w.form->Button1);
        const QByteArray text = ReadAll(Out(QStringLiteral("E.txt")));
        QVERIFY2(text.startsWith("Seite %1  KOPF\r\n"), text.constData());
        QVERIFY2(text.contains("GEAENDERT Text von NOTIZ"), text.constData());
        w.dialog = Choice(Out(QStringLiteral("E.rtf")), 1);
        w.form->Button1Click(w.form->Button1);
        const QByteArray rtf = ReadAll(Out(QStringLiteral("E.rtf")));
        QVERIFY(rtf.contains("GEAENDERT"));
        QVERIFY(rtf.contains("KOPF"));
    }

    // The window's save of every type of the writer table, through "save
    // text" or "save floattext" and the dialog's type, is byte for byte what
    // `wp1conv convert` writes of the same document: for every document of
    // every sample, and once more with blanks shown.
    void everyTypeIsWhatTheCommandLineWrites_data() {
        QTest::addColumn<bool>("showBlanks");
        QTest::newRow("as converted") << false;
        QTest::newRow("show blanks") << true;
    }
    void everyTypeIsWhatTheCommandLineWrites() {
        QFETCH(bool, showBlanks);
        const QDir samples(QStringLiteral(WP1_SOURCE_DIR "/samples"));
        const QStringList inputs = samples.entryList({QStringLiteral("*.img"), QStringLiteral("*.wp1")}, QDir::Files);
        QVERIFY(!inputs.isEmpty());
        QTemporaryDir work, cliOut, config;
        QStringList types;
        for (const wp1::Writer& writer : wp1::Writers()) types << QString::fromUtf8(writer.name.data(), writer.name.size());
        QStringList args{QStringLiteral("convert"), QStringLiteral("--to"), types.join(QLatin1Char(',')),
                         QStringLiteral("--out"), cliOut.path()};
        if (showBlanks) args << QStringLiteral("--show-blanks");
        for (const QString& name : inputs) {
            QVERIFY(QFile::copy(samples.filePath(name), QDir(work.path()).filePath(name)));
            args << QDir(work.path()).filePath(name);
        }
        QProcess cli;
        cli.start(QStringLiteral(WP1_BINARY_DIR "/wp1conv"), args);
        QVERIFY(cli.waitForFinished(120000));

        Window w(config.path());
        w.yes = true;  // damaged documents are converted as far as they can be read, as the command line does
        w.form->chk_20->setChecked(showBlanks);
        int compared = 0;
        const auto saveEach = [&](const QString& input, const QString& folder, const QString& document) {
            const QString base = QDir(out_.path()).filePath(QStringLiteral("%1-%2-%3").arg(input, document).arg(showBlanks));
            for (const wp1::Writer& writer : wp1::Writers()) {
                const int filter = wp1::FilterIndexOf(writer);
                QVERIFY(filter > 0);
                const bool asFloat = wp1::FilterAt(filter)->asShown != &writer;
                const QString ending = QString::fromStdU16String(std::u16string(writer.ending));
                const QString cliFile = QDir(folder).filePath(document + ending);
                if (!QFile::exists(cliFile)) continue;  // nothing of it could be read
                w.opened.clear();
                w.dialog = Choice(base + ending, filter);
                if (asFloat)
                    w.form->Button6Click(w.form->Button4);
                else
                    w.form->Button1Click(w.form->Button1);
                QCOMPARE(w.opened.size(), 1);
                const QByteArray mine = ReadAll(w.opened.first().toLocalFile());
                QVERIFY2(mine == ReadAll(cliFile), qPrintable(input + QLatin1Char(' ') + document + ending));
                // A header's "%1" is a page number starting at 1, also where
                // blanks are shown as marks ("Page· 11·" was printed).
                if (mine.contains("\\pgnstart"))
                    QVERIFY2(!mine.contains("\\pgnstart\\chpgn"), qPrintable(input + QLatin1Char(' ') + document + ending));
                ++compared;
            }
        };
        for (const QString& input : inputs) {
            const QString path = QDir(work.path()).filePath(input);
            const QString stem = QFileInfo(input).completeBaseName();
            if (input.endsWith(QStringLiteral(".wp1"))) {
                w.form->OpenPath(path);
                saveEach(input, cliOut.path(), stem);
                continue;
            }
            w.form->OpenPath(path);
            const auto rows = w.form->Session().Page().lb_image;
            for (std::size_t i = 0; i < rows.size(); ++i) {
                if (rows[i].kind != wp1::RowKind::Document) continue;
                w.Show(path, static_cast<int>(i));
                saveEach(input, QDir(cliOut.path()).filePath(stem),
                         QString::fromStdU16String(wp1::CleanName(rows[i].text)));
            }
        }
        // Every type of every readable sample document.
        QVERIFY2(compared >= 8 * 8, qPrintable(QString::number(compared)));
    }

    void anExistingFileIsReplacedOnlyWhenAsked() {
        Window w(config_.path());
        w.Show(image_, 0);
        QFile old(Out(QStringLiteral("K.txt")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // The dialog's answer is "K.rtf"; the text lands in "K.txt", which
        // exists: No keeps it, Yes replaces it.
        w.yes = false;
        w.dialog = Choice(Out(QStringLiteral("K.rtf")), 2);
        w.form->Button1Click(w.form->Button1);
        QCOMPARE(ReadAll(Out(QStringLiteral("K.txt"))), QByteArray("old"));
        QVERIFY(w.questions.last().contains(QStringLiteral("Replace")));
        w.yes = true;
        w.form->Button1Click(w.form->Button1);
        QVERIFY(ReadAll(Out(QStringLiteral("K.txt"))).startsWith("Seite %1"));
    }
};

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestSave t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_save.moc"
