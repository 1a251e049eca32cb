// The capture page with the stand-in flux reader: a good read, a problem read,
// Cancel, "Convert after reading complete", closing during a run, the naming
// controls, "Read again" with the merge of the reads, and the refusals.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QUrl>

#include <csignal>

#include "app/EndSignals.h"
#include "capture/CaptureRun.h"
#include "test_save_support.h"
#include "view/widgets/ActivityIndicator.h"
#include "view/widgets/Browser.h"

using namespace wp1::guitest;

namespace {

// Waits for what a run does (the reader started, ended, the window closed)
// end as soon as it happens; the bound only ends a broken run, and is long
// enough for a machine busy with other work.
constexpr int kRunTimeoutMs = 60000;

// qobject_cast gives null for any widget that is not a Browser; the tests use the result directly,
// so they rely on the form's Browser slot holding one.
wp1::gui::Browser* BrowserOf(TForm1& f) {
    return qobject_cast<wp1::gui::Browser*>(f.Browser);
}

// The process id the stand-in reader wrote into FAKEFLUX_ARGS_OUT.
qint64 ReaderPid(const QString& argsFile) {
    // Returns 0 until the reader has written the file, which is why callers poll with QTRY until
    // the value is above 0. Only the first line is read; "4321\n" becomes 4321, and a line that is
    // not a number yet also gives 0.
    QFile f(argsFile);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    return QString::fromUtf8(f.readLine()).trimmed().toLongLong();
}

// The stand-in reader hands out this image while the object lives.
struct ReaderImage {
    // The reader is a child process and takes the environment it has when it starts, so Set must
    // run before the click that starts the next read.
    explicit ReaderImage(const QString& file) { qputenv("FAKEFLUX_IMAGE", file.toUtf8()); }
    void Set(const QString& file) { qputenv("FAKEFLUX_IMAGE", file.toUtf8()); }
    // Unsetting on destruction keeps later test functions in the same process from reading this
    // image.
    ~ReaderImage() { qunsetenv("FAKEFLUX_IMAGE"); }
};

// The disk's bytes with one block (from 1) read wrong, written as a file.
QString WrongIn(const QByteArray& disk, int block, char fill, const QString& file) {
    // The block number counts from 1 and must lie inside the disk, since the loop writes 256 bytes
    // from offset (block - 1) * 256.
    QByteArray bytes = disk;
    // Block 14 with fill 'a' rewrites offsets 3328 to 3583 with 'a','b',...,'g','a',... cycling
    // every 7 bytes.
    for (int i = 0; i < 256; ++i) bytes[(block - 1) * 256 + i] = static_cast<char>(fill + i % 7);
    QFile f(file);
    // An empty string comes back when the file cannot be opened or is written short, so a failed
    // write shows up in the caller's later comparisons.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return {};
    return file;
}

// A pid of 0 or less comes from ReaderPid when no pid was read, and means no process to look at.
bool ProcessAlive(qint64 pid) {
    if (pid <= 0) return false;
    // A finished child that was reaped is gone; a zombie counts as ended.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // Reading /proc is Linux-only; a missing stat entry means the process was reaped and counts as
    // ended.
    if (!stat.open(QIODevice::ReadOnly)) return false;
    // Field 2 of /proc/PID/stat holds the state letter, so "Z" marks a zombie that has exited but
    // has not been reaped yet.
    const QList<QByteArray> fields = stat.readAll().split(' ');
    return fields.size() > 2 && fields[2] != "Z";
}

}  // namespace

// config_ and work_ live as long as the test object, so every slot's window shares one
// configuration folder and one args.txt path, while each call to Make gives a fresh output folder.
class TestCapture : public QObject {
    Q_OBJECT

    // A window set up for the stand-in reader, capturing into out_.
    std::unique_ptr<Window> Make(const QString& mode, int delayMs = 0) {
        // Mode and delay go into the environment, where the reader finds them when a Start click
        // launches it; a test can change FAKEFLUX_MODE later without rebuilding the window.
        qputenv("FAKEFLUX_MODE", mode.toUtf8());
        qputenv("FAKEFLUX_DELAY_MS", QByteArray::number(delayMs));
        const QString args = QDir(work_.path()).filePath(QStringLiteral("args.txt"));
        // Removing the old args.txt keeps ReaderPid from returning the pid of an earlier test's
        // reader.
        QFile::remove(args);
        qputenv("FAKEFLUX_ARGS_OUT", args.toUtf8());
        auto w = std::make_unique<Window>(config_.path());
        // Replacing out_ destroys the previous temporary folder and its files, so Out always
        // points into the folder of the latest Make.
        out_ = std::make_unique<QTemporaryDir>();
        // WP1_BINARY_DIR is a string literal macro, so the two literals join at compile time into
        // the reader's full path.
        w->form->le_fluxexe->setText(QStringLiteral(WP1_BINARY_DIR "/fake_fluxengine"));
        w->form->le_FluxOut->setText(out_->path());
        // Conversions after reading stay in the test's own folder too.
        w->form->le_fluxConv->setText(QDir(out_->path()).filePath(QStringLiteral("converted")));
        return w;
    }
    // Valid only after Make has run; before that out_ is null.
    QString Out(const QString& name) const { return QDir(out_->path()).filePath(name); }
    QString Memo(TForm1& f) const { return f.memo_flux->toPlainText(); }

    QTemporaryDir config_, work_;
    std::unique_ptr<QTemporaryDir> out_;

private slots:
    // The 10 ms delay keeps the run going while the checks right after the click look at its
    // starting state. The counter starts at 1, so the first disk is 001, and a finished read moves
    // it to 2 and the name to 002.
    void goodReadShowsNoticeLogPictureAndCountsUp() {
        auto w = Make(QStringLiteral("good"), 10);
        TForm1& f = *w->form;
        f.btn_StartFlux->click();
        QVERIFY(f.CaptureRunning());
        QVERIFY(f.ai->Animate());
        // The name is the counter padded to three digits here; namingControls shows se_stellen
        // changing that width.
        QCOMPARE(f.le_fluxDiskname->text(), QStringLiteral("001"));
        QCOMPARE(BrowserOf(f)->Showing(), wp1::gui::Browser::Shows::Html);
        QVERIFY(BrowserOf(f)->Html().contains(QStringLiteral("Disk 001 is reading now...")));
        QTRY_VERIFY_WITH_TIMEOUT(!f.CaptureRunning(), kRunTimeoutMs);
        QVERIFY(!f.ai->Animate());
        QVERIFY(QFile::exists(Out(QStringLiteral("001.img"))));
        const QString memo = Memo(f);
        // The reader's own per-track lines reach the memo while the log switch is on;
        // analysisWithoutTheReadersLog checks that they are absent when it is off.
        QVERIFY2(memo.contains(QStringLiteral("  0.0: ")), qPrintable(memo));
        QVERIFY(memo.contains(QStringLiteral("------------ RESULTS of disk 001 --------------------")));
        QVERIFY(memo.contains(QStringLiteral("*** Great disk condition! No errors.")));
        QVERIFY(memo.contains(QStringLiteral("Reading out done in ")));
        // The log on disk holds the analysis too.
        QVERIFY(ReadAll(Out(QStringLiteral("001.log"))).contains("*** Great disk condition! No errors."));
        // Once the read is done, the browser swaps the reading notice for the run's SVG picture,
        // stored beside the image under the disk's name.
        QCOMPARE(BrowserOf(f)->Showing(), wp1::gui::Browser::Shows::Svg);
        QVERIFY(BrowserOf(f)->SvgValid());
        QCOMPARE(BrowserOf(f)->File(), Out(QStringLiteral("001.svg")));
        QCOMPARE(f.se_FluxCount->value(), 2);
        QCOMPARE(f.le_fluxDiskname->text(), QStringLiteral("002"));
        QVERIFY(f.lb_fluxtime->text().contains(QLatin1Char(':')));
        // The memo shows its end.
        QCOMPARE(f.memo_flux->verticalScrollBar()->value(), f.memo_flux->verticalScrollBar()->maximum());
        QVERIFY(w->messages.isEmpty());
    }

    // With the prefix switch on and the counter at 12, the image is named hd-012.img and the next
    // name becomes 013.
    void problemReadListsItsTracks() {
        auto w = Make(QStringLiteral("conflicts"));
        TForm1& f = *w->form;
        f.chk_prefix->setChecked(true);
        f.se_FluxCount->setValue(12);
        f.btn_StartFlux->click();
        QTRY_VERIFY_WITH_TIMEOUT(!f.CaptureRunning(), kRunTimeoutMs);
        QVERIFY(QFile::exists(Out(QStringLiteral("hd-012.img"))));
        const QString memo = Memo(f);
        // Track numbers are right-aligned in a field, so track 10 reads "Track  10." with two
        // spaces.
        QVERIFY2(memo.contains(QStringLiteral("Conflicts in Track  10.")), qPrintable(memo));
        QVERIFY(memo.contains(QStringLiteral("Fails in Track  40.")));
        QVERIFY(memo.contains(QStringLiteral("In sum 2 Tracks made problems.")));
        QCOMPARE(f.le_fluxDiskname->text(), QStringLiteral("013"));
    }

    // Both command forms, the stand-in printing each release's log and
    // refusing the other form.
    void verdictsOfBothCommandForms_data() {
        // Two command forms times three modes give six rows; form 0 is named "2021" and form 1
        // "current", both in the row names and in the reader's release.
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("expected");
        // The damaged verdict must show as one block: a 47-dash line, the track lines, an empty
        // line, the results header and the sum, in that order.
        const QString sep(47, QLatin1Char('-'));
        for (int form : {0, 1}) {
            const QByteArray name = form ? "current " : "2021 ";
            QTest::newRow(name + "good") << form << QStringLiteral("good")
                                         << QStringList{QStringLiteral("*** Great disk condition! No errors.")};
            QTest::newRow(name + "damaged")
                << form << QStringLiteral("damaged")
                << QStringList{sep, QStringLiteral("Conflicts in Track   1."), QStringLiteral("Fails in Track  10."),
                               QStringLiteral("Fails in Track  20."), QString(),
                               QStringLiteral("------------ RESULTS of disk 001 --------------------"),
                               QStringLiteral("In sum 3 Tracks made problems.")};
            QTest::newRow(name + "blank")
                << form << QStringLiteral("blank")
                << QStringList{QStringLiteral("No data read: is there a disk in the drive, and is it a WP-1 disk?")};
        }
    }
    void verdictsOfBothCommandForms() {
        QFETCH(int, form);
        QFETCH(QString, mode);
        QFETCH(QStringList, expected);
        // In every row the reader's release matches the chosen command form, so each row expects a
        // verdict and never the refusal that wrongCommandFormGetsAHint checks.
        qputenv("FAKEFLUX_RELEASE", form ? "current" : "2021");
        auto w = Make(mode);
        qunsetenv("FAKEFLUX_RELEASE");
        TForm1& f = *w->form;
        f.cb_fluxForm->setCurrentIndex(form);
        f.btn_StartFlux->click();
        QTRY_VERIFY_WITH_TIMEOUT(!f.CaptureRunning(), kRunTimeoutMs);
        const QString memo = Memo(f);
        // Joining the expected lines with '\n' makes the check fail unless they appear next to
        // each other, not just somewhere in the memo.
        QVERIFY2(memo.contains(expected.join(QLatin1Char('\n'))), qPrintable(memo));
        // Only the last expected line is checked in the log file, and it must be there in every
        // row.
        QVERIFY(ReadAll(Out(QStringLiteral("001.log"))).contains(expected.last().toUtf8()));
    }

    void wrongCommandFormGetsAHint() {
        // A 2021 reader together with command form 1 makes the reader refuse the arguments. The
        // release is unset only after the run ends, so the mismatch holds for the whole run.
        qputenv("FAKEFLUX_RELEASE", "2021");
        auto w = Make(QStringLiteral("good"));
        TForm1& f = *w->form;
        f.cb_fluxForm->setCurrentIndex(1);
        f.btn_StartFlux->click();
        QTRY_VERIFY_WITH_TIMEOUT(!f.CaptureRunning(), kRunTimeoutMs);
        qunsetenv("FAKEFLUX_RELEASE");
        const QString memo = Memo(f);
        QVERIFY2(memo.contains(QStringLiteral("FluxEngine error output: fluxengine: unrecognised format (try --help)")),
                 qPrintable(memo));
        // Besides the reader's error output, the memo adds a hint that points at the command form
        // setting.
        QVERIFY(memo.contains(QStringLiteral("the reader may need the other command form (settings: command form)")));
    }

    // A closed terminal closes the window, and the reader ends with it.
    void hangUpEndsTheReader() {
        // The slow mode keeps the reader alive long enough to raise the signal while it runs.
        auto w = Make(QStringLiteral("slow"));
        TForm1& f = *w->form;
        // EndSignals calls the lambda when an end signal arrives; closing the form is what must
        // stop the run.
        wp1::gui::EndSignals endSignals([&f] { f.close(); });
        // The form is shown so that its visibility can go from true to false once it closes.
        f.show();
        f.btn_StartFlux->click();
        const QString args = QDir(work_.path()).filePath(QStringLiteral("args.txt"));
        // Waiting for the pid file shows the reader has really started before the signal is sent.
        QTRY_VERIFY_WITH_TIMEOUT(ReaderPid(args) > 0, kRunTimeoutMs);
        const qint64 pid = ReaderPid(args);
        QVERIFY(ProcessAlive(pid));
        // std::raise sends SIGHUP to this test process itself, as a closed terminal would.
        std::raise(SIGHUP);
        QTRY_VERIFY_WITH_TIMEOUT(!f.isVisible(), kRunTimeoutMs);
        QVERIFY(!f.CaptureRunning());
        // The reader has to be gone, not just the window, and the run leaves no image behind.
        QTRY_VERIFY_WITH_TIMEOUT(!ProcessAlive(pid), kRunTimeoutMs);
        QVERIFY(!QFile::exists(Out(QStringLiteral("001.img"))));
    }

    // The reader is running in slow mode when the second Start comes, so the refusal and the
    // cancel both act on a live process.
    void cancelEndsTheReaderAndDoesNotCountUp() {
        auto w = Make(QStringLiteral("slow"));
        TForm1& f = *w->form;
        f.btn_StartFlux->click();
        const QString args = QDir(work_.path()).filePath(QStringLiteral("args.txt"));
        QTRY_VERIFY_WITH_TIMEOUT(ReaderPid(args) > 0, kRunTimeoutMs);
        const qint64 pid = ReaderPid(args);
        QVERIFY(ProcessAlive(pid));
        // A second "Start" while the reader runs is refused.
        f.btn_StartFlux->click();
        // Exactly one message is expected: the refusal, and nothing from the run that is still
        // going.
        QCOMPARE(w->messages.size(), 1);
        QVERIFY(w->messages.first().contains(QStringLiteral("already")));

        f.btn_fluxCancel->click();
        // Cancel ends the run right away, before the process itself is gone, which is why the pid
        // is still polled afterwards.
        QVERIFY(!f.CaptureRunning());
        QVERIFY(!f.ai->Animate());
        QCOMPARE(TForm1::Tag(f.btn_fluxCancel), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!ProcessAlive(pid), kRunTimeoutMs);
        // A cancelled read does not count up: the counter stays 1 and the name stays 001 for the
        // next try.
        QCOMPARE(f.se_FluxCount->value(), 1);
        QCOMPARE(f.le_fluxDiskname->text(), QStringLiteral("001"));
        QVERIFY(!QFile::exists(Out(QStringLiteral("001.img"))));
        QVERIFY(!Memo(f).contains(QStringLiteral("RESULTS of disk")));
        // The same name is used again, and the run goes as usual.
        qputenv("FAKEFLUX_MODE", "good");
        f.btn_StartFlux->click();
        QTRY_VERIFY_WITH_TIMEOUT(!f.CaptureRunning(), kRunTimeoutMs);
        QVERIFY(QFile::exists(Out(QStringLiteral("001.img"))));
        QVERIFY(Memo(f).contains(QStringLiteral("*** Great disk condition! No errors.")));
    }

    // The window's cancel removes only what the run made: the user's own
    // log and picture of the disk's name stay.
    void cancelKeepsTheUsersFiles() {
        // Log and analysis switches are off so the run itself has no reason to write 001.log or
        // 001.svg; only the files the test writes come under those names.
        auto w = Make(QStringLiteral("slow"));
        TForm1& f = *w->form;
        f.chk_fluxLog->setChecked(false);
        f.chk_fluxA->setChecked(false);
        for (const char* name : {"001.log", "001.svg"}) {
            QFile mine(Out(QLatin1String(name)));
            QVERIFY(mine.open(QIODevice::WriteOnly));
            mine.write("mine");
        }
        f.btn_StartFlux->click();
        const QString args = QDir(work_.path()).filePath(QStringLiteral("args.txt"));
        // This wait uses 5 s rather than kRunTimeoutMs.
        QTRY_VERIFY_WITH_TIMEOUT(ReaderPid(args) > 0, 5000);
        f.btn_fluxCancel->click();
        QVERIFY(!f.CaptureRunning());
        QVERIFY(!QFile::exists(Out(QStringLiteral("001.img"))));
        for (const char* name : {"001.log", "001.svg"}) {
            QFile mine(Out(QLatin1String(name)));
            QVERIFY(mine.open(QIODevice::ReadOnly));
            // The user's files must keep their content byte for byte, not just still exist.
            QCOMPARE(mine.readAll(), QByteArray("mine"));
        }
    }

    // Every end leaves a last line in the memo, and the browser says how the
    // run ended where no picture was drawn; each Start begins an empty memo.
    void everyEndSaysWhatHappened_data() {
        // Each row gives the reader mode, whether to cancel mid-run and the exact last memo line
        // expected; four rows cover a clean read, problems, no image and a cancel.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("last");
        QTest::newRow("good") << QStringLiteral("good") << false << QStringLiteral("Disk 001 read: no problems.");
        QTest::newRow("problems") << QStringLiteral("damaged") << false
                                  << QStringLiteral("Disk 001 read: 3 tracks made problems.");
        QTest::newRow("no image") << QStringLiteral("noimage") << false
                                  << QStringLiteral("Reading disk 001 failed: no image was written.");
        QTest::newRow("cancelled") << QStringLiteral("slow") << true
                                   << QStringLiteral("Reading disk 001 was cancelled; its partial files were removed.");
    }
    void everyEndSaysWhatHappened() {
        QFETCH(QString, mode);
        QFETCH(bool, cancel);
        QFETCH(QString, last);
        auto w = Make(mode);
        TForm1& f = *w->form;
        // Text planted before Start must be gone right after the click, showing that every Start
        // clears the memo.
        f.memo_flux->setPlainText(QStringLiteral("left from an earlier disk"));
        f.btn_StartFlux->click();
        QVERIFY(!Memo(f).contains(QStringLiteral("left from an earlier disk")));
        if (cancel) {
            const QString args = QDir(work_.path()).filePath(QStringLiteral("args.txt"));
            QTRY_VERIFY_WITH_TIMEOUT(ReaderPid(args) > 0, kRunTimeoutMs);
            f.btn_fluxCancel->click();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!f.CaptureRunning(), kRunTimeoutMs);
        // Splitting on '\n' makes the final line compare exactly, so a trailing newline would make
        // lines.last() empty and fail.
        const QStringList lines = Memo(f).split(QLatin1Char('\n'));
        QCOMPARE(lines.last(), last);
        // The HTML check runs only where no picture replaced the notice. It compares the first 20
        // characters of the last line, e.g. "Reading disk 001 was" for the cancelled row.
        if (BrowserOf(f)->Showing() == wp1::gui::Browser::Shows::Html) {
            QVERIFY(!BrowserOf(f)->Html().contains(QStringLiteral("is reading now")));
            QVERIFY(BrowserOf(f)->Html().contains(last.left(20)));
        }
        if (cancel) {
            // A cancelled run leaves neither its log nor its image.
            QVERIFY(!QFile::exists(Out(QStringLiteral("001.log"))));
            QVERIFY(!QFile::exists(Out(QStringLiteral("001.img"))));
        }
    }

    // With the reader's log off and the analysis on, the verdict still reaches the memo, so the
    // analysis does not need the log switch.
    void analysisWithoutTheReadersLog() {
        auto w = Make(QStringLiteral("damaged"));
        TForm1& f = *w->form;
        f.chk_fluxLog->setChecked(false);
        f.chk_fluxA->setChecked(true);
        f.btn_StartFlux->click();
        QTRY_VERIFY_WITH_TIMEOUT(!f.CaptureRunning(), kRunTimeoutMs);
        const QString memo = Memo(f);
        QVERIFY2(memo.contains(QStringLiteral("In sum 3 Tracks made problems.")), qPrintable(memo));
        QVERIFY(!memo.contains(QStringLiteral("  0.0: ")));  // the reader's own lines stay in the log file
    }

    void convertAfterReadingWritesAllTypesIntoTheLocation() {
        auto w = Make(QStringLiteral("good"));
        TForm1& f = *w->form;
        QTemporaryDir converted;
        // A folder of its own replaces the one Make set, so only this run's conversions are
        // counted.
        f.le_fluxConv->setText(converted.path());
        f.chk_FluxThenConvert->setChecked(true);
        f.btn_StartFlux->click();
        QTRY_VERIFY_WITH_TIMEOUT(!f.CaptureRunning(), kRunTimeoutMs);
        // After the conversion the window moves to the second tab and lists the image's documents.
        QCOMPARE(f.PageControl1->currentWidget(), f.TabSheet2);
        QVERIFY(f.lb_image->count() > 0);
        // The converted files go into a subfolder named after the disk, 001.
        const auto files = Tree(QDir(converted.path()).filePath(QStringLiteral("001")));
        QVERIFY(!files.empty());
        int rtf = 0, txt = 0;
        for (const auto& [name, bytes] : files) {
            rtf += name.endsWith(QStringLiteral(".rtf"));
            txt += name.endsWith(QStringLiteral(".txt"));
        }
        QVERIFY(rtf > 0 && rtf == txt);  // plain and float text for each RTF pair
    }

    // Counting is turned off and a name is typed, to show that the typed name "box 7", with its
    // space, becomes the image's stem and is the file opened after reading.
    void convertAfterReadingOpensTheNewImage() {
        auto w = Make(QStringLiteral("good"));
        TForm1& f = *w->form;
        f.chk_FluxThenConvert->setChecked(true);
        f.chk_FluxCountUp->setChecked(false);
        // setChecked emits toggled but not clicked, so the click handler is called by hand to
        // update the name field.
        f.chk_fluxCountClick(f.chk_FluxCountUp);
        QVERIFY(f.le_fluxDiskname->isEnabled());
        f.le_fluxDiskname->setText(QStringLiteral("box 7"));
        f.btn_StartFlux->click();
        QTRY_VERIFY_WITH_TIMEOUT(!f.CaptureRunning(), kRunTimeoutMs);
        // Canonical paths are compared so that differences in path form, such as symlinks in the
        // temporary folder, do not matter.
        QCOMPARE(QFileInfo(f.FileListBox1->FileName()).canonicalFilePath(),
                 QFileInfo(Out(QStringLiteral("box 7.img"))).canonicalFilePath());
        QVERIFY(!f.Session().Page().lb_image.empty());
        QVERIFY(f.lb_image->count() > 0);
        QCOMPARE(f.se_FluxCount->value(), 1);  // counting is off
    }

    // Three reads of one disk, each wrong in another block of a document:
    // the first stays as it was read under STEM.r1, every read again gets
    // its own file, and after the third the merged STEM.img is the disk.
    void readAgainMergesTheReadsOfTheDisk() {
        // Each of the three reads is the same disk with one different block wrong: 14, 15 and 16.
        auto w = Make(QStringLiteral("good"));
        TForm1& f = *w->form;
        const QByteArray disk = ReadAll(MakeImage(work_.path(), QStringLiteral("disk.img"), {u"BRIEF", u"NOTIZ"}));
        const QString reads[] = {WrongIn(disk, 14, 'a', QDir(work_.path()).filePath(QStringLiteral("a.img"))),
                                 WrongIn(disk, 15, 'b', QDir(work_.path()).filePath(QStringLiteral("b.img"))),
                                 WrongIn(disk, 16, 'c', QDir(work_.path()).filePath(QStringLiteral("c.img")))};
        ReaderImage reader(reads[0]);
        // Read again stays disabled until a read has finished and while any read runs.
        QVERIFY(!f.btn_fluxReadAgain->isEnabled());  // no disk read yet
        f.btn_StartFlux->click();
        QVERIFY(!f.btn_fluxReadAgain->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!f.CaptureRunning(), kRunTimeoutMs);
        QVERIFY(f.btn_fluxReadAgain->isEnabled());
        QCOMPARE(f.le_fluxDiskname->text(), QStringLiteral("002"));

        for (int n = 2; n <= 3; ++n) {
            // The reader hands out the next wrong copy before the click that starts read n.
            reader.Set(reads[n - 1]);
            f.btn_fluxReadAgain->click();
            QVERIFY(f.CaptureRunning());
            QVERIFY(!f.btn_fluxReadAgain->isEnabled());
            QTRY_VERIFY_WITH_TIMEOUT(!f.CaptureRunning(), kRunTimeoutMs);
            QVERIFY(f.btn_fluxReadAgain->isEnabled());
            const QString memo = Memo(f);
            QVERIFY2(memo.contains(QStringLiteral("Disk 001 (read %1) read: no problems.").arg(n)), qPrintable(memo));
            QVERIFY2(memo.contains(QStringLiteral("merged %1 reads into ").arg(n) + Out(QStringLiteral("001.img"))), qPrintable(memo));
            QVERIFY(memo.contains(QStringLiteral("report: ") + Out(QStringLiteral("001.merge.json"))));
            // Two reads tie where they differ; the third outvotes each wrong block.
            QVERIFY2(memo.contains(n == 2 ? QStringLiteral("0 by vote, 0 by log, 0 filled from some reads, 2 in doubt")
                                          : QStringLiteral("3 by vote, 0 by log, 0 filled from some reads, 0 in doubt")),
                     qPrintable(memo));
            // Each read again is kept unchanged under STEM.rN.img with its own log.
            QCOMPARE(ReadAll(Out(QStringLiteral("001.r%1.img").arg(n))), ReadAll(reads[n - 1]));
            QVERIFY(QFile::exists(Out(QStringLiteral("001.r%1.log").arg(n))));
            // The counter stays at the next disk.
            QCOMPARE(f.se_FluxCount->value(), 2);
            QCOMPARE(f.le_fluxDiskname->text(), QStringLiteral("002"));
        }
        // After the vote, the merged 001.img equals the correct disk, while 001.r1.img keeps the
        // first read as it came.
        QCOMPARE(ReadAll(Out(QStringLiteral("001.img"))), disk);
        QCOMPARE(ReadAll(Out(QStringLiteral("001.r1.img"))), ReadAll(reads[0]));
        QVERIFY(QFile::exists(Out(QStringLiteral("001.r1.log"))));
        QVERIFY(QFile::exists(Out(QStringLiteral("001.r1.svg"))));
        // The first read's log was moved to 001.r1.log, so no 001.log is left.
        QVERIFY(!QFile::exists(Out(QStringLiteral("001.log"))));
        QVERIFY(ReadAll(Out(QStringLiteral("001.merge.json"))).contains("\"in_doubt\": 0"));
        QVERIFY2(w->messages.isEmpty(), qPrintable(w->messages.join(QLatin1Char('\n'))));
    }

    // A file in the way of the first read's new name: the read again is
    // kept, nothing is merged or moved, and the message names the file.
    void readAgainNeverOverwritesAFile() {
        // After one good read, a file is placed at 001.r1.img, the name the first read would be
        // moved to by a read again.
        auto w = Make(QStringLiteral("good"));
        TForm1& f = *w->form;
        f.btn_StartFlux->click();
        QTRY_VERIFY_WITH_TIMEOUT(!f.CaptureRunning(), kRunTimeoutMs);
        const QByteArray first = ReadAll(Out(QStringLiteral("001.img")));
        QFile other(Out(QStringLiteral("001.r1.img")));
        QVERIFY(other.open(QIODevice::WriteOnly) && other.write("someone else's") > 0);
        other.close();
        f.btn_fluxReadAgain->click();
        QTRY_VERIFY_WITH_TIMEOUT(!f.CaptureRunning(), kRunTimeoutMs);
        // The read again is still stored as 001.r2.img, while 001.img and the file in the way stay
        // as they were and no merge report is written.
        QVERIFY(QFile::exists(Out(QStringLiteral("001.r2.img"))));
        QCOMPARE(ReadAll(Out(QStringLiteral("001.img"))), first);
        QCOMPARE(ReadAll(Out(QStringLiteral("001.r1.img"))), QByteArray("someone else's"));
        QVERIFY(!QFile::exists(Out(QStringLiteral("001.merge.json"))));
        QCOMPARE(w->messages.size(), 1);
        // The one message names the blocking file; the memo says that the reads were not merged.
        QVERIFY2(w->messages.first().contains(QStringLiteral("001.r1.img: exists already")), qPrintable(w->messages.first()));
        QVERIFY(Memo(f).contains(QStringLiteral("The reads were not merged: ")));
    }

    void problemsBeforeAndWithoutAReader() {
        auto w = Make(QStringLiteral("good"));
        TForm1& f = *w->form;
        // A reader path that does not exist is refused with one exact message before anything
        // starts, and the indicator never animates.
        f.le_fluxexe->setText(QDir(work_.path()).filePath(QStringLiteral("no-such-reader")));
        f.btn_StartFlux->click();
        const QString missing = QDir(work_.path()).filePath(QStringLiteral("no-such-reader"));
        QCOMPARE(w->messages, QStringList{QStringLiteral("Flux-Engine not found: ") + missing +
                                          QStringLiteral(". Please check your settings.")});
        QVERIFY(!f.ai->Animate());

        // A reader that ends without an image: its error is listed.
        qputenv("FAKEFLUX_MODE", "noimage");
        f.le_fluxexe->setText(QStringLiteral(WP1_BINARY_DIR "/fake_fluxengine"));
        f.btn_StartFlux->click();
        QTRY_VERIFY_WITH_TIMEOUT(!f.CaptureRunning(), kRunTimeoutMs);
        QVERIFY2(Memo(f).contains(QStringLiteral("FluxEngine error output: Error: no disk in drive")),
                 qPrintable(Memo(f)));
        QVERIFY(Memo(f).contains(QStringLiteral("without writing the image")));
        // A read without an image does not count up.
        QCOMPARE(f.se_FluxCount->value(), 1);
    }

    void currentCommandFormHasNoPicture() {
        auto w = Make(QStringLiteral("good"));
        TForm1& f = *w->form;
        // The parent is shown so the note's visibility follows the form combo box.
        f.lb_fluxFormNote->parentWidget()->show();
        f.cb_fluxForm->setCurrentIndex(1);
        // Choosing command form 1 shows the note and form 0 hides it again.
        QVERIFY(!f.lb_fluxFormNote->isHidden());
        f.btn_StartFlux->click();
        QTRY_VERIFY_WITH_TIMEOUT(!f.CaptureRunning(), kRunTimeoutMs);
        QVERIFY(QFile::exists(Out(QStringLiteral("001.img"))));
        // The current form gives an image but no SVG, so the browser keeps its HTML and the memo
        // explains why no picture was made.
        QVERIFY(!QFile::exists(Out(QStringLiteral("001.svg"))));
        QCOMPARE(BrowserOf(f)->Showing(), wp1::gui::Browser::Shows::Html);  // the notice stays
        QVERIFY(Memo(f).contains(QStringLiteral("cannot write an SVG picture")));
        f.cb_fluxForm->setCurrentIndex(0);
        QVERIFY(f.lb_fluxFormNote->isHidden());
    }

    void closingDuringARunCancelsItAndWritesTheSettings() {
        // A configuration folder of its own ensures that the settings files read below were
        // written by this close.
        QTemporaryDir config;
        qputenv("FAKEFLUX_MODE", "slow");
        Window w(config.path());
        TForm1& f = *w.form;
        auto out = std::make_unique<QTemporaryDir>();
        f.le_fluxexe->setText(QStringLiteral(WP1_BINARY_DIR "/fake_fluxengine"));
        f.le_FluxOut->setText(out->path());
        f.cb_fluxForm->setCurrentIndex(1);
        f.show();
        f.btn_StartFlux->click();
        QVERIFY(f.CaptureRunning());
        // close returns true, so closing is accepted during a run, and the run is already ended
        // when it returns.
        QVERIFY(f.close());
        QVERIFY(!f.CaptureRunning());
        const QByteArray ini = ReadAll(QDir(config.path()).filePath(QStringLiteral("typcon.ini")));
        // typcon.ini holds the output folder, and typcon-capture.ini records command form 1 as
        // "current".
        QVERIFY2(ini.contains(out->path().toUtf8()), ini.constData());
        QVERIFY(ReadAll(QDir(config.path()).filePath(QStringLiteral("typcon-capture.ini"))).contains("current"));
    }

    void namingControls() {
        Window w(config_.path());
        TForm1& f = *w.form;
        // With four digits and counter 7 the name becomes 0007.
        f.se_stellen->setValue(4);
        f.se_FluxCount->setValue(7);
        QCOMPARE(f.le_fluxDiskname->text(), QStringLiteral("0007"));
        f.chk_FluxCountUp->setChecked(false);
        f.chk_fluxCountClick(f.chk_FluxCountUp);
        QVERIFY(f.le_fluxDiskname->isEnabled());
        // With count-up off the name field is enabled for typing, but changing the counter still
        // rewrites it with the padded number.
        f.se_FluxCount->setValue(8);  // still writes the padded number
        QCOMPARE(f.le_fluxDiskname->text(), QStringLiteral("0008"));
        f.chk_FluxCountUp->setChecked(true);
        f.chk_fluxCountClick(f.chk_FluxCountUp);
        QVERIFY(!f.le_fluxDiskname->isEnabled());
        // The arrows step the postfix's number.
        f.le_FluxDisknamePostfix->setText(QStringLiteral("41"));
        // The arrows add one to the number in the postfix field: 41 becomes 42.
        f.UpDown1->stepUp();
        QCOMPARE(f.le_FluxDisknamePostfix->text(), QStringLiteral("42"));
    }

    void documentationAndPickers() {
        Window w(config_.path());
        TForm1& f = *w.form;
        // The manual comes from the disk: no address is opened.
        f.Button8->click();
        QVERIFY(w.opened.isEmpty());
        QList<bool> asked;
        // The hook replaces the file dialog; its bool tells whether a folder is asked for, and the
        // string it returns is written into the field.
        f.pickPathHook = [&](const QString&, bool folder) {
            asked.append(folder);
            return folder ? QStringLiteral("/tmp/floppies") : QStringLiteral("/opt/flux/fluxengine");
        };
        f.btn_fluxexe->click();
        f.btn_FluxOut->click();
        f.btn_fluxConv->click();
        // The reader program is picked as a file, and the output and conversion locations as
        // folders.
        QCOMPARE(asked, (QList<bool>{false, true, true}));
        QCOMPARE(f.le_fluxexe->text(), QStringLiteral("/opt/flux/fluxengine"));
        QCOMPARE(f.le_FluxOut->text(), QStringLiteral("/tmp/floppies"));
        QCOMPARE(f.le_fluxConv->text(), QStringLiteral("/tmp/floppies"));
    }
};

int main(int argc, char** argv) {
    // The offscreen platform must be set before QApplication exists, so the tests run without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestCapture t;
    // qExec runs the private slots in the order they are declared and returns the number of failed
    // tests.
    return QTest::qExec(&t, argc, argv);
}

#include "test_capture.moc"
