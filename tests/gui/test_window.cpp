// The window over the core: file browser, document list, show flow with its
// questions, the layout panel, the Tools panel and the settings at start and
// close.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QSpinBox>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <map>
#include <set>

#include "GuiFixture.h"
#include "app/Unit1.h"
#include "capture/CaptureRun.h"
#include "export/Writers.h"
#include "view/widgets/FileBrowser.h"
#include "view/widgets/FitText.h"
#include "view/widgets/LayoutPanel.h"
#include "view/widgets/RadioGroup.h"
#include "view/widgets/RichTextEdit.h"

using namespace wp1::guitest;

// Each slot builds its own window on config_ and reads the sample folder that initTestCase writes
// once. Because init deletes typcon.ini before every slot, a slot sees only the choices it keeps
// itself, and never those kept by an earlier slot.
class TestWindow : public QObject {
    Q_OBJECT

private:
    // The sample folder with disk.img and doc.wp1 is shared by all slots. Showing a document of
    // disk.img writes a copy into its wp1_temp subfolder, so slots do write into it.
    QTemporaryDir samples_;
    // The settings folder is given to every TForm1 this class builds. The slots that write or
    // delete typcon.ini here count on init having emptied it of that file first.
    QTemporaryDir config_;

    // The size and show() matter because several checks use isVisible(), which is false for
    // widgets of a hidden window. Unlike smallScreenKeepsTheScreenBandWhole, this does not wait
    // for the window to be exposed.
    std::unique_ptr<TForm1> NewForm() {
        auto f = std::make_unique<TForm1>(config_.path());
        f->resize(1280, 800);
        f->show();
        return f;
    }

    // Opens disk.img as a click in the file list would.
    static void OpenImage(TForm1& f) {
        // The path is built from the browser's current folder, so the caller must first have
        // opened a folder that holds disk.img. A failing QVERIFY here returns only from this
        // helper, and the calling slot goes on.
        QVERIFY(f.OpenPath(QDir(f.FileListBox1->Directory()).filePath(QStringLiteral("disk.img"))));
    }

    // The row is made current before the handler is called, because the handler works on the
    // list's current row; no mouse event is sent.
    static void ClickRow(TForm1& f, int row) {
        f.lb_image->setCurrentRow(row);
        f.lb_imageClick(f.lb_image);
    }

private slots:
    // Runs once before all slots. The sample folder is written here, so every slot sees the same
    // disk.img and doc.wp1.
    void initTestCase() {
        QVERIFY(samples_.isValid());
        QVERIFY(config_.isValid());
        WriteSampleFolder(Path(samples_.path()));
    }

    // Runs before each slot, so a window starts with no settings file and shows its form defaults.
    // Slots that need kept settings write or close forms after this.
    void init() {
        QFile::remove(QDir(config_.path()).filePath(QStringLiteral("typcon.ini")));
    }

    // The window has four tabs and opens on TabSheet2, not on the first tab.
    void startsOnConvertWithFormDefaults() {
        auto f = NewForm();
        QCOMPARE(f->PageControl1->count(), 4);
        QCOMPARE(f->PageControl1->tabText(0), QStringLiteral("Read new WP-Floppy"));
        QCOMPARE(f->PageControl1->tabText(3), QStringLiteral("Help?"));
        QCOMPARE(f->PageControl1->currentWidget(), f->TabSheet2);
        // With no settings file the browser starts in the program folder.
        QCOMPARE(QDir(f->FileListBox1->Directory()), QDir(QCoreApplication::applicationDirPath()));
        QVERIFY(f->findChild<QLabel*>(QStringLiteral("lb_Status")));
        QCOMPARE(f->findChild<QPushButton*>(QStringLiteral("btn_Convert"))->text(), QStringLiteral("show file"));
        QVERIFY(!f->btn_Convert->isEnabled());
        QVERIFY(!f->Button1->isEnabled());
        QVERIFY(!f->Button4->isEnabled());
        QVERIFY(!f->lb_image->isVisible());
        // pn_list stacks the placeholder pn_choose and the document list lb_image. With no image
        // open, the placeholder is on top.
        QCOMPARE(f->pn_list->currentWidget(), static_cast<QWidget*>(f->pn_choose));
        QCOMPARE(f->pn_choose->text(), QStringLiteral("Choose an image file!"));
        QVERIFY(!f->pn_Tools->isVisible());
        QCOMPARE(f->lb_f10->text(), QStringLiteral("Lucida Sans Typewriter"));
        QCOMPARE(f->lb_f12->text(), QStringLiteral("LM Mono 10"));
        QCOMPARE(f->lb_f15->text(), QStringLiteral("LM Mono Light Cond 10"));
        QVERIFY(f->chk_stop->isChecked());
        QCOMPARE(f->ed_20->text(), QStringLiteral("\u00B7"));
        // The screen starts with this sample text, and the line-number gutter has 11 lines to
        // match it.
        QCOMPARE(f->RichEdit1->toPlainText(), QStringLiteral("...!!!''' Document"));
        QCOMPARE(f->re_linle->LineCount(), 11);
        QVERIFY(f->Memo2->toPlainText().startsWith(QStringLiteral("WP-1 Textconverter to RTF\n")));
        // The help says what the program does today: every type it writes.
        QVERIFY(f->Memo2->toPlainText().contains(QStringLiteral("any of the %1 types of file").arg(wp1::Writers().size())));
        QVERIFY(f->Memo2->toPlainText().contains(QStringLiteral("    Word document (Office Open XML) (*.docx)\n")));
        QVERIFY(!f->Memo2->toPlainText().contains(QStringLiteral("not carried")));
        // The own-definitions box starts with pairs, one per line, of a letter and the character
        // that replaces it.
        QVERIFY(f->m_op->toPlainText().startsWith(QStringLiteral("O/\u00D8\no/\u00F8")));
#ifndef Q_OS_WIN
        // The reader and the converted disks in places of this system, not drive Z:.
        QVERIFY(f->le_fluxexe->text().endsWith(QStringLiteral("fluxengine")));
        // Off Windows, the converted disks default to WP1/Disks in the home folder.
        QCOMPARE(f->le_fluxConv->text(), QDir::home().filePath(QStringLiteral("WP1/Disks")));
#endif
    }

    // The rows come in directory order. Plain names are padded to eight characters, while the star
    // rows for system and deleted entries keep their own text.
    void imageListsItsDocuments() {
        auto f = NewForm();
        QVERIFY(f->OpenPath(samples_.path()));
        QCOMPARE(f->FileListBox1->count(), 1);  // disk.img under "*.img"
        OpenImage(*f);
        QVERIFY(f->lb_image->isVisible());
        QCOMPARE(f->pn_list->currentWidget(), static_cast<QWidget*>(f->lb_image));
        QStringList rows;
        for (int i = 0; i < f->lb_image->count(); ++i) rows << f->lb_image->item(i)->text();
        // The star rows take the place of the system file and the deleted entry, so row 1 and row
        // 2 cannot be shown.
        QCOMPARE(rows, (QStringList{QStringLiteral("BRIEF   "), QStringLiteral("*sysfile"), QStringLiteral("*deleted"),
                                    QStringLiteral("KURZ    "), QStringLiteral("LOOP    ")}));
        QCOMPARE(f->Label1->text(), QStringLiteral("Imagefile of a diskette\nclick a document below to show it"));
        QVERIFY(f->btn_image->isEnabled());
        QVERIFY(!f->btn_Convert->isEnabled());
    }

    // Row 0 is BRIEF, whose 60 lines, header and footer fill every panel checked below.
    void rowShowsDocumentScreenAndLayout() {
        auto f = NewForm();
        f->OpenPath(samples_.path());
        OpenImage(*f);
        ClickRow(*f, 0);
        QVERIFY(f->RichEdit1->toPlainText().startsWith(QStringLiteral("Sehr geehrte Damen und Herren,")));
        QVERIFY(f->RichEdit1->toPlainText().contains(QStringLiteral("Zeile 60 des Briefes")));
        QCOMPARE(f->RichEdit2->toPlainText().trimmed(), QStringLiteral("Kopfzeile"));
        QCOMPARE(f->RichEdit3->toPlainText().trimmed(), QStringLiteral("Fusszeile"));
        // Gutters: a line number every fifth line, one line kind per line.
        QVERIFY(f->re_linle->LineCount() >= 60);
        QCOMPARE(f->re_linle->LineText(4).trimmed(), QStringLiteral("05"));
        QCOMPARE(f->re_linle->LineText(1).trimmed(), QStringLiteral(":"));
        QCOMPARE(f->re_left->LineCount(), f->re_linle->LineCount());
        // Status lines.
        QCOMPARE(f->lb_Status->text().left(31), QStringLiteral("  NAME:BRIEF             SEI.:1"));
        QVERIFY(f->lb_Status->text().contains(QStringLiteral("ZEI.:1 ")));
        // The second status line is the core's conversion status, shown unchanged.
        QCOMPARE(f->lb_Status2->text(), QString::fromStdU16String(f->Session().Conversion().statusLine));
        // Layout panel.
        QVERIFY(f->lb_mtop->isVisible());
        QCOMPARE(f->lb_mtop->text(), QStringLiteral("upper margin 3 lines"));
        QCOMPARE(f->lb_bbot->text(), QStringLiteral("lower space 2 lines"));
        QVERIFY(f->pn_head->isVisible());
        QCOMPARE(f->pn_head->text(), QStringLiteral("Header: 1"));
        QCOMPARE(f->pn_foot->text(), QStringLiteral("Footer: 1"));
        QVERIFY(f->lb_Layout->text().startsWith(QStringLiteral("DIN A4\n\nlines/page: 70\ntext area: 58")));
        QVERIFY(f->lb_Layout->text().contains(QStringLiteral("CPI 10")));
        // Buttons and the document written beside the image.
        QVERIFY(f->btn_Convert->isEnabled());
        QVERIFY(f->Button1->isEnabled());
        QVERIFY(f->Button4->isEnabled());
        QVERIFY(QFile::exists(QDir(samples_.path()).filePath(QStringLiteral("wp1_temp/disk.BRIEF.wp1"))));
        // The line-kind gutter is one inch wide: Cpi letters W of the ruler.
        const int w = QFontMetrics(f->lb_Lineal->font()).horizontalAdvance(QLatin1Char('W'));
        // The ruler's 'W' width times 10 is one inch at CPI 10, the pitch the layout panel reports
        // for BRIEF.
        QCOMPARE(f->re_left->width(), 10 * w);
    }

    // Row 3 is KURZ, a plain document. Row 1 is the *sysfile star row, which is not a document.
    void starRowShowsNothing() {
        auto f = NewForm();
        f->OpenPath(samples_.path());
        OpenImage(*f);
        ClickRow(*f, 3);
        QVERIFY(f->RichEdit1->toPlainText().startsWith(QStringLiteral("Kurzer Brief")));
        ClickRow(*f, 1);
        QVERIFY(!f->btn_Convert->isEnabled());
        // The document before is dropped, not left to be saved as if chosen.
        QVERIFY(!f->RichEdit1->toPlainText().contains(QStringLiteral("Kurzer Brief")));
        QVERIFY(!f->Button1->isEnabled());
        // After the star row is clicked, the list's hint names that row.
        QCOMPARE(TForm1::Hint(f->lb_image), QStringLiteral("*sysfile"));
    }

    // The hook stands in for the Yes/No box: it records each question and returns whatever answer
    // holds at that moment.
    void damagedDocumentAsksAndNoKeepsTheScreen() {
        auto f = NewForm();
        QStringList questions;
        bool answer = false;
        f->askYesNoHook = [&](const QString& q) {
            questions << q;
            return answer;
        };
        f->OpenPath(samples_.path());
        OpenImage(*f);
        ClickRow(*f, 3);
        const QString text = f->RichEdit1->toPlainText();
        const QString layout = f->lb_Layout->text();
        const QString status = f->lb_Status->text();
        // Row 4, LOOP, has a damaged chain of blocks, so it asks the chain question. Answering No
        // must leave text, layout and status exactly as KURZ left them.
        ClickRow(*f, 4);
        QCOMPARE(questions.size(), 1);
        QCOMPARE(questions[0], QString::fromStdU16String(wp1::kChainQuestion));
        QCOMPARE(f->RichEdit1->toPlainText(), text);
        QCOMPARE(f->lb_Layout->text(), layout);
        QCOMPARE(f->lb_Status->text(), status);

        // The same row asked again with Yes asks once more, giving two questions in all, and then
        // shows what can be read.
        answer = true;
        ClickRow(*f, 4);
        QCOMPARE(questions.size(), 2);
        QVERIFY(f->RichEdit1->toPlainText().startsWith(QStringLiteral("Im Kreis")));
    }

    // No hook is set here, so the real modal box runs. The zero-time timer fires inside that box's
    // event loop, finds it through activeModalWidget and clicks No.
    void questionIsAWarningBoxWithYesAndNo() {
        auto f = NewForm();
        f->OpenPath(samples_.path());
        OpenImage(*f);
        ClickRow(*f, 3);
        const QString before = f->RichEdit1->toPlainText();
        QString seen;
        QMessageBox::StandardButtons buttons;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // If no box is found, the lambda returns early and buttons stays empty, so the
            // comparison after the click fails rather than hangs.
            if (!box) return;
            seen = box->text();
            buttons = box->standardButtons();
            // A failing QCOMPARE inside the lambda returns only from the lambda, and the test
            // records it.
            QCOMPARE(box->icon(), QMessageBox::Warning);
            box->button(QMessageBox::No)->click();
        });
        ClickRow(*f, 4);
        QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No);
        QVERIFY(seen.startsWith(QStringLiteral("The file can't be read completely; the image seems to be corrupt.\n")));
        QCOMPARE(f->RichEdit1->toPlainText(), before);
    }

    // Opening a .wp1 path switches the list to document files, with the toggle unchecked and its
    // caption "*.wp1", and shows the document without a row click.
    void documentFileIsShownAtOnce() {
        auto f = NewForm();
        QVERIFY(f->OpenPath(QDir(samples_.path()).filePath(QStringLiteral("doc.wp1"))));
        QVERIFY(!f->ToggleSwitch1->isChecked());
        QCOMPARE(f->ToggleSwitch1->text(), QStringLiteral("*.wp1"));
        QCOMPARE(f->FileListBox1->count(), 1);
        QCOMPARE(f->Label1->text(), QStringLiteral("This is a WP-1 document file - click 'show file'."));
        QVERIFY(!f->lb_image->isVisible());
        QVERIFY(f->btn_Convert->isEnabled());
        QVERIFY(f->RichEdit1->toPlainText().startsWith(QStringLiteral("Ein einzelnes Dokument")));
        // The status line names the file's own document, not "*NEU.DOK" or
        // the row of an image shown before.
        QVERIFY2(f->lb_Status->text().contains(QStringLiteral("NAME:doc ")), qPrintable(f->lb_Status->text()));
        // Then an image row, then the document file again: the name must follow each switch and
        // not keep BRIEF.
        OpenImage(*f);
        ClickRow(*f, 0);
        QVERIFY(f->lb_Status->text().contains(QStringLiteral("NAME:BRIEF")));
        QVERIFY(f->OpenPath(QDir(samples_.path()).filePath(QStringLiteral("doc.wp1"))));
        QVERIFY2(f->lb_Status->text().contains(QStringLiteral("NAME:doc ")), qPrintable(f->lb_Status->text()));
    }

    // Button6 and Button5 start disabled and are enabled by showing the panel. Hiding the panel is
    // checked only for visibility.
    void toolsCheckBoxShowsAndHidesThePanel() {
        auto f = NewForm();
        QVERIFY(!f->Button6->isEnabled());
        QVERIFY(!f->Button5->isEnabled());
        f->CheckBox1->click();
        QVERIFY(f->pn_Tools->isVisible());
        QVERIFY(f->Button6->isEnabled());
        QVERIFY(f->Button5->isEnabled());
        f->CheckBox1->click();
        QVERIFY(!f->pn_Tools->isVisible());
        f->CheckBox1->click();
        QVERIFY(f->pn_Tools->isVisible());
        QVERIFY(f->Button6->isEnabled() && f->Button5->isEnabled());
    }

    // The help goes through messageHook instead of a box, so it can be read here.
    void ownDefinitionsHelpIsShown() {
        auto f = NewForm();
        QString shown;
        f->messageHook = [&](const QString& m) { shown = m; };
        QTest::mouseClick(f->Label4, Qt::LeftButton);
        QVERIFY(shown.startsWith(QStringLiteral("Here you may define used TOT-characters")));
        QVERIFY(shown.contains(QLatin1Char('\n')));
        // The character-map advice names a program of this system.
#ifdef Q_OS_WIN
        QVERIFY(shown.contains(QStringLiteral("\"Charmap\"")));
#else
        QVERIFY(!shown.contains(QStringLiteral("Charmap")));
        QVERIFY(shown.contains(QStringLiteral("the desktop's character map")));
#endif
    }

    // Another folder lets go of everything the last one had open: its
    // image's documents, the shown document and its save buttons, the target
    // of "Convert whole image" and the search's hits.
    void anotherFolderLeavesNothingStale() {
        // A copy of the sample folder without disk.img, so that opening it lists no image file.
        QTemporaryDir other;
        WriteSampleFolder(Path(other.path()));
        QDir(other.path()).remove(QStringLiteral("disk.img"));
        auto f = NewForm();
        QStringList messages;
        f->messageHook = [&](const QString& t) { messages << t; };
        f->OpenPath(samples_.path());
        OpenImage(*f);
        ClickRow(*f, 0);
        QVERIFY(f->Button1->isEnabled());
        // A search hit is added by hand, so that changing folders can be seen to clear the hits.
        f->lb_searchHits->addItem(QStringLiteral("disk.img [BRIEF] 1: Sehr geehrte"));
        f->ed_path->setText(other.path());
        f->ed_pathEnter(f->ed_path);
        QCOMPARE(QDir(f->FileListBox1->Directory()), QDir(other.path()));
        QVERIFY(f->Session().Page().selectedFile.empty());
        QCOMPARE(f->lb_image->count(), 0);
        QCOMPARE(f->pn_list->currentWidget(), static_cast<QWidget*>(f->pn_choose));
        QVERIFY(!f->Button1->isEnabled() && !f->Button4->isEnabled() && !f->btn_Convert->isEnabled());
        QCOMPARE(f->Label1->text(), QStringLiteral("File-Infos"));
        QVERIFY(!f->RichEdit1->toPlainText().contains(QStringLiteral("Sehr geehrte")));
        QCOMPARE(f->lb_searchHits->count(), 0);
        // The Tools panel is turned on through its handler to enable "Convert whole image", which
        // must then find no image to convert.
        f->CheckBox1->setChecked(true);
        f->CheckBox1Click(f->CheckBox1);
        f->Button6Click(f->Button6);
        QCOMPARE(messages, QStringList{QStringLiteral("Please select a disk image first.")});

        // A document file shown after a document of an image (the image is
        // let go when the list shows document files), then images listed in
        // another folder.
        f->OpenPath(samples_.path());
        OpenImage(*f);
        ClickRow(*f, 0);
        f->OpenPath(QDir(samples_.path()).filePath(QStringLiteral("doc.wp1")));
        QCOMPARE(f->Label1->text(), QStringLiteral("This is a WP-1 document file - click 'show file'."));
        QVERIFY2(f->pn_choose->text().startsWith(QStringLiteral("Document file doc.wp1 is selected.")),
                 qPrintable(f->pn_choose->text()));
        f->OpenPath(other.path());
        // Setting the toggle and calling its handler switches the list back to image files. The
        // document shown before must be dropped along with its save buttons.
        f->ToggleSwitch1->setChecked(true);
        f->ToggleSwitch1Click(f->ToggleSwitch1);
        QCOMPARE(f->Label1->text(), QStringLiteral("File-Infos"));
        QVERIFY(!f->Button1->isEnabled() && !f->Button4->isEnabled());
        QCOMPARE(f->pn_choose->text(), QStringLiteral("Choose an image file!"));
    }

    // At 1024x600 the WP-1 screen's band (status lines, ruler, text, header
    // and footer) is in view whole, with the Tools panel open; the side
    // columns scroll on their own; a caption too long for its place is
    // shortened in the middle and shown whole in its tooltip, never cut.
    void smallScreenKeepsTheScreenBandWhole() {
        // The window waits to be exposed, and the events are processed, so that the geometry and
        // scroll range read below come from a finished layout.
        auto f = std::make_unique<TForm1>(config_.path());
        f->resize(1024, 600);
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        f->OpenPath(samples_.path());
        OpenImage(*f);
        ClickRow(*f, 0);
        f->CheckBox1->setChecked(true);
        f->CheckBox1Click(f->CheckBox1);
        QCoreApplication::processEvents();
        auto* pageScroll = f->findChild<QScrollArea*>(QStringLiteral("TabSheet2_scroll"));
        QVERIFY(pageScroll);
        // A maximum of 0 means the page has no vertical scrolling, so the whole band fits the
        // viewport.
        QCOMPARE(pageScroll->verticalScrollBar()->maximum(), 0);
        const QRect page = pageScroll->viewport()->rect();
        for (QWidget* w : std::initializer_list<QWidget*>{f->lb_Status, f->lb_Lineal->parentWidget(), f->RichEdit1,
                                                         f->lb_Status2, f->RichEdit2, f->RichEdit3}) {
            QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
            // Each widget's rectangle is mapped into viewport coordinates before the containment
            // check.
            const QRect r(w->mapTo(pageScroll->viewport(), QPoint(0, 0)), w->size());
            QVERIFY2(page.contains(r), qPrintable(w->objectName()));
        }
        // The text area must keep room for at least five lines.
        QVERIFY(f->RichEdit1->height() >= 5 * f->RichEdit1->fontMetrics().lineSpacing());
        int shortened = 0;
        for (QWidget* column : std::initializer_list<QWidget*>{f->pn_File, f->pn_Tools})
            for (QAbstractButton* b : column->findChildren<QAbstractButton*>()) {
                // Radio buttons are left out; only visible buttons and check boxes are checked.
                if (!b->isVisible() || qobject_cast<QRadioButton*>(b)) continue;
                // FullText gives the caption as set, before any shortening for width.
                const QString whole = wp1::gui::FullText(b);
                if (b->text() != whole) {
                    ++shortened;
                    // A shortened caption must hold the horizontal ellipsis and carry the full
                    // text in its tooltip.
                    QVERIFY2(b->text().contains(QChar(0x2026)), qPrintable(b->objectName()));
                    QVERIFY2(b->toolTip().contains(whole), qPrintable(b->objectName()));
                }
                // Every line of the caption as shown must be narrower than its button.
                for (const QString& line : b->text().split(QLatin1Char('\n')))
                    QVERIFY2(b->fontMetrics().horizontalAdvance(line) < b->width(), qPrintable(b->objectName()));
            }
        QVERIFY(shortened > 0);  // "save floattext" does not fit beside the others
    }

    // The first window changes its choices and is closed, which saves them. A second window on the
    // same config folder must read them all back.
    void settingsSurviveACloseAndANewStart() {
        {
            auto f = NewForm();
            f->OpenPath(samples_.path());
            f->m_op->setPlainText(QStringLiteral(",c\u00E7\nab=X"));
            f->le_fluxexe->setText(QStringLiteral("/opt/flux/reader"));
            f->le_fluxOptions->setText(QStringLiteral("--fast"));
            // Slot 2 gets a font through the dialog; only its name is kept.
            QTimer::singleShot(0, [&] {
                auto* dlg = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
                if (!dlg) return;
                QFont font(QStringLiteral("DejaVu Sans Mono"));
                font.setBold(true);
                dlg->setCurrentFont(font);
                dlg->accept();
            });
            f->btn_f12->click();
            QCOMPARE(f->lb_f12->text(), QStringLiteral("DejaVu Sans Mono"));
            QCOMPARE(f->le_f12->font().pointSize(), 30);
            QVERIFY(!f->le_f12->font().bold());
            // The window's other choices.
            f->chk_20->setChecked(true);
            f->chk_F4->setChecked(true);
            // Setting the index alone does not apply it; the click handler is called too.
            f->rg_screenFont->SetItemIndex(3);
            f->rg_screenFontClick(f->rg_screenFont);
            f->chk_toR->setChecked(true);
            f->chk_toTF->setChecked(true);
            f->se_FluxCount->setValue(42);
            // close() returns true when the close is accepted, which is when the settings were
            // written.
            QVERIFY(f->close());
        }
        auto g = NewForm();
        QCOMPARE(QDir(g->FileListBox1->Directory()), QDir(samples_.path()));
        QCOMPARE(g->m_op->toPlainText(), QStringLiteral(",c\u00E7\nab=X"));
        QCOMPARE(g->lb_f12->text(), QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(g->lb_f10->text(), QStringLiteral("Lucida Sans Typewriter"));
        QCOMPARE(g->le_fluxexe->text(), QStringLiteral("/opt/flux/reader"));
        QCOMPARE(g->le_fluxOptions->text(), QStringLiteral("--fast"));
        // le_FluxOut was not changed, so it must come back at its default.
        QCOMPARE(g->le_FluxOut->text(), QStringLiteral("Images"));
        QVERIFY(g->chk_20->isChecked() && g->chk_F4->isChecked());
        QCOMPARE(g->rg_screenFont->ItemIndex(), 3);
        // With index 3, the screen uses the font named in the lb_f15 slot.
        QVERIFY(g->Screen().fonts.ScreenFontName() == g->lb_f15->text().toStdU16String());
        QVERIFY(g->chk_toR->isChecked() && g->chk_toTF->isChecked());
        QVERIFY(!g->chk_toRF->isChecked() && !g->chk_toT->isChecked());
        QCOMPARE(g->se_FluxCount->value(), 42);
    }

    // Every entry of the window's table of kept choices is set to another
    // value, the window closed and opened again: each comes back, and so
    // does the reader's command form.
    void everyChoiceSurvivesARestart() {
        // Records the value written for each key, so that the second window can be compared
        // against it.
        std::map<std::string, QString> set;
        int form = 0;
        {
            auto f = NewForm();
            const auto table = f->PersistedChoices();
            std::set<std::string> keys;
            for (const auto& c : table) keys.insert(c.key);
            // Duplicate keys would make two controls share one saved value.
            QCOMPARE(keys.size(), table.size());  // one entry a key
            for (const char* named : {"showLog", "analyseImage", "to_odt", "to_docx", "to_html", "to_md", "toolsShown",
                                      "noFinishMessage", "skipExisting", "showBlanks", "blankMark", "screenFont"})
                QVERIFY2(keys.count(named), named);
            for (const auto& c : table) {
                QVERIFY2(c.widget, c.key.c_str());
                const QString now = TForm1::ChoiceValue(c.widget);
                QString want;
                // Each kind of control gets a value other than its current one. A check box flips,
                // and a line edit gets its key plus a non-ASCII letter and '=', which must survive
                // the key=value file.
                if (qobject_cast<QCheckBox*>(c.widget))
                    want = now == QStringLiteral("1") ? QStringLiteral("0") : QStringLiteral("1");
                else if (qobject_cast<QLineEdit*>(c.widget))
                    want = QString::fromStdString(c.key) + QStringLiteral(" \u00E4=");
                else if (auto* r = qobject_cast<wp1::gui::RadioGroup*>(c.widget))
                    want = QString::number((now.toInt() + 1) % r->Count());
                else
                    want = QString::number(now.toInt() + 1);
                // SetChoiceValue reports false when the value cannot be applied to the control,
                // and that fails the key.
                QVERIFY2(TForm1::SetChoiceValue(c.widget, want), c.key.c_str());
                set[c.key] = want;
            }
            // The command form flips between indices 0 and 1.
            form = 1 - f->cb_fluxForm->currentIndex();
            f->cb_fluxForm->setCurrentIndex(form);
            QVERIFY(f->close());
        }
        auto g = NewForm();
        for (const auto& c : g->PersistedChoices())
            QVERIFY2(TForm1::ChoiceValue(c.widget) == set[c.key],
                     qPrintable(QString::fromStdString(c.key) + QStringLiteral(": ") + TForm1::ChoiceValue(c.widget)));
        QCOMPARE(g->cb_fluxForm->currentIndex(), form);
        // Index 1 of cb_fluxForm stands for FluxCommandForm::Current in the capture settings.
        QCOMPARE(g->Capture().commandForm == wp1::FluxCommandForm::Current, form == 1);
        // The choices take effect: the panel is shown, the list shows documents.
        QCOMPARE(g->pn_Tools->isVisible(), set["toolsShown"] == QStringLiteral("1"));
        // imagesListed set to "1" means the list shows "*.img"; otherwise it shows "*.wp1".
        QCOMPARE(g->FileListBox1->Mask(), set["imagesListed"] == QStringLiteral("1") ? QStringLiteral("*.img")
                                                                                     : QStringLiteral("*.wp1"));
        QCOMPARE(g->ShowBlanks(), set["showBlanks"] == QStringLiteral("1"));
        QVERIFY(g->BlankMark() == set["blankMark"].toStdU16String());
    }

    // A kept value that does not fit its control leaves the control as it
    // starts.
    void choicesThatDoNotFitAreLeftOut() {
        {
            // A first window is closed so that the settings files exist, and typcon-capture.ini is
            // then overwritten.
            auto f = NewForm();
            QVERIFY(f->close());
        }
        QFile second(QDir(config_.path()).filePath(QStringLiteral("typcon-capture.ini")));
        QVERIFY(second.open(QIODevice::WriteOnly));
        // commandForm and screenFont=9 do not fit their controls, and "12x" is not a number, so
        // those three start as defaults. "yes" for showLog and 1 for showBlanks are taken, the
        // last showing in chk_20.
        second.write("commandForm=classic2021\nshowLog=yes\nscreenFont=9\ncaptureCounter=12x\nshowBlanks=1\n");
        second.close();
        auto g = NewForm();
        QVERIFY(g->chk_fluxLog->isChecked());
        QCOMPARE(g->rg_screenFont->ItemIndex(), 0);
        QCOMPARE(g->se_FluxCount->value(), 1);
        QVERIFY(g->chk_20->isChecked());
    }

    // An empty temporary folder stands for the program's own folder.
    void settingsLiveBesideTheProgramOnlyWhenTheyCanBeWrittenThere() {
        QTemporaryDir program, user;
        const QString userFolder = QDir(user.path()).filePath(QStringLiteral("config/wp1rescue"));
        // An installed program: no typcon.ini beside it.
        QCOMPARE(TForm1::SettingsFolderFor(program.path(), userFolder), userFolder);
        // SettingsFolderFor creates the user folder when it chooses it.
        QVERIFY(QFileInfo(userFolder).isDir());
        // A portable copy keeps its typcon.ini beside the program.
        QFile ini(QDir(program.path()).filePath(QStringLiteral("typcon.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.close();
        QCOMPARE(TForm1::SettingsFolderFor(program.path(), userFolder), program.path());
    }

    // The test cannot run when a typcon.ini already lies beside the test program, since that makes
    // it a portable copy.
    void closingAnInstalledProgramNeverAsksAboutSettings() {
        const QString besideProgram = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("typcon.ini"));
        if (QFileInfo::exists(besideProgram)) QSKIP("a typcon.ini beside the test program makes it a portable copy");
        QTemporaryDir home;
        // The config home is pointed at a temporary folder, and WP1RESCUE_CONFIG_DIR is unset, so
        // the window's folder must come from that home.
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
        qunsetenv("WP1RESCUE_CONFIG_DIR");
        {
            // Without a folder argument, the window picks its own settings folder as an installed
            // program does.
            TForm1 f;
            QStringList asked;
            f.askYesNoHook = [&](const QString& q) {
                asked << q;
                return false;
            };
            f.show();
            // The closing question is answered No, so any question asked would both be recorded
            // and keep the window open.
            QVERIFY(f.ConfigFolder().startsWith(home.path()));
            QVERIFY(f.close());
            QVERIFY(asked.isEmpty());
            QVERIFY(QFileInfo::exists(QDir(f.ConfigFolder()).filePath(QStringLiteral("typcon.ini"))));
        }
        QVERIFY(!QFileInfo::exists(besideProgram));
        if (oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
    }

    // A font is kept as its family, without the foundry the font database
    // and the dialog add; a name that is not installed is shown with a note
    // on the Setup page and kept as it is.
    void fontNamesAreKeptAsTheirFamily() {
        // The settings file is written in CRLF lines: the folder, an empty quoted field, then one
        // font name each for the f10, f12 and f15 slots.
        const QString ini = QDir(config_.path()).filePath(QStringLiteral("typcon.ini"));
        {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The f10 name carries a foundry in brackets, and the f15 name is not installed.
            f.write(QFile::encodeName(samples_.path()) + "\r\n\"\"\r\nDejaVu Sans Mono [PfEd]\r\nLM Mono 10\r\n"
                    "No Such Font 9\r\n");
        }
        {
            auto f = NewForm();
            QCOMPARE(f->lb_f10->text(), QStringLiteral("DejaVu Sans Mono"));
            QVERIFY(f->lb_f10Note->isHidden());
            QCOMPARE(f->lb_f15->text(), QStringLiteral("No Such Font 9"));
            QVERIFY(!f->lb_f15Note->isHidden());
            QVERIFY2(f->lb_f15Note->text().contains(QStringLiteral("\"No Such Font 9\" is not installed here")),
                     qPrintable(f->lb_f15Note->text()));
            // The core gets the family without the foundry too, not only the label.
            QVERIFY(f->Screen().fonts.f10 == u"DejaVu Sans Mono");
            QVERIFY(f->close());
        }
        QFile f(ini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Splitting at '\n' keeps each '\r'. Index 2 is the third line, the f10 slot, and index 4
        // is the f15 slot.
        const QList<QByteArray> lines = f.readAll().split('\n');
        QCOMPARE(lines.value(2), QByteArray("DejaVu Sans Mono\r"));
        QCOMPARE(lines.value(4), QByteArray("No Such Font 9\r"));
    }

    void cancelledFontDialogChangesNothing() {
        auto f = NewForm();
        // The timer rejects the dialog from inside its modal loop, so the slot's font name must
        // stay at its default.
        QTimer::singleShot(0, [] {
            if (auto* dlg = qobject_cast<QFontDialog*>(QApplication::activeModalWidget())) dlg->reject();
        });
        f->btn_f15->click();
        QCOMPARE(f->lb_f15->text(), QStringLiteral("LM Mono Light Cond 10"));
    }

    void unwritableSettingsKeepTheWindowOpenUnlessTheUserSaysClose() {
        // The window is built with a folder where the settings cannot be saved. If the close
        // question is answered No, the window stays open.
        QTemporaryDir dir;
        TForm1 f(dir.path());
        f.show();
        // A folder where typcon.ini should be: the file cannot be written.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("typcon.ini")));
        QStringList asked;
        bool answer = false;
        f.askYesNoHook = [&](const QString& q) {
            asked << q;
            return answer;
        };
        // Answering No makes close() return false and leaves the window shown. Answering Yes then
        // lets it close.
        QVERIFY(!f.close());
        QVERIFY(f.isVisible());
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked[0].contains(QStringLiteral("typcon.ini")));
        answer = true;
        QVERIFY(f.close());
    }
};

int main(int argc, char** argv) {
    // The offscreen platform is set before QApplication is built, so the test needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestWindow t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_window.moc"
