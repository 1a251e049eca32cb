// The batch tools of the window: "Convert whole image" and "Convert all
// images" write exactly the files that `wp1conv convert` writes for the same
// input and options, show their counters, and stop when "cancel" is ticked -
// also while they run, since the window keeps answering.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "export/Writers.h"
#include "test_save_support.h"

using namespace wp1::guitest;

namespace {

// Copies every disk image of the source tree's samples folder (when there
// are any) and a few built ones into the folder.
void FillFolder(const QString& folder) {
    const QDir samples(QStringLiteral(WP1_SOURCE_DIR "/samples"));
    for (const QString& name : samples.entryList({QStringLiteral("*.img")}, QDir::Files))
        QFile::copy(samples.filePath(name), QDir(folder).filePath(name));
    MakeImage(folder, QStringLiteral("a.img"), {u"BRIEF", u"*ALT", u"BRIEF", u"WAS?:"});
    MakeImage(folder, QStringLiteral("b.img"), {u"NOTIZ"});
    MakeImage(folder, QStringLiteral("c.img"), {u"GRIECH"}, 3);
}

// `wp1conv convert` with the given arguments; its exit status.
int RunCli(const QStringList& args) {
    QProcess cli;
    cli.setProgram(QStringLiteral(WP1_BINARY_DIR "/wp1conv"));
    cli.setArguments(QStringList{QStringLiteral("convert")} + args);
    cli.start();
    if (!cli.waitForFinished(120000)) return -1;
    return cli.exitCode();
}

QString Describe(const std::map<QString, QByteArray>& a, const std::map<QString, QByteArray>& b) {
    QStringList diff;
    for (const auto& [name, bytes] : a)
        if (!b.count(name)) diff << QStringLiteral("only CLI: ") + name;
        else if (b.at(name) != bytes) diff << QStringLiteral("differs: ") + name;
    for (const auto& [name, bytes] : b)
        if (!a.count(name)) diff << QStringLiteral("only window: ") + name;
    return diff.join(QLatin1Char('\n'));
}

void TickAllTypes(TForm1& f) {
    f.CheckBox2->setChecked(true);
    f.CheckBox2Click(f.CheckBox2);
}

}  // namespace

class TestBatch : public QObject {
    Q_OBJECT

    QTemporaryDir config_;

private slots:
    void allTypesSetsTheFour() {
        Window w(config_.path());
        TickAllTypes(*w.form);
        for (QCheckBox* c : {w.form->chk_toR, w.form->chk_toRF, w.form->chk_toT, w.form->chk_toTF})
            QVERIFY(c->isChecked());
        w.form->CheckBox2->setChecked(false);
        w.form->CheckBox2Click(w.form->CheckBox2);
        for (QCheckBox* c : {w.form->chk_toR, w.form->chk_toRF, w.form->chk_toT, w.form->chk_toTF})
            QVERIFY(!c->isChecked());
    }

    void folderRunWritesWhatTheCommandLineWrites() {
        QTemporaryDir cliDir, winDir;
        FillFolder(cliDir.path());
        FillFolder(winDir.path());
        // Damaged samples make the command line report a failed input (1);
        // it answers the damage questions with Yes, so the window does too.
        const int cliStatus = RunCli({QStringLiteral("--to"), QStringLiteral("all"), cliDir.path()});
        QVERIFY2(cliStatus == 0 || cliStatus == 1, qPrintable(QString::number(cliStatus)));

        Window w(config_.path());
        w.yes = true;
        TickAllTypes(*w.form);
        w.form->OpenPath(winDir.path());
        w.form->Button5Click(w.form->Button5);
        const int samples = static_cast<int>(
            QDir(QStringLiteral(WP1_SOURCE_DIR "/samples")).entryList({QStringLiteral("*.img")}, QDir::Files).size());
        // Every image but the one cut off in its directory (nothing of it can
        // be written) is converted; one box for the whole folder.
        QVERIFY2(w.messages.contains(QStringLiteral("We converted %1 images.").arg(2 + samples)),
                 qPrintable(w.messages.join(QLatin1Char('|'))));
        QVERIFY(!w.messages.contains(QStringLiteral("We converted 3 documents from this image.")));

        const auto cli = Tree(cliDir.path());
        const auto win = Tree(winDir.path());
        QVERIFY2(cli == win, qPrintable(Describe(cli, win)));
        QVERIFY(win.count(QStringLiteral("a/BRIEF.1.F.rtf")));
        QVERIFY(win.count(QStringLiteral("a/WAS__.txt")));
        QCOMPARE(w.form->lb_ifolder->text(), QStringLiteral("Image %1 of %1").arg(3 + samples));
        QCOMPARE(w.form->pb_images->value(), 3 + samples);

        // A second run skips every image with an output folder; only the
        // one nothing could be written of (cut off in its directory) is
        // tried again, and still gives nothing.
        w.messages.clear();
        w.form->Button5Click(w.form->Button5);
        QVERIFY2(w.messages.contains(QStringLiteral("We converted 0 images.")), qPrintable(w.messages.join(QLatin1Char('|'))));
        QVERIFY(Tree(winDir.path()) == win);
    }

    void wholeImageRunWritesWhatTheCommandLineWrites() {
        QTemporaryDir cliDir, winDir;
        const QString cliImage = MakeImage(cliDir.path(), QStringLiteral("disk.img"), {u"BRIEF", u"*ALT", u"BRIEF"});
        const QString winImage = MakeImage(winDir.path(), QStringLiteral("disk.img"), {u"BRIEF", u"*ALT", u"BRIEF"});
        QCOMPARE(RunCli({QStringLiteral("--to"), QStringLiteral("rtf,txt-float"), cliImage}), 0);

        Window w(config_.path());
        w.form->chk_toR->setChecked(true);
        w.form->chk_toTF->setChecked(true);
        w.form->OpenPath(winImage);
        w.form->Button6Click(w.form->Button6);
        QCOMPARE(w.messages, QStringList{QStringLiteral("We converted 2 documents from this image.")});
        const auto cli = Tree(cliDir.path());
        const auto win = Tree(winDir.path());
        QVERIFY2(cli == win, qPrintable(Describe(cli, win)));
        // The deleted row is no document: the count reaches its end.
        QCOMPARE(w.form->lb_istatus->text(), QStringLiteral("Converted: 2 of 2"));
        QCOMPARE(w.form->lb_allcon->text(), QStringLiteral("All converted Documents: 2"));
        QCOMPARE(w.form->pb_documents->value(), 2);
        // A series of whole-image runs keeps adding to the total; "no finish
        // message" keeps the box away.
        w.messages.clear();
        w.form->chk_silent->setChecked(true);
        w.form->Button6Click(w.form->Button6);
        QVERIFY(w.messages.isEmpty());
        QCOMPARE(w.form->lb_allcon->text(), QStringLiteral("All converted Documents: 4"));
        QVERIFY(QFile::exists(QDir(winDir.path()).filePath(QStringLiteral("disk/BRIEF.2.rtf"))));
    }

    void layoutTypesWriteWhatTheCommandLineWrites() {
        QTemporaryDir cliDir, winDir;
        const QString cliImage = MakeImage(cliDir.path(), QStringLiteral("disk.img"), {u"BRIEF", u"NOTIZ"});
        const QString winImage = MakeImage(winDir.path(), QStringLiteral("disk.img"), {u"BRIEF", u"NOTIZ"});
        QCOMPARE(RunCli({QStringLiteral("--to"), QStringLiteral("odt,docx,html,md"), cliImage}), 0);
        Window w(config_.path());
        for (const char* name : {"odt", "docx", "html", "md"}) w.form->TypeBox(*wp1::FindWriter(name))->setChecked(true);
        w.form->OpenPath(winImage);
        w.form->Button6Click(w.form->Button6);
        const auto cli = Tree(cliDir.path());
        const auto win = Tree(winDir.path());
        QVERIFY2(cli == win, qPrintable(Describe(cli, win)));
        QVERIFY(win.count(QStringLiteral("disk/BRIEF.odt")) && win.count(QStringLiteral("disk/NOTIZ.md")));
    }

    void noImageOpenIsRefused() {
        Window w(config_.path());
        w.form->Button6Click(w.form->Button6);
        QCOMPARE(w.messages, QStringList{QStringLiteral("Please select a disk image first.")});
    }

    void cancelTickedDuringARunStopsIt() {
        QTemporaryDir dir;
        constexpr int kImages = 20;
        for (int i = 0; i < kImages; ++i)
            MakeImage(dir.path(), QStringLiteral("d%1.img").arg(i), {u"EINS", u"ZWEI"});
        Window w(config_.path());
        TickAllTypes(*w.form);
        w.form->OpenPath(dir.path());
        // Ticked by an event while the run goes: the window answers events
        // after each document.
        QTimer::singleShot(0, w.form.get(), [&] { w.form->chk_cancel->setChecked(true); });
        w.form->Button5Click(w.form->Button5);
        // The tick is seen after the first document shown: images the
        // workers were converting leave no folder, images a worker had
        // already finished are whole, no image is begun after it.
        int done = 0;
        for (int i = 0; i < kImages; ++i) {
            const QString path = QDir(dir.path()).filePath(QStringLiteral("d%1").arg(i));
            if (!QFileInfo::exists(path)) continue;
            ++done;
            QCOMPARE(Tree(path).size(), std::size_t{8});
        }
        QVERIFY2(done < kImages, qPrintable(QString::number(done)));
        QCOMPARE(w.messages.last(), QStringLiteral("We converted %1 images.").arg(done));
        // The run's end unticks "cancel": the next run converts the rest.
        QVERIFY(!w.form->chk_cancel->isChecked());
        w.messages.clear();
        w.form->Button5Click(w.form->Button5);
        QCOMPARE(w.messages.last(), QStringLiteral("We converted %1 images.").arg(kImages - done));
        QCOMPARE(Tree(QDir(dir.path()).filePath(QStringLiteral("d0"))).size(), std::size_t{8});
    }

    void aFileThatCannotBeWrittenIsListed() {
        QTemporaryDir dir;
        const QString image = MakeImage(dir.path(), QStringLiteral("disk.img"), {u"EINS"});
        // A file where the output folder should be.
        QFile blocker(QDir(dir.path()).filePath(QStringLiteral("disk")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Window w(config_.path());
        w.form->chk_toR->setChecked(true);
        w.form->OpenPath(image);
        w.form->Button6Click(w.form->Button6);
        QVERIFY(!w.form->memo_convLog->toPlainText().isEmpty());
        QVERIFY(w.messages.last().contains(QStringLiteral("problem")));
    }
};

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestBatch t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_batch.moc"
