// The "Convert" page: file browser, document list, show flow, the WP-1 screen
// and the layout panel. The core session decides; this file mirrors its state
// into the controls.
#include "app/Unit1.h"

#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStorageInfo>
#include <QVBoxLayout>

#include "app/Fonts.h"
#include "view/ScreenStatus.h"
#include "view/widgets/FileBrowser.h"
#include "view/widgets/LayoutPanel.h"
#include "view/widgets/RadioGroup.h"
#include "view/widgets/RichTextEdit.h"

namespace {

// The screen's panes take these with black: navy behind the yellow line numbers and the yellow
// header and footer lines, olive as the text colour of the line-kind gutter, yellow as the text
// colour everywhere else on the screen.
const QColor kNavy(0x00, 0x00, 0x80);
const QColor kOlive(0x80, 0x80, 0x00);
const QColor kYellow(0xff, 0xff, 0x00);

// One character per screen column, from position 0 to 130: a digit every ten columns, repeating
// from 0 after 9, and a colon at each five in between. PlaceRuler shifts the label left by Cpi
// characters, so the ruler needs more columns than a page line to still reach the right edge.
const QString kRuler = QStringLiteral(
    "0....:....1....:....2....:....3....:....4....:....5....:....6....:....7....:....8....:....9....:....0....:....1....:....2....:....3");

// Base and Text colour the inside of text boxes, while Window and WindowText colour plain widgets
// and labels. Setting all four lets the same call serve both kinds. Auto-fill makes the widget
// paint its Window colour itself, not just inherit its parent's look.
void Colours(QWidget* w, const QColor& back, const QColor& text) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, back);
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::WindowText, text);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// The application's colours for every role, so that none is taken over from
// the screen's black and yellow.
void UsualColours(QWidget* w) {
    // The application's palette for this widget's class, copied brush by brush into a fresh
    // palette. Setting each role explicitly marks it as the widget's own, so Qt does not fill
    // unset roles from the parent, which here is the black and yellow screen.
    const QPalette usual = QApplication::palette(w);
    QPalette p;
    for (int g = 0; g < QPalette::NColorGroups; ++g)
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto group = static_cast<QPalette::ColorGroup>(g);
            const auto role = static_cast<QPalette::ColorRole>(r);
            // NoRole is a placeholder in the role enumeration and carries no colour of its own, so
            // it is skipped.
            if (role == QPalette::NoRole) continue;
            p.setBrush(group, role, usual.brush(group, role));
        }
    w->setPalette(p);
}

// A yellow-on-black screen label. It does not fill its own background; it is drawn over its
// parent, and on the screen that parent is black.
QLabel* ScreenLabel(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    Colours(l, Qt::black, kYellow);
    l->setAutoFillBackground(false);
    return l;
}

// Every screen text box is built here: colours, no frame and a 2-pixel document margin. PlaceRuler
// and FitPageWidth both read that margin back when they place the ruler and size the page. Font
// family names are passed through wp1::gui::InstalledFamily before use.
wp1::gui::RichTextEdit* ScreenEdit(QWidget* parent, const char* name, const QColor& back, const QColor& text) {
    auto* e = new wp1::gui::RichTextEdit(parent);
    e->setObjectName(QLatin1String(name));
    Colours(e, back, text);
    e->setFrameShape(QFrame::NoFrame);
    e->document()->setDocumentMargin(2);
    e->resolveFamily = [](const QString& n) { return wp1::gui::InstalledFamily(n); };
    return e;
}

// Small factories that create, name and preset a control. Their object names match the member
// names, so findChild and style rules can reach each control.
QPushButton* Button(QWidget* parent, const char* name, const QString& text, bool enabled) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setEnabled(enabled);
    return b;
}

QCheckBox* Check(QWidget* parent, const char* name, const QString& text, bool checked) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    c->setChecked(checked);
    return c;
}

}  // namespace

// ---------------------------------------------------------------- building

void TForm1::BuildConvertPage(QWidget* page) {
    // The three builders run first, because they set pn_File, pn_Tools and pn_Screen. Adding those
    // members to the layout before the builders ran would add null pointers.
    auto* h = new QHBoxLayout(page);
    h->setContentsMargins(2, 2, 2, 2);
    h->setSpacing(3);
    BuildFileColumn(page);
    BuildToolsPanel(page);
    BuildScreen(page);
    // The file column has a fixed width, set in BuildFileColumn. Any spare width goes to the other
    // two in the ratio 1 to 3, and only to the screen while the Tools panel is hidden.
    h->addWidget(pn_File);
    // The Tools panel and its log share the width with the screen.
    h->addWidget(pn_Tools, 1);
    h->addWidget(pn_Screen, 3);
}

void TForm1::BuildFileColumn(QWidget* parent) {
    pn_File = new QWidget(parent);
    pn_File->setObjectName(QStringLiteral("pn_File"));
    // A fixed width: the buttons and lists below are sized to fit within this column rather than
    // widen it.
    pn_File->setFixedWidth(232);
    auto* v = new QVBoxLayout(pn_File);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);

    // Three vertical panes: browsing (drive, path, lists), the chosen image (info, document list,
    // skips, buttons, layout panel), and the search panel.
    Splitter1 = new QSplitter(Qt::Vertical, pn_File);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    auto* top = new QWidget(Splitter1);
    auto* tv = new QVBoxLayout(top);
    tv->setContentsMargins(0, 0, 0, 0);
    tv->setSpacing(2);
    auto* driveRow = new QHBoxLayout;
    DriveComboBox1 = new QComboBox(top);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    ToggleSwitch1 = new QCheckBox(QStringLiteral("*.img"), top);
    ToggleSwitch1->setObjectName(QStringLiteral("ToggleSwitch1"));
    // Checked to match the "*.img" mask set on FileListBox1 below. ToggleSwitch1Click keeps the
    // switch's text and the file mask in step after every click.
    ToggleSwitch1->setChecked(true);
    ToggleSwitch1->setToolTip(QStringLiteral("on: disk images, off: document files"));
    driveRow->addWidget(DriveComboBox1, 1);
    driveRow->addWidget(ToggleSwitch1);
    tv->addLayout(driveRow);
    // The folder shown, and a place to type or paste a folder or file.
    ed_path = new QLineEdit(top);
    ed_path->setObjectName(QStringLiteral("ed_path"));
    ed_path->setPlaceholderText(QStringLiteral("Folder or file, then Enter"));
    ed_path->setToolTip(QStringLiteral("Type or paste a folder or a file and press Enter to open it."));
    // The model is parented to the line edit, so it lives exactly as long as the completer that
    // uses it. An empty root path makes the whole file system available for completion. The filter
    // includes folders and files but never "." or "..".
    auto* pathModel = new QFileSystemModel(ed_path);
    pathModel->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    pathModel->setRootPath(QString());
    auto* completer = new QCompleter(pathModel, ed_path);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    ed_path->setCompleter(completer);
    tv->addWidget(ed_path);
    // Side by side; the split between the two can be dragged, to see more
    // of long folder or file names.
    auto* lists = new QSplitter(Qt::Horizontal, top);
    lists->setObjectName(QStringLiteral("sp_lists"));
    // Neither list can be dragged down to zero width and lost.
    lists->setChildrenCollapsible(false);
    lists->setHandleWidth(4);
    DirectoryListBox1 = new wp1::gui::DirectoryListBox(lists);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    FileListBox1 = new wp1::gui::FileListBox(lists);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->SetMask(QStringLiteral("*.img"));
    lists->addWidget(DirectoryListBox1);
    lists->addWidget(FileListBox1);
    tv->addWidget(lists, 1);
    Splitter1->addWidget(top);

    auto* bottom = new QWidget(Splitter1);
    auto* bv = new QVBoxLayout(bottom);
    bv->setContentsMargins(0, 0, 0, 0);
    bv->setSpacing(2);
    auto* infoRow = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("File-Infos"), bottom);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    // Room for two wrapped lines of file information, so the row does not jump when the text
    // wraps.
    Label1->setMinimumHeight(Label1->fontMetrics().lineSpacing() * 2);
    CheckBox1 = new QCheckBox(QStringLiteral("Tools"), bottom);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    infoRow->addWidget(Label1, 1);
    infoRow->addWidget(CheckBox1, 0, Qt::AlignTop);
    bv->addLayout(infoRow);

    // The page shows the "Choose an image file!" placeholder until the session says the document
    // list is visible. MirrorSession switches between the two pages with lb_image_visible.
    pn_list = new QStackedWidget(bottom);
    pn_list->setObjectName(QStringLiteral("pn_list"));
    pn_choose = new QLabel(QStringLiteral("Choose an image file!"), pn_list);
    pn_choose->setObjectName(QStringLiteral("pn_choose"));
    pn_choose->setAlignment(Qt::AlignCenter);
    pn_choose->setFrameShape(QFrame::StyledPanel);
    lb_image = new wp1::gui::ClickListBox(pn_list);
    lb_image->setObjectName(QStringLiteral("lb_image"));
    // Three columns: rows run down the first column and wrap into the next.
    lb_image->setFlow(QListView::TopToBottom);
    lb_image->setWrapping(true);
    lb_image->setResizeMode(QListView::Adjust);
    lb_image->setUniformItemSizes(true);
    lb_image->setFont(wp1::gui::ScreenFont(wp1::gui::kPreferredMono, 9));
    lb_image->viewport()->installEventFilter(this);
    pn_list->addWidget(pn_choose);
    pn_list->addWidget(lb_image);
    pn_list->setCurrentWidget(pn_choose);
    lb_image->hide();
    bv->addWidget(pn_list, 1);

    // Red on the tooltip background, hidden and at most 90 pixels tall. ShowSkips fills it and
    // shows it only when the core's skip list asks for that.
    memo_skips = new QPlainTextEdit(bottom);
    memo_skips->setObjectName(QStringLiteral("memo_skips"));
    memo_skips->setReadOnly(true);
    memo_skips->setLineWrapMode(QPlainTextEdit::NoWrap);
    {
        QPalette p = memo_skips->palette();
        p.setColor(QPalette::Base, p.color(QPalette::ToolTipBase));
        p.setColor(QPalette::Text, Qt::red);
        memo_skips->setPalette(p);
    }
    memo_skips->setMaximumHeight(90);
    memo_skips->hide();
    bv->addWidget(memo_skips);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    // All start disabled; MirrorSession enables them from the core's page state. The "open image"
    // button is hidden and never placed in a layout here.
    btn_Convert = Button(bottom, "btn_Convert", QStringLiteral("show file"), false);
    Button1 = Button(bottom, "Button1", QStringLiteral("save text"), false);
    Button4 = Button(bottom, "Button4", QStringLiteral("save floattext"), false);
    btn_image = Button(bottom, "btn_image", QStringLiteral("open image"), false);
    btn_image->hide();
    // Keys for the buttons, named in their tooltips.
    btn_Convert->setShortcut(QKeySequence(Qt::Key_F3));
    btn_Convert->setToolTip(QStringLiteral("Show the selected file on the screen (F3, or Enter in a list)"));
    Button1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    Button1->setToolTip(QStringLiteral("Save the shown document as Rich Text or plain text (Ctrl+S)"));
    Button4->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    Button4->setToolTip(QStringLiteral("Save the shown document with the line ends of running text removed (Ctrl+Shift+S)"));
    // A minimum width of 10 overrides the buttons' own size hints. That lets the layout squeeze
    // the three into the fixed 232-pixel column instead of overflowing it.
    for (QPushButton* b : {btn_Convert, Button1, Button4}) {
        b->setMinimumWidth(10);
        buttons->addWidget(b);
    }
    bv->addLayout(buttons);

    pn_Layout = new wp1::gui::LayoutPanel(bottom);
    pn_Layout->setObjectName(QStringLiteral("pn_Layout"));
    pn_Layout->setMinimumHeight(230);
    // Aliases of the layout panel's own labels. ShowLayout and the hints reach them through these
    // names; the panel still owns them.
    lb_mtop = pn_Layout->marginTop;
    lb_mbot = pn_Layout->marginBottom;
    lb_btop = pn_Layout->spaceTop;
    lb_bbot = pn_Layout->spaceBottom;
    pn_head = pn_Layout->headerLine;
    pn_foot = pn_Layout->footerLine;
    lb_Layout = pn_Layout->summary;
    lb_left = pn_Layout->leftSide;
    lb_right = pn_Layout->rightSide;
    SetHint(lb_mtop, QStringLiteral("upper margin %d lines"), false);
    SetHint(lb_mbot, QStringLiteral("lower margin %d lines"), false);
    SetHint(lb_btop, QStringLiteral("upper space %d lines"), false);
    SetHint(lb_bbot, QStringLiteral("lower space %d lines"), false);
    bv->addWidget(pn_Layout);
    Splitter1->addWidget(bottom);
    Splitter1->addWidget(BuildSearchPanel(Splitter1));
    // Stretch goes to the middle pane only, so the document list gets any extra height. The start
    // sizes are 200, 560 and 160 pixels, from top to bottom.
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({200, 560, 160});
    v->addWidget(Splitter1, 1);

    // The drive box must already exist, so it is filled last. SetBrowserFolder later looks its
    // items up by their root path.
    FillDrives();
}

void TForm1::BuildToolsPanel(QWidget* parent) {
    // Hidden at the end of the build. When shown, it takes a quarter of the width the screen
    // leaves, but never less than 240 pixels.
    pn_Tools = new QFrame(parent);
    pn_Tools->setObjectName(QStringLiteral("pn_Tools"));
    pn_Tools->setMinimumWidth(240);
    pn_Tools->setFrameShape(QFrame::StyledPanel);
    auto* v = new QVBoxLayout(pn_Tools);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(3);
    lb_tools = new QLabel(QStringLiteral("Tools"), pn_Tools);
    lb_tools->setObjectName(QStringLiteral("lb_tools"));
    QFont hf = lb_tools->font();
    hf.setBold(true);
    hf.setPointSize(hf.pointSize() + 2);
    lb_tools->setFont(hf);
    v->addWidget(lb_tools);
    CheckBox2 = Check(pn_Tools, "CheckBox2", QStringLiteral("All types"), false);
    chk_toR = Check(pn_Tools, "chk_toR", QStringLiteral("to RTF"), false);
    chk_toRF = Check(pn_Tools, "chk_toRF", QStringLiteral("RTF-Floattext"), false);
    chk_toT = Check(pn_Tools, "chk_toT", QStringLiteral("to Text"), false);
    chk_toTF = Check(pn_Tools, "chk_toTF", QStringLiteral("Floattext"), false);
    for (QCheckBox* c : {CheckBox2, chk_toR, chk_toRF, chk_toT, chk_toTF}) v->addWidget(c);
    // The page as it was typed, in today's formats; not part of "All types".
    chk_toODT = Check(pn_Tools, "chk_toODT", QStringLiteral("ODT"), false);
    chk_toDOCX = Check(pn_Tools, "chk_toDOCX", QStringLiteral("DOCX"), false);
    chk_toHTML = Check(pn_Tools, "chk_toHTML", QStringLiteral("HTML"), false);
    chk_toMD = Check(pn_Tools, "chk_toMD", QStringLiteral("Markdown"), false);
    {
        auto* row = new QHBoxLayout;
        for (QCheckBox* c : {chk_toODT, chk_toDOCX, chk_toHTML, chk_toMD}) row->addWidget(c);
        v->addLayout(row);
    }
    // Disabled until MirrorSession or other code enables it. The image to convert is the one
    // selected in the file browser.
    Button6 = Button(pn_Tools, "Button6", QStringLiteral("Convert whole image"), false);
    Button6->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    Button6->setToolTip(QStringLiteral("Convert every document of the selected image into the ticked types (Ctrl+E)"));
    v->addWidget(Button6);
    lb_istatus = new QLabel(QStringLiteral("Document..."), pn_Tools);
    lb_istatus->setObjectName(QStringLiteral("lb_istatus"));
    SetHint(lb_istatus, QStringLiteral("Converted: %d of %d"), false);
    v->addWidget(lb_istatus);
    chk_silent = Check(pn_Tools, "chk_silent", QStringLiteral("no finish message"), false);
    v->addWidget(chk_silent);
    Button5 = Button(pn_Tools, "Button5", QStringLiteral("Convert all images\nfrom whole folder"), false);
    // Room for the two lines of its caption, plus 12 pixels for the button's frame.
    Button5->setMinimumHeight(Button5->fontMetrics().lineSpacing() * 2 + 12);
    Button5->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    Button5->setToolTip(QStringLiteral("Convert every image of the folder into the ticked types (Ctrl+Shift+E)"));
    v->addWidget(Button5);
    // On by default, so a folder run passes over images whose output already exists.
    chk_convSkip = Check(pn_Tools, "chk_convSkip", QStringLiteral("but skip yet existing"), true);
    v->addWidget(chk_convSkip);
    lb_ifolder = new QLabel(QStringLiteral("Image..."), pn_Tools);
    lb_ifolder->setObjectName(QStringLiteral("lb_ifolder"));
    SetHint(lb_ifolder, QStringLiteral("Image %d of %d"), false);
    v->addWidget(lb_ifolder);
    lb_allcon = new QLabel(QStringLiteral("Documents..."), pn_Tools);
    lb_allcon->setObjectName(QStringLiteral("lb_allcon"));
    SetHint(lb_allcon, QStringLiteral("All converted Documents: %d"), false);
    SetTag(lb_allcon, 0);
    v->addWidget(lb_allcon);
    chk_cancel = Check(pn_Tools, "chk_cancel", QStringLiteral("cancel"), false);
    v->addWidget(chk_cancel);
    memo_convLog = new QPlainTextEdit(pn_Tools);
    memo_convLog->setObjectName(QStringLiteral("memo_convLog"));
    memo_convLog->setReadOnly(true);
    memo_convLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    v->addWidget(memo_convLog, 1);
    AddDamageTools(pn_Tools);
    pn_Tools->hide();
}

void TForm1::BuildScreen(QWidget* parent) {
    pn_Screen = new QFrame(parent);
    pn_Screen->setObjectName(QStringLiteral("pn_Screen"));
    Colours(pn_Screen, Qt::black, kYellow);
    auto* v = new QVBoxLayout(pn_Screen);
    v->setContentsMargins(0, 2, 0, 0);
    v->setSpacing(0);
    // Built once from the current screen font name. SetScreenControlFonts applies a changed font
    // later, comparing before it sets anything.
    const QFont screen = wp1::gui::ScreenFont(QString::fromStdU16String(FontNamesNow().ScreenFontName()),
                                              wp1::kScreenFontSize);

    lb_Status = ScreenLabel(pn_Screen, "lb_Status", QStringLiteral("  NAME:*NEU.DOK      SEI.:1     ZEI.:1     POS:1   "));
    SetHint(lb_Status, QString::fromStdU16String(std::u16string(wp1::kStatusHint)), false);
    // The status text starts past the 20-pixel line-number gutter, roughly over the text area.
    lb_Status->setContentsMargins(22, 0, 0, 0);
    v->addWidget(lb_Status);

    // The ruler line: ruler and cursor mark are placed by the refresh.
    auto* rulerLine = new QWidget(pn_Screen);
    rulerLine->setObjectName(QStringLiteral("pn_ruler"));
    lb_Lineal = ScreenLabel(rulerLine, "lb_Lineal", kRuler);
    lb_cursor = ScreenLabel(rulerLine, "lb_cursor", QStringLiteral("_"));
    lb_Lineal->setFont(screen);
    lb_cursor->setFont(screen);
    lb_Lineal->adjustSize();
    lb_cursor->adjustSize();
    lb_Lineal->move(21, 0);
    lb_cursor->move(21, 2);
    rulerLine->setFixedHeight(QFontMetrics(screen).lineSpacing() + 4);
    v->addWidget(rulerLine);

    auto* band = new QHBoxLayout;
    band->setSpacing(0);
    // The line-number gutter is 20 pixels wide, with its numbers right-aligned against the text.
    // The line-kind gutter's 81 pixels is only a start value; ShowScreen sets it from the pitch.
    re_linle = ScreenEdit(pn_Screen, "re_linle", kNavy, kYellow);
    re_linle->setReadOnly(true);
    re_linle->setFixedWidth(20);
    re_linle->SetLineAlignment(Qt::AlignRight);
    re_left = ScreenEdit(pn_Screen, "re_left", Qt::black, kOlive);
    re_left->setReadOnly(true);
    re_left->setFixedWidth(81);
    // The gutters have no bars and take no focus, so they move only when SyncGutterScroll and
    // ScrollBar1Scroll move them. A click there leaves the caret in the text.
    for (wp1::gui::RichTextEdit* g : {re_linle, re_left}) {
        g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        g->setFocusPolicy(Qt::NoFocus);
        g->viewport()->setCursor(Qt::ArrowCursor);
    }
    RichEdit1 = ScreenEdit(pn_Screen, "RichEdit1", Qt::black, kYellow);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab and Shift+Tab move on to the next control, as everywhere else in
    // the window; Ctrl+Tab types a tab (the event filter).
    RichEdit1->setTabChangesFocus(true);
    RichEdit1->installEventFilter(this);
    // The bars take the window's usual colours, not the screen's yellow on
    // black, so that their arrows stand out from their buttons.
    for (QScrollBar* bar : {RichEdit1->verticalScrollBar(), RichEdit1->horizontalScrollBar()}) UsualColours(bar);
    // Hidden. Its actionTriggered signal is still wired to ScrollBar1Scroll in WireConvertEvents.
    ScrollBar1 = new QScrollBar(Qt::Vertical, pn_Screen);
    ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
    ScrollBar1->hide();
    // The gutters end where the text's view ends, above its horizontal bar,
    // so that they can scroll as far as the text.
    auto* gutters = new QVBoxLayout;
    gutters->setSpacing(0);
    auto* gutterRow = new QHBoxLayout;
    gutterRow->setSpacing(0);
    gutterRow->addWidget(re_linle);
    gutterRow->addWidget(re_left);
    gutters->addLayout(gutterRow, 1);
    // The gap below the gutters is as tall as the text's horizontal scroll bar.
    gutters->addSpacing(RichEdit1->horizontalScrollBar()->sizeHint().height());
    band->addLayout(gutters);
    band->addWidget(RichEdit1, 1);
    band->addWidget(ScrollBar1);
    v->addLayout(band, 1);

    lb_Status2 = ScreenLabel(pn_Screen, "lb_Status2", QStringLiteral("  TLG.:10   Z.ABSTAND:1.0   KB:I"));
    SetHint(lb_Status2, QStringLiteral("  TLG.:%2d   Z.ABSTAND:%1.1f   KB:%s"), false);
    v->addWidget(lb_Status2);
    RichEdit2 = ScreenEdit(pn_Screen, "RichEdit2", kNavy, kYellow);
    RichEdit3 = ScreenEdit(pn_Screen, "RichEdit3", kNavy, kYellow);
    SetHint(RichEdit2, QStringLiteral("Headline"), true);
    SetHint(RichEdit3, QStringLiteral("Footline"), true);
    for (wp1::gui::RichTextEdit* e : {RichEdit2, RichEdit3}) {
        e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // One screen line plus 6 pixels for the margins: the header and footer fields are one line
        // high, and their Enter and Down keys are swallowed in eventFilter.
        e->setFixedHeight(QFontMetrics(screen).lineSpacing() + 6);
        e->setTabChangesFocus(true);
        e->installEventFilter(this);
        v->addWidget(e);
    }

    // The preview panel: filled by every show run, never shown.
    pn_preview = new QFrame(pn_Screen);
    pn_preview->setObjectName(QStringLiteral("pn_preview"));
    auto* pv = new QVBoxLayout(pn_preview);
    auto* pr = new QHBoxLayout;
    btn_preview = Button(pn_preview, "btn_preview", QStringLiteral("Preview"), true);
    auto* zoomLabel = new QLabel(QStringLiteral("Zoom %"), pn_preview);
    se_zoom = new QSpinBox(pn_preview);
    se_zoom->setObjectName(QStringLiteral("se_zoom"));
    // Zoom is limited to 10–500 percent and starts at 100.
    se_zoom->setRange(10, 500);
    se_zoom->setValue(100);
    zoomLabel->setBuddy(se_zoom);
    pr->addWidget(btn_preview);
    pr->addWidget(zoomLabel);
    pr->addWidget(se_zoom);
    pv->addLayout(pr);
    re_pre = new wp1::gui::RichTextEdit(pn_preview);
    re_pre->setObjectName(QStringLiteral("re_pre"));
    re_pre->resolveFamily = [](const QString& n) { return wp1::gui::InstalledFamily(n); };
    pv->addWidget(re_pre);
    pn_preview->hide();
    v->addWidget(pn_preview);

    // Start texts.
    for (wp1::gui::RichTextEdit* e : {RichEdit1, re_left, re_linle, RichEdit2, RichEdit3}) e->setFont(screen);
    // The text and both gutters use the same fixed line height. A line number then puts the same
    // row at the same pixel height in all three, which the gutter scrolling relies on.
    const int lineHeight = QFontMetrics(screen).lineSpacing();
    for (wp1::gui::RichTextEdit* e : {RichEdit1, re_left, re_linle}) e->SetFixedLineHeight(lineHeight);
    RichEdit1->SetLines(QStringList{QStringLiteral("...!!!''' Document")});
    re_linle->SetLines(QStringList{QStringLiteral("01"), QStringLiteral(":"), QStringLiteral(":"), QStringLiteral(":"),
                                   QStringLiteral("05"), QStringLiteral(":"), QStringLiteral(":"), QStringLiteral(":"),
                                   QStringLiteral(":"), QStringLiteral("10"), QStringLiteral(":")});
    re_left->SetLines(QStringList{QStringLiteral("F")});
    RichEdit2->SetLines(QStringList{QStringLiteral("Headline")});
    RichEdit3->SetLines(QStringList{QStringLiteral("Footline")});
    for (QLabel* l : {lb_Status, lb_Status2}) l->setFont(screen);
}

// Each signal is turned into a call of the handler named after its control and event, with the
// control as the sender argument.
void TForm1::WireConvertEvents() {
    connect(ToggleSwitch1, &QCheckBox::clicked, this, [this] { ToggleSwitch1Click(ToggleSwitch1); });
    connect(FileListBox1, &wp1::gui::FileListBox::userClicked, this, [this] { FileListBox1Click(FileListBox1); });
    connect(lb_image, &wp1::gui::ClickListBox::userClicked, this, [this] { lb_imageClick(lb_image); });
    connect(btn_Convert, &QPushButton::clicked, this, [this] { btn_ConvertClick(btn_Convert); });
    connect(btn_image, &QPushButton::clicked, this, [this] { btn_imageClick(btn_image); });
    connect(RichEdit1, &wp1::gui::RichTextEdit::clicked, this, [this] { RichEdit1Click(RichEdit1); });
    connect(RichEdit1, &wp1::gui::RichTextEdit::keyReleased, this, [this] { RichEdit1KeyUp(RichEdit1); });
    // The thumb's position is passed along, so that a drag can scroll the gutters to the same
    // line.
    connect(ScrollBar1, &QScrollBar::actionTriggered, this,
            [this](int action) { ScrollBar1Scroll(ScrollBar1, action, ScrollBar1->sliderPosition()); });
    // Every change of the text's vertical position, whatever caused it, moves
    // the gutters with it.
    connect(RichEdit1->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { MyNewWndProc(); });
    // The ruler and the cursor mark follow the text sideways, and the caret
    // wherever it goes; a resize of the text is caught by the event filter.
    connect(RichEdit1->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceRuler(); });
    connect(RichEdit1, &QTextEdit::cursorPositionChanged, this, [this] { PlaceRuler(); });
    // Viewport resizes reach eventFilter, which places the ruler again.
    RichEdit1->viewport()->installEventFilter(this);
    connect(DirectoryListBox1, &wp1::gui::DirectoryListBox::directoryChanged, this,
            [this](const QString& folder) { SetBrowserFolder(folder); });
    connect(ed_path, &QLineEdit::returnPressed, this, [this] { ed_pathEnter(ed_path); });
    // activated fires only on a user's choice, never on setCurrentIndex. So SetBrowserFolder can
    // move the combo box without calling itself back. Items without a root path are ignored.
    connect(DriveComboBox1, &QComboBox::activated, this, [this](int index) {
        const QString root = DriveComboBox1->itemData(index).toString();
        if (!root.isEmpty()) SetBrowserFolder(root);
    });
}

// ---------------------------------------------------------------- file browser

void TForm1::FillDrives() {
    // Only volumes that are valid and ready are listed. Each item's data is its root path, which
    // findData in SetBrowserFolder and the activated handler match against. The visible text
    // appends the display name in brackets when it differs from the root.
    DriveComboBox1->clear();
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady()) continue;
        const QString root = v.rootPath();
        const QString name = v.displayName() == root ? root : root + QStringLiteral("  [") + v.displayName() + ']';
        DriveComboBox1->addItem(name, root);
    }
}

void TForm1::SetBrowserFolder(const QString& folder) {
    // A folder the directory list refuses leaves every control as it was.
    if (!DirectoryListBox1->SetDirectory(folder)) return;
    // Read back from the directory list, not taken from the argument. The file list, the path
    // field and the drive box then all show the same folder.
    const QString dir = DirectoryListBox1->Directory();
    FileListBox1->SetDirectory(dir);
    ed_path->setText(QDir::toNativeSeparators(dir));
    // The drive box follows: the volume that holds the folder.
    const QString root = QStorageInfo(dir).rootPath();
    int at = DriveComboBox1->findData(root);
    // A volume not in the box, for example one mounted after FillDrives ran, is added at the end.
    // An empty root leaves at as -1, and setCurrentIndex(-1) then clears the box's selection.
    if (at < 0 && !root.isEmpty()) {
        DriveComboBox1->addItem(root, root);
        at = DriveComboBox1->count() - 1;
    }
    DriveComboBox1->setCurrentIndex(at);
}

void TForm1::ed_pathEnter(QObject*) {
    // Leading and trailing blanks are dropped before the quote check. Example: the entry '"/a
    // b/c"' becomes '/a b/c'. Only a matching pair of quotes at both ends is removed.
    QString typed = ed_path->text().trimmed();
    // A path pasted from a file manager or a shell may come quoted.
    if (typed.size() >= 2 && (typed.front() == QLatin1Char('"') || typed.front() == QLatin1Char('\'')) &&
        typed.back() == typed.front())
        typed = typed.mid(1, typed.size() - 2);
    // Only a leading "~/" is expanded to the home folder; a bare "~" stays as typed.
    if (typed.startsWith(QStringLiteral("~/"))) typed = QDir::home().filePath(typed.mid(2));
    // Also catches an entry that was only a pair of quotes.
    if (typed.isEmpty()) return;
    // A relative path starts in the folder shown.
    const QString path = QDir::cleanPath(QDir(FileListBox1->Directory()).filePath(QDir::fromNativeSeparators(typed)));
    // When nothing can be opened, the text stays selected in the field so it can be corrected at
    // once.
    if (!OpenPath(path)) {
        ShowError(QDir::toNativeSeparators(path) + QStringLiteral(": there is no such folder or file."));
        ed_path->setFocus();
        ed_path->selectAll();
    }
}

void TForm1::ToggleSwitch1Click(QObject*) {
    const bool images = ToggleSwitch1->isChecked();
    // The switch's caption always shows the mask in force.
    ToggleSwitch1->setText(images ? QStringLiteral("*.img") : QStringLiteral("*.wp1"));
    FileListBox1->SetMask(images ? QStringLiteral("*.img") : QStringLiteral("*.wp1"));
}

// ---------------------------------------------------------------- the screen

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // The screen's edits move focus on Tab, so Ctrl+Tab is caught here to type a tab. The
    // modifiers must be exactly Ctrl, so Ctrl+Shift+Tab is not caught. The key is swallowed even
    // in a read-only box, so it never moves focus there either.
    if ((watched == RichEdit1 || watched == RichEdit2 || watched == RichEdit3) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* edit = static_cast<wp1::gui::RichTextEdit*>(watched);
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
            if (!edit->isReadOnly()) edit->insertPlainText(QStringLiteral("\t"));
            return true;
        }
    }
    // Keys for which RichEdit2KeyDown returns true are swallowed, for both the header and the
    // footer field.
    if ((watched == RichEdit2 || watched == RichEdit3) && event->type() == QEvent::KeyPress) {
        if (RichEdit2KeyDown(watched, static_cast<QKeyEvent*>(event)->key())) return true;
    }
    if (watched == Label4 && event->type() == QEvent::MouseButtonRelease) {
        Label4Click(Label4);
        return true;
    }
    // A resize of the text's view moves its first column, so the ruler is placed again. The event
    // still goes on to the base class.
    if (RichEdit1 && watched == RichEdit1->viewport() && event->type() == QEvent::Resize) PlaceRuler();
    if (lb_image && watched == lb_image->viewport() && event->type() == QEvent::Resize) {
        // Three columns of equal width. Example: a 230-pixel viewport gives 230 / 3 - 1 = 75, and
        // 3 × 75 = 225 fits. Narrow views never go below 30 pixels per cell.
        const int w = std::max(30, lb_image->viewport()->width() / 3 - 1);
        lb_image->setGridSize(QSize(w, lb_image->fontMetrics().lineSpacing() + 2));
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TForm1::RichEdit2KeyDown(QObject*, int key) {
    // The header and footer fields keep one line: Enter and Down do nothing.
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down;
}

void TForm1::RichEdit1Click(QObject*) {
    ScreenRefresh();
}

void TForm1::RichEdit1KeyUp(QObject*) {
    ScreenRefresh();
}

void TForm1::RichEdit1MouseWheel(QObject*) {
    // The text scrolls as usual; MyNewWndProc moves the gutters.
}

void TForm1::MyNewWndProc() {
    SyncGutterScroll();
}

void TForm1::SyncGutterScroll() {
    // Scrolling a gutter can emit scroll signals that lead back here. The flag makes such a nested
    // call return at once.
    if (syncingGutters_) return;
    syncingGutters_ = true;
    int hidden = 0;
    // hidden receives how many pixels of the top line are scrolled out of view.
    const int top = RichEdit1->FirstVisibleLine(&hidden);
    for (wp1::gui::RichTextEdit* g : {re_left, re_linle}) {
        const std::size_t line = wp1::GutterLine(static_cast<std::size_t>(top), static_cast<std::size_t>(g->LineCount()));
        // The pixel offset is copied only when the gutter shows the very line the text shows at
        // its top. Otherwise the gutter line is put flush at the top.
        g->ScrollLineToTop(static_cast<int>(line), static_cast<int>(line) == top ? hidden : 0);
    }
    syncingGutters_ = false;
}

void TForm1::ScrollBar1Scroll(QObject*, int scrollCode, int scrollPos) {
    // The hidden bar passes line and page steps to both gutters and lines
    // them up with its thumb while it is dragged.
    for (wp1::gui::RichTextEdit* g : {re_left, re_linle}) {
        QScrollBar* bar = g->verticalScrollBar();
        switch (scrollCode) {
        case QAbstractSlider::SliderSingleStepAdd: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
        case QAbstractSlider::SliderSingleStepSub: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
        case QAbstractSlider::SliderPageStepAdd: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
        case QAbstractSlider::SliderPageStepSub: bar->triggerAction(QAbstractSlider::SliderPageStepSub); break;
        // A drag puts the thumb's position, taken as a line, at the top of each gutter. Any other
        // action, such as jumping to either end, is ignored.
        case QAbstractSlider::SliderMove: g->ScrollLineToTop(scrollPos); break;
        default: break;
        }
    }
}

int TForm1::CurrentCpi() const {
    // Cpi is the pitch of the shown document in characters per inch. The ruler offset and the
    // line-kind gutter's width are derived from it.
    return session_->Conversion().state.Cpi;
}

void TForm1::ScreenRefresh() {
    const int line = RichEdit1->CaretLine();
    const int column = RichEdit1->CaretColumn();
    // 1. The upper status line, named after the row clicked last, or after
    //    the document file shown on its own.
    const wp1::ConvertPage& page = session_->Page();
    // The row last clicked in the document list names the status line. A document file shown
    // without an image falls back to its file name without extension.
    std::u16string name = page.lb_image_hint;
    if (name.empty() && page.documentShown && !page.btn_image) name = page.selectedFile.stem().u16string();
    // The hint stored on lb_Status is the template that wp1::StatusLine fills with the name, the
    // caret's line and its column.
    const std::u16string status = wp1::StatusLine(Hint(lb_Status).toStdU16String(), name, line, column);
    lb_Status->setText(QString::fromStdU16String(status));
    // 2. The gutters' carets go to the caret's line.
    for (wp1::gui::RichTextEdit* g : {re_left, re_linle})
        g->PutCaretOnLine(static_cast<int>(
            wp1::GutterLine(static_cast<std::size_t>(line), static_cast<std::size_t>(g->LineCount()))));
    SyncGutterScroll();
    // 3. Ruler and cursor mark.
    PlaceRuler();
}

void TForm1::PlaceRuler() {
    // Moving the labels can trigger events that come back here, so the flag stops recursion.
    // Before the screen and a session exist, there is nothing to place.
    if (placingRuler_ || !lb_Lineal || !session_) return;
    placingRuler_ = true;
    // The gutter's width follows the pitch; the text's place is taken after
    // the layout has followed it, never from the geometry before.
    if (pn_Screen->layout()) pn_Screen->layout()->activate();
    QWidget* rulerLine = lb_Lineal->parentWidget();
    // The text's first column, where the horizontal scroll puts it.
    const QPoint viewportOrigin =
        rulerLine->mapFrom(pn_Screen, RichEdit1->viewport()->mapTo(pn_Screen, QPoint(0, 0)));
    // Example: a viewport at x 101, a margin of 2 and no horizontal scroll put the first column at
    // 103. An advance of 8.0 and a Cpi of 10 then move the ruler to 103 − 80 = 23, so its "1" at
    // index 10 lands on 103.
    const double firstColumn = viewportOrigin.x() + RichEdit1->document()->documentMargin() -
                               RichEdit1->horizontalScrollBar()->value();
    // The ruler stands one inch (Cpi characters) left of the text, so that
    // position Cpi is over the first column; character widths are taken
    // unrounded, or a long ruler drifts off its columns.
    const double advance = QFontMetricsF(lb_Lineal->font()).horizontalAdvance(QLatin1Char('W'));
    lb_Lineal->move(static_cast<int>(std::lround(firstColumn - advance * CurrentCpi())), lb_Lineal->y());
    // The mark stands under the caret, wherever the line's alignment put it.
    const QRect caret = RichEdit1->cursorRect();
    // cursorRect is in viewport coordinates and already includes the scroll, so adding the
    // viewport's origin is enough.
    lb_cursor->move(viewportOrigin.x() + caret.x(), lb_cursor->y());
    // Both labels are raised over anything else on the ruler line, the mark last so that it lies
    // on top.
    lb_Lineal->raise();
    lb_cursor->raise();
    placingRuler_ = false;
}

void TForm1::FitPageWidth() {
    // The page's text width: the columns between the document's margins in
    // the screen's characters. A document without margins keeps the width
    // of the widget.
    const wp1::TDocHeader& h = session_->Header();
    // Example: a LeftColumn of 10 and a RightColumn of 75 give 65 columns. At an advance of 8
    // pixels, 65 × 8 + 2 × 2 margin = 524 pixels of page width.
    const int columns = h.RightColumn() > h.LeftColumn() ? h.RightColumn() - h.LeftColumn() : 0;
    const double advance = QFontMetricsF(RichEdit1->font()).horizontalAdvance(QLatin1Char('W'));
    const int width = columns > 0 && session_->Page().documentShown
                          ? static_cast<int>(std::ceil(columns * advance + 2 * RichEdit1->document()->documentMargin()))
                          : 0;
    // The text box and the header and footer lines get the same page width, so their lines break
    // at the same column.
    for (wp1::gui::RichTextEdit* e : {RichEdit1, RichEdit2, RichEdit3}) e->SetPageWidth(width);
}

void TForm1::SetScreenControlFonts() {
    const QFont f = wp1::gui::ScreenFont(QString::fromStdU16String(FontNamesNow().ScreenFontName()),
                                         wp1::kScreenFontSize);
    for (QWidget* w : std::initializer_list<QWidget*>{lb_Lineal, lb_Status, lb_Status2, re_linle, re_left, RichEdit1,
                                                      RichEdit2, RichEdit3, lb_cursor})
        if (w->font() != f) w->setFont(f);
    // The label widths depend on the font; the ruler and the mark are sized to their text, because
    // the ruler line has no layout to size them.
    lb_Lineal->adjustSize();
    lb_cursor->adjustSize();
    const int lineHeight = QFontMetrics(f).lineSpacing();
    for (wp1::gui::RichTextEdit* e : {RichEdit1, re_left, re_linle}) e->SetFixedLineHeight(lineHeight);
}

void TForm1::UpdateRTF(wp1::gui::RichTextEdit* rte) {
    SetScreenControlFonts();
    // Any box other than the header, footer or preview is loaded from the main text part of the
    // screen model.
    wp1::ScreenPart c = wp1::ScreenPart::Text;
    if (rte == RichEdit2)
        c = wp1::ScreenPart::HeaderLine;
    else if (rte == RichEdit3)
        c = wp1::ScreenPart::FooterLine;
    else if (rte == re_pre)
        c = wp1::ScreenPart::Preview;
    rte->SetRichDocument(Screen().Document(c));
}

// The three visible boxes are written back to the screen model; the preview box is not.
void TForm1::StoreScreenEdits() {
    Screen().SetDocument(wp1::ScreenPart::Text, RichEdit1->ToRichDocument());
    Screen().SetDocument(wp1::ScreenPart::HeaderLine, RichEdit2->ToRichDocument());
    Screen().SetDocument(wp1::ScreenPart::FooterLine, RichEdit3->ToRichDocument());
}

// ---------------------------------------------------------------- the core's hooks

void TForm1::ApplyScreenFont() {
    rg_screenFontClick(nullptr);
}

void TForm1::RefreshScreen() {
    ShowScreen();
    ScreenRefresh();
}

void TForm1::ClearScreen() {
    // The model's current content is shown, so an emptied model gives an empty screen.
    RefreshScreen();
}

void TForm1::ShowScreen() {
    // Fonts and page width first: a box whose width changes after it has
    // been filled lays its text out again.
    SetScreenControlFonts();
    FitPageWidth();
    // The main text is loaded first. Its line count is then final when the gutter padding below
    // reads it.
    for (wp1::gui::RichTextEdit* e : {RichEdit1, RichEdit2, RichEdit3}) UpdateRTF(e);
    // The preview's document stays in the screen model; its box is loaded
    // only while it is shown (never, so far), which halves the time a long
    // document takes to appear.
    if (pn_preview->isVisible()) UpdateRTF(re_pre);
    const wp1::DocumentConversion& conv = session_->Conversion();
    // The gutters hold the text's gutter lines, and blank lines below them
    // as far as the text goes, so that they scroll in step with it to its end.
    const auto gutter = [this](std::vector<std::u16string> lines) {
        // The gutter lines are padded with empty lines to the text's line count, never cut.
        // Example: 3 gutter lines beside a 40-line text get 37 blank lines.
        lines.resize(std::max(lines.size(), static_cast<std::size_t>(std::max(0, RichEdit1->LineCount()))));
        return lines;
    };
    re_linle->SetLines(gutter(conv.lineNumbers));
    re_left->SetLines(gutter(conv.lineKinds));
    re_left->setFont(RichEdit1->font());
    // The line-kind gutter is one inch of text wide: Cpi letters of the ruler.
    const int w = QFontMetrics(lb_Lineal->font()).horizontalAdvance(QLatin1Char('W'));
    // Example: a Cpi of 10 with an 8-pixel character gives an 80-pixel gutter. The minimum of 8
    // pixels keeps it visible when Cpi is 0.
    re_left->setFixedWidth(std::max(8, CurrentCpi() * w));
    lb_Status2->setText(QString::fromStdU16String(conv.statusLine));
    TintDamagedLines();
    ShowLayout();
    ShowSkips();
}

void TForm1::ShowLayout() {
    const wp1::LayoutPanel& l = session_->Page().layout;
    // Each margin and space label takes its caption and its visibility from the core, so a hidden
    // line leaves no empty space in the panel.
    auto line = [](QLabel* label, const wp1::LayoutLabel& from) {
        label->setText(QString::fromStdU16String(from.caption));
        label->setVisible(from.visible);
    };
    line(lb_mtop, l.lb_mtop);
    line(lb_mbot, l.lb_mbot);
    line(lb_btop, l.lb_btop);
    line(lb_bbot, l.lb_bbot);
    pn_head->setText(QString::fromStdU16String(l.pn_head));
    pn_head->setVisible(l.pn_head_visible);
    pn_foot->setText(QString::fromStdU16String(l.pn_foot));
    pn_foot->setVisible(l.pn_foot_visible);
    lb_left->setText(QString::fromStdU16String(l.lb_left));
    lb_right->setText(QString::fromStdU16String(l.lb_right));
    QString summary = QString::fromStdU16String(l.lb_Layout);
    // The core separates summary lines with carriage returns; the label breaks lines on '\n'.
    lb_Layout->setText(summary.replace(QLatin1Char('\r'), QLatin1Char('\n')));
    // A repaint is asked for, because the panel is drawn around the labels.
    pn_Layout->update();
}

void TForm1::ShowSkips() {
    const wp1::SkipList& skips = session_->Conversion().skips;
    QStringList lines;
    for (const auto& l : skips.Lines()) lines.append(QString::fromStdU16String(l));
    const QString text = lines.join(QLatin1Char('\n'));
    // Setting identical text again would reset the memo's scroll position, so it is set only when
    // it changed.
    if (memo_skips->toPlainText() != text) memo_skips->setPlainText(text);
    memo_skips->setVisible(skips.Visible());
}

std::uint8_t TForm1::Skipcount() const {
    return session_->Conversion().skips.Skipcount();
}

// ---------------------------------------------------------------- mirroring the core

void TForm1::MirrorSession() {
    const wp1::ConvertPage& p = session_->Page();
    btn_Convert->setEnabled(p.btn_Convert);
    btn_image->setEnabled(p.btn_image);
    Button1->setEnabled(p.Button1);
    Button4->setEnabled(p.Button4);
    QString info = QString::fromStdU16String(p.Label1);
    Label1->setText(info.replace(QLatin1Char('\r'), QLatin1Char('\n')));
    SetHint(lb_image, QString::fromStdU16String(p.lb_image_hint), false);
    lb_image->setVisible(p.lb_image_visible);
    pn_list->setCurrentWidget(p.lb_image_visible ? static_cast<QWidget*>(lb_image) : pn_choose);
    // The signal blocker keeps the row change from reporting a user click back to the session.
    // Indexes at or past the number of rows are ignored.
    if (p.lb_image_itemIndex != lb_image->currentRow() && p.lb_image_itemIndex < lb_image->count()) {
        const QSignalBlocker block(lb_image);
        lb_image->setCurrentRow(p.lb_image_itemIndex);
    }
    // The core's log only grows; new lines are appended.
    if (p.memo_convLog.size() < convLogShown_) convLogShown_ = 0;
    for (; convLogShown_ < p.memo_convLog.size(); ++convLogShown_)
        memo_convLog->appendPlainText(QString::fromStdU16String(p.memo_convLog[convLogShown_]));
    ShowSkips();
}

void TForm1::ShowDocumentList() {
    const wp1::ConvertPage& p = session_->Page();
    // The list is refilled with signals blocked, so clearing and adding rows does not fire the
    // click handler.
    const QSignalBlocker block(lb_image);
    lb_image->clear();
    for (std::size_t i = 0; i < p.lb_image.size(); ++i) {
        auto* item = new QListWidgetItem(QString::fromStdU16String(p.lb_image[i].text), lb_image);
        // The row keeps its place in the list, so the core finds its slot.
        item->setData(Qt::UserRole, static_cast<int>(i));
    }
    // MirrorSession restores the current row that clear() discarded, and the list's visibility.
    MarkDamagedDocuments();
    MirrorSession();
}

void TForm1::HandleReport(const wp1::ShowReport& report) {
    // A header that could not be read empties the screen text before the
    // question, whatever the answer; the rest of the screen stays.
    const bool textEmptied = report.outcome != wp1::ShowOutcome::Shown &&
                             (report.damage == wp1::DamageMark::Header ||
                              (report.outcome == wp1::ShowOutcome::Failed && !report.document.empty()));
    if (textEmptied) UpdateRTF(RichEdit1);
    MirrorSession();
}

// ---------------------------------------------------------------- handlers

bool TForm1::ScreenEdited() const {
    // The Qt document flag is used: any typing since the last load or MarkScreenSaved sets it.
    for (const wp1::gui::RichTextEdit* e : {RichEdit1, RichEdit2, RichEdit3})
        if (e->document()->isModified()) return true;
    return false;
}

void TForm1::MarkScreenSaved() {
    // Clears the flags, so ScreenEdited returns false until the next edit.
    for (wp1::gui::RichTextEdit* e : {RichEdit1, RichEdit2, RichEdit3}) e->document()->setModified(false);
}

// Returns true when the caller may replace the screen's content, false when the user kept the
// edits.
bool TForm1::MayDropScreenEdits() {
    // Edits of the start text, with no document shown, are nothing to keep.
    if (!ScreenEdited() || BatchRunning() || !session_->Page().documentShown) return true;
    // "Save" only where "save text" can save what is shown.
    const bool canSave = Button1->isEnabled();
    const QString text = QStringLiteral("The text on the screen was changed and not saved.\n") +
                         (canSave ? QStringLiteral("Save the changes?") : QStringLiteral("Discard the changes?"));
    const QMessageBox::StandardButtons buttons =
        canSave ? QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel
                : QMessageBox::Discard | QMessageBox::Cancel;
    // askUnsavedHook, when set, answers in place of the dialog. The dialog's default is Save where
    // saving is possible and Cancel otherwise.
    const QMessageBox::StandardButton answer =
        askUnsavedHook ? askUnsavedHook(text, buttons)
                       : QMessageBox::question(this, windowTitle(), text, buttons,
                                               canSave ? QMessageBox::Save : QMessageBox::Cancel);
    // Discard clears the flags, so the next question is not asked again for the same edits.
    if (answer == QMessageBox::Discard) {
        MarkScreenSaved();
        return true;
    }
    // Cancel, or a closed dialog, keeps everything as it is.
    if (answer != QMessageBox::Save) return false;
    // Success is judged only by the flags afterwards: true when no box is still marked modified.
    Button1Click(Button1);
    // A save that was refused or cancelled keeps the edits on the screen.
    return !ScreenEdited();
}

void TForm1::FileListBox1Click(QObject*) {
    const QString file = FileListBox1->FileName();
    if (file.isEmpty()) return;
    if (!MayDropScreenEdits()) {
        // The list goes back to the file that is open.
        const QFileInfo open(QString::fromStdU16String(session_->Page().selectedFile.u16string()));
        if (QDir::cleanPath(open.absolutePath()) != QDir::cleanPath(FileListBox1->Directory()) ||
            !FileListBox1->SelectFile(open.fileName()))
            FileListBox1->clearSelection();
        return;
    }
    // The session opens the file. The document list is rebuilt before the report is handled, so
    // any question the report raises sees the new list.
    const wp1::ShowReport report = session_->FileListBox1Click(std::filesystem::path(file.toStdU16String()));
    ShowDocumentList();
    HandleReport(report);
}

void TForm1::btn_imageClick(QObject*) {
    if (!MayDropScreenEdits()) return;
    // The session's content changes here, so the document list is rebuilt right after.
    session_->btn_imageClick();
    ShowDocumentList();
}

void TForm1::lb_imageClick(QObject*) {
    const QListWidgetItem* item = lb_image->currentItem();
    if (!item) return;
    if (!MayDropScreenEdits()) {
        MirrorSession();  // the list goes back to the row shown
        return;
    }
    // The row's stored slot index goes to the core, not the visible row number; ShowDocumentList
    // stored it under Qt::UserRole.
    HandleReport(session_->lb_imageClick(item->data(Qt::UserRole).toInt()));
}

void TForm1::btn_ConvertClick(QObject*) {
    if (!MayDropScreenEdits()) return;
    // The report is handled like a list click: the text is reloaded when the core emptied it, and
    // the controls are mirrored.
    HandleReport(session_->btn_ConvertClick());
}
