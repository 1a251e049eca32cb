// The capture page "Read new WP-Floppy": runs of the flux reader, disk naming,
// "Read again" with the merge of a disk's reads (app/DiskReads.h), the
// documentation button and the result browser.
//
// A run is the core's CaptureRun, driven by events: "Start" starts the reader
// (a QProcess: program and argument list, no shell, its output into the log
// file), a timer ticks every 200 ms while the run waits for the image, and the
// process's own signals report its start and end. After every event the page
// shows the run's state. The window stays responsive all the while.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cerrno>

#include "app/ManualDialog.h"
#include "settings/Settings.h"
#include "app/DiskReads.h"
#include "base/PathText.h"
#include "base/wbasic.h"
#include "app/Unit1_Work.h"
#include "view/widgets/ActivityIndicator.h"
#include "view/widgets/Browser.h"
#include "view/widgets/FileBrowser.h"

namespace {

namespace fs = std::filesystem;

// How often a waiting run looks for the image and renews the elapsed time.
constexpr int kTickMs = 200;
// The indicator's frame delay at start and while the reader runs.
constexpr int kStartFrameMs = 125;
constexpr int kRunFrameMs = 7000;
// How long a stopped reader gets to end before it is killed.
constexpr int kKillGraceMs = 2000;

QString ToQ(std::u16string_view s) {
    return QString::fromStdU16String(std::u16string(s));
}

QString PathQ(const fs::path& p) {
    return QString::fromStdU16String(p.u16string());
}

std::u16string ToU(const QString& s) {
    return s.toStdU16String();
}

// The command forms in the order of the combo box.
const wp1::FluxCommandForm kForms[] = {wp1::FluxCommandForm::Classic2021, wp1::FluxCommandForm::Current};

}  // namespace

// ---------------------------------------------------------------- set-up

void TForm1::WorkParts::SetUpCapturePage() {
    // The command form of the flux reader, with its note.
    auto* settingsColumn = qobject_cast<QVBoxLayout*>(form.gb_fluxSettings->layout());
    auto* formLabel = new QLabel(QStringLiteral("FluxEngine command form"), form.gb_fluxSettings);
    formLabel->setObjectName(QStringLiteral("cb_fluxForm_label"));
    form.cb_fluxForm = new QComboBox(form.gb_fluxSettings);
    form.cb_fluxForm->setObjectName(QStringLiteral("cb_fluxForm"));
    form.cb_fluxForm->addItem(QStringLiteral("2021: read brother -s :d=1 (with SVG picture)"));
    form.cb_fluxForm->addItem(QStringLiteral("current: read -c brother --240 -s drive:1"));
    formLabel->setBuddy(form.cb_fluxForm);
    form.lb_fluxFormNote = new QLabel(
        QStringLiteral("Note: the current form cannot draw the disk picture, so there is no SVG analysis."),
        form.gb_fluxSettings);
    form.lb_fluxFormNote->setObjectName(QStringLiteral("lb_fluxFormNote"));
    form.lb_fluxFormNote->setWordWrap(true);
    if (settingsColumn) {
        settingsColumn->addWidget(formLabel);
        settingsColumn->addWidget(form.cb_fluxForm);
        settingsColumn->addWidget(form.lb_fluxFormNote);
    }
    if (form.settings_) capture.commandForm = form.settings_->fluxCommandForm;
    form.cb_fluxForm->setCurrentIndex(capture.commandForm == wp1::FluxCommandForm::Current ? 1 : 0);
    ShowCommandFormNote();
    QObject::connect(form.cb_fluxForm, &QComboBox::currentIndexChanged, &form, [this](int index) {
        capture.commandForm = kForms[index == 1 ? 1 : 0];
        // The form is kept with the settings when the window closes.
        if (!form.settings_)
            form.settings_ = std::make_unique<wp1::Settings>(wp1::DefaultSettings(ToU(form.ProgramFolder())));
        form.settings_->fluxCommandForm = capture.commandForm;
        ShowCommandFormNote();
    });

    // The pickers of the three "..." buttons.
    QObject::connect(form.btn_fluxexe, &QPushButton::clicked, &form, [this] {
        PickPath(form.le_fluxexe, false, QStringLiteral("Location of Flux-Engine"));
    });
    QObject::connect(form.btn_FluxOut, &QPushButton::clicked, &form, [this] {
        PickPath(form.le_FluxOut, true, QStringLiteral("Folder for output images"));
    });
    QObject::connect(form.btn_fluxConv, &QPushButton::clicked, &form, [this] {
        PickPath(form.le_fluxConv, true, QStringLiteral("Location for converted floppies"));
    });

    // The arrows beside the postfix step its number.
    form.UpDown1->setProperty("Position", form.UpDown1->value());
    QObject::connect(form.UpDown1, &QSpinBox::valueChanged, &form, [this](int value) {
        wp1::DiskNaming& n = capture.naming;
        const int before = form.UpDown1->property("Position").toInt();
        n.postfix = ToU(form.le_FluxDisknamePostfix->text());
        n.postfixNumber = before;
        n.StepPostfix(value - before);
        form.UpDown1->setProperty("Position", n.postfixNumber);
        form.le_FluxDisknamePostfix->setText(ToQ(n.postfix));
    });

    form.tm_flux = new QTimer(&form);
    form.tm_flux->setObjectName(QStringLiteral("tm_flux"));
    form.tm_flux->setInterval(kTickMs);
    QObject::connect(form.tm_flux, &QTimer::timeout, &form, [this] {
        capture.OnTick(wp1::CaptureRun::Clock::now());
        AfterEvent();
    });

    // The reader's process: its start, its end and what it says.
    QProcess& p = flux.process;
    QObject::connect(&p, &QProcess::started, &form, [this] {
        capture.OnStarted();
        AfterEvent();
    });
    QObject::connect(&p, &QProcess::errorOccurred, &form, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;  // an end is reported by finished()
        capture.OnStartFailed(ENOENT, ToU(flux.process.errorString()));
        AfterEvent();
    });
    QObject::connect(&p, &QProcess::finished, &form, [this](int exitCode, QProcess::ExitStatus status) {
        if (flux.ignoreEnd) {
            // A reader stopped on purpose: what it still said belongs to no run.
            flux.ignoreEnd = false;
            flux.process.readAllStandardOutput();
            flux.process.readAllStandardError();
            return;
        }
        ReaderOutput(QProcess::StandardOutput);
        ReaderOutput(QProcess::StandardError);
        capture.OnProcessEnded(status == QProcess::NormalExit ? exitCode : -1);
        AfterEvent();
    });
    QObject::connect(&p, &QProcess::readyReadStandardOutput, &form, [this] { ReaderOutput(QProcess::StandardOutput); });
    QObject::connect(&p, &QProcess::readyReadStandardError, &form, [this] { ReaderOutput(QProcess::StandardError); });

    NamingToControls();
}

void TForm1::WorkParts::ShowCommandFormNote() {
    form.lb_fluxFormNote->setVisible(!wp1::FormWritesSvg(capture.commandForm));
}

void TForm1::WorkParts::PickPath(QLineEdit* field, bool folder, const QString& title) {
    const QString current = field->text();
    QString chosen;
    if (form.pickPathHook) {
        chosen = form.pickPathHook(current, folder);
    } else {
        const QFileInfo info(current);
        const QString start = info.isDir() ? current : info.absolutePath();
        chosen = folder ? QFileDialog::getExistingDirectory(&form, title, start)
                        : QFileDialog::getOpenFileName(&form, title, start);
    }
    if (!chosen.isEmpty()) field->setText(QDir::toNativeSeparators(chosen));
}

// ---------------------------------------------------------------- the reader's process

void TForm1::WorkParts::ProcessImpl::Start(const wp1::FluxCommand& command) {
    if (process.state() != QProcess::NotRunning) {
        // The reader of a cancelled run has not ended yet: end it now, so
        // that its end is not taken for this run's.
        ignoreEnd = true;
        process.kill();
        process.waitForFinished(kKillGraceMs);
        ignoreEnd = false;
    }
    pendingOut.clear();
    pendingErr.clear();
    QStringList args;
    for (const auto& a : command.arguments) args.append(ToQ(a));
    process.setProgram(PathQ(command.program));
    process.setArguments(args);
    process.setWorkingDirectory(PathQ(command.workingFolder));
    // The log: the reader's standard output goes straight into the file.
    // Without it, its output is shown in the log memo as it comes.
    process.setStandardOutputFile(command.stdoutFile ? PathQ(*command.stdoutFile) : QString());
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
}

void TForm1::WorkParts::ProcessImpl::Kill() {
    if (process.state() == QProcess::NotRunning) return;
    ignoreEnd = true;
    process.terminate();
    // Killed when it has not ended after a grace time - this reader only,
    // not one started for the next disk meanwhile.
    const qint64 pid = process.processId();
    QTimer::singleShot(kKillGraceMs, &process, [this, pid] {
        if (process.state() != QProcess::NotRunning && process.processId() == pid) process.kill();
    });
}

void TForm1::WorkParts::ReaderOutput(QProcess::ProcessChannel channel) {
    QProcess& p = flux.process;
    p.setReadChannel(channel);
    const bool errors = channel == QProcess::StandardError;
    QByteArray& pending = errors ? flux.pendingErr : flux.pendingOut;
    pending += p.readAll();
    // At the reader's end an unfinished last line counts too.
    const bool ended = p.state() == QProcess::NotRunning;
    QList<QByteArray> lines = pending.split('\n');
    pending = lines.takeLast();
    if (ended && !pending.isEmpty()) {
        lines.append(pending);
        pending.clear();
    }
    if (lines.isEmpty()) return;
    for (QByteArray line : lines) {
        if (line.endsWith('\r')) line.chop(1);
        const std::u16string text = ToU(QString::fromUtf8(line));
        if (errors) capture.OnReaderError(text);
        else capture.logLines.push_back(text);
    }
    ShowCapture();
}

// ---------------------------------------------------------------- run state

void TForm1::WorkParts::ControlsToCapture() {
    capture.readerProgram = ToU(form.le_fluxexe->text());
    capture.captureFolder = ToU(form.le_FluxOut->text());
    capture.convertFolder = ToU(form.le_fluxConv->text());
    capture.readerOptions = ToU(form.le_fluxOptions->text());
    capture.analyseImage = form.chk_fluxA->isChecked();
    capture.showLog = form.chk_fluxLog->isChecked();
    capture.convertAfterwards = form.chk_FluxThenConvert->isChecked();
    capture.commandForm = kForms[form.cb_fluxForm->currentIndex() == 1 ? 1 : 0];
    wp1::DiskNaming& n = capture.naming;
    n.usePrefix = form.chk_prefix->isChecked();
    n.prefix = ToU(form.le_FluxDisknamePrefix->text());
    n.diskName = ToU(form.le_fluxDiskname->text());
    n.diskNameEnabled = form.le_fluxDiskname->isEnabled();
    n.usePostfix = form.chk_postFix->isChecked();
    n.postfix = ToU(form.le_FluxDisknamePostfix->text());
    n.postfixNumber = form.UpDown1->value();
    n.countUp = form.chk_FluxCountUp->isChecked();
    n.counter = form.se_FluxCount->value();
    n.fillWithZeros = form.CheckBox3->isChecked();
    n.counterWidth = form.se_stellen->value();
}

void TForm1::WorkParts::NamingToControls() {
    const wp1::DiskNaming& n = capture.naming;
    form.le_fluxDiskname->setText(ToQ(n.diskName));
    form.le_fluxDiskname->setEnabled(n.diskNameEnabled);
}

void TForm1::WorkParts::ShowCapture() {
    if (!capture.elapsed.empty()) form.lb_fluxtime->setText(ToQ(capture.elapsed));
    SetTag(form.btn_fluxCancel, capture.cancelFlag);
    form.btn_fluxReadAgain->setEnabled(capture.CanReadAgain());

    // The log memo: new lines are appended; a replaced log is shown anew.
    const auto& memo = capture.logLines;
    const bool grows = memo.size() >= memoShown.size() && std::equal(memoShown.begin(), memoShown.end(), memo.begin());
    if (!grows || memo.size() != memoShown.size()) {
        if (grows) {
            for (std::size_t i = memoShown.size(); i < memo.size(); ++i)
                form.memo_flux->appendPlainText(ToQ(memo[i]));
        } else {
            QStringList lines;
            for (const auto& l : memo) lines.append(ToQ(l));
            form.memo_flux->setPlainText(lines.join(QLatin1Char('\n')));
        }
        memoShown = memo;
        // Its end in view.
        form.memo_flux->moveCursor(QTextCursor::End);
        form.memo_flux->verticalScrollBar()->setValue(form.memo_flux->verticalScrollBar()->maximum());
    }

    const wp1::BrowserContent& b = capture.Browser;
    if (browser && (b.kind != browserShown.kind || b.html != browserShown.html || b.svg != browserShown.svg)) {
        browserShown = b;
        if (b.kind == wp1::BrowserContent::Kind::Html)
            browser->LoadHtml(ToQ(b.html));
        else if (b.kind == wp1::BrowserContent::Kind::Svg)
            browser->Navigate(PathQ(b.svg));
    }
}

void TForm1::WorkParts::AfterEvent() {
    ShowCapture();
    if (captureShownRunning && !capture.Running()) {
        captureShownRunning = false;
        FinishRun();
    }
}

void TForm1::WorkParts::FinishRun() {
    form.tm_flux->stop();
    form.ai->SetAnimate(false);
    form.ai->SetFrameDelay(kStartFrameMs);
    const wp1::CaptureResult& r = capture.Result();
    if (r.outcome == wp1::CaptureOutcome::Done && r.readNumber > 1) {
        // A further read of the last disk: merged with the others at once.
        // Its image is no new disk to convert.
        MergeReads();
        form.FileListBox1->Update();
        return;
    }
    if (r.countedUp) {
        // The change event renews the disk-name field with the next number.
        form.se_FluxCount->setValue(static_cast<int>(capture.naming.counter));
    }
    if (capture.ConvertAfterwards()) {
        // The new image, selected and opened in the file browser.
        const QString image = PathQ(r.files.image);
        if (!form.ToggleSwitch1->isChecked()) {
            form.ToggleSwitch1->setChecked(true);
            form.ToggleSwitch1Click(nullptr);
        }
        form.SetBrowserFolder(PathQ(r.files.folder));
        form.FileListBox1->Update();
        if (form.FileListBox1->SelectFile(QFileInfo(image).fileName())) form.FileListBox1Click(nullptr);
        // Converted into "Location for converted floppies" as all four types,
        // and shown on the Convert page.
        const QString root = form.le_fluxConv->text();
        if (!root.isEmpty() && !batchRunning) {
            BeginBatch();
            exporter.CapturedImageRun(r.files.image, fs::path(root.toStdU16String()));
            EndBatch();
        }
        form.PageControl1->setCurrentWidget(form.TabSheet2);
    }
    form.FileListBox1->Update();
}

void TForm1::WorkParts::MergeReads() {
    const std::optional<wp1::CapturedDisk>& disk = capture.LastDisk();
    if (!disk) return;
    const fs::path key = disk->folder / wp1::PathFromText(disk->stem);
    const wp1::DiskReadsMerge m = wp1::MergeDiskReads({disk->folder, disk->stem, disk->reads, firstReadMoved == key});
    if (m.firstMoved) firstReadMoved = key;
    if (!m.ok) {
        const std::u16string line = u"The reads were not merged: " + wp1::Utf8ToU16(m.error);
        capture.logLines.push_back(line);
        ShowCapture();
        form.ShowMessage(ToQ(line));
        return;
    }
    for (const std::string& line : m.lines) capture.logLines.push_back(wp1::Utf8ToU16(line));
    ShowCapture();
}

// ---------------------------------------------------------------- handlers

wp1::CaptureRun& TForm1::Capture() {
    return Work().capture;
}

bool TForm1::WorkParts::StartRun(bool again) {
    wp1::CaptureRun& run = capture;
    if (run.Running()) {
        form.ShowMessage(QStringLiteral("A disk is being read already. Wait until it is done, or press Cancel."));
        return false;
    }
    ControlsToCapture();
    SetTag(form.btn_fluxCancel, 0);
    // A new run, a new log: the memo starts empty and at its left edge.
    form.memo_flux->clear();
    form.memo_flux->horizontalScrollBar()->setValue(0);
    memoShown.clear();
    const auto now = wp1::CaptureRun::Clock::now();
    const bool started = again ? run.ReadAgain(now) : run.Start(now);
    NamingToControls();
    if (!started) {
        // Refused before anything ran: no reader, a bad or taken name, no folder.
        ShowCapture();
        if (!run.Result().message.empty()) form.ShowMessage(ToQ(run.Result().message));
        return false;
    }
    // The ring turns slowly while the reader runs: it takes minutes.
    form.ai->SetFrameDelay(kRunFrameMs);
    form.ai->SetAnimate(true);
    captureShownRunning = true;
    form.tm_flux->start();
    AfterEvent();
    return true;
}

void TForm1::btn_StartFluxClick(QObject*) {
    Work().StartRun(false);
}

void TForm1::btn_fluxReadAgainClick(QObject*) {
    // The disk of the last "Start" once more, as its next read.
    if (!Work().capture.LastDisk()) return;
    Work().StartRun(true);
}

void TForm1::btn_fluxCancelClick(QObject*) {
    WorkParts& w = Work();
    w.capture.Cancel();
    w.AfterEvent();
}

void TForm1::chk_fluxCountClick(QObject*) {
    wp1::DiskNaming& n = Work().capture.naming;
    n.countUp = chk_FluxCountUp->isChecked();
    n.CountUpClicked();
    Work().NamingToControls();
}

void TForm1::se_FluxCountChange(QObject*) {
    wp1::DiskNaming& n = Work().capture.naming;
    n.counter = se_FluxCount->value();
    n.counterWidth = se_stellen->value();
    n.CounterChanged();
    le_fluxDiskname->setText(ToQ(n.diskName));
}

void TForm1::Button8Click(QObject*) {
    // The manual that comes with the program, in a window of its own; one
    // window however often the button is pressed.
    auto* manual = findChild<wp1::gui::ManualDialog*>(QStringLiteral("ManualDialog"));
    if (!manual) {
        const QString file = wp1::gui::FindManual(QCoreApplication::applicationDirPath());
        if (file.isEmpty()) {
            ShowError(QStringLiteral("The manual (manual.md) was not found in any of these folders:\n") +
                      wp1::gui::ManualFolders(QCoreApplication::applicationDirPath()).join(QLatin1Char('\n')));
            return;
        }
        manual = new wp1::gui::ManualDialog(file, [this](const QUrl& url) { Work().OpenUrl(url); }, this);
    }
    manual->show();
    manual->raise();
    manual->activateWindow();
}

void TForm1::BrowserInitializationError(QObject*, const QString& error) {
    ShowError(QStringLiteral("Browser error:") + error);
}

void TForm1::BrowserAfterCreated(QObject*) {
    // The browser fills its host.
    if (Browser && BrowserView->layout() && BrowserView->layout()->indexOf(Browser) < 0)
        BrowserView->layout()->addWidget(Browser);
}

void TForm1::Timer1Timer(QObject*) {
    Timer1->stop();
    if (!Browser) RequestBrowser();
}

bool TForm1::CaptureRunning() const {
    return work_ && work_->capture.Running();
}

void TForm1::CancelCapture() {
    WorkParts& w = Work();
    w.capture.CancelForClose();
    SetTag(btn_fluxCancel, 1);
    w.AfterEvent();
}

void TForm1::RequestBrowser() {
    // The capture page's start-up: its extra controls, then the browser. Our
    // browser widget needs no background start, so it is created at once.
    WorkParts& w = Work();
    if (Browser) return;
    w.browser = new wp1::gui::Browser(BrowserView);
    w.browser->setObjectName(QStringLiteral("Browser"));
    Browser = w.browser;
    BrowserAfterCreated(Browser);
}
