// Saving the shown document: "save text", "save floattext" (through
// Button6Click) and the batch's calls without a sender. The core's Exporter
// makes every decision (refusal, information box, RTF or text, float or not,
// the name written); this file runs the boxes and the save dialog around it.
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "app/Unit1_Work.h"
#include "view/widgets/FileBrowser.h"

namespace {

namespace fs = std::filesystem;

QStringList SaveFilterLabels() {
    QStringList labels;
    for (const wp1::SaveFilter& f : wp1::SaveFilters()) labels.append(QString::fromStdU16String(f.label));
    return labels;
}

// What the dialog adds to a name typed without an ending: the type's ending
// without its first dot.
QString DefaultSuffix(int filterIndex) {
    const wp1::SaveFilter* f = wp1::FilterAt(filterIndex);
    if (!f) return QString();
    return QString::fromStdU16String(std::u16string(f->asShown->ending)).mid(1);
}

QString ToQ(const fs::path& p) {
    return QString::fromStdU16String(p.u16string());
}

fs::path ToPath(const QString& s) {
    return fs::path(s.toStdU16String());
}

// SaveDialog1: a Qt dialog (not the platform's), so that it can carry the
// choice of text encoding under the file name.
QFileDialog* MakeSaveDialog(QWidget* parent, QComboBox*& encoding) {
    auto* d = new QFileDialog(parent, QStringLiteral("save text"));
    d->setObjectName(QStringLiteral("SaveDialog1"));
    d->setOption(QFileDialog::DontUseNativeDialog, true);
    d->setAcceptMode(QFileDialog::AcceptSave);
    d->setFileMode(QFileDialog::AnyFile);
    d->setNameFilters(SaveFilterLabels());
    d->setDefaultSuffix(DefaultSuffix(wp1::kFilterRtf));
    // The ending follows the chosen type, so that the dialog's question
    // before replacing a file is asked for the name that plain text writes.
    QObject::connect(d, &QFileDialog::filterSelected, d, [d](const QString& filter) {
        const qsizetype i = SaveFilterLabels().indexOf(filter);
        if (i >= 0) d->setDefaultSuffix(DefaultSuffix(static_cast<int>(i) + 1));
    });
    encoding = new QComboBox(d);
    encoding->setObjectName(QStringLiteral("SaveDialog1_encoding"));
    encoding->addItem(QStringLiteral("Windows-1252 (ANSI)"));
    encoding->addItem(QStringLiteral("UTF-8"));
    encoding->setToolTip(QStringLiteral("Text encoding of plain text files; Rich Text is always plain ASCII."));
    if (auto* grid = qobject_cast<QGridLayout*>(d->layout())) {
        const int row = grid->rowCount();
        auto* label = new QLabel(QStringLiteral("Encoding:"), d);
        label->setBuddy(encoding);
        grid->addWidget(label, row, 0);
        grid->addWidget(encoding, row, 1);
    }
    return d;
}

bool ExistsAsAnything(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

}  // namespace

std::optional<TForm1::SaveChoice> TForm1::WorkParts::RunSaveDialog(const QString& proposedName, int filterIndex) {
    if (form.saveDialogHook) return form.saveDialogHook(proposedName, filterIndex);
    if (!form.SaveDialog1) form.SaveDialog1 = MakeSaveDialog(&form, saveEncoding);
    QFileDialog* d = form.SaveDialog1;
    const QStringList labels = SaveFilterLabels();
    const int index = filterIndex >= 1 && filterIndex <= labels.size() ? filterIndex : wp1::kFilterRtf;
    // The title says which of the two saves runs.
    d->setWindowTitle(floatSave ? QStringLiteral("save floattext") : QStringLiteral("save text"));
    d->selectNameFilter(labels[index - 1]);
    d->setDefaultSuffix(DefaultSuffix(index));
    const fs::path last = exporter.SaveDialog1.FileName;
    QString name = proposedName.isEmpty() ? ToQ(last.filename()) : proposedName;
    const fs::path floatFolder = floatSave ? exporter.FloatFolder() : fs::path();
    if (!floatFolder.empty() && !QFileInfo(ToQ(floatFolder)).isDir() && QFileInfo(ToQ(floatFolder.parent_path())).isDir()) {
        // The image's output folder is not there yet: the name is proposed
        // inside it, and the folder is made only when the file is written.
        d->setDirectory(ToQ(floatFolder.parent_path()));
        if (!name.isEmpty()) name = ToQ(floatFolder.filename()) + QLatin1Char('/') + name;
    } else {
        d->setDirectory(SaveDialogFolder());
    }
    if (!name.isEmpty()) d->selectFile(name);
    saveEncoding->setCurrentIndex(exporter.encoding == wp1::TextEncoding::Utf8 ? 1 : 0);
    if (d->exec() != QDialog::Accepted || d->selectedFiles().isEmpty()) return std::nullopt;
    SaveChoice choice;
    choice.fileName = d->selectedFiles().constFirst();
    choice.filterIndex = static_cast<int>(labels.indexOf(d->selectedNameFilter())) + 1;
    if (choice.filterIndex < 1) choice.filterIndex = wp1::kFilterRtf;
    choice.utf8 = saveEncoding->currentIndex() == 1;
    return choice;
}

QString TForm1::WorkParts::SaveDialogFolder() const {
    auto isDir = [](const fs::path& p) { return !p.empty() && QFileInfo(ToQ(p)).isDir(); };
    const fs::path shown = form.session_->Page().selectedFile;
    const fs::path last = exporter.SaveDialog1.FileName.parent_path();
    // Saving one document after another of the same image or file goes on in
    // the folder chosen last; "save floattext" writes into the image's own
    // output folder; else the dialog starts beside the image or document
    // file, never in whatever folder the program was started from.
    if (!shown.empty() && shown == lastSaveSource && isDir(last)) return ToQ(last);
    if (floatSave && isDir(exporter.FloatFolder())) return ToQ(exporter.FloatFolder());
    if (isDir(shown.parent_path())) return ToQ(shown.parent_path());
    if (isDir(last)) return ToQ(last);
    return form.FileListBox1->Directory();
}

void TForm1::WorkParts::OpenUrl(const QUrl& url) {
    if (form.openUrlHook) return form.openUrlHook(url);
    if (!QDesktopServices::openUrl(url)) form.ShowError(QStringLiteral("Cannot open ") + url.toDisplayString());
}

void TForm1::Button1Click(QObject* Sender) {
    WorkParts& w = Work();
    wp1::Exporter& ex = w.exporter;
    if (!Sender) {
        // A save for a batch: what the screen shows, under the dialog's name
        // and filter index and the save mode the caller set; no boxes.
        w.ToolsToCore();
        const wp1::SaveOutcome out = ex.Button1Click();
        if (!out.written) ShowError(QString::fromStdU16String(out.error));
        return;
    }

    // What the screen shows now: the parts the user edited go into the
    // document first; an unedited document is saved as converted, byte for
    // byte what the command line writes of it.
    StoreScreenEdits();
    w.ToolsToCore();
    const wp1::SaveSender sender = Sender == Button4 ? wp1::SaveSender::Button4 : wp1::SaveSender::Button1;
    const wp1::UserSaveStart start = ex.BeginUserSave(sender);
    if (start.refusal) {
        ShowMessage(QString::fromStdU16String(*start.refusal));
        return;
    }
    if (start.advancedInfo) ShowMessage(QString::fromStdU16String(std::u16string(wp1::kAdvancedCharsInfo)));

    const auto choice = w.RunSaveDialog(QString::fromStdU16String(start.proposedName), ex.SaveDialog1.FilterIndex);
    if (!choice || choice->fileName.isEmpty()) return;
    ex.encoding = choice->utf8 ? wp1::TextEncoding::Utf8 : wp1::TextEncoding::Cp1252;
    const fs::path chosen = ToPath(choice->fileName);
    const fs::path target = ex.UserSaveTarget(chosen, choice->filterIndex);
    // The dialog asked before replacing the chosen name; a renamed target
    // (".txt", ".F.rtf", ".F.txt") that exists is asked about here.
    bool replace = ExistsAsAnything(target);
    if (replace && target != chosen) {
        replace = AskYesNo(ToQ(target) + QStringLiteral(" exists already.\rReplace it?"));
        if (!replace) return;
    }
    const wp1::SaveOutcome done = ex.FinishUserSave(chosen, choice->filterIndex, replace);
    if (!done.written) {
        ShowError(QString::fromStdU16String(done.error));
        return;
    }
    w.lastSaveSource = session_->Page().selectedFile;
    // What is saved is no longer an unsaved edit.
    MarkScreenSaved();
    const QString question = QString::fromStdU16String(std::u16string(wp1::kTextSavedQuestion));
    const bool show = askYesNoHook ? askYesNoHook(question)
                                   : QMessageBox::question(this, windowTitle(), question,
                                                           QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    if (show) w.OpenUrl(QUrl::fromLocalFile(ToQ(done.file)));
}
