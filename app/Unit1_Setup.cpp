// The "Setup" page: the three daisywheel font slots, the conversion options,
// the screen font, the own overprint definitions and the character chart.
#include "app/Unit1.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextBlock>
#include <QVBoxLayout>

#include "app/Fonts.h"
#include "view/widgets/InfoSign.h"
#include "view/widgets/RadioGroup.h"
#include "view/widgets/RichTextEdit.h"

namespace {

// Shown in each font slot's sample edit, drawn in that slot's font at kSampleSize points.
const QString kFontSample = QStringLiteral(".igaAbBcC l12\u00B3 \u00E4\u00F6\u00FC\u00DF*? ");
constexpr int kSampleSize = 30;  // points

// Programs that show a character table, in the order they are tried.
const char* const kCharMaps[] = {"gucharmap", "kcharselect", "gnome-characters", "charmap"};

}  // namespace

// Builds the page's widgets into the form's members; WireSetupEvents connects them and so must
// follow this call.
void TForm1::BuildSetupPage(QWidget* page) {
    auto* h = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    // References to the form's member pointers, so filling a table entry sets the member itself.
    struct Slot {
        QGroupBox*& group;
        QPushButton*& button;
        QLabel*& label;
        QLabel*& note;
        QLineEdit*& edit;
        const char* suffix;
        const char* caption;
        // The slot number, 1 to 3; stored on the button with SetTag and read back by btn_f10Click
        // to pick the slot.
        int tag;
    };
    const Slot slotTable[] = {
        {gb_f10, btn_f10, lb_f10, lb_f10Note, le_f10, "f10", "Font: Daisywheel 10pt", 1},
        {gb_f12, btn_f12, lb_f12, lb_f12Note, le_f12, "f12", "Font: Daisywheel 12pt", 2},
        {gb_f15, btn_f15, lb_f15, lb_f15Note, le_f15, "f15", "Font: Daisywheel 15pt", 3},
    };
    // Default FontNames supplies each slot's starting family, indexed by tag minus one.
    const wp1::FontNames startFonts;
    const std::u16string startNames[] = {startFonts.f10, startFonts.f12, startFonts.f15};
    for (const Slot& s : slotTable) {
        const QString suffix = QLatin1String(s.suffix);
        s.group = new QGroupBox(QLatin1String(s.caption), page);
        s.group->setObjectName(QStringLiteral("gb_") + suffix);
        auto* g = new QGridLayout(s.group);
        s.button = new QPushButton(QStringLiteral("Select"), s.group);
        s.button->setObjectName(QStringLiteral("btn_") + suffix);
        SetTag(s.button, s.tag);
        s.label = new QLabel(s.group);
        s.label->setObjectName(QStringLiteral("lb_") + suffix);
        s.note = new QLabel(s.group);
        s.note->setObjectName(QStringLiteral("lb_") + suffix + QStringLiteral("Note"));
        s.note->setWordWrap(true);
        // Shown only when SetSlotFont finds the slot's family not installed.
        s.note->hide();
        auto* exampleLabel = new QLabel(QStringLiteral("Font example (Size 30)"), s.group);
        exampleLabel->setObjectName(QStringLiteral("le_") + suffix + QStringLiteral("_label"));
        s.edit = new QLineEdit(kFontSample, s.group);
        s.edit->setObjectName(QStringLiteral("le_") + suffix);
        exampleLabel->setBuddy(s.edit);
        g->addWidget(s.button, 0, 0);
        g->addWidget(s.label, 0, 1);
        g->addWidget(exampleLabel, 1, 0, 1, 2);
        g->addWidget(s.edit, 2, 0, 1, 2);
        g->addWidget(s.note, 3, 0, 1, 2);
        g->setColumnStretch(1, 1);
        left->addWidget(s.group);
        // SetSlotFont runs inside this loop, before the later slots' edits and rg_screenFont are
        // made; FontNamesNow checks each of them before use.
        SetSlotFont(s.tag, QString::fromStdU16String(startNames[s.tag - 1]));
    }

    auto* options = new QGridLayout;
    chk_20 = new QCheckBox(QStringLiteral("show blanks           #$20"), page);
    chk_20->setObjectName(QStringLiteral("chk_20"));
    ed_20 = new QLineEdit(QStringLiteral("\u00B7"), page);
    ed_20->setObjectName(QStringLiteral("ed_20"));
    chk_F4 = new QCheckBox(QStringLiteral("show spaces          #$F4"), page);
    chk_F4->setObjectName(QStringLiteral("chk_F4"));
    ed_F4 = new QLineEdit(QStringLiteral("\u00A4"), page);
    ed_F4->setObjectName(QStringLiteral("ed_F4"));
    // The marks are whole edit texts; nothing here limits them to one character.
    for (QLineEdit* e : {ed_20, ed_F4}) e->setFixedWidth(40);
    lb_debugNote = new QLabel(QStringLiteral("If you save the text to file, these selected characters will stay in "
                                             "the saved text. These chars are for debugging."),
                              page);
    lb_debugNote->setObjectName(QStringLiteral("lb_debugNote"));
    lb_debugNote->setWordWrap(true);
    chk_stop = new QCheckBox(QStringLiteral("italic-mode on stopcode"), page);
    chk_stop->setObjectName(QStringLiteral("chk_stop"));
    // Italic on stop code starts switched on.
    chk_stop->setChecked(true);
    options->addWidget(chk_20, 0, 0);
    options->addWidget(ed_20, 0, 1);
    options->addWidget(chk_F4, 1, 0);
    options->addWidget(ed_F4, 1, 1);
    options->addWidget(lb_debugNote, 2, 0, 1, 3);
    options->addWidget(chk_stop, 3, 0, 1, 3);
    // Column 2 takes the spare width, keeping the boxes and edits at the left.
    options->setColumnStretch(2, 1);
    left->addLayout(options);

    // FontNamesNow stores the checked item's index as screenFontItem: 0 for the first family, 1 to
    // 3 for the slot fonts.
    rg_screenFont = new wp1::gui::RadioGroup(
        QStringLiteral("Font for screen view"),
        {QStringLiteral("Lucida Sans Typewriter"), QStringLiteral("Font 10"), QStringLiteral("Font 12"),
         QStringLiteral("Font 15")},
        page);
    rg_screenFont->setObjectName(QStringLiteral("rg_screenFont"));
    left->addWidget(rg_screenFont);
    Button2 = new QPushButton(QStringLiteral("Chartable"), page);
    Button2->setObjectName(QStringLiteral("Button2"));
    left->addWidget(Button2, 0, Qt::AlignLeft);
    left->addStretch(1);
    h->addLayout(left, 1);

    gb_ownDefs = new QGroupBox(QStringLiteral("Own defs:"), page);
    gb_ownDefs->setObjectName(QStringLiteral("gb_ownDefs"));
    // A fixed width keeps the definitions box from taking space from the slots when the window
    // widens.
    gb_ownDefs->setFixedWidth(190);
    auto* ov = new QVBoxLayout(gb_ownDefs);
    auto* noteRow = new QHBoxLayout;
    Label2 = new QLabel(QStringLiteral("write 1.Char then 2.Char for overprint, then 3. Char as Result - e.g.: O/\u00D8"),
                        gb_ownDefs);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Label4 = new wp1::gui::InfoSign(gb_ownDefs);
    Label4->setObjectName(QStringLiteral("Label4"));
    QFont infoFont = Label4->font();
    infoFont.setPointSize(infoFont.pointSize() + 6);
    Label4->setFont(infoFont);
    Label4->setCursor(Qt::PointingHandCursor);
    // The form gets the info sign's events through its own event filter, the route by which the
    // sign acts on a click.
    Label4->installEventFilter(this);
    noteRow->addWidget(Label2, 1);
    noteRow->addWidget(Label4, 0, Qt::AlignTop);
    ov->addLayout(noteRow);
    m_op = new QPlainTextEdit(gb_ownDefs);
    m_op->setObjectName(QStringLiteral("m_op"));
    m_op->setLineWrapMode(QPlainTextEdit::NoWrap);
    QStringList defs;
    for (const auto& d : wp1::DefaultOwnDefinitions()) defs.append(QString::fromStdU16String(d));
    // One default definition per line; OwnDefinitions reads them back block by block.
    m_op->setPlainText(defs.join(QLatin1Char('\n')));
    ov->addWidget(m_op, 1);
    h->addWidget(gb_ownDefs);

    // The font dialog offers scalable fixed-pitch fonts only and starts with
    // Courier New, 13 pixels high.
    FontDialog1->setOption(QFontDialog::MonospacedFonts, true);
    FontDialog1->setOption(QFontDialog::ScalableFonts, true);
    FontDialog1->setOption(QFontDialog::DontUseNativeDialog, true);
    QFont start(QStringLiteral("Courier New"));
    start.setPixelSize(13);
    FontDialog1->setCurrentFont(start);
}

void TForm1::WireSetupEvents() {
    for (QPushButton* b : {btn_f10, btn_f12, btn_f15})
        connect(b, &QPushButton::clicked, this, [this, b] { btn_f10Click(b); });
    connect(rg_screenFont, &wp1::gui::RadioGroup::clicked, this, [this] { rg_screenFontClick(rg_screenFont); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(Button2); });
}

// ---------------------------------------------------------------- font slots

void TForm1::SetSlotFont(int slot, const QString& wanted) {
    QLineEdit* edits[] = {le_f10, le_f12, le_f15};
    QLabel* notes[] = {lb_f10Note, lb_f12Note, lb_f15Note};
    // Any other slot number is ignored; the arrays are indexed by slot minus one.
    if (slot < 1 || slot > 3) return;
    QLineEdit* e = edits[slot - 1];
    // The edit keeps the family name (as the font database resolves it, no
    // foundry); it draws with an installed family, and a name that is not
    // installed here says so and what shows instead.
    const QString name = wp1::gui::FamilyName(wanted);
    // The property keeps the wanted name even when it is not installed; SlotFont and FontNamesNow
    // read this name, not the drawn one.
    e->setProperty("FontName", name);
    const QString drawn = wp1::gui::InstalledFamily(name);
    // The note may not exist yet, so it is checked before use.
    if (QLabel* note = notes[slot - 1]) {
        const bool missing = !wp1::gui::FontInstalled(name);
        note->setText(missing ? QStringLiteral("\"%1\" is not installed here; the screen and the sample show %2 "
                                               "instead. Saved files still name \"%1\".")
                                    .arg(name, drawn)
                              : QString());
        note->setVisible(missing);
    }
    QFont f = e->font();
    f.setFamilies({drawn});
    // The family changes but the sample always stays at kSampleSize points.
    f.setPointSize(kSampleSize);
    e->setFont(f);
    // The screen's font names follow every slot change, during start-up too.
    Screen().fonts = FontNamesNow();
}

QString TForm1::SlotFont(int slot) const {
    const QLineEdit* edits[] = {le_f10, le_f12, le_f15};
    // An unknown slot or a slot whose edit is not built yet gives an empty name.
    if (slot < 1 || slot > 3 || !edits[slot - 1]) return QString();
    return edits[slot - 1]->property("FontName").toString();
}

wp1::FontNames TForm1::FontNamesNow() const {
    wp1::FontNames n;
    if (le_f10) n.f10 = SlotFont(1).toStdU16String();
    if (le_f12) n.f12 = SlotFont(2).toStdU16String();
    if (le_f15) n.f15 = SlotFont(3).toStdU16String();
    // A negative index (no item checked) is stored as 0, the first family.
    n.screenFontItem = rg_screenFont ? std::max(0, rg_screenFont->ItemIndex()) : 0;
    return n;
}

void TForm1::btn_f10Click(QObject* Sender) {
    QLabel* labels[] = {lb_f10, lb_f12, lb_f15};
    // With no sender the labels are only filled from the slots; no dialog opens.
    if (!Sender) {
        // Start-up: the labels show the slots' fonts.
        for (int slot = 1; slot <= 3; ++slot) labels[slot - 1]->setText(SlotFont(slot));
        return;
    }
    // Only the tag's low byte is the slot: a tag of 2 selects the 12 pt slot.
    const int slot = Tag(Sender) & 0xFF;
    if (slot < 1 || slot > 3) return;
    // The dialog opens with the font last chosen in it, not the slot's.
    if (FontDialog1->exec() != QDialog::Accepted) return;
    // The family only (no foundry): size, style and colour stay.
    const QString name = wp1::gui::FamilyName(FontDialog1->selectedFont().family());
    labels[slot - 1]->setText(name);
    SetSlotFont(slot, name);
}

void TForm1::rg_screenFontClick(QObject*) {
    Screen().fonts = FontNamesNow();
    // The name comes from the core's font names just updated, so the radio group's choice and the
    // slots' families both count.
    const QString name = QString::fromStdU16String(Screen().fonts.ScreenFontName());
    const QString family = wp1::gui::InstalledFamily(name);
    // Only the family is replaced; each widget keeps its own size and style.
    for (QWidget* w : std::initializer_list<QWidget*>{lb_Status, lb_Status2, lb_Lineal, re_left, re_linle, RichEdit1,
                                                      RichEdit2, RichEdit3}) {
        QFont f = w->font();
        f.setFamilies({family});
        w->setFont(f);
    }
    // The ruler's characters changed their width: it and the mark move.
    lb_Lineal->adjustSize();
    lb_cursor->adjustSize();
    // Without a session there is no page to fit or ruler to place.
    if (session_) {
        FitPageWidth();
        PlaceRuler();
    }
}

void TForm1::Label4Click(QObject*) {
    QString text = QString::fromStdU16String(wp1::OwnDefinitionsHelpText());
    // The help text breaks its lines with \r; they become \n before the box shows it.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
#ifndef Q_OS_WIN
    // Charmap is a Windows program; elsewhere the desktop has its own.
    text.replace(QStringLiteral("Use windows-tool \"Charmap\""),
                 QStringLiteral("Use the desktop's character map (\"Characters\", gucharmap or KCharSelect)"));
#endif
    ShowMessage(text);
}

void TForm1::Button2Click(QObject*) {
    QStringList tried;
    // The first program found on the path that also starts ends the search; one that is found but
    // fails to start falls through to the next.
    for (const char* name : kCharMaps) {
        const QString exe = QStandardPaths::findExecutable(QLatin1String(name));
        tried.append(QLatin1String(name));
        // startDetached lets the character map keep running apart from this program.
        if (!exe.isEmpty() && QProcess::startDetached(exe, {})) return;
    }
    // The message names every program tried, in order.
    ShowMessage(QStringLiteral("No character map program is installed (looked for %1). "
                               "Install one of them, e.g. gucharmap, to browse the characters of a font.")
                    .arg(tried.join(QStringLiteral(", "))));
}

// ---------------------------------------------------------------- conversion options

bool TForm1::ShowBlanks() const {
    return chk_20->isChecked();
}

std::u16string TForm1::BlankMark() const {
    // Read whenever asked; a search copies it once at its start.
    return ed_20->text().toStdU16String();
}

bool TForm1::ShowSpaces() const {
    return chk_F4->isChecked();
}

std::u16string TForm1::SpaceMark() const {
    return ed_F4->text().toStdU16String();
}

bool TForm1::StopItalic() const {
    return chk_stop->isChecked();
}

std::vector<std::u16string> TForm1::OwnDefinitions() const {
    std::vector<std::u16string> lines;
    // A QTextDocument always has at least one block, so without this test an empty box would give
    // one empty definition instead of none.
    if (m_op->document()->isEmpty()) return lines;
    for (QTextBlock b = m_op->document()->begin(); b.isValid(); b = b.next())
        lines.push_back(b.text().toStdU16String());
    return lines;
}
