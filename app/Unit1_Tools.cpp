// The batch tools of the "Tools" panel: "All types" and the four output types,
// "Convert whole image" (and "save floattext", which shares its handler),
// "Convert all images", the counters, "cancel" and the conversion log. The
// runs themselves are the core's (Exporter); the window copies the panel into
// it, shows its progress and keeps answering while it runs.
//
// Also the parts behind saving, the batch and capture (Unit1_Work.h).
#include <QApplication>
#include <QDir>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Unit1_Work.h"
#include "export/Writers.h"
#include "view/widgets/FileBrowser.h"

namespace {

namespace fs = std::filesystem;

QString ToQ(std::u16string_view s) {
    return QString::fromStdU16String(std::u16string(s));
}

QProgressBar* Bar(QWidget* parent, const char* name, const QString& format) {
    auto* b = new QProgressBar(parent);
    b->setObjectName(QLatin1String(name));
    b->setRange(0, 1);
    b->setValue(0);
    b->setFormat(format);
    b->setTextVisible(true);
    b->setMaximumHeight(16);
    return b;
}

// Puts w into the panel's column right below the widget `after`.
void InsertBelow(QWidget* after, QWidget* w) {
    auto* column = qobject_cast<QVBoxLayout*>(after->parentWidget()->layout());
    if (!column) return;
    column->insertWidget(column->indexOf(after) + 1, w);
}

}  // namespace

// ---------------------------------------------------------------- the parts

TForm1::WorkParts::WorkParts(TForm1& f)
    : form(f), exportUi(*this), exporter(f.Session(), f, exportUi), flux(*this), capture(flux), closeWatch(*this) {}

TForm1::WorkParts::~WorkParts() {
    // A reader still running when the window goes is stopped with it.
    QObject::disconnect(&flux.process, nullptr, nullptr, nullptr);
    if (flux.process.state() != QProcess::NotRunning) {
        flux.process.kill();
        flux.process.waitForFinished(2000);
    }
}

void TForm1::WorkParts::SetUp() {
    form.installEventFilter(&closeWatch);
    SetUpToolsPanel();
    SetUpCapturePage();
}

TForm1::WorkParts& TForm1::Work() {
    if (!work_) {
        work_ = std::make_shared<WorkParts>(*this);
        work_->SetUp();
    }
    return *work_;
}

wp1::Exporter& TForm1::Batch() {
    return Work().exporter;
}

bool TForm1::BatchRunning() const {
    return work_ && work_->batchRunning;
}

bool TForm1::WorkParts::CloseWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &work.form && event->type() == QEvent::Close && work.batchRunning) {
        // The batch checks "cancel" after every document and image.
        work.closing = true;
        work.exporter.chk_cancel = true;
    }
    return false;
}

// ---------------------------------------------------------------- panel

void TForm1::WorkParts::SetUpToolsPanel() {
    form.pb_documents = Bar(form.pn_Tools, "pb_documents", QStringLiteral("%v of %m documents"));
    form.pb_images = Bar(form.pn_Tools, "pb_images", QStringLiteral("%v of %m images"));
    InsertBelow(form.lb_istatus, form.pb_documents);
    InsertBelow(form.lb_ifolder, form.pb_images);
    CoreToTools();
}

void TForm1::WorkParts::ToolsToCore() {
    wp1::OutputTypes& t = exporter.types;
    t.CheckBox2 = form.CheckBox2->isChecked();
    t.chk_toR = form.chk_toR->isChecked();
    t.chk_toRF = form.chk_toRF->isChecked();
    t.chk_toT = form.chk_toT->isChecked();
    t.chk_toTF = form.chk_toTF->isChecked();
    for (const wp1::Writer& w : wp1::Writers())
        if (QCheckBox* box = form.TypeBox(w)) t.Tick(w, box->isChecked());
    exporter.chk_silent = form.chk_silent->isChecked();
    exporter.chk_convSkip = form.chk_convSkip->isChecked();
    exporter.chk_cancel = form.chk_cancel->isChecked() || closing;
    exporter.lb_allconTag = static_cast<std::uint32_t>(Tag(form.lb_allcon));
}

void TForm1::WorkParts::CoreToTools() {
    const wp1::OutputTypes& t = exporter.types;
    form.CheckBox2->setChecked(t.CheckBox2);
    for (const wp1::Writer& w : wp1::Writers())
        if (QCheckBox* box = form.TypeBox(w)) box->setChecked(t.Ticked(w));
    form.lb_istatus->setText(ToQ(exporter.lb_istatus));
    form.lb_ifolder->setText(ToQ(exporter.lb_ifolder));
    form.lb_allcon->setText(ToQ(exporter.lb_allcon));
    SetTag(form.lb_allcon, static_cast<int>(exporter.lb_allconTag));
    SetHint(form.lb_istatus, ToQ(wp1::kIstatusHint), false);
    SetHint(form.lb_ifolder, ToQ(wp1::kIfolderHint), false);
    SetHint(form.lb_allcon, ToQ(wp1::kAllconHint), false);
}

// ---------------------------------------------------------------- progress

void TForm1::WorkParts::ExportUiImpl::Message(const std::u16string& text) {
    work.form.ShowMessage(ToQ(text));
}

void TForm1::WorkParts::ExportUiImpl::Error(const std::u16string& text) {
    // During a run each failure goes into the conversion log and the run goes
    // on; one box at the end says how many there were.
    if (work.batchRunning) {
        work.form.memo_convLog->appendPlainText(ToQ(text));
        ++work.batchErrors;
        return;
    }
    work.form.ShowError(ToQ(text));
}

bool TForm1::WorkParts::ExportUiImpl::AskYesNo(const std::u16string& text) {
    TForm1& f = work.form;
    if (!work.batchRunning) return f.AskYesNo(text);
    // A disk with many damaged documents need not stop the run at each one:
    // "Yes to all" and "No to all" answer for the rest of the run.
    if (work.damageAnswer) return *work.damageAnswer;
    QString question = ToQ(text);
    QMessageBox::StandardButton answer = QMessageBox::No;
    if (f.askBatchDamageHook) {
        answer = f.askBatchDamageHook(question);
    } else if (f.askYesNoHook) {
        answer = f.askYesNoHook(question) ? QMessageBox::Yes : QMessageBox::No;
    } else {
        answer = QMessageBox::warning(&f, f.windowTitle(), question.replace(QLatin1Char('\r'), QLatin1Char('\n')),
                                      QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll,
                                      QMessageBox::Yes);
    }
    if (answer == QMessageBox::YesToAll) work.damageAnswer = true;
    if (answer == QMessageBox::NoToAll) work.damageAnswer = false;
    return answer == QMessageBox::Yes || answer == QMessageBox::YesToAll;
}

void TForm1::WorkParts::ExportUiImpl::Progress(const wp1::ToolsProgress& p) {
    TForm1& f = work.form;
    const wp1::Exporter& ex = work.exporter;
    f.lb_istatus->setText(ToQ(ex.lb_istatus));
    f.lb_ifolder->setText(ToQ(ex.lb_ifolder));
    f.lb_allcon->setText(ToQ(ex.lb_allcon));
    SetTag(f.lb_allcon, static_cast<int>(ex.lb_allconTag));
    if (p.rows) {
        f.pb_documents->setRange(0, static_cast<int>(p.rows));
        f.pb_documents->setValue(static_cast<int>(p.document));
    }
    if (p.images) {
        f.pb_images->setRange(0, static_cast<int>(p.images));
        f.pb_images->setValue(static_cast<int>(p.image));
    }
    // The file list and the document list follow the run.
    if (!p.imageSkipped && !p.imageFile.empty() && p.imageFile != work.progressImage &&
        p.imageFile == f.Session().Page().selectedFile) {
        work.progressImage = p.imageFile;
        const QString dir = QString::fromStdU16String(p.imageFile.parent_path().u16string());
        if (QDir::cleanPath(dir) == QDir::cleanPath(f.FileListBox1->Directory()))
            f.FileListBox1->SelectFile(QString::fromStdU16String(p.imageFile.filename().u16string()));
        f.ShowDocumentList();
    } else {
        f.MirrorSession();
    }
    // Repaint and let the user tick "cancel" (or close the window).
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    work.exporter.chk_cancel = f.chk_cancel->isChecked() || work.closing;
}

void TForm1::WorkParts::BeginBatch() {
    batchRunning = true;
    batchErrors = 0;
    damageAnswer.reset();
    progressImage.clear();
    form.pb_documents->setRange(0, 1);
    form.pb_documents->setValue(0);
    form.pb_images->setRange(0, 1);
    form.pb_images->setValue(0);
    ToolsToCore();
}

void TForm1::WorkParts::EndBatch() {
    batchRunning = false;
    // A cancelled run is over: the next run starts without the tick.
    form.chk_cancel->setChecked(false);
    exporter.chk_cancel = false;
    CoreToTools();
    form.MirrorSession();
    // New output folders show in the folder list; the file list keeps its pick.
    form.DirectoryListBox1->SetDirectory(form.DirectoryListBox1->Directory());
    form.FileListBox1->Update();
    if (batchErrors)
        form.ShowError(QString::number(batchErrors) +
                       (batchErrors == 1 ? QStringLiteral(" problem") : QStringLiteral(" problems")) +
                       QStringLiteral(" during the conversion: see the list at the bottom of the Tools panel."));
}

// ---------------------------------------------------------------- handlers

QCheckBox* TForm1::TypeBox(const wp1::Writer& writer) const {
    const auto four = wp1::AllTypesWriters();
    QCheckBox* const boxes[] = {chk_toR, chk_toRF, chk_toT, chk_toTF};
    for (std::size_t i = 0; i < four.size() && i < std::size(boxes); ++i)
        if (four[i] == &writer) return boxes[i];
    for (QCheckBox* box : chk_toMore)
        if (box->property("Writer").value<quintptr>() == reinterpret_cast<quintptr>(&writer)) return box;
    return nullptr;
}

void TForm1::CheckBox2Click(QObject*) {
    WorkParts& w = Work();
    w.ToolsToCore();
    w.exporter.types.CheckBox2Click();
    w.CoreToTools();
}

void TForm1::Button6Click(QObject* Sender) {
    WorkParts& w = Work();
    if (Sender == Button4) {
        // "save floattext": the save routine with Button4 as sender (float
        // text, renamed ".F."), proposed in the image's output folder, which
        // is made only when the file is written.
        w.exporter.Button4Click();
        w.floatSave = true;
        Button1Click(Button4);
        w.floatSave = false;
        DirectoryListBox1->SetDirectory(DirectoryListBox1->Directory());
        return;
    }
    if (w.batchRunning) {
        ShowMessage(QStringLiteral("A conversion is running. Tick \"cancel\" to stop it first."));
        return;
    }
    // The run shows each document on the screen in turn.
    if (!MayDropScreenEdits()) return;
    w.BeginBatch();
    w.exporter.WholeImageRun();
    w.EndBatch();
}

void TForm1::Button5Click(QObject*) {
    WorkParts& w = Work();
    if (w.batchRunning) {
        ShowMessage(QStringLiteral("A conversion is running. Tick \"cancel\" to stop it first."));
        return;
    }
    if (!MayDropScreenEdits()) return;
    // The file list shows images only.
    if (!ToggleSwitch1->isChecked()) {
        ToggleSwitch1->setChecked(true);
        ToggleSwitch1Click(nullptr);
    }
    FileListBox1->SetMask(QStringLiteral("*.img"));
    const QString folder = FileListBox1->Directory();
    w.BeginBatch();
    w.exporter.FolderRun(fs::path(folder.toStdU16String()));
    w.EndBatch();
}
