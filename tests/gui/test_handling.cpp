// How the window handles: it fits a small screen, the keyboard reaches every
// button and leaves the screen text with Tab, the save dialog starts beside the
// image, edits on the screen are not lost without asking, a batch run can
// answer its damage question once for all, the file browser follows the disk
// and takes a typed path, the help text stays as written, and the screen's
// scroll bars can be seen.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "GuiFixture.h"
#include "test_save_support.h"
#include "view/widgets/RichTextEdit.h"

using namespace wp1::guitest;

namespace {

// The relative luminance of a colour, as contrast ratios use it.
double Luminance(QColor c) {
    // Each sRGB channel from 0 to 1 is made linear: values up to 0.03928 are scaled down linearly,
    // and larger ones are raised to the power 2.4. The weighted sum then gives 0 for black and 1
    // for white.
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The contrast between the darkest and the lightest pixel of the area.
double Contrast(const QImage& image, const QRect& area) {
    // The start values are swapped on purpose, so the first pixel sets both of them. An empty area
    // keeps them as they are and yields 0.05 / 1.05, which is below 1 and fails any contrast
    // check.
    double low = 1, high = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const double l = Luminance(image.pixelColor(x, y));
            low = std::min(low, l);
            high = std::max(high, l);
        }
    // Adding 0.05 keeps black from dividing by zero. For example, white over black gives 1.05 /
    // 0.05 = 21, and two equal colours give 1.
    return (high + 0.05) / (low + 0.05);
}

// An image whose documents named in `looping` run back into themselves.
QString ImageWithLoops(const QString& folder, const QString& name, const std::vector<std::u16string>& docs,
                       const std::vector<std::u16string>& looping) {
    // Every name in `docs` becomes a document whose text is built from its name. Only the names
    // also found in `looping` get a loop.
    wp1::test::ImageBuilder img;
    std::vector<std::size_t> loops;
    for (const auto& d : docs) {
        // `at` is the index of the document just added. It is remembered so its blocks can be
        // linked once all documents are in.
        const std::size_t at = img.AddDocument(d, Letter(u"Text von " + d, 20));
        if (std::find(looping.begin(), looping.end(), d) != looping.end()) loops.push_back(at);
    }
    // The second block of each such document leads back to its first.
    for (std::size_t at : loops) {
        const std::uint16_t start = img.StartBlockOf(at);
        // The link from the block after the start block back to the start block makes reading that
        // document circle around.
        img.SetLink(static_cast<std::uint16_t>(start + 1), start);
    }
    // The directory is closed only after all links are set, and the image is built and written
    // only after that.
    img.EndDirectory();
    const QString file = QDir(folder).filePath(name);
    wp1::test::WriteFile(Path(file), img.Build());
    return file;
}

// Item texts are trimmed before they are compared, so padding the list puts around a name does not
// hide it.
bool Listed(const QListWidget* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().trimmed() == text) return true;
    return false;
}

}  // namespace

class TestHandling : public QObject {
    Q_OBJECT

    QTemporaryDir config_;
    // Holds disk.img and single.wp1, which every test reads. Its path is also where the save
    // dialog is expected to start first.
    QTemporaryDir images_;
    // Saved documents and extra images go here, so they stay apart from the shared images.
    QTemporaryDir out_;
    // The path of disk.img. Its rows are BRIEF, *OLD and NOTIZ, so row 0 shows BRIEF and row 2
    // shows NOTIZ.
    QString image_;

    QString Out(const QString& name) const { return QDir(out_.path()).filePath(name); }

    // A shown and active window, ready for keys.
    static void ShowActive(TForm1& f) {
        // Key clicks only reach shortcuts and focus in an active window, so the window is sized,
        // shown and made active before any key is sent.
        f.resize(1280, 800);
        f.show();
        QApplication::setActiveWindow(&f);
        QVERIFY(QTest::qWaitForWindowActive(&f));
    }

private slots:
    void initTestCase() {
        QVERIFY(config_.isValid() && images_.isValid() && out_.isValid());
        // Made once for the whole run. Tests that change folders or write files use their own
        // temporary folders instead.
        image_ = MakeImage(images_.path(), QStringLiteral("disk.img"), {u"BRIEF", u"*OLD", u"NOTIZ"});
        wp1::test::WriteFile(Path(QDir(images_.path()).filePath(QStringLiteral("single.wp1"))),
                             Document(u"Ein Brief allein"));
    }

    void fitsAScreenOf768PixelsWithATaskBar() {
        Window w(config_.path());
        w.form->show();
        // Room for a title bar (about 30 pixels) within 700 pixels.
        const int least = std::max(w.form->minimumSize().height(), w.form->minimumSizeHint().height());
        // 670 pixels of content plus about 30 for the title bar fit the 700 pixels that a
        // 768-pixel screen leaves beside a task bar.
        QVERIFY2(least <= 670, qPrintable(QString::number(least)));
        w.form->resize(1000, 660);
        // The exact size proves that no minimum size overrides the resize.
        QCOMPARE(w.form->size(), QSize(1000, 660));
        // No page is squeezed below what it needs: it scrolls instead.
        for (int page = 0; page < w.form->PageControl1->count(); ++page) {
            w.form->PageControl1->setCurrentIndex(page);
            // Processing events lets the new page lay out before its sizes are read.
            QApplication::processEvents();
            auto* scroll = w.form->PageControl1->currentWidget()->findChild<QScrollArea*>();
            // Each page has to sit in a scroll area. A page without one fails here instead of
            // being squeezed.
            QVERIFY(scroll);
            const QWidget* content = scroll->widget();
            // Content that keeps at least its size hint, inside a smaller window, is scrolled
            // rather than squeezed.
            QVERIFY2(content->height() >= content->minimumSizeHint().height(), qPrintable(content->objectName()));
            QVERIFY2(content->width() >= content->minimumSizeHint().width(), qPrintable(content->objectName()));
        }
    }

    void tabLeavesTheScreenTextAndCtrlTabTypesATab() {
        Window w(config_.path());
        ShowActive(*w.form);
        w.Show(image_, 0);
        wp1::gui::RichTextEdit* text = w.form->RichEdit1;
        const QString before = text->toPlainText();
        text->setFocus();
        // Focus may arrive only after an event, so the check waits for it.
        QTRY_VERIFY(text->hasFocus());
        QTest::keyClick(text, Qt::Key_Tab);
        // Plain Tab moves focus on: the text stays unchanged and does not count as an edit.
        QVERIFY(!text->hasFocus());
        QCOMPARE(text->toPlainText(), before);
        QVERIFY(!w.form->ScreenEdited());
        text->setFocus();
        text->moveCursor(QTextCursor::Start);
        QTest::keyClick(text, Qt::Key_Tab, Qt::ControlModifier);
        QVERIFY(text->hasFocus());
        // Ctrl+Tab inserts a real tab at the caret, which is at the start, keeps focus and marks
        // the screen as edited.
        QCOMPARE(text->toPlainText(), QLatin1Char('\t') + before);
        QVERIFY(w.form->ScreenEdited());
    }

    void keysPressTheButtons_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        // Key and modifiers are stored as ints so QFETCH can read them back. They are cast back
        // when the key is sent.
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("shown");  // the file shown first: a document file or an image
        const QString single = QStringLiteral("single.wp1"), image = QStringLiteral("disk.img");
        // F3 on btn_Convert is tried with a document file shown, and the image buttons with
        // disk.img shown.
        QTest::newRow("show file") << "btn_Convert" << int(Qt::Key_F3) << int(Qt::NoModifier) << single;
        QTest::newRow("save text") << "Button1" << int(Qt::Key_S) << int(Qt::ControlModifier) << image;
        QTest::newRow("save floattext") << "Button4" << int(Qt::Key_S) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                        << image;
        QTest::newRow("whole image") << "Button6" << int(Qt::Key_E) << int(Qt::ControlModifier) << image;
        QTest::newRow("whole folder") << "Button5" << int(Qt::Key_E) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                      << image;
    }

    void keysPressTheButtons() {
        QFETCH(QString, button);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, shown);
        // Each row has its own folder, so the whole-image and whole-folder runs write their output
        // there and not beside the shared images.
        QTemporaryDir folder;
        wp1::test::WriteFile(Path(QDir(folder.path()).filePath(QStringLiteral("single.wp1"))),
                             Document(u"Ein Brief allein"));
        MakeImage(folder.path(), QStringLiteral("disk.img"), {u"BRIEF"});
        Window w(config_.path());
        ShowActive(*w.form);
        w.Show(QDir(folder.path()).filePath(shown), 0);
        w.form->CheckBox1->setChecked(true);
        // setChecked does not emit clicked, so the click handler is called directly to apply what
        // the box switches.
        w.form->CheckBox1Click(w.form->CheckBox1);
        auto* b = w.form->findChild<QPushButton*>(button);
        QVERIFY(b && b->isEnabled() && b->isVisible());
        // The tooltip names the key.
        QVERIFY2(b->toolTip().contains(b->shortcut().toString(QKeySequence::NativeText)), qPrintable(b->toolTip()));
        QSignalSpy clicked(b, &QPushButton::clicked);
        // Also while the screen text has the keyboard.
        w.form->RichEdit1->setFocus();
        // The key goes to the form while the screen text has focus. The editor must not swallow
        // the shortcut.
        QTest::keyClick(w.form.get(), static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
        // Exactly one click proves the key fired the button once. QTRY waits in case the click is
        // delivered later.
        QTRY_COMPARE(clicked.count(), 1);
    }

    void enterInTheDocumentListShowsTheRow() {
        Window w(config_.path());
        ShowActive(*w.form);
        w.Show(image_, 0);
        w.form->lb_image->setCurrentRow(2);  // by code: nothing shown yet
        // Setting the row by code shows nothing, so the screen still holds BRIEF from the first
        // show.
        QVERIFY(w.form->RichEdit1->toPlainText().contains(QStringLiteral("BRIEF")));
        QTest::keyClick(w.form->lb_image, Qt::Key_Return);
        // Return on the list shows the selected row, NOTIZ.
        QVERIFY(w.form->RichEdit1->toPlainText().contains(QStringLiteral("NOTIZ")));
    }

    void saveDialogStartsBesideTheImage() {
        Window w(config_.path());
        w.Show(image_, 0);
        QString opened;
        // The zero-delay timer fires inside the modal dialog's own event loop. It records the
        // folder the dialog opened in and rejects the dialog, so Button1Click returns. If no file
        // dialog is modal, `opened` stays empty and the comparison fails.
        auto peek = [&opened] {
            QTimer::singleShot(0, [&opened] {
                auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!d) return;
                opened = d->directory().absolutePath();
                d->reject();
            });
        };
        // With no hook set, the real file dialog opens.
        w.form->saveDialogHook = nullptr;
        peek();
        w.form->Button1Click(w.form->Button1);
        // The first save of an image starts in the image's own folder.
        QCOMPARE(QDir(opened), QDir(images_.path()));
        // After a save, the next document of the same image goes where the
        // last one went.
        const QString saved = Out(QStringLiteral("dialog-BRIEF.rtf"));
        // The hook stands in for the dialog and answers with the path in out_, so the save really
        // writes the file.
        w.form->saveDialogHook = [saved](const QString&, int) {
            return std::optional<TForm1::SaveChoice>(TForm1::SaveChoice{saved, 1, false});
        };
        w.form->Button1Click(w.form->Button1);
        QVERIFY(QFile::exists(saved));
        w.form->lb_image->setCurrentRow(2);
        // Setting the row alone shows nothing, so the click handler is called to show row 2 before
        // the next save.
        w.form->lb_imageClick(nullptr);
        w.form->saveDialogHook = nullptr;
        opened.clear();
        peek();
        w.form->Button1Click(w.form->Button1);
        // The other document of the same image now starts in the folder of the last save, not
        // beside the image.
        QCOMPARE(QDir(opened), QDir(out_.path()));
    }

    void editsAreNotDroppedWithoutAsking_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("replaced");  // the other document is shown
        QTest::addColumn<bool>("saved");
        // Cancel keeps the edited document and its row. Discard and Save both move on to row 2,
        // and only Save writes the file.
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << false;
        QTest::newRow("discard") << int(QMessageBox::Discard) << true << false;
        QTest::newRow("save") << int(QMessageBox::Save) << true << true;
    }

    void editsAreNotDroppedWithoutAsking() {
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        QFETCH(bool, saved);
        Window w(config_.path());
        QStringList asked;
        // The row's answer is given only when Save is offered. Any other question gets NoButton.
        w.form->askUnsavedHook = [&](const QString& text, QMessageBox::StandardButtons buttons) {
            asked << text;
            return buttons.testFlag(QMessageBox::Save) ? static_cast<QMessageBox::StandardButton>(answer)
                                                       : QMessageBox::NoButton;
        };
        const QString file = Out(QStringLiteral("edited.rtf"));
        // The file is removed so that the exists check reflects only this row.
        QFile::remove(file);
        // `w.dialog` is the choice the window's save dialog answers with when Save is chosen.
        w.dialog = TForm1::SaveChoice{file, 1, false};
        auto clickRow = [&w](int row) {
            w.form->lb_image->setCurrentRow(row);
            w.form->lb_imageClick(nullptr);
        };
        w.Show(image_, 0);
        // Showing another document without edits asks nothing.
        clickRow(2);
        clickRow(0);
        // Moving from 0 to 2 and back without edits asks nothing.
        QVERIFY(asked.isEmpty());
        QTextCursor c = w.form->RichEdit1->textCursor();
        c.movePosition(QTextCursor::Start);
        // Inserting through the cursor makes the first real edit of a shown document.
        c.insertText(QStringLiteral("Mein Zusatz "));
        clickRow(2);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(w.form->RichEdit1->toPlainText().startsWith(QStringLiteral("Mein Zusatz ")), !replaced);
        QCOMPARE(w.form->lb_image->currentRow(), replaced ? 2 : 0);
        QCOMPARE(QFile::exists(file), saved);
        if (saved) QVERIFY(ReadAll(file).contains("Mein Zusatz"));
        // Another image asks too, as long as the edits are still unsaved.
        const QString other = MakeImage(out_.path(), QStringLiteral("other.img"), {u"ANDERS"});
        w.form->OpenPath(other);
        // After Discard or Save nothing is left unsaved, so nothing is asked (1). After Cancel the
        // edits remain, so the new image asks again (2).
        QCOMPARE(asked.size(), replaced ? 1 : 2);
        // So does closing the window; kept edits keep it open.
        QCOMPARE(w.form->close(), replaced);
        QCOMPARE(asked.size(), replaced ? 1 : 3);
    }

    void editsThatCannotBeSavedAreOnlyDiscardedOrKept() {
        Window w(config_.path());
        QList<QMessageBox::StandardButtons> offered;
        // Starts as Cancel so the first question keeps the edits. It is set to Discard later.
        QMessageBox::StandardButton answer = QMessageBox::Cancel;
        w.form->askUnsavedHook = [&](const QString&, QMessageBox::StandardButtons buttons) {
            offered << buttons;
            return answer;
        };
        // Edits of the start text, before any document is shown, are not asked about.
        w.form->RichEdit1->textCursor().insertText(QStringLiteral("Probe "));
        // Text typed before any document is shown does not count as an edit. Opening the file
        // replaces it without a question.
        w.form->OpenPath(QDir(images_.path()).filePath(QStringLiteral("single.wp1")));
        QVERIFY(offered.isEmpty());
        QVERIFY(w.form->RichEdit1->toPlainText().startsWith(QStringLiteral("Ein Brief allein")));
        // A document file shown on its own cannot be saved with "save text".
        QVERIFY(!w.form->Button1->isEnabled());
        w.form->RichEdit1->textCursor().insertText(QStringLiteral("Mein Zusatz "));
        w.form->OpenPath(image_);
        // With saving impossible, the question offers only Discard and Cancel, with no Save.
        QCOMPARE(offered, QList<QMessageBox::StandardButtons>{QMessageBox::Discard | QMessageBox::Cancel});
        QVERIFY(w.form->RichEdit1->toPlainText().startsWith(QStringLiteral("Mein Zusatz ")));
        answer = QMessageBox::Discard;
        w.form->OpenPath(image_);
        // Discard is the second question, and it replaces the edited text with the image.
        QCOMPARE(offered.size(), 2);
        QVERIFY(!w.form->RichEdit1->toPlainText().startsWith(QStringLiteral("Mein Zusatz ")));
    }

    void damageQuestionCanAnswerTheRestOfTheRun_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("written");  // RTF files of the run
        // Two of the three documents loop. With YesToAll or Yes twice, all three are written. With
        // NoToAll only GUT, the document without a loop, is written.
        QTest::newRow("yes to all") << int(QMessageBox::YesToAll) << 3;
        QTest::newRow("no to all") << int(QMessageBox::NoToAll) << 1;
        QTest::newRow("yes, then asked again") << int(QMessageBox::Yes) << 3;
    }

    void damageQuestionCanAnswerTheRestOfTheRun() {
        QFETCH(int, answer);
        QFETCH(int, written);
        QTemporaryDir folder;
        const QString image =
            ImageWithLoops(folder.path(), QStringLiteral("loops.img"), {u"EINS", u"ZWEI", u"GUT"}, {u"EINS", u"ZWEI"});
        Window w(config_.path());
        QStringList asked;
        w.form->askBatchDamageHook = [&](const QString& text) {
            asked << text;
            return static_cast<QMessageBox::StandardButton>(answer);
        };
        w.form->OpenPath(image);
        w.form->CheckBox1->setChecked(true);
        w.form->CheckBox1Click(w.form->CheckBox1);
        w.form->chk_toR->setChecked(true);
        w.form->chk_silent->setChecked(true);
        // Button6 is the whole-image button. The output is expected in a "loops" folder beside the
        // image.
        w.form->Button6Click(w.form->Button6);
        const bool toAll = answer != QMessageBox::Yes;
        // A to-all answer settles the second damaged document without asking again. A plain Yes is
        // asked once for each of EINS and ZWEI.
        QCOMPARE(asked.size(), toAll ? 1 : 2);
        const QStringList rtf = QDir(QDir(folder.path()).filePath(QStringLiteral("loops")))
                                    .entryList({QStringLiteral("*.rtf")}, QDir::Files);
        QCOMPARE(rtf.size(), written);
        // The next run asks again.
        asked.clear();
        w.form->Button6Click(w.form->Button6);
        // A to-all answer lasts only for its own run.
        QVERIFY(!asked.isEmpty());
    }

    void toolsLogGrowsWithTheWindow() {
        Window w(config_.path());
        w.form->show();
        w.form->CheckBox1->setChecked(true);
        // The handler is called directly because setChecked does not emit clicked. The log's width
        // is read only after this.
        w.form->CheckBox1Click(w.form->CheckBox1);
        w.form->resize(1100, 700);
        QApplication::processEvents();
        const int narrow = w.form->memo_convLog->width();
        // At 1100 pixels the log keeps at least 220 pixels.
        QVERIFY2(narrow >= 220, qPrintable(QString::number(narrow)));
        w.form->resize(1700, 700);
        QApplication::processEvents();
        // At 600 pixels more window width, the log has to gain over 50 of them.
        QVERIFY(w.form->memo_convLog->width() > narrow + 50);
    }

    void fileBrowserFollowsTheDisk() {
        QTemporaryDir folder;
        Window w(config_.path());
        w.form->show();
        MakeImage(folder.path(), QStringLiteral("first.img"), {u"EINS"});
        w.form->OpenPath(folder.path());
        // Opening a folder lists its images in FileListBox1.
        QVERIFY(Listed(w.form->FileListBox1, QStringLiteral("first.img")));
        const QString longName =
            QStringLiteral("a-rather-long-name-of-a-disk-image-read-in-spring-from-the-attic-box-number-seven.img");
        MakeImage(folder.path(), longName, {u"ZWEI"});
        // The file was added after the folder was shown, so the list has to pick it up without
        // being reopened. QTRY waits for that.
        QTRY_VERIFY(Listed(w.form->FileListBox1, longName));
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("letters-from-the-years-nineteen-eighty-five-to-ninety")));
        QTRY_VERIFY(Listed(w.form->DirectoryListBox1, QStringLiteral("letters-from-the-years-nineteen-eighty-five-to-ninety")));
        // Long names are shortened in the middle within the list's width,
        // not cut off behind a sideways scroll bar, and whole in the tooltip.
        // A list lays its items out after the event that added them: each
        // check waits for that layout.
        for (QListWidget* list : {static_cast<QListWidget*>(w.form->FileListBox1),
                                  static_cast<QListWidget*>(w.form->DirectoryListBox1)}) {
            QCOMPARE(list->textElideMode(), Qt::ElideMiddle);
            // A maximum of 0 means there is nothing to scroll sideways.
            QTRY_COMPARE(list->horizontalScrollBar()->maximum(), 0);
            for (int i = 0; i < list->count(); ++i)
                QTRY_VERIFY2(list->visualItemRect(list->item(i)).right() < list->viewport()->width(),
                             qPrintable(list->item(i)->text()));
        }
        // The folder list can be widened at the file list's cost.
        auto* split = w.form->findChild<QSplitter*>(QStringLiteral("sp_lists"));
        // The folder list is first and the file list second in the splitter. The sizes below
        // depend on that order.
        QVERIFY(split && split->indexOf(w.form->DirectoryListBox1) == 0 && split->indexOf(w.form->FileListBox1) == 1);
        const int before = w.form->DirectoryListBox1->width();
        const int both = split->sizes().at(0) + split->sizes().at(1);
        // All but 40 pixels go to the folder list, so its width has to grow.
        split->setSizes({both - 40, 40});
        QVERIFY(w.form->DirectoryListBox1->width() > before);
        const auto found = w.form->FileListBox1->findItems(longName, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        // The full name lives in the tooltip, whatever the list shows.
        QCOMPARE(found.front()->toolTip(), longName);
        QVERIFY(QFile::remove(QDir(folder.path()).filePath(QStringLiteral("first.img"))));
        // Deleting the file on the disk has to remove it from the list.
        QTRY_VERIFY(!Listed(w.form->FileListBox1, QStringLiteral("first.img")));
        // A folder shown that goes away gives way to its parent.
        const QString gone = QDir(folder.path()).filePath(QStringLiteral("gone"));
        QVERIFY(QDir().mkpath(gone + QStringLiteral("/deeper")));
        // The browser shows `gone/deeper`, and then both folders are deleted.
        w.form->OpenPath(gone + QStringLiteral("/deeper"));
        QVERIFY(QDir(gone).removeRecursively());
        // With deeper and gone both gone, the browser climbs to the nearest folder that still
        // exists, the test folder. Both lists have to agree on it.
        QTRY_COMPARE(QDir(w.form->FileListBox1->Directory()), QDir(folder.path()));
        QCOMPARE(QDir(w.form->DirectoryListBox1->Directory()), QDir(folder.path()));
    }

    void typedPathOpens_data() {
        QTest::addColumn<QString>("typed");
        // An empty folder means the browser stays where it was.
        QTest::addColumn<QString>("folder");  // the browser's folder after it
        QTest::addColumn<QString>("shown");   // the start of the screen text
        QTest::addColumn<bool>("error");
        const QString dir = images_.path();
        const QString file = QDir(dir).filePath(QStringLiteral("single.wp1"));
        QTest::newRow("folder") << dir << dir << QString() << false;
        QTest::newRow("document file") << file << dir << "Ein Brief allein" << false;
        // Surrounding blanks and quotes are stripped, so this row opens the same file as the plain
        // path.
        QTest::newRow("quoted, with blanks around") << "  \"" + file + "\" " << dir << "Ein Brief allein" << false;
        QTest::newRow("relative to the folder shown")
            << ".." << QFileInfo(dir).absolutePath() << QString() << false;
        // A missing path leaves the browser where it was and gives one message.
        QTest::newRow("missing") << QDir(dir).filePath(QStringLiteral("gone.img")) << QString() << QString() << true;
    }

    void typedPathOpens() {
        QFETCH(QString, typed);
        QFETCH(QString, folder);
        QFETCH(QString, shown);
        QFETCH(bool, error);
        Window w(config_.path());
        w.form->show();
        w.form->OpenPath(images_.path());
        // The folder shown before typing. Rows with an empty folder expect to stay here.
        const QString before = w.form->FileListBox1->Directory();
        w.form->ed_path->setText(typed);
        QTest::keyClick(w.form->ed_path, Qt::Key_Return);
        QCOMPARE(QDir(w.form->FileListBox1->Directory()), QDir(folder.isEmpty() ? before : folder));
        if (!shown.isEmpty()) QVERIFY(w.form->RichEdit1->toPlainText().startsWith(shown));
        QCOMPARE(w.messages.size(), error ? 1 : 0);
        if (error) {
            QVERIFY(w.messages.front().contains(QStringLiteral("gone.img")));
            // The message names the missing file and says that there is no such file.
            QVERIFY(w.messages.front().contains(QStringLiteral("no such")));
        } else {
            // After a success the path field shows the browser's folder. For a document file that
            // is its folder, not the file itself.
            QCOMPARE(QDir(w.form->ed_path->text()), QDir(folder));
        }
    }

    void helpTextCanBeSelectedNotChanged() {
        Window w(config_.path());
        w.form->show();
        QPlainTextEdit* help = w.form->Memo2;
        const QString text = help->toPlainText();
        QTest::keyClicks(help, QStringLiteral("xy"));
        QTest::keyClick(help, Qt::Key_Delete);
        QTest::keyClick(help, Qt::Key_Backspace);
        // Typing, Delete and Backspace all leave the help text as it was.
        QCOMPARE(help->toPlainText(), text);
        QTest::keyClick(help, Qt::Key_A, Qt::ControlModifier);
        // selectedText writes each paragraph break as one character, so a full selection has the
        // same length as the plain text.
        QCOMPARE(help->textCursor().selectedText().size(), text.size());
    }

    void screenScrollBarArrowsStandOut() {
        Window w(config_.path());
        w.form->resize(1280, 800);
        w.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
        for (QScrollBar* bar : {w.form->RichEdit1->verticalScrollBar(), w.form->RichEdit1->horizontalScrollBar()}) {
            // The bar is drawn on its own, so the grab holds only its pixels.
            const QImage shot = bar->grab().toImage();
            // The middle of the first arrow button (a square at the start of
            // the bar): the arrow on the button's face, without its frame.
            const qreal scale = shot.devicePixelRatio();
            // The first arrow button is a square as wide as the bar is thick, in device pixels.
            // For example, a 16-pixel bar at scale 1 gives a middle of (4, 4, 8, 8).
            const int side = static_cast<int>((bar->orientation() == Qt::Vertical ? bar->width() : bar->height()) * scale);
            const QRect middle(side / 4, side / 4, side / 2, side / 2);
            // Clipping to the grab keeps the pixel reads inside the image when the bar is thinner
            // than its side.
            const double contrast = Contrast(shot, middle.intersected(shot.rect()));
            // At least 3 to 1 between the darkest and lightest pixel of the arrow's middle.
            QVERIFY2(contrast >= 3.0, qPrintable(QString::number(contrast)));
        }
    }
};

QTEST_MAIN(TestHandling)
#include "test_handling.moc"
