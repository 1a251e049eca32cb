// A new user's walk through the Convert page, image after image: nothing of
// one document may stay on the screen or reach the files of another, an image
// that cannot be listed says so and leaves nothing behind, the batch tools
// forget a cancelled run and count to their end, and images in folders that
// cannot be written are shown all the same.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include "test_save_support.h"
#include "view/widgets/RichTextEdit.h"

using namespace wp1::guitest;

namespace {

// A document with header and footer lines of its own.
Bytes Framed(std::u16string_view text, std::u16string_view header, std::u16string_view footer) {
    wp1::test::StreamBuilder s;
    s.LineStart().Text(text).ParagraphEnd().LineStart().Text(u"Zweite Zeile.").ParagraphEnd().End();
    return wp1::test::DocumentBuilder()
        .Page(3, 3, 2, 2, 50)
        .HeaderLine(wp1::test::StreamBuilder().Text(header).Data())
        .FooterLine(wp1::test::StreamBuilder().Text(footer).Data())
        .Columns(10, 70, 24)
        .Stream(s.Data())
        .PadTo(256)
        .Build();
}

QString WriteBytes(const QString& folder, const QString& name, const Bytes& bytes) {
    const QString file = QDir(folder).filePath(name);
    wp1::test::WriteFile(std::filesystem::path(file.toStdU16String()), bytes);
    return file;
}

// deutsch.img: WAS? with the header line "Ein Name" and the footer line
// "Fuss von WAS", then six more letters.
QString Deutsch(const QString& folder) {
    wp1::test::ImageBuilder img;
    img.AddDocument(u"WAS?", Framed(u"Was ist los?", u"Ein Name", u"Fuss von WAS"));
    for (const char16_t* name : {u"BRIEF", u"RECHNUNG", u"NOTIZ", u"ANTWORT", u"LISTE", u"ENDE"})
        img.AddDocument(name, Document(std::u16string(u"Text von ") + name));
    img.EndDirectory();
    return WriteBytes(folder, QStringLiteral("deutsch.img"), img.Build());
}

// cutoff.img: FIRST and SECOND, the image ending 100 bytes into FIRST, so
// that FIRST's header is incomplete and SECOND has no bytes at all.
QString Cutoff(const QString& folder) {
    wp1::test::ImageBuilder img;
    img.AddDocument(u"FIRST", Document(u"Erster"));
    img.AddDocument(u"SECOND", Document(u"Zweiter"));
    img.EndDirectory();
    return WriteBytes(folder, QStringLiteral("cutoff.img"), img.BuildTruncated(wp1::kDirectorySize + 100));
}

void ClickRow(TForm1& f, int row) {
    f.lb_image->setCurrentRow(row);
    f.lb_imageClick(f.lb_image);
}

// Everything the screen shows of a document, joined.
QString ScreenText(const TForm1& f) {
    return QStringList{f.RichEdit1->toPlainText(), f.RichEdit2->toPlainText(), f.RichEdit3->toPlainText(),
                       f.lb_Layout->text(), f.memo_skips->toPlainText()}
        .join(QLatin1Char('|'));
}

QStringList Rows(const TForm1& f) {
    QStringList rows;
    for (int i = 0; i < f.lb_image->count(); ++i) rows << f.lb_image->item(i)->text().trimmed();
    return rows;
}

void TickAllTypes(TForm1& f) {
    f.CheckBox2->setChecked(true);
    f.CheckBox2Click(f.CheckBox2);
}

// Chooses a file of the file list by name, whether it exists or not.
void ChooseFile(TForm1& f, const QString& name) {
    if (!f.FileListBox1->SelectFile(name)) {
        f.FileListBox1->addItem(name);
        f.FileListBox1->SelectFile(name);
    }
    f.FileListBox1Click(f.FileListBox1);
}

}  // namespace

class TestWalk : public QObject {
    Q_OBJECT

    QTemporaryDir config_;

    // Opens deutsch.img in the folder and shows WAS?.
    static void ShowWas(Window& w, const QString& folder) {
        w.Show(Deutsch(folder), 0);
        QVERIFY(w.form->RichEdit2->toPlainText().contains(QStringLiteral("Ein Name")));
        QVERIFY(w.form->Button1->isEnabled());
    }

    // Nothing of WAS? is left to be seen or saved.
    static void VerifyWasIsGone(const TForm1& f) {
        const QString screen = ScreenText(f);
        QVERIFY2(!screen.contains(QStringLiteral("Ein Name")), qPrintable(screen));
        QVERIFY2(!screen.contains(QStringLiteral("Fuss von WAS")), qPrintable(screen));
        QVERIFY2(!screen.contains(QStringLiteral("Was ist los")), qPrintable(screen));
        QVERIFY(!f.Button1->isEnabled());
        QVERIFY(!f.Button4->isEnabled());
    }

private slots:
    void initTestCase() { QVERIFY(config_.isValid()); }

    void truncatedImageShowsAndWritesNothingOfTheDocumentBefore() {
        QTemporaryDir dir;
        Window w(config_.path());
        w.yes = true;
        ShowWas(w, dir.path());
        w.Show(Cutoff(dir.path()), 0);
        QCOMPARE(Rows(*w.form), (QStringList{QStringLiteral("FIRST"), QStringLiteral("SECOND")}));
        QVERIFY(!w.questions.isEmpty());  // the damage question, answered Yes
        const QString screen = ScreenText(*w.form);
        QVERIFY2(!screen.contains(QStringLiteral("Ein Name")), qPrintable(screen));
        QVERIFY2(!screen.contains(QStringLiteral("Fuss von WAS")), qPrintable(screen));

        TickAllTypes(*w.form);
        w.form->Button6Click(w.form->Button6);
        const auto written = Tree(QDir(dir.path()).filePath(QStringLiteral("cutoff")));
        QVERIFY(!written.empty());
        for (const auto& [name, bytes] : written) {
            QVERIFY2(!bytes.contains("Ein Name"), qPrintable(name));
            QVERIFY2(!bytes.contains("Fuss von WAS"), qPrintable(name));
        }
    }

    void imageThatCannotBeListedSaysWhyAndLeavesNothingBehind_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");  // -1: the file is gone when it is chosen
        QTest::newRow("empty") << QStringLiteral("empty.img") << 0;
        QTest::newRow("gone") << QStringLiteral("gone.img") << -1;
    }

    void imageThatCannotBeListedSaysWhyAndLeavesNothingBehind() {
        QFETCH(QString, name);
        QFETCH(int, size);
        QTemporaryDir dir;
        Window w(config_.path());
        TickAllTypes(*w.form);
        ShowWas(w, dir.path());
        if (size >= 0) WriteBytes(dir.path(), name, Bytes(static_cast<std::size_t>(size), 0));
        w.messages.clear();
        ChooseFile(*w.form, name);
        QCOMPARE(w.messages.size(), 1);
        QVERIFY2(w.messages[0].contains(name), qPrintable(w.messages[0]));
        QCOMPARE(w.form->lb_image->count(), 0);
        VerifyWasIsGone(*w.form);

        // "Convert whole image" has nothing to convert and writes nothing.
        w.messages.clear();
        w.form->Button6Click(w.form->Button6);
        QCOMPARE(w.messages, QStringList{QStringLiteral("Please select a disk image first.")});
        QVERIFY(!QFileInfo::exists(QDir(dir.path()).filePath(QFileInfo(name).completeBaseName())));
    }

    void shortImageListsOnlyItsOwnRows() {
        QTemporaryDir dir;
        Window w(config_.path());
        w.yes = true;
        ShowWas(w, dir.path());
        wp1::test::ImageBuilder img;
        img.AddDocument(u"EINS", Document(u"eins"));
        img.AddDocument(u"ZWEI", Document(u"zwei"));
        img.EndDirectory();
        w.form->OpenPath(WriteBytes(dir.path(), QStringLiteral("twenty.img"), img.BuildTruncated(20)));
        const QStringList rows = Rows(*w.form);
        QVERIFY2(!rows.isEmpty() && rows.size() <= 2, qPrintable(rows.join(QLatin1Char(','))));
        QCOMPARE(rows[0], QStringLiteral("EINS"));
        for (const QString& gone : {QStringLiteral("BRIEF"), QStringLiteral("RECHNUNG"), QStringLiteral("ENDE")})
            QVERIFY(!rows.contains(gone));
        VerifyWasIsGone(*w.form);
    }

    void imageThatIsNoWp1DiskIsListedOnlyWhenTheUserSaysSo() {
        QTemporaryDir dir;
        Bytes garbage(8192, 'A');
        for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>('A' + i % 23);
        const QString file = WriteBytes(dir.path(), QStringLiteral("photo.img"), garbage);
        for (bool answer : {false, true}) {
            Window w(config_.path());
            ShowWas(w, dir.path());
            w.yes = answer;
            w.form->OpenPath(file);
            QCOMPARE(w.questions.size(), 1);
            QVERIFY2(w.questions[0].startsWith(QStringLiteral("photo.img does not look like a WP-1 disk image")),
                     qPrintable(w.questions[0]));
            QCOMPARE(w.form->lb_image->count() > 0, answer);
            VerifyWasIsGone(*w.form);
        }
    }

    void starRowAndAnotherImageDropTheShownDocument() {
        QTemporaryDir dir;
        Window w(config_.path());
        w.Show(MakeImage(dir.path(), QStringLiteral("a.img"), {u"BRIEF", u"*ALT"}), 0);
        QVERIFY(w.form->RichEdit1->toPlainText().contains(QStringLiteral("Text von BRIEF")));
        ClickRow(*w.form, 1);
        QVERIFY(!w.form->RichEdit1->toPlainText().contains(QStringLiteral("Text von BRIEF")));
        QVERIFY(!w.form->Button1->isEnabled() && !w.form->Button4->isEnabled() && !w.form->btn_Convert->isEnabled());

        ClickRow(*w.form, 0);
        QVERIFY(w.form->Button1->isEnabled());
        w.form->OpenPath(MakeImage(dir.path(), QStringLiteral("b.img"), {u"NOTIZ"}));
        QVERIFY(!w.form->RichEdit1->toPlainText().contains(QStringLiteral("Text von BRIEF")));
        QVERIFY(!w.form->lb_Layout->text().contains(QStringLiteral("Pitch")) || w.form->lb_Layout->text().isEmpty());
        QVERIFY(!w.form->Button1->isEnabled() && !w.form->Button4->isEnabled());
        QVERIFY(w.form->lb_Status->text().contains(QStringLiteral("NAME:*NEU.DOK")));
    }

    void cancelledWholeImageRunIsForgottenByTheNext() {
        QTemporaryDir dir;
        const QString image = MakeImage(dir.path(), QStringLiteral("disk.img"), {u"EINS", u"*ALT", u"ZWEI"});
        Window w(config_.path());
        TickAllTypes(*w.form);
        w.form->OpenPath(image);
        QTimer::singleShot(0, w.form.get(), [&] { w.form->chk_cancel->setChecked(true); });
        w.form->Button6Click(w.form->Button6);
        QVERIFY(!w.form->chk_cancel->isChecked());
        // A cancelled image leaves no folder at all, never a part of one.
        QVERIFY(!QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("disk"))));

        w.messages.clear();
        w.form->Button6Click(w.form->Button6);
        QCOMPARE(w.messages, QStringList{QStringLiteral("We converted 2 documents from this image.")});
        QCOMPARE(Tree(QDir(dir.path()).filePath(QStringLiteral("disk"))).size(), std::size_t{8});
        // Deleted rows are no documents: the count and the bar reach the end.
        QCOMPARE(w.form->lb_istatus->text(), QStringLiteral("Converted: 2 of 2"));
        QCOMPARE(w.form->pb_documents->value(), w.form->pb_documents->maximum());
    }

    void closingDuringAFolderRunLeavesOnlyWholeFolders() {
        QTemporaryDir dir;
        for (const char* name : {"a.img", "b.img", "c.img"})
            MakeImage(dir.path(), QLatin1String(name), {u"EINS", u"ZWEI"});
        {
            Window w(config_.path());
            TickAllTypes(*w.form);
            w.form->OpenPath(dir.path());
            w.form->show();
            QTimer::singleShot(0, w.form.get(), [&] { w.form->close(); });
            w.form->Button5Click(w.form->Button5);
        }
        // Whatever was begun is whole or absent; the next run converts the
        // rest and skips nothing that is half done.
        for (const char* folder : {"a", "b", "c"}) {
            const QString path = QDir(dir.path()).filePath(QLatin1String(folder));
            if (QFileInfo::exists(path)) QCOMPARE(Tree(path).size(), std::size_t{8});
        }
        Window w(config_.path());
        TickAllTypes(*w.form);
        w.form->OpenPath(dir.path());
        w.form->Button5Click(w.form->Button5);
        for (const char* folder : {"a", "b", "c"})
            QCOMPARE(Tree(QDir(dir.path()).filePath(QLatin1String(folder))).size(), std::size_t{8});
        // Images skipped as done count towards the end like converted ones.
        QCOMPARE(w.form->lb_ifolder->text(), QStringLiteral("Image 3 of 3"));
        QCOMPARE(w.form->pb_images->value(), w.form->pb_images->maximum());
    }

    void imagesInFoldersThatCannotBeWrittenAreShown_data() {
        QTest::addColumn<bool>("readOnly");  // else a file blocks the copy's folder
        QTest::newRow("read-only folder") << true;
        QTest::newRow("wp1_temp is a file") << false;
    }

    void imagesInFoldersThatCannotBeWrittenAreShown() {
        QFETCH(bool, readOnly);
        QTemporaryDir dir;
        const QString folder = QDir(dir.path()).filePath(QStringLiteral("disks"));
        QVERIFY(QDir().mkpath(folder));
        const QString image = MakeImage(folder, QStringLiteral("disk.img"), {u"BRIEF"});
        if (readOnly) {
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
            if (geteuid() == 0)
                qInfo("running as root: the folder is writable all the same; ctest runs this case as nobody too");
            else
                QVERIFY(!QFile(QDir(folder).filePath(QStringLiteral("probe"))).open(QIODevice::WriteOnly));
        } else {
            WriteBytes(folder, QStringLiteral("wp1_temp"), Bytes{'x'});
        }
        Window w(config_.path());
        w.Show(image, 0);
        QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join(QLatin1Char('|'))));
        QVERIFY(w.form->RichEdit1->toPlainText().contains(QStringLiteral("Text von BRIEF")));
        QVERIFY(w.form->Button1->isEnabled());
        if (!readOnly) QCOMPARE(ReadAll(QDir(folder).filePath(QStringLiteral("wp1_temp"))), QByteArray("x"));
        if (readOnly) {
            // The finish box counts what is on disk: nothing where the folder
            // cannot be written, whatever was converted in memory.
            w.messages.clear();
            w.form->chk_toR->setChecked(true);
            w.form->Button6Click(w.form->Button6);
            const bool written = QFile::exists(QDir(folder).filePath(QStringLiteral("disk/BRIEF.rtf")));
            QVERIFY2(w.messages.contains(written ? QStringLiteral("We converted 1 document from this image.")
                                                 : QStringLiteral("We converted 0 documents from this image.")),
                     qPrintable(w.messages.join(QLatin1Char('|'))));
            // A typed path behind a folder that may not be entered is told as such.
            const QString closed = QDir(dir.path()).filePath(QStringLiteral("closed"));
            QVERIFY(QDir().mkpath(closed));
            QVERIFY(QFile::setPermissions(closed, QFile::Permissions()));
            w.messages.clear();
            w.form->ed_path->setText(QDir(closed).filePath(QStringLiteral("disk.img")));
            w.form->ed_pathEnter(w.form->ed_path);
            QCOMPARE(w.messages.size(), 1);
            if (geteuid() != 0)
                QVERIFY2(w.messages[0].contains(QStringLiteral("Permission denied")), qPrintable(w.messages[0]));
            QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestWalk t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_walk.moc"
