// The main window TForm1: four pages ("Read new WP-Floppy", "Convert",
// "Setup", "Help?") with every control of the program, and the handlers that
// the controls' events run.
//
// The window owns no conversion logic: the core session (document list, show
// flow, converter, screen model) decides, the window mirrors its state into
// the controls. Handlers take the sending object like their counterparts in the
// description of the program; called from code they get no sender (nullptr).
//
// Where the methods live:
//   Unit1.cpp          frame, page 0 and "Help?" controls, start-up, close,
//                      "Tools" check box, hint/tag helpers, dropping files
//   Unit1_Convert.cpp  page "Convert": file browser, document list, show flow,
//                      the WP-1 screen, layout panel, gutter following
//   Unit1_Setup.cpp    page "Setup": font slots, options, screen font, chart
//   Unit1_Save.cpp     saving the shown document (Button1Click)
//   Unit1_Tools.cpp    batch tools (CheckBox2Click, Button6Click, Button5Click)
//   Unit1_Capture.cpp  capture page handlers, documentation, browser hooks
#pragma once

#include <QMainWindow>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "convert/WP1convert.h"
#include "app/ConvertSession.h"
#include "app/PersistedChoice.h"
#include "view/DisplayRtf.h"
#include "view/ScreenModel.h"

class QCheckBox;
class QComboBox;
class QFontDialog;
class QFileDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QScrollBar;
class QSpinBox;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QUrl;
class QWidget;

namespace wp1::gui {
class ActivityIndicator;
class ClickListBox;
class DirectoryListBox;
class FileListBox;
class LayoutPanel;
class RadioGroup;
class RichTextEdit;
}  // namespace wp1::gui

namespace wp1 {
struct ImageCheck;
struct Writer;
class CaptureRun;
class Exporter;
struct Settings;
}

class TForm1 : public QMainWindow, public wp1::ConverterHost, public wp1::ShowFileUi {
    Q_OBJECT

public:
    // configDir: folder of typcon.ini. Empty: the environment variable
    // WP1RESCUE_CONFIG_DIR when set, else the program folder.
    explicit TForm1(const QString& configDir = QString(), QWidget* parent = nullptr);
    ~TForm1() override;

    // ---------------------------------------------------------- non-visual
    QFontDialog* FontDialog1 = nullptr;
    QFileDialog* SaveDialog1 = nullptr;  // set up by the save code on first use
    QTimer* Timer1 = nullptr;            // browser start-up poll, 1000 ms, off

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;  // "Read new WP-Floppy"
    QWidget* TabSheet2 = nullptr;  // "Convert"
    QWidget* TabSheet3 = nullptr;  // "Setup"
    QWidget* TabSheet4 = nullptr;  // "Help?"

    // ---------------------------------------------------------- page 0
    QGroupBox* gb_fluxSettings = nullptr;  // " Settings "
    QLineEdit* le_fluxexe = nullptr;
    QPushButton* btn_fluxexe = nullptr;    // "..."
    QLineEdit* le_fluxOptions = nullptr;
    QLineEdit* le_FluxOut = nullptr;
    QPushButton* btn_FluxOut = nullptr;    // "..."
    QCheckBox* chk_fluxA = nullptr;
    QCheckBox* chk_fluxLog = nullptr;
    QCheckBox* chk_FluxThenConvert = nullptr;
    QLineEdit* le_fluxConv = nullptr;
    QPushButton* btn_fluxConv = nullptr;   // "..."
    QGroupBox* gb_fluxRun = nullptr;       // " Insert the disk and press Start ... "
    QCheckBox* chk_prefix = nullptr;
    QLineEdit* le_FluxDisknamePrefix = nullptr;
    QLineEdit* le_fluxDiskname = nullptr;
    QCheckBox* chk_postFix = nullptr;
    QLineEdit* le_FluxDisknamePostfix = nullptr;
    QSpinBox* UpDown1 = nullptr;           // arrows beside the postfix
    QLabel* Label8 = nullptr;              // ".img"
    QCheckBox* chk_FluxCountUp = nullptr;
    QLabel* lb_fluxNext = nullptr;         // "so next number when click Start:"
    QSpinBox* se_FluxCount = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QSpinBox* se_stellen = nullptr;
    QPushButton* btn_StartFlux = nullptr;
    QPushButton* btn_fluxCancel = nullptr;
    QPushButton* btn_fluxReadAgain = nullptr;  // "Read again": the last disk once more, then the reads merged
    wp1::gui::ActivityIndicator* ai = nullptr;
    QLabel* lb_fluxtime = nullptr;
    QLabel* lb_hdHole = nullptr;           // "Remember: cover the HD-hole ..."
    QPushButton* Button8 = nullptr;        // "Documentation"
    QSplitter* sp_flux = nullptr;
    QWidget* BrowserView = nullptr;        // host of the result browser
    QWidget* Browser = nullptr;            // the browser itself, once created
    QPlainTextEdit* memo_flux = nullptr;

    // ---------------------------------------------------------- page 1
    QScrollArea* sc_File = nullptr;        // pn_File, scrolling on its own
    QScrollArea* sc_Tools = nullptr;       // pn_Tools, likewise; shown with it
    QWidget* pn_File = nullptr;
    QComboBox* DriveComboBox1 = nullptr;
    QCheckBox* ToggleSwitch1 = nullptr;    // on: "*.img", off: "*.wp1"
    QLineEdit* ed_path = nullptr;          // the browser's folder; a typed path opens
    wp1::gui::DirectoryListBox* DirectoryListBox1 = nullptr;
    wp1::gui::FileListBox* FileListBox1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QLabel* Label1 = nullptr;              // "File-Infos"
    QCheckBox* CheckBox1 = nullptr;        // "Tools"
    QStackedWidget* pn_list = nullptr;     // lb_image over the "Choose..." panel
    QLabel* pn_choose = nullptr;           // "Choose an image file!"
    wp1::gui::ClickListBox* lb_image = nullptr;
    QPlainTextEdit* memo_skips = nullptr;
    QPushButton* btn_Convert = nullptr;    // "show file"
    QPushButton* Button1 = nullptr;        // "save text"
    QPushButton* Button4 = nullptr;        // "save floattext"
    QPushButton* btn_image = nullptr;      // hidden "open image"; enabled = image
    wp1::gui::LayoutPanel* pn_Layout = nullptr;
    QLabel* lb_mtop = nullptr;
    QLabel* lb_mbot = nullptr;
    QLabel* lb_btop = nullptr;
    QLabel* lb_bbot = nullptr;
    QLabel* pn_head = nullptr;
    QLabel* pn_foot = nullptr;
    QLabel* lb_Layout = nullptr;
    QLabel* lb_left = nullptr;
    QLabel* lb_right = nullptr;

    QFrame* pn_Tools = nullptr;
    QLabel* lb_tools = nullptr;            // "Tools"
    QCheckBox* CheckBox2 = nullptr;        // "All types"
    QCheckBox* chk_toR = nullptr;
    QCheckBox* chk_toRF = nullptr;
    QCheckBox* chk_toT = nullptr;
    QCheckBox* chk_toTF = nullptr;
    // A box for each further writer of the writer table (the page as it was
    // typed: ODT, DOCX, HTML, Markdown), in the table's order.
    std::vector<QCheckBox*> chk_toMore;
    // The box of any writer of the table (the four above included).
    QCheckBox* TypeBox(const wp1::Writer& writer) const;
    QPushButton* Button6 = nullptr;        // "Convert whole image"
    QLabel* lb_istatus = nullptr;
    QCheckBox* chk_silent = nullptr;
    QPushButton* Button5 = nullptr;        // "Convert all images\nfrom whole folder"
    QCheckBox* chk_convSkip = nullptr;
    QLabel* lb_ifolder = nullptr;
    QLabel* lb_allcon = nullptr;
    QCheckBox* chk_cancel = nullptr;
    QPlainTextEdit* memo_convLog = nullptr;

    QFrame* pn_Screen = nullptr;
    QLabel* lb_Status = nullptr;
    QLabel* lb_Lineal = nullptr;
    QLabel* lb_cursor = nullptr;
    wp1::gui::RichTextEdit* re_linle = nullptr;
    wp1::gui::RichTextEdit* re_left = nullptr;
    wp1::gui::RichTextEdit* RichEdit1 = nullptr;
    QScrollBar* ScrollBar1 = nullptr;      // hidden
    QLabel* lb_Status2 = nullptr;
    wp1::gui::RichTextEdit* RichEdit2 = nullptr;
    wp1::gui::RichTextEdit* RichEdit3 = nullptr;
    QFrame* pn_preview = nullptr;          // hidden preview panel
    wp1::gui::RichTextEdit* re_pre = nullptr;
    QPushButton* btn_preview = nullptr;    // "Preview"
    QSpinBox* se_zoom = nullptr;           // "Zoom %"

    // ---------------------------------------------------------- page 2
    QGroupBox* gb_f10 = nullptr;
    QPushButton* btn_f10 = nullptr;
    QLabel* lb_f10 = nullptr;
    QLabel* lb_f10Note = nullptr;         // the font is not installed: what shows instead
    QLineEdit* le_f10 = nullptr;
    QGroupBox* gb_f12 = nullptr;
    QPushButton* btn_f12 = nullptr;
    QLabel* lb_f12 = nullptr;
    QLabel* lb_f12Note = nullptr;         // the font is not installed: what shows instead
    QLineEdit* le_f12 = nullptr;
    QGroupBox* gb_f15 = nullptr;
    QPushButton* btn_f15 = nullptr;
    QLabel* lb_f15 = nullptr;
    QLabel* lb_f15Note = nullptr;         // the font is not installed: what shows instead
    QLineEdit* le_f15 = nullptr;
    QCheckBox* chk_20 = nullptr;
    QLineEdit* ed_20 = nullptr;
    QCheckBox* chk_F4 = nullptr;
    QLineEdit* ed_F4 = nullptr;
    QLabel* lb_debugNote = nullptr;
    QCheckBox* chk_stop = nullptr;
    wp1::gui::RadioGroup* rg_screenFont = nullptr;
    QGroupBox* gb_ownDefs = nullptr;       // "Own defs:"
    QLabel* Label2 = nullptr;
    QLabel* Label4 = nullptr;              // "ⓘ"
    QPlainTextEdit* m_op = nullptr;
    QPushButton* Button2 = nullptr;        // "Chartable"

    // ---------------------------------------------------------- page 3
    QPlainTextEdit* Memo2 = nullptr;

    // ---------------------------------------------------------- saving, batch tools and capture
    // Unit1_Save.cpp, Unit1_Tools.cpp, Unit1_Capture.cpp: their extra
    // controls, test hooks and the core objects behind them (Unit1_Work.h).
    QProgressBar* pb_documents = nullptr;  // Tools panel: documents of the image
    QProgressBar* pb_images = nullptr;     // Tools panel: images of the folder
    QComboBox* cb_fluxForm = nullptr;      // the flux reader's command form
    QLabel* lb_fluxFormNote = nullptr;     // the current form draws no SVG picture
    QTimer* tm_flux = nullptr;             // ticks while a capture run waits
    // Damage of the open image (Unit1_Damage.cpp).
    QPushButton* btn_mergeReads = nullptr; // Tools panel: "Merge reads..."
    QCheckBox* chk_tintDamage = nullptr;   // Tools panel: tint the lines from damaged blocks
    // Tests choose the reads to merge here; the file dialog is used while empty.
    std::function<QStringList()> chooseReadsHook;
    // The save dialog's answer: the chosen name, the filter index (1
    // "Richtext", 2 "plain Text") and the text encoding.
    struct SaveChoice {
        QString fileName;
        int filterIndex = 1;
        bool utf8 = false;
    };
    // Tests answer the save dialog, the path pickers and the desktop's "open"
    // here; the real dialogs and QDesktopServices are used while empty.
    std::function<std::optional<SaveChoice>(const QString& proposedName, int filterIndex)> saveDialogHook;
    std::function<QString(const QString& current, bool folder)> pickPathHook;
    std::function<void(const QUrl& url)> openUrlHook;
    // Search (Unit1_Search.cpp): "Find in all images of this folder" below
    // the document list; the core searches in a worker thread.
    QGroupBox* gb_search = nullptr;
    QLineEdit* ed_search = nullptr;
    QPushButton* btn_search = nullptr;        // "Find"
    QPushButton* btn_searchCancel = nullptr;  // "Cancel"
    QProgressBar* pb_search = nullptr;        // images of the folder searched
    QLabel* lb_searchStatus = nullptr;        // "3 lines in 2 documents", "cancelled"
    QListWidget* lb_searchHits = nullptr;     // image, document and the matching line
    void btn_searchClick(QObject* Sender);
    void btn_searchCancelClick(QObject* Sender);
    // Opens the row's document on the screen with its line selected.
    void lb_searchHitsClick(int row);
    bool SearchRunning() const;
    wp1::Exporter& Batch();      // saving and the batch runs
    wp1::CaptureRun& Capture();  // the capture run
    bool BatchRunning() const;

private:
    struct SearchParts;
    std::shared_ptr<SearchParts> search_;
    QWidget* BuildSearchPanel(QWidget* parent);

    struct WorkParts;
    // shared_ptr: its deleter is fixed where WorkParts is complete.
    std::shared_ptr<WorkParts> work_;
    WorkParts& Work();

public:
    // ---------------------------------------------------------- handlers
    void FormCreate(QObject* Sender);
    void FormCloseQuery(QObject* Sender, bool& CanClose);
    // page 0 (Unit1_Capture.cpp)
    void btn_StartFluxClick(QObject* Sender);
    void btn_fluxCancelClick(QObject* Sender);
    void btn_fluxReadAgainClick(QObject* Sender);
    void chk_fluxCountClick(QObject* Sender);
    void se_FluxCountChange(QObject* Sender);
    void Button8Click(QObject* Sender);
    void BrowserInitializationError(QObject* Sender, const QString& error);
    void BrowserAfterCreated(QObject* Sender);
    void Timer1Timer(QObject* Sender);
    // page 1 (Unit1_Convert.cpp, Unit1_Save.cpp, Unit1_Tools.cpp)
    void ToggleSwitch1Click(QObject* Sender);
    // Enter in ed_path: opens the typed folder or file, or says it is not there.
    void ed_pathEnter(QObject* Sender);
    void FileListBox1Click(QObject* Sender);
    void lb_imageClick(QObject* Sender);
    void btn_ConvertClick(QObject* Sender);
    void btn_imageClick(QObject* Sender);
    void CheckBox1Click(QObject* Sender);
    void Button1Click(QObject* Sender);
    void Button6Click(QObject* Sender);
    void Button5Click(QObject* Sender);
    void CheckBox2Click(QObject* Sender);
    void btn_mergeReadsClick(QObject* Sender);
    // The window's keys: F3 shows the selected file (opens a file picked in
    // the list, or shows the first document of an open image when none was
    // chosen yet); Ctrl+E and Ctrl+Shift+E open the Tools panel when it is
    // closed and press its button (Button6, Button5).
    void ShowFileKey();
    void ToolsKey(QPushButton* button);
    void RichEdit1Click(QObject* Sender);
    void RichEdit1KeyUp(QObject* Sender);
    void RichEdit1MouseWheel(QObject* Sender);
    // Returns true when the key is swallowed (Enter and Down).
    bool RichEdit2KeyDown(QObject* Sender, int key);
    void ScrollBar1Scroll(QObject* Sender, int scrollCode, int scrollPos);
    // page 2 (Unit1_Setup.cpp)
    void btn_f10Click(QObject* Sender);
    void rg_screenFontClick(QObject* Sender);
    void Label4Click(QObject* Sender);
    void Button2Click(QObject* Sender);
    // Gutters follow the text's vertical scrolling: every change of
    // RichEdit1's vertical scroll position lands here.
    void MyNewWndProc();

    // ---------------------------------------------------------- routines
    // Loads the control's document from the screen model and applies the
    // screen font and size to the screen's controls.
    void UpdateRTF(wp1::gui::RichTextEdit* rte);
    void ReadIni();
    void WriteIni();  // throws wp1::SettingsError
    // The one table of the window's choices that survive a restart, besides
    // typcon.ini's nine lines (folder, own definitions, fonts, the reader's
    // four texts) and the reader's command form: every box, field and choice
    // of the pages, each by its key in the settings. Boxes are kept as 1 or 0,
    // fields as their text, spin boxes, radio groups and lists by number.
    std::vector<PersistedChoice> PersistedChoices() const;
    // A control's value as kept, and back; false when the value does not fit.
    static QString ChoiceValue(const QWidget* control);
    static bool SetChoiceValue(QWidget* control, const QString& value);
    // The skip list of the last conversion (shown by memo_skips).
    std::uint8_t Skipcount() const;

    // ConverterHost: the conversion options straight from the Setup page.
    bool ShowBlanks() const override;
    std::u16string BlankMark() const override;
    bool ShowSpaces() const override;
    std::u16string SpaceMark() const override;
    bool StopItalic() const override;
    std::vector<std::u16string> OwnDefinitions() const override;

    // ---------------------------------------------------------- helpers
    // Hints: labels keep format templates and lists their last row in the
    // "Hint" property; SetHint also shows it as a tooltip when asked.
    static QString Hint(const QObject* o);
    static void SetHint(QWidget* w, const QString& hint, bool tooltip);
    // Tags: small values kept with a control (property "Tag").
    static int Tag(const QObject* o);
    static void SetTag(QObject* o, int tag);

    // Questions and messages. Tests replace these hooks to answer without a
    // modal box; the window's own boxes are used while they are empty. The
    // hooks get the texts as the core words them (lines split by CR).
    std::function<bool(const QString& text)> askYesNoHook;
    std::function<void(const QString& text)> messageHook;
    bool AskYesNo(const QString& text);
    // Asked before edits of the screen text would be lost (another document
    // or image shown, a batch run, closing) with the buttons offered: Save
    // (when the document can be saved), Discard and Cancel.
    std::function<QMessageBox::StandardButton(const QString& text, QMessageBox::StandardButtons buttons)>
        askUnsavedHook;
    // Asked for a damaged document during a batch run: Yes, YesToAll, No or
    // NoToAll; "to all" answers the rest of the run. Empty: askYesNoHook
    // answers when set, else the window's box.
    std::function<QMessageBox::StandardButton(const QString& text)> askBatchDamageHook;
    void ShowMessage(const QString& text);
    void ShowWarning(const QString& text);  // something to put right first (a setting, a name)
    void ShowError(const QString& text);

    // ShowFileUi: the core's questions, messages and screen hooks.
    bool AskYesNo(const std::u16string& text) override;
    void Message(const std::u16string& text) override;
    void Error(const std::u16string& text) override;
    void ApplyScreenFont() override;  // the flow's first step: rg_screenFontClick
    void RefreshScreen() override;    // the flow's last step: load and refresh
    void ClearScreen() override;      // the shown document was dropped

    // The program folder (with a trailing separator) and typcon.ini's folder.
    QString ProgramFolder() const { return programFolder_; }
    // Where typcon.ini lives: beside the program when a typcon.ini there can
    // be written (a portable copy), else the user's configuration folder
    // (created when missing).
    static QString SettingsFolderFor(const QString& programFolder, const QString& userFolder);
    QString ConfigFolder() const { return configFolder_; }

    // Closes the window for a signal from outside (Ctrl-C, a closed terminal,
    // termination): a running capture ends without the question the close
    // button asks.
    void EndFromOutside();

    // Opens a folder or file as if dropped on the window: a folder becomes the
    // browser's folder, a file is selected in it and clicked.
    bool OpenPath(const QString& path);

    // Shows document row `row` of the open image (when there is one), lets
    // the window settle and saves a picture of it. For the screenshot script.
    bool SaveScreenshot(const QString& file, int row, QSize size = QSize(1280, 800));

    // The font names of the three slots and the screen font choice, as the
    // display RTF names them.
    wp1::FontNames FontNamesNow() const;

    // The core session behind the "Convert" page: document list, show flow,
    // converter and screen model. The batch and saving drive it too.
    wp1::ConvertSession& Session() { return *session_; }
    // The screen's documents (what RichEdit1/2/3 and re_pre show).
    wp1::ScreenModel& Screen() { return session_->Screen(); }
    // The user's edits of the screen text, header and footer written back
    // into the screen model (saving calls this first).
    void StoreScreenEdits();
    // Whether the screen text, header or footer was edited since it was
    // shown or saved; MarkScreenSaved forgets the edits' unsaved state.
    bool ScreenEdited() const;
    void MarkScreenSaved();
    // True when the screen may be replaced: nothing unsaved, or the user
    // saved or discarded the edits; false when the user cancelled.
    bool MayDropScreenEdits();

    // Capture hooks, filled by the capture code (Unit1_Capture.cpp):
    bool CaptureRunning() const;  // a capture run waits
    void CancelCapture();         // ends that wait
    void RequestBrowser();        // FormCreate: create the browser or arm Timer1

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildForm();
    static QScrollArea* SideScroll(QWidget* page, QWidget* column, const char* name);
    void BuildCapturePage(QWidget* page);
    void BuildConvertPage(QWidget* page);
    void BuildFileColumn(QWidget* parent);
    void BuildToolsPanel(QWidget* parent);
    void BuildScreen(QWidget* parent);
    void BuildSetupPage(QWidget* page);
    void BuildHelpPage(QWidget* page);
    void WireEvents();
    void WireConvertEvents();
    void WireSetupEvents();

    // page 1 helpers (Unit1_Convert.cpp)
    void SetBrowserFolder(const QString& folder);
    // The file browser goes to another folder: asks about unsaved edits (false:
    // stay) and lets go of what the folder left open.
    bool LeaveFolder();
    void ClearSearch();  // the hits of the folder left; a running search ends
    void FillDrives();
    void MirrorSession();        // buttons, Label1, list, skip memo from the core
    void ShowDocumentList();
    void ShowLayout();
    void ShowScreen();           // all screen controls from the core
    void ScreenRefresh();        // status line, gutters, cursor mark, ruler
    void PlaceRuler();           // ruler and cursor mark over the text's columns
    void ShowStatusLine(const QString& status);  // fitted to the screen's width
    void FitPageWidth();         // centred and right lines within the page's text width
    void SetScreenControlFonts();
    void SyncGutterScroll();
    void HandleReport(const wp1::ShowReport& report);
    void ShowSkips();
    int CurrentCpi() const;

    // damage of the open image (Unit1_Damage.cpp)
    void AddDamageTools(QWidget* panel);  // the Tools panel's merge button and tint switch
    void MarkDamagedDocuments();          // colours and tooltips of the document list
    void TintDamagedLines();              // the screen lines from damaged blocks
    std::shared_ptr<const wp1::ImageCheck> damage_;  // the open image's check, with its log

    void ApplyChoices(const std::map<std::string, std::u16string>& choices);

    // page 2 helpers (Unit1_Setup.cpp)
    void SetSlotFont(int slot, const QString& name);
    QString SlotFont(int slot) const;

    QString programFolder_;
    QString configFolder_;
    std::unique_ptr<wp1::ConvertSession> session_;
    std::size_t convLogShown_ = 0;  // lines of the core's log already in memo_convLog
    std::unique_ptr<wp1::Settings> settings_;  // as read, for values no control shows
    int screenFontItem_ = 0;
    bool syncingGutters_ = false;
    bool closingUnasked_ = false;  // EndFromOutside runs
    bool placingRuler_ = false;  // PlaceRuler runs: the layout it settles resizes the text
};
