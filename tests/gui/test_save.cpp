// The window's saving: "save text" and "save floattext" on a shown document,
// with the save dialog, the boxes and the desktop's "open" answered by hooks.
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QUrl>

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
        // "save floattext": RTF filter proposed, ".F.rtf" written, and the
        // image's output folder made.
        w.dialog = Choice(Out(QStringLiteral("F1.rtf")), 1);
        w.form->Button6Click(w.form->Button4);
        QCOMPARE(w.filters.last(), 1);
        const QByteArray floatRtf = ReadAll(Out(QStringLiteral("F1.F.rtf")));
        QCOMPARE(floatRtf, QByteArray::fromStdString(wp1::RtfBytes(w.form->Session().Header(), w.form->Session().ShownForSaving().conversion.page, w.form->Session().Shown().fonts, true)));
        QVERIFY(floatRtf.contains("Silbentrennung"));
        QVERIFY(QFileInfo(QDir(images_.path()).filePath(QStringLiteral("disk"))).isDir());
        // In text: ".F.txt", the paragraph on one line.
        w.dialog = Choice(Out(QStringLiteral("F2.rtf")), 2);
        w.form->Button6Click(w.form->Button4);
        QVERIFY(ReadAll(Out(QStringLiteral("F2.F.txt"))).contains("Silbentrennung ist fertig."));
        // "RTF-Floattext" ticked by itself makes "save text" write float RTF.
        w.form->chk_toRF->setChecked(true);
        w.dialog = Choice(Out(QStringLiteral("F3.rtf")), 1);
        w.form->Button1Click(w.form->Button1);
        QVERIFY(QFile::exists(Out(QStringLiteral("F3.F.rtf"))));
        QVERIFY(!QFile::exists(Out(QStringLiteral("F3.rtf"))));
        w.form->chk_toRF->setChecked(false);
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
