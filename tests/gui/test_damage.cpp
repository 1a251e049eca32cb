// The damage of a disk in the window: a document on a sector the reader's log
// calls bad is marked in the document list with a tooltip naming the sector,
// its lines from that sector are tinted on the screen (and not, once the
// switch is off), and "Merge reads..." writes a new merged image with its
// report beside the first read, never over an existing file, and opens it.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <regex>

#include "GuiFixture.h"
#include "app/Unit1.h"
#include "support/CliRun.h"
#include "view/widgets/FileBrowser.h"
#include "view/widgets/RichTextEdit.h"

using namespace wp1::guitest;

namespace {

// A 2021-form log: sector 3 of track 1 (block 16) failed its checksum.
const char* const kLog =
    "  1.0: 199.999 ms in 52219 bytes\n"
    "       24 records, 12 sectors; 3.83us clock (261kHz); \n"
    "       Failed to read sector 3 (bad checksum); \n";

constexpr std::size_t kBadBlock = 16;

// The numbers N of the lines "Zeile N des Briefes" written whole into the block.
std::vector<int> LinesWholeIn(const Bytes& image, std::size_t block) {
    const std::string bytes(image.begin() + static_cast<std::ptrdiff_t>((block - 1) * 256),
                            image.begin() + static_cast<std::ptrdiff_t>(block * 256));
    std::vector<int> out;
    const std::regex line("Zeile ([0-9]+) des Briefes mit etwas Text");
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), line); it != std::sregex_iterator(); ++it)
        out.push_back(std::stoi((*it)[1]));
    return out;
}

}  // namespace

class TestDamage : public QObject {
    Q_OBJECT

private:
    QTemporaryDir samples_;
    QTemporaryDir config_;
    std::unique_ptr<TForm1> form_;
    TForm1& F() { return *form_; }
    QString At(const char* name) const { return QDir(samples_.path()).filePath(QLatin1String(name)); }

private slots:
    void initTestCase() {
        QVERIFY(samples_.isValid() && config_.isValid());
        WriteSampleFolder(Path(samples_.path()));
        std::ofstream(Path(At("disk.log")), std::ios::binary) << kLog;
        form_ = std::make_unique<TForm1>(config_.path());
        F().resize(1280, 800);
        F().show();
        QVERIFY(QTest::qWaitForWindowExposed(&F()));
        QVERIFY(F().OpenPath(At("disk.img")));
    }

    void damagedDocumentsAreMarkedWithTheirDamage() {
        // Rows: BRIEF, *sysfile, *deleted, KURZ, LOOP.
        QCOMPARE(F().lb_image->count(), 5);
        const QListWidgetItem* brief = F().lb_image->item(0);
        QVERIFY2(brief->toolTip().contains(QStringLiteral("from bad sector 1.3")), qPrintable(brief->toolTip()));
        QVERIFY(brief->foreground().color() != F().lb_image->item(3)->foreground().color());
        QVERIFY(F().lb_image->item(3)->toolTip().isEmpty());  // KURZ is whole
        QVERIFY2(F().lb_image->item(4)->toolTip().contains(QStringLiteral("leads back into itself")),
                 qPrintable(F().lb_image->item(4)->toolTip()));
        QVERIFY(F().lb_image->item(1)->toolTip().isEmpty());
    }

    void theLinesFromTheBadSectorAreTinted() {
        F().lb_image->setCurrentRow(0);
        F().lb_imageClick(F().lb_image);
        const auto tinted = F().RichEdit1->TintedLines();
        QCOMPARE(tinted.size(), std::size_t{1});
        const std::vector<int> whole = LinesWholeIn(wp1::test::ReadFile(Path(At("disk.img"))), kBadBlock);
        QVERIFY(!whole.empty());
        // Every line written whole into the bad block is among the tinted ones,
        // and the tint reaches at most one line beyond them on either side.
        for (int n : whole) {
            bool found = false;
            for (int l = tinted[0].first; l <= tinted[0].second; ++l)
                found = found || F().RichEdit1->LineText(l).contains(QStringLiteral("Zeile %1 des").arg(n));
            QVERIFY2(found, qPrintable(QStringLiteral("line %1 not tinted").arg(n)));
        }
        QVERIFY(tinted[0].second - tinted[0].first <= static_cast<int>(whole.size()) + 1);

        F().chk_tintDamage->setChecked(false);
        QVERIFY(F().RichEdit1->TintedLines().empty());
        F().chk_tintDamage->setChecked(true);
        QCOMPARE(F().RichEdit1->TintedLines().size(), std::size_t{1});

        // A whole document has nothing tinted.
        F().lb_image->setCurrentRow(3);
        F().lb_imageClick(F().lb_image);
        QVERIFY(F().RichEdit1->TintedLines().empty());
    }

    void mergeReadsWritesANewImageBesideTheFirstRead() {
        const Bytes disk = wp1::test::ReadFile(Path(At("disk.img")));
        Bytes zeros = disk, noise = disk;
        std::fill_n(zeros.begin() + 29 * 256, 256, 0);   // block 30
        std::fill_n(noise.begin() + 39 * 256, 256, 0xAA);  // block 40
        wp1::test::WriteFile(Path(At("r1.img")), zeros);
        wp1::test::WriteFile(Path(At("r2.img")), disk);
        wp1::test::WriteFile(Path(At("r3.img")), noise);
        F().chooseReadsHook = [&] { return QStringList{At("r1.img"), At("r2.img"), At("r3.img")}; };
        F().btn_mergeReads->click();
        QCOMPARE(wp1::test::ReadFile(Path(At("r1.merged.img"))), disk);
        QFile report(At("r1.merged.txt"));
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(report.readAll());
        QVERIFY(text.contains(QStringLiteral("2 by vote")));
        // The report says what wp1conv merge says of the same reads: one merge.
        const wp1::test::CliResult cli = wp1::test::RunProgram(
            wp1::test::Wp1conv(),
            {"merge", Path(At("r1.img")).string(), Path(At("r2.img")).string(), Path(At("r3.img")).string(), "-o",
             Path(At("cli.img")).string()},
            Path(samples_.path()));
        QCOMPARE(cli.status, 0);
        const auto afterName = [](const QString& t) { return t.mid(t.indexOf(QStringLiteral(": "))); };
        QCOMPARE(afterName(text), afterName(QString::fromStdString(cli.out)));
        QVERIFY(QFile::remove(At("cli.img")));
        QVERIFY(F().FileListBox1->FileName().endsWith(QStringLiteral("r1.merged.img")));

        // Again: a further name, the first merge stays as it was.
        F().btn_mergeReads->click();
        QVERIFY(QFile::exists(At("r1.merged2.img")));
        QCOMPARE(wp1::test::ReadFile(Path(At("r1.merged.img"))), disk);
    }
};

QTEST_MAIN(TestDamage)
#include "test_damage.moc"
