// The core objects behind saving, the batch tools and the capture page, and
// the window's side of them: the save dialog, the batch's progress display and
// a QProcess that runs the flux reader. Used by Unit1_Save.cpp,
// Unit1_Tools.cpp and Unit1_Capture.cpp only.
//
// The core decides (export/Exporter, capture/CaptureRun); these parts copy the
// controls into the core before each step and show the core's state after it.
#pragma once

#include <QObject>
#include <QFile>
#include <QProcess>
#include <QString>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "capture/CaptureRun.h"
#include "app/Exporter.h"

class QComboBox;

namespace wp1::gui {
class Browser;
}

struct TForm1::WorkParts {
    explicit WorkParts(TForm1& form);
    ~WorkParts();
    WorkParts(const WorkParts&) = delete;
    WorkParts& operator=(const WorkParts&) = delete;

    // The batch's boxes and progress display.
    struct ExportUiImpl final : wp1::ExportUi {
        explicit ExportUiImpl(WorkParts& w) : work(w) {}
        void Message(const std::u16string& text) override;
        void Error(const std::u16string& text) override;
        void Progress(const wp1::ToolsProgress& p) override;
        bool AskYesNo(const std::u16string& text) override;
        WorkParts& work;
    };

    // The flux reader as a QProcess: program and argument list, no shell.
    struct ProcessImpl final : wp1::FluxProcess {
        explicit ProcessImpl(WorkParts& w) : work(w) {}
        void Start(const wp1::FluxCommand& command) override;
        void Kill() override;
        WorkParts& work;
        QProcess process;
        bool ignoreEnd = false;  // the end of a reader that was stopped on purpose
        QByteArray pendingOut;   // output not yet ended by a line feed
        QByteArray pendingErr;   // error output likewise
        // The log: the reader's standard output comes through a pipe, so
        // that the page can show it as it comes, and is written here.
        QFile log;
    };

    // Sees the window's close before its close query: a running batch stops.
    struct CloseWatch final : QObject {
        explicit CloseWatch(WorkParts& w) : work(w) {}
        bool eventFilter(QObject* watched, QEvent* event) override;
        WorkParts& work;
    };

    // ---------------------------------------------------------- set-up
    void SetUp();             // extra controls and their wiring
    void SetUpToolsPanel();   // Unit1_Tools.cpp
    void SetUpCapturePage();  // Unit1_Capture.cpp

    // ---------------------------------------------------------- saving (Unit1_Save.cpp)
    std::optional<SaveChoice> RunSaveDialog(const QString& proposedName, int filterIndex);
    void OpenUrl(const QUrl& url);
    // The folder the save dialog opens in.
    QString SaveDialogFolder() const;
    std::filesystem::path lastSaveSource;  // the image or file a user save wrote from last
    bool floatSave = false;                // "save floattext" runs the dialog
    QComboBox* saveEncoding = nullptr;  // in SaveDialog1

    // ---------------------------------------------------------- batch (Unit1_Tools.cpp)
    void ToolsToCore();  // check boxes into the exporter
    void CoreToTools();  // the exporter's state into the check boxes and labels
    void BeginBatch();
    void EndBatch();
    bool batchRunning = false;
    bool closing = false;
    std::filesystem::path progressImage;  // image whose documents the list shows
    std::size_t batchErrors = 0;
    std::optional<bool> damageAnswer;  // "Yes to all" / "No to all" of this run

    // ---------------------------------------------------------- capture (Unit1_Capture.cpp)
    void ControlsToCapture();  // settings and naming controls into the run
    void NamingToControls();   // the run's naming into the controls
    void AfterEvent();         // shows the run's state; ends the run's display when it is over
    void ShowCapture();
    void FinishRun();
    void MergeReads();  // after a read again: all reads of the disk merged into its image
    bool StartRun(bool again);
    void ReaderOutput(QProcess::ProcessChannel channel);
    void PickPath(QLineEdit* field, bool folder, const QString& title);
    void ShowCommandFormNote();
    bool captureShownRunning = false;
    std::vector<std::u16string> memoShown;  // the run's log memo as last shown
    wp1::BrowserContent browserShown;
    // The disk (folder / stem) whose first read a merge moved to STEM.r1:
    // its STEM.img is this session's merge and may be replaced by the next.
    std::filesystem::path firstReadMoved;

    TForm1& form;
    ExportUiImpl exportUi;
    wp1::Exporter exporter;
    ProcessImpl flux;
    wp1::CaptureRun capture;
    CloseWatch closeWatch;
    wp1::gui::Browser* browser = nullptr;
};
