/*
 * Builds and runs the program's main window. The constructor settles the settings folder and
 * creates the convert session. It then builds four tab pages, each inside its own scroll area, and
 * connects each control's signal to a handler that takes the sender as its argument. Last it calls
 * FormCreate, which reads the settings into the controls already built. PersistedChoices is the
 * single table of key and control pairs: WriteIni turns it into text through ChoiceValue, and
 * ApplyChoices reads it back through SetChoiceValue before calling the controls' handlers by hand.
 * Closing runs closeEvent, then FormCloseQuery, which stops a capture and writes the settings.
 */
#include "app/Unit1.h"
#include "app/Unit1_Work.h"

#include <QSignalBlocker>
#include <QStandardPaths>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

#include "app/Fonts.h"
#include "app/SaveRequest.h"
#include "capture/DiskNaming.h"
#include "settings/Settings.h"
#include "app/ConvertSession.h"
#include "view/widgets/ActivityIndicator.h"
#include "view/widgets/FileBrowser.h"
#include "view/widgets/LayoutPanel.h"
#include "view/widgets/RadioGroup.h"
#include "view/widgets/RichTextEdit.h"

namespace {

// A labelled edit: the edit named as given, its label above it named
// "<name>_label" and tied to it as its buddy.
QLineEdit* LabeledEdit(QWidget* parent, QVBoxLayout* into, const QString& name, const QString& label,
                       const QString& text, QPushButton** dots = nullptr) {
    // The label's buddy is the edit, so the label's shortcut moves focus into the edit.
    auto* l = new QLabel(label, parent);
    l->setObjectName(name + QStringLiteral("_label"));
    l->setWordWrap(true);
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    l->setBuddy(e);
    into->addWidget(l);
    // With a dots button, the edit and a 28-pixel button share one row. The edit has stretch 1 and
    // takes the spare width. The button is handed back through dots unnamed, so the caller must
    // name it.
    if (dots) {
        auto* row = new QHBoxLayout;
        row->addWidget(e, 1);
        *dots = new QPushButton(QStringLiteral("..."), parent);
        (*dots)->setFixedWidth(28);
        row->addWidget(*dots);
        into->addLayout(row);
    } else {
        into->addWidget(e);
    }
    return e;
}

QCheckBox* Check(QWidget* parent, const QString& name, const QString& text, bool checked,
                 const QString& hint = QString()) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    c->setChecked(checked);
    // The hint is always kept as the "Hint" property. It becomes a tooltip only when asked, and an
    // empty hint sets neither.
    if (!hint.isEmpty()) TForm1::SetHint(c, hint, true);
    return c;
}

// The help page, in our own words after the outline of the old help text.
// %TYPES% is the list of the save dialog's types, %COUNT% the number of types
// of file the program writes: both from the writer table.
const char* const kHelpText =
    "WP-1 Textconverter to RTF\n"
    "-------------------------\n"
    "\n"
    "Remarks/ToDos\n"
    "-------------\n"
    "- This converter is still a beta version; check what it shows before you rely on it.\n"
    "- Plain text in Windows-1252 knows only one character set: international characters may\n"
    "  come out wrong. Choose UTF-8 in the save dialog, or save as Rich Text, to keep them.\n"
    "- Some control codes of the WP-1 still want a better translation into Rich Text.\n"
    "- Rich Text and plain text hold the text as the screen shows it. OpenDocument text, Word\n"
    "  documents and web pages also carry the page as it was typed: paper, margins, pitch,\n"
    "  line spacing, tab stops (decimal tabs too), header and footer with page numbers.\n"
    "  Markdown keeps what it can say of the page.\n"
    "- Float text joins the lines of running text, so tables and columns come out poorly.\n"
    "- Columns set with blanks may not line up in a word processor, where blanks are narrower;\n"
    "  that is a matter of the font: choose a monospaced one there as well.\n"
    "\n"
    "You need\n"
    "--------\n"
    "- First: a flux reader and its capture program, to copy the diskettes to image files.\n"
    "- Second: one or more good monospaced fonts that hold all the symbols you need.\n"
    "  DejaVu Sans Mono covers the most; Lucida Sans Typewriter is a fine second choice.\n"
    "\n"
    "Quick manual\n"
    "------------\n"
    "- Read the diskettes into image files with the flux reader (page \"Read new WP-Floppy\").\n"
    "  A disk that read badly may read better another time: \"Read again\" reads the last disk\n"
    "  once more (001.r2.img, 001.r3.img, ...) and merges all its reads block by block into\n"
    "  001.img; the first read is kept as 001.r1.img, and 001.merge.json tells each decision.\n"
    "- There is no need to extract the documents first: the tool reads them straight from the\n"
    "  image. For debugging it also writes each shown document into the folder wp1_temp\n"
    "  beside the image.\n"
    "- Click a document in the list to see it on the WP-1-like screen; you may edit it there.\n"
    "- \"save text\" writes the shown document; pick the type in the save dialog:\n"
    "%TYPES%"
    "  \"save floattext\" does the same with the line ends of running text removed.\n"
    "- With \"Tools\" ticked, whole images or whole folders of images convert in one go, into\n"
    "  any of the %COUNT% types of file at once.\n"
    "- Keys: F3 shows the selected file (so does Enter in a list), Ctrl+S saves the text,\n"
    "  Ctrl+Shift+S saves float text, Ctrl+E converts the whole image, Ctrl+Shift+E the whole\n"
    "  folder. In the screen text Tab moves on to the next control; Ctrl+Tab types a tab.\n"
    "- A folder or file can be typed or pasted into the line above the file list (Enter opens it).\n"
    "- A print preview that places the document on the page, lays a background under it and\n"
    "  prints it as if typewritten is planned and under construction.\n";

// The help text with the writer table's types filled in.
QString HelpText() {
    // Each save filter's label becomes one line indented by four blanks. %COUNT% is the size of
    // the writer table, so with four writers the text reads "any of the 4 types".
    QString types;
    for (const wp1::SaveFilter& f : wp1::SaveFilters())
        types += QStringLiteral("    ") + QString::fromStdU16String(f.label) + QLatin1Char('\n');
    return QString::fromUtf8(kHelpText)
        .replace(QStringLiteral("%TYPES%"), types)
        .replace(QStringLiteral("%COUNT%"), QString::number(wp1::Writers().size()));
}

}  // namespace

TForm1::TForm1(const QString& configDir, QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("wp1rescue - WP-1 Textconverter to RTF"));
    // The configDir argument wins, then the WP1RESCUE_CONFIG_DIR variable. If both are empty, the
    // folder stays empty and FormCreate chooses one.
    if (!configDir.isEmpty())
        configFolder_ = configDir;
    else if (qEnvironmentVariableIsSet("WP1RESCUE_CONFIG_DIR"))
        configFolder_ = qEnvironmentVariable("WP1RESCUE_CONFIG_DIR");
    setAcceptDrops(true);
    session_ = std::make_unique<wp1::ConvertSession>(*this, *this);
    // Copies of shown documents from folders that cannot be written go to
    // the user's own cache, not a shared temporary folder others could
    // prepare or read.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // Without a cache location no fallback folder is set. The fallback is the "wp1_temp" folder
    // under the cache.
    if (!cache.isEmpty()) session_->SetFallbackFolder(std::filesystem::path(cache.toStdU16String()) / "wp1_temp");
    // The order matters: the handlers wired in WireEvents use widgets that BuildForm creates, and
    // FormCreate fills those widgets from the settings.
    BuildForm();
    WireEvents();
    FormCreate(this);
}

TForm1::~TForm1() = default;

// ---------------------------------------------------------------- helpers

QString TForm1::Hint(const QObject* o) {
    // Hint and Tag read dynamic properties of those names. A null object, or a missing property,
    // gives an empty string or 0.
    return o ? o->property("Hint").toString() : QString();
}

void TForm1::SetHint(QWidget* w, const QString& hint, bool tooltip) {
    w->setProperty("Hint", hint);
    if (tooltip) w->setToolTip(hint);
}

int TForm1::Tag(const QObject* o) {
    return o ? o->property("Tag").toInt() : 0;
}

void TForm1::SetTag(QObject* o, int tag) {
    o->setProperty("Tag", tag);
}

namespace {
// The core separates lines with CR; a message box wants LF.
QString BoxText(QString text) {
    // For example, "Disk full\rTry again" becomes two lines in the box.
    return text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}
}  // namespace

bool TForm1::AskYesNo(const QString& text) {
    // A set hook answers in place of the dialog and gets the text with its CRs unchanged. Without
    // a hook, the warning box defaults to Yes.
    if (askYesNoHook) return askYesNoHook(text);
    return QMessageBox::warning(this, windowTitle(), BoxText(text), QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::Yes) == QMessageBox::Yes;
}

void TForm1::ShowMessage(const QString& text) {
    // One messageHook serves the information, warning and error levels alike. ShowWarning and
    // ShowError return through it in the same way.
    if (messageHook) return messageHook(text);
    QMessageBox::information(this, windowTitle(), BoxText(text));
}

void TForm1::ShowWarning(const QString& text) {
    if (messageHook) return messageHook(text);
    QMessageBox::warning(this, windowTitle(), BoxText(text));
}

void TForm1::ShowError(const QString& text) {
    if (messageHook) return messageHook(text);
    QMessageBox::critical(this, windowTitle(), BoxText(text));
}

// These u16string overloads let the session's text reach the same dialogs and hooks.
bool TForm1::AskYesNo(const std::u16string& text) {
    return AskYesNo(QString::fromStdU16String(text));
}

void TForm1::Message(const std::u16string& text) {
    ShowMessage(QString::fromStdU16String(text));
}

void TForm1::Error(const std::u16string& text) {
    ShowError(QString::fromStdU16String(text));
}

// ---------------------------------------------------------------- the form

void TForm1::BuildForm() {
    FontDialog1 = new QFontDialog(this);
    FontDialog1->setObjectName(QStringLiteral("FontDialog1"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The timer fires once a second and repeats. It is set up here but not started.
    Timer1->setInterval(1000);
    Timer1->setSingleShot(false);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    setCentralWidget(PageControl1);
    // Each page scrolls when the window is smaller than what the page needs,
    // so the window fits a small screen (768 pixels high with a task bar);
    // on a larger screen the page fills the window as before.
    auto page = [this](QWidget*& sheet, const char* name, const QString& caption) {
        sheet = new QWidget;
        sheet->setObjectName(QLatin1String(name));
        auto* v = new QVBoxLayout(sheet);
        v->setContentsMargins(0, 0, 0, 0);
        auto* scroll = new QScrollArea(sheet);
        scroll->setObjectName(QLatin1String(name) + QStringLiteral("_scroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        auto* content = new QWidget;
        content->setObjectName(QLatin1String(name) + QStringLiteral("_content"));
        scroll->setWidget(content);
        v->addWidget(scroll);
        PageControl1->addTab(sheet, caption);
        return content;
    };
    QWidget* capture = page(TabSheet1, "TabSheet1", QStringLiteral("Read new WP-Floppy"));
    QWidget* convert = page(TabSheet2, "TabSheet2", QStringLiteral("Convert"));
    QWidget* setup = page(TabSheet3, "TabSheet3", QStringLiteral("Setup"));
    QWidget* help = page(TabSheet4, "TabSheet4", QStringLiteral("Help?"));

    BuildCapturePage(capture);
    BuildConvertPage(convert);
    BuildSetupPage(setup);
    BuildHelpPage(help);
    // Index 1 is the Convert tab, the second one added, so the window opens on it.
    PageControl1->setCurrentIndex(1);
    // Smaller than this the pages only scroll; it fits any screen still in use.
    setMinimumSize(640, 480);
    // The usual start size, within the screen's free area when that is smaller.
    QSize start(1280, 800);
    // boundedTo takes the smaller value of each dimension. For example, a free area of 1366x728
    // gives a start size of 1280x728.
    if (const QScreen* s = screen()) start = start.boundedTo(s->availableGeometry().size());
    resize(start);
}

void TForm1::BuildCapturePage(QWidget* page) {
    auto* h = new QHBoxLayout(page);
    auto* left = new QWidget(page);
    left->setObjectName(QStringLiteral("pn_fluxLeft"));
    left->setMinimumWidth(457);
    auto* lv = new QVBoxLayout(left);
    lv->setContentsMargins(4, 4, 4, 4);

    gb_fluxSettings = new QGroupBox(QStringLiteral(" Settings "), left);
    gb_fluxSettings->setObjectName(QStringLiteral("gb_fluxSettings"));
    auto* sv = new QVBoxLayout(gb_fluxSettings);
    le_fluxexe = LabeledEdit(gb_fluxSettings, sv, QStringLiteral("le_fluxexe"), QStringLiteral("Location of Flux-Engine"),
                             QStringLiteral("Z:\\WP1\\fluxengine.exe"), &btn_fluxexe);
    le_fluxOptions = LabeledEdit(gb_fluxSettings, sv, QStringLiteral("le_fluxOptions"),
                                 QStringLiteral("Optional parameters"), QString());
    le_FluxOut = LabeledEdit(gb_fluxSettings, sv, QStringLiteral("le_FluxOut"),
                             QStringLiteral("Folder for output images under FluxEngine's path"),
                             QStringLiteral("Images"), &btn_FluxOut);
    chk_fluxA = Check(gb_fluxSettings, QStringLiteral("chk_fluxA"), QStringLiteral("Analyse of image"), true,
                      QStringLiteral("parameter -s"));
    chk_fluxLog = Check(gb_fluxSettings, QStringLiteral("chk_fluxLog"), QStringLiteral("Show log after reading"), true,
                        QStringLiteral("log to a file"));
    chk_FluxThenConvert = Check(gb_fluxSettings, QStringLiteral("chk_FluxThenConvert"),
                                QStringLiteral("Convert after reading complete"), false,
                                QStringLiteral("convert the whole image to folder like the settings for convert"));
    sv->addWidget(chk_fluxA);
    sv->addWidget(chk_fluxLog);
    sv->addWidget(chk_FluxThenConvert);
    le_fluxConv = LabeledEdit(gb_fluxSettings, sv, QStringLiteral("le_fluxConv"),
                              QStringLiteral("Location for converted floppies (will create subfolders like image-name)"),
                              QStringLiteral("Z:\\WP1\\Disks"), &btn_fluxConv);
    // LabeledEdit left these three buttons unnamed, so their object names are given here.
    btn_fluxexe->setObjectName(QStringLiteral("btn_fluxexe"));
    btn_FluxOut->setObjectName(QStringLiteral("btn_FluxOut"));
    btn_fluxConv->setObjectName(QStringLiteral("btn_fluxConv"));
    lv->addWidget(gb_fluxSettings);

    gb_fluxRun = new QGroupBox(QStringLiteral(" Insert the disk and press Start ... "), left);
    gb_fluxRun->setObjectName(QStringLiteral("gb_fluxRun"));
    auto* g = new QGridLayout(gb_fluxRun);
    chk_prefix = Check(gb_fluxRun, QStringLiteral("chk_prefix"), QStringLiteral("set"), false);
    auto* prefixLabel = new QLabel(QStringLiteral("Prefix"), gb_fluxRun);
    prefixLabel->setObjectName(QStringLiteral("le_FluxDisknamePrefix_label"));
    le_FluxDisknamePrefix = new QLineEdit(QStringLiteral("hd-"), gb_fluxRun);
    le_FluxDisknamePrefix->setObjectName(QStringLiteral("le_FluxDisknamePrefix"));
    le_FluxDisknamePrefix->setAlignment(Qt::AlignRight);
    le_FluxDisknamePrefix->setFixedWidth(60);
    auto* nameLabel = new QLabel(QStringLiteral("Diskname (will be folder name too)"), gb_fluxRun);
    nameLabel->setObjectName(QStringLiteral("le_fluxDiskname_label"));
    nameLabel->setWordWrap(true);
    le_fluxDiskname = new QLineEdit(gb_fluxRun);
    le_fluxDiskname->setObjectName(QStringLiteral("le_fluxDiskname"));
    le_fluxDiskname->setAlignment(Qt::AlignCenter);
    chk_postFix = Check(gb_fluxRun, QStringLiteral("chk_postFix"), QStringLiteral("set"), false);
    auto* postLabel = new QLabel(QStringLiteral("Postfix"), gb_fluxRun);
    postLabel->setObjectName(QStringLiteral("le_FluxDisknamePostfix_label"));
    le_FluxDisknamePostfix = new QLineEdit(QStringLiteral("1"), gb_fluxRun);
    le_FluxDisknamePostfix->setObjectName(QStringLiteral("le_FluxDisknamePostfix"));
    le_FluxDisknamePostfix->setFixedWidth(50);
    UpDown1 = new QSpinBox(gb_fluxRun);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    // A narrow spin box of 22 pixels beside the postfix edit. It holds values from -99999 to 99999
    // and starts at 1.
    UpDown1->setRange(-99999, 99999);
    UpDown1->setValue(1);
    UpDown1->setFixedWidth(22);
    UpDown1->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    Label8 = new QLabel(QStringLiteral(".img"), gb_fluxRun);
    Label8->setObjectName(QStringLiteral("Label8"));
    QFont big = Label8->font();
    big.setPointSize(big.pointSize() + 6);
    Label8->setFont(big);
    SetHint(Label8, QStringLiteral("also .log and .svg, if enabled"), true);
    prefixLabel->setBuddy(le_FluxDisknamePrefix);
    nameLabel->setBuddy(le_fluxDiskname);
    postLabel->setBuddy(le_FluxDisknamePostfix);
    g->addWidget(prefixLabel, 0, 0);
    g->addWidget(nameLabel, 0, 1);
    g->addWidget(postLabel, 0, 2, 1, 2);
    g->addWidget(le_FluxDisknamePrefix, 1, 0);
    g->addWidget(le_fluxDiskname, 1, 1);
    auto* postRow = new QHBoxLayout;
    postRow->setSpacing(0);
    postRow->addWidget(le_FluxDisknamePostfix);
    postRow->addWidget(UpDown1);
    g->addLayout(postRow, 1, 2);
    g->addWidget(Label8, 1, 3);
    g->addWidget(chk_prefix, 2, 0);
    g->addWidget(chk_postFix, 2, 2);

    chk_FluxCountUp = Check(gb_fluxRun, QStringLiteral("chk_FluxCountUp"), QStringLiteral("... or simple count up"), true);
    g->addWidget(chk_FluxCountUp, 3, 0, 1, 2);
    lb_fluxNext = new QLabel(QStringLiteral("so next number when click Start:"), gb_fluxRun);
    lb_fluxNext->setObjectName(QStringLiteral("lb_fluxNext"));
    se_FluxCount = new QSpinBox(gb_fluxRun);
    se_FluxCount->setObjectName(QStringLiteral("se_FluxCount"));
    // The counter accepts any int. SetChoiceValue's range check therefore rejects only values that
    // are not numbers.
    se_FluxCount->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    se_FluxCount->setValue(1);
    lb_fluxNext->setBuddy(se_FluxCount);
    se_FluxCount->setFixedWidth(80);
    auto* nextRow = new QHBoxLayout;
    nextRow->addWidget(lb_fluxNext);
    nextRow->addWidget(se_FluxCount);
    nextRow->addStretch(1);
    g->addLayout(nextRow, 4, 0, 1, 4);
    // The blanks in the caption leave the gap that se_stellen is placed into below.
    CheckBox3 = Check(gb_fluxRun, QStringLiteral("CheckBox3"),
                      QStringLiteral("Fill length              with leading zeros"), true);
    se_stellen = new QSpinBox(gb_fluxRun);
    se_stellen->setObjectName(QStringLiteral("se_stellen"));
    se_stellen->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    se_stellen->setValue(3);
    // The width field sits in the gap of the check box's caption.
    auto* fillRow = new QWidget(gb_fluxRun);
    fillRow->setMinimumHeight(28);
    CheckBox3->setParent(fillRow);
    se_stellen->setParent(fillRow);
    CheckBox3->move(0, 4);
    const QFontMetrics fm = CheckBox3->fontMetrics();
    // The x offset is the indicator width plus the label spacing, plus the width of "Fill length "
    // and 2 pixels. With an indicator of 13, a spacing of 4 and a text of 60 pixels, the field
    // sits at x = 79. Its width is at least 36 pixels or the width of 13 blanks, whichever is
    // more.
    const int box = CheckBox3->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                    CheckBox3->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    se_stellen->setFixedWidth(std::max(36, fm.horizontalAdvance(QString(13, QLatin1Char(' ')))));
    se_stellen->move(box + fm.horizontalAdvance(QStringLiteral("Fill length ")) + 2, 0);
    g->addWidget(fillRow, 5, 0, 1, 4);

    btn_StartFlux = new QPushButton(QStringLiteral("Start"), gb_fluxRun);
    btn_StartFlux->setObjectName(QStringLiteral("btn_StartFlux"));
    btn_StartFlux->setMinimumSize(110, 56);
    QFont startFont = btn_StartFlux->font();
    startFont.setPointSize(startFont.pointSize() + 6);
    startFont.setBold(true);
    btn_StartFlux->setFont(startFont);
    btn_fluxCancel = new QPushButton(QStringLiteral("Cancel"), gb_fluxRun);
    btn_fluxCancel->setObjectName(QStringLiteral("btn_fluxCancel"));
    SetTag(btn_fluxCancel, 0);
    btn_fluxReadAgain = new QPushButton(QStringLiteral("Read again"), gb_fluxRun);
    btn_fluxReadAgain->setObjectName(QStringLiteral("btn_fluxReadAgain"));
    btn_fluxReadAgain->setToolTip(
        QStringLiteral("Read the last disk once more and merge all its reads block by block into its image"));
    btn_fluxReadAgain->setEnabled(false);  // until a disk was read
    ai = new wp1::gui::ActivityIndicator(gb_fluxRun);
    ai->setObjectName(QStringLiteral("ai"));
    ai->SetFrameDelay(125);
    ai->setFixedSize(72, 72);
    lb_fluxtime = new QLabel(QStringLiteral(".. h:m:s .."), gb_fluxRun);
    lb_fluxtime->setObjectName(QStringLiteral("lb_fluxtime"));
    auto* startCol = new QVBoxLayout;
    startCol->addWidget(btn_StartFlux);
    startCol->addWidget(btn_fluxCancel);
    startCol->addWidget(btn_fluxReadAgain);
    startCol->addWidget(ai, 0, Qt::AlignHCenter);
    startCol->addWidget(lb_fluxtime, 0, Qt::AlignHCenter);
    startCol->addStretch(1);
    // The Start column spans rows 0 to 6 of column 4. Row 6 is given the stretch, so spare height
    // gathers there above the HD-hole reminder on row 7.
    g->addLayout(startCol, 0, 4, 7, 1);
    lb_hdHole = new QLabel(QStringLiteral("Remember: cover the HD-hole on HD-floppies!"), gb_fluxRun);
    lb_hdHole->setObjectName(QStringLiteral("lb_hdHole"));
    g->addWidget(lb_hdHole, 7, 0, 1, 5);
    g->setRowStretch(6, 1);
    lv->addWidget(gb_fluxRun, 1);

    Button8 = new QPushButton(QStringLiteral("Documentation"), left);
    Button8->setObjectName(QStringLiteral("Button8"));
    lv->addWidget(Button8);
    // The settings scroll on their own; the picture and the log beside them
    // keep the window's height.
    QScrollArea* leftScroll = SideScroll(page, left, "sc_fluxLeft");
    // A fixed width keeps the settings column from growing, so all the extra width goes to the
    // splitter added with stretch 1.
    leftScroll->setFixedWidth(leftScroll->minimumWidth());
    h->addWidget(leftScroll);

    sp_flux = new QSplitter(Qt::Vertical, page);
    sp_flux->setObjectName(QStringLiteral("sp_flux"));
    sp_flux->setOpaqueResize(false);  // drawn as a line while dragged
    BrowserView = new QWidget(sp_flux);
    BrowserView->setObjectName(QStringLiteral("BrowserView"));
    BrowserView->setMinimumHeight(100);
    BrowserView->setLayout(new QVBoxLayout);
    BrowserView->layout()->setContentsMargins(0, 0, 0, 0);
    memo_flux = new QPlainTextEdit(sp_flux);
    memo_flux->setObjectName(QStringLiteral("memo_flux"));
    memo_flux->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_flux->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_flux->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sp_flux->addWidget(BrowserView);
    sp_flux->addWidget(memo_flux);
    // The picture starts at 291 pixels and the log at 400. The log takes any extra height.
    sp_flux->setSizes({291, 400});
    sp_flux->setStretchFactor(1, 1);
    h->addWidget(sp_flux, 1);
}

void TForm1::BuildHelpPage(QWidget* page) {
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    Memo2 = new QPlainTextEdit(page);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    QFont f(wp1::gui::InstalledFamily(QStringLiteral("Consolas")));
    // A pixel size of 13 fixes the help text's size regardless of the screen's scaling.
    f.setPixelSize(13);
    f.setFixedPitch(true);
    Memo2->setFont(f);
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Reading matter: it can be selected and copied, not changed.
    Memo2->setReadOnly(true);
    Memo2->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo2->setPlainText(HelpText());
    v->addWidget(Memo2);
}

void TForm1::WireEvents() {
    // Each lambda passes its control as the sender, the way the handlers expect. Button4 and
    // Button6 share Button6Click, which can tell them apart by that argument. valueChanged fires
    // on every change, including those made in code.
    connect(btn_StartFlux, &QPushButton::clicked, this, [this] { btn_StartFluxClick(btn_StartFlux); });
    connect(btn_fluxCancel, &QPushButton::clicked, this, [this] { btn_fluxCancelClick(btn_fluxCancel); });
    connect(btn_fluxReadAgain, &QPushButton::clicked, this, [this] { btn_fluxReadAgainClick(btn_fluxReadAgain); });
    connect(chk_FluxCountUp, &QCheckBox::clicked, this, [this] { chk_fluxCountClick(chk_FluxCountUp); });
    connect(se_FluxCount, &QSpinBox::valueChanged, this, [this] { se_FluxCountChange(se_FluxCount); });
    connect(Button8, &QPushButton::clicked, this, [this] { Button8Click(Button8); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(Timer1); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(CheckBox1); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button6Click(Button4); });
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(Button6); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(Button5); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(CheckBox2); });
    WireConvertEvents();
    WireSetupEvents();
}

// ---------------------------------------------------------------- start and close

void TForm1::FormCreate(QObject*) {
    // 1. The program folder, with a trailing separator.
    programFolder_ = QDir(QCoreApplication::applicationDirPath()).absolutePath() + QLatin1Char('/');
    // The folder is still empty only when neither the argument nor the variable gave one.
    if (configFolder_.isEmpty())
        configFolder_ =
            SettingsFolderFor(programFolder_, QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    // 2. The file browser starts in the program folder.
    SetBrowserFolder(programFolder_);
    // 3./4. The settings; they may move the file browser to the folder last used.
    ReadIni();
    // 5. The font labels of the Setup page.
    btn_f10Click(nullptr);
    // 6. The gutters follow the text's scrolling (wired in WireConvertEvents);
    //    line them up once for the start texts.
    MyNewWndProc();
    // 7. The result browser of the capture page.
    RequestBrowser();
}

void TForm1::FormCloseQuery(QObject*, bool& CanClose) {
    // CanClose starts false, so every early return keeps the window open.
    CanClose = false;
    // EndFromOutside sets closingUnasked_, which skips the question. CancelCapture runs either way
    // before the settings are written.
    if (CaptureRunning()) {
        // A floppy is in the drive and half read: only the user ends that.
        if (!closingUnasked_ && !AskYesNo(QStringLiteral("A disk is being read now.\rStop reading it and close the window?")))
            return;
        CancelCapture();
    }
    try {
        // WriteIni can throw. The error's text is shown with a question whose default is No, so a
        // careless Enter keeps the window open.
        WriteIni();
    } catch (const std::exception& e) {
        // The settings could not be kept. Staying open lets the user fix the
        // cause, but a window that can never close is worse: offer to close.
        const QString text = QString::fromUtf8(e.what()) +
                             QStringLiteral("\n\nThe settings were not saved. Close all the same?");
        if (askYesNoHook) {
            CanClose = askYesNoHook(text);
        } else {
            CanClose = QMessageBox::critical(this, windowTitle(), text, QMessageBox::Yes | QMessageBox::No,
                                             QMessageBox::No) == QMessageBox::Yes;
        }
        return;
    }
    CanClose = true;
}

QString TForm1::SettingsFolderFor(const QString& programFolder, const QString& userFolder) {
    // The file is replaced through a temporary file beside it, so the
    // folder must be writable as well as the file.
    const QFileInfo portable(QDir(programFolder).filePath(QStringLiteral("typcon.ini")));
    // The portable ini is used only if it already exists and both the file and the program folder
    // can be written. A read-only program folder therefore sends the settings to the user folder.
    if (portable.isFile() && portable.isWritable() && QFileInfo(programFolder).isWritable()) return programFolder;
    if (userFolder.isEmpty()) return programFolder;
    // The user folder is created if it is missing. An empty user folder falls back to the program
    // folder.
    QDir().mkpath(userFolder);
    return userFolder;
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Screen edits the user chooses to keep stop the close before any capture is cancelled or any
    // settings are written.
    if (!MayDropScreenEdits()) {
        event->ignore();
        return;
    }
    bool CanClose = false;
    FormCloseQuery(this, CanClose);
    if (CanClose)
        event->accept();
    else
        event->ignore();
}

void TForm1::EndFromOutside() {
    // close() runs closeEvent before it returns, so the flag covers exactly this one close and is
    // reset afterwards.
    closingUnasked_ = true;
    close();
    closingUnasked_ = false;
}

void TForm1::CheckBox1Click(QObject*) {
    // Unticking hides the Tools panel and its scroll area but leaves Button5 and Button6 enabled
    // as they were. Ticking always enables both.
    const bool on = CheckBox1->isChecked();
    pn_Tools->setVisible(on);
    sc_Tools->setVisible(on);
    if (on) {
        Button6->setEnabled(true);
        Button5->setEnabled(true);
    }
}

// ---------------------------------------------------------------- settings

void TForm1::ReadIni() {
    const std::filesystem::path ini = wp1::IniPath(configFolder_.toStdU16String());
    // The defaults are built from the program folder. ReadIni overwrites what the file holds and
    // reports whether the file was found.
    wp1::Settings s = wp1::DefaultSettings(programFolder_.toStdU16String());
    bool found = false;
    try {
        found = wp1::ReadIni(ini, s);
    } catch (const std::exception& e) {
        // A read error leaves the form exactly as built, and settings_ stays null.
        ShowError(QString::fromUtf8(e.what()));
        return;
    }
    if (!found) {
        // A first start: the system's own places for the reader and the
        // converted disks, where it has them, in place of the form's.
        if (!s.fluxexe.empty()) le_fluxexe->setText(QString::fromStdU16String(s.fluxexe));
        if (!s.fluxConv.empty()) le_fluxConv->setText(QString::fromStdU16String(s.fluxConv));
        return;
    }
    // A saved folder that no longer exists is ignored, and the browser stays where FormCreate put
    // it.
    const QString folder = QString::fromStdU16String(s.folder.u16string());
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) SetBrowserFolder(folder);
    QStringList defs;
    for (const auto& d : s.ownDefinitions) defs.append(QString::fromStdU16String(d));
    m_op->setPlainText(defs.join(QLatin1Char('\n')));
    // A name kept with a foundry by an earlier version is cleaned here.
    SetSlotFont(1, QString::fromStdU16String(s.f10));
    SetSlotFont(2, QString::fromStdU16String(s.f12));
    SetSlotFont(3, QString::fromStdU16String(s.f15));
    le_fluxexe->setText(QString::fromStdU16String(s.fluxexe));
    le_FluxOut->setText(QString::fromStdU16String(s.FluxOut));
    le_fluxConv->setText(QString::fromStdU16String(s.fluxConv));
    le_fluxOptions->setText(QString::fromStdU16String(s.fluxOptions));
    // settings_ keeps the whole read copy. WriteIni starts from it, so fields the form does not
    // show survive a save.
    settings_ = std::make_unique<wp1::Settings>(s);
    // The reader's command form: the list shows it and the run uses it.
    Work();
    // Index 1 of the list stands for the Current form and index 0 for any other.
    cb_fluxForm->setCurrentIndex(s.fluxCommandForm == wp1::FluxCommandForm::Current ? 1 : 0);
    Work().capture.commandForm = s.fluxCommandForm;
    ApplyChoices(s.choices);
}

void TForm1::WriteIni() {
    // The choices map is copied with the rest. Keys the table no longer names therefore stay in
    // the file, while each named key is overwritten.
    wp1::Settings s = settings_ ? *settings_ : wp1::DefaultSettings(programFolder_.toStdU16String());
    s.folder = FileListBox1->Directory().toStdU16String();
    s.ownDefinitions = OwnDefinitions();
    s.f10 = SlotFont(1).toStdU16String();
    s.f12 = SlotFont(2).toStdU16String();
    s.f15 = SlotFont(3).toStdU16String();
    s.fluxexe = le_fluxexe->text().toStdU16String();
    s.FluxOut = le_FluxOut->text().toStdU16String();
    s.fluxConv = le_fluxConv->text().toStdU16String();
    s.fluxOptions = le_fluxOptions->text().toStdU16String();
    // A control of a type ChoiceValue does not handle is saved as an empty string.
    for (const PersistedChoice& c : PersistedChoices()) s.choices[c.key] = ChoiceValue(c.widget).toStdU16String();
    wp1::WriteIni(wp1::IniPath(configFolder_.toStdU16String()), s);
}

std::vector<PersistedChoice> TForm1::PersistedChoices() const {
    // The keys are the names in the ini file. Renaming one means an earlier saved value is no
    // longer found. The order here is also the order in which ApplyChoices sets the controls.
    std::vector<PersistedChoice> t = {
        // "Read new WP-Floppy"
        {"analyseImage", chk_fluxA},
        {"showLog", chk_fluxLog},
        {"convertAfterReading", chk_FluxThenConvert},
        {"usePrefix", chk_prefix},
        {"prefix", le_FluxDisknamePrefix},
        {"usePostfix", chk_postFix},
        {"postfix", le_FluxDisknamePostfix},
        {"countUp", chk_FluxCountUp},
        {"fillWithZeros", CheckBox3},
        {"counterWidth", se_stellen},
        {"captureCounter", se_FluxCount},
        // "Convert"
        {"imagesListed", ToggleSwitch1},
        {"toolsShown", CheckBox1},
        {"toRtf", chk_toR},
        {"toRtfFloat", chk_toRF},
        {"toText", chk_toT},
        {"toTextFloat", chk_toTF},
    };
    // A box for each further writer of the table, by the writer's name.
    for (QCheckBox* box : chk_toMore)
        t.push_back({"to_" + box->objectName().mid(QStringLiteral("chk_to_").size()).toStdString(), box});
    const PersistedChoice rest[] = {
        {"noFinishMessage", chk_silent},
        {"skipExisting", chk_convSkip},
        {"tintDamage", chk_tintDamage},
        // "Setup"
        {"showBlanks", chk_20},
        {"blankMark", ed_20},
        {"showSpaces", chk_F4},
        {"spaceMark", ed_F4},
        {"stopItalic", chk_stop},
        {"screenFont", rg_screenFont},
    };
    // The remaining choices are appended after the boxes of the further writers.
    t.insert(t.end(), std::begin(rest), std::end(rest));
    return t;
}

QString TForm1::ChoiceValue(const QWidget* control) {
    // Boxes are saved as "1" or "0". A radio group with a negative index is saved as 0.
    if (const auto* b = qobject_cast<const QCheckBox*>(control)) return b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (const auto* e = qobject_cast<const QLineEdit*>(control)) return e->text();
    if (const auto* n = qobject_cast<const QSpinBox*>(control)) return QString::number(n->value());
    if (const auto* r = qobject_cast<const wp1::gui::RadioGroup*>(control)) return QString::number(std::max(0, r->ItemIndex()));
    if (const auto* c = qobject_cast<const QComboBox*>(control)) return QString::number(c->currentIndex());
    return QString();
}

bool TForm1::SetChoiceValue(QWidget* control, const QString& value) {
    // The value is parsed once as a number, and only spin boxes, radio groups and combo boxes use
    // it. Each branch returns false and leaves the control unchanged when the value does not fit.
    // For example, "2" is rejected for a check box and "abc" for a spin box.
    bool number = false;
    const int n = value.toInt(&number);
    if (auto* b = qobject_cast<QCheckBox*>(control)) {
        if (value != QStringLiteral("0") && value != QStringLiteral("1")) return false;
        b->setChecked(value == QStringLiteral("1"));
        return true;
    }
    if (auto* e = qobject_cast<QLineEdit*>(control)) {
        // A line edit accepts any text, including an empty one.
        e->setText(value);
        return true;
    }
    if (auto* s = qobject_cast<QSpinBox*>(control)) {
        if (!number || n < s->minimum() || n > s->maximum()) return false;
        s->setValue(n);
        return true;
    }
    if (auto* r = qobject_cast<wp1::gui::RadioGroup*>(control)) {
        if (!number || n < 0 || n >= r->Count()) return false;
        r->SetItemIndex(n);
        return true;
    }
    if (auto* c = qobject_cast<QComboBox*>(control)) {
        if (!number || n < 0 || n >= c->count()) return false;
        c->setCurrentIndex(n);
        return true;
    }
    return false;
}

void TForm1::ApplyChoices(const std::map<std::string, std::u16string>& choices) {
    // A value that does not fit its control (a box neither 0 nor 1, a number
    // out of range) leaves the control as it starts.
    for (const PersistedChoice& c : PersistedChoices()) {
        const auto it = choices.find(c.key);
        // Keys missing from the file, and table entries without a control, are skipped.
        if (it == choices.end() || !c.widget) continue;
        if (c.widget == se_FluxCount) continue;  // after the width and the zeros, below
        SetChoiceValue(c.widget, QString::fromStdU16String(it->second));
    }
    // What the controls' own handlers would have done.
    ToggleSwitch1Click(nullptr);
    CheckBox1Click(nullptr);
    rg_screenFontClick(rg_screenFont);
    {
        // "All types" follows the four boxes here, not the other way round.
        const QSignalBlocker quiet(CheckBox2);
        CheckBox2->setChecked(chk_toR->isChecked() && chk_toRF->isChecked() && chk_toT->isChecked() &&
                              chk_toTF->isChecked());
    }
    Work().ToolsToCore();
    wp1::DiskNaming& naming = Work().capture.naming;
    // Zero filling is taken from CheckBox3 before the count-up state and the counter are applied.
    naming.fillWithZeros = CheckBox3->isChecked();
    chk_fluxCountClick(chk_FluxCountUp);
    if (const auto it = choices.find("captureCounter"); it != choices.end())
        SetChoiceValue(se_FluxCount, QString::fromStdU16String(it->second));
    // Called even when the file held no counter, so the shown number follows the width and the
    // zeros.
    se_FluxCountChange(se_FluxCount);
}

// ---------------------------------------------------------------- dropping

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that carry URLs are accepted. Whether they can be opened is decided on the drop.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    // The first local path that OpenPath accepts ends the loop, and the rest are ignored. If none
    // opens, the drop is left unaccepted.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile() && OpenPath(url.toLocalFile())) {
            event->acceptProposedAction();
            return;
        }
    }
}

// A folder switches to the Convert tab and browses it. A file also picks the list's kind, browses
// its folder and shows it. Anything else returns false.
bool TForm1::OpenPath(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir()) {
        PageControl1->setCurrentWidget(TabSheet2);
        SetBrowserFolder(info.absoluteFilePath());
        return true;
    }
    if (!info.isFile()) return false;
    PageControl1->setCurrentWidget(TabSheet2);
    // Kept edits leave the browser where it is; the path was found all the same.
    if (!MayDropScreenEdits()) return true;
    // Show files of the dropped kind: documents under "*.wp1", all else under
    // "*.img" (an unknown file stays unlisted, as in the file list itself).
    const bool wp1 = info.suffix().compare(QStringLiteral("wp1"), Qt::CaseInsensitive) == 0;
    // A ticked ToggleSwitch1 lists images. For example, dropping "A.WP1" while images are listed
    // unticks it and runs its handler. The suffix is compared without regard to case.
    if (ToggleSwitch1->isChecked() == wp1) {
        ToggleSwitch1->setChecked(!wp1);
        ToggleSwitch1Click(nullptr);
    }
    SetBrowserFolder(info.absolutePath());
    if (!FileListBox1->SelectFile(info.fileName())) {
        // A file the mask hides (no extension, say): list it all the same.
        FileListBox1->addItem(info.fileName());
        FileListBox1->SelectFile(info.fileName());
    }
    // The file is shown as though the user had clicked it.
    FileListBox1Click(nullptr);
    return true;
}

bool TForm1::SaveScreenshot(const QString& file, int row, QSize size) {
    // The picture shows the window at the size asked for (its usual size
    // unless told), whatever the size of the (often virtual) screen it runs on.
    resize(size);
    // A row out of range, or a hidden image list, leaves the selection as it is, and only the
    // resized window is taken.
    if (row >= 0 && row < lb_image->count() && lb_image->isVisible()) {
        lb_image->setCurrentRow(row);
        lb_imageClick(nullptr);
    }
    // Five rounds of event processing let the resize and the new selection be laid out and painted
    // before the grab.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    // Returns false if the picture cannot be written to the file.
    return grab().save(file);
}
