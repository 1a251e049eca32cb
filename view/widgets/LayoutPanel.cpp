/*
 * Draws a sketch of a page's layout: a grey backdrop with a shadowed white sheet, on which a grid
 * of labels names the margins, the header and footer bands, the spaces, and the sides around a
 * summary. paintEvent reads the labels' geometry and visibility to shade the margin and space
 * bands and to frame the text area between them, so the drawing follows whichever labels the
 * caller shows.
 */
#include "view/widgets/LayoutPanel.h"

#include <QGridLayout>
#include <QPainter>

namespace wp1::gui {

namespace {
constexpr int kSheetInset = 6;     // grey border around the sheet
constexpr int kTextInset = 8;      // from the sheet's edge to its labels

QLabel* MakeLabel(QWidget* parent, const QString& text, const QString& name, Qt::Alignment align) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setAlignment(align);
    l->setStyleSheet(QStringLiteral("color:#202020; background:transparent; font-size:9pt;"));
    return l;
}

QLabel* MakeBand(QWidget* parent, const QString& text, const QString& name) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Raised);
    l->setStyleSheet(QStringLiteral("color:#102060; background:#c8d4f0; font-size:9pt;"));
    return l;
}
}  // namespace

LayoutPanel::LayoutPanel(QWidget* parent) : QWidget(parent) {
    marginTop = MakeLabel(this, QStringLiteral("upper margin 0 lines"), QStringLiteral("marginTop"), Qt::AlignCenter);
    headerLine = MakeBand(this, QStringLiteral("Header: 0"), QStringLiteral("headerLine"));
    spaceTop = MakeLabel(this, QStringLiteral("upper space 0 lines"), QStringLiteral("spaceTop"), Qt::AlignCenter);
    leftSide = MakeLabel(this, QStringLiteral("left"), QStringLiteral("leftSide"), Qt::AlignLeft | Qt::AlignVCenter);
    summary = MakeLabel(this, QString(), QStringLiteral("summary"), Qt::AlignCenter);
    rightSide = MakeLabel(this, QStringLiteral("right"), QStringLiteral("rightSide"), Qt::AlignRight | Qt::AlignVCenter);
    spaceBottom = MakeLabel(this, QStringLiteral("lower space 0 lines"), QStringLiteral("spaceBottom"), Qt::AlignCenter);
    footerLine = MakeBand(this, QStringLiteral("Footer: 0"), QStringLiteral("footerLine"));
    marginBottom = MakeLabel(this, QStringLiteral("lower margin 0 lines"), QStringLiteral("marginBottom"), Qt::AlignCenter);
    // The six bands start hidden; only the left side, the summary and the right side are visible
    // until the caller shows more.
    for (QLabel* l : {marginTop, spaceTop, spaceBottom, marginBottom, headerLine, footerLine}) l->hide();

    auto* grid = new QGridLayout(this);
    // The grid's margins are the sheet inset plus the text inset at the sides and the sheet inset
    // plus 2 at the top and bottom, so the labels sit inside the white sheet.
    grid->setContentsMargins(kSheetInset + kTextInset, kSheetInset + 2, kSheetInset + kTextInset, kSheetInset + 2);
    grid->setSpacing(1);
    grid->addWidget(marginTop, 0, 0, 1, 3);
    grid->addWidget(headerLine, 1, 0, 1, 3);
    grid->addWidget(spaceTop, 2, 0, 1, 3);
    grid->addWidget(leftSide, 3, 0);
    grid->addWidget(summary, 3, 1);
    grid->addWidget(rightSide, 3, 2);
    grid->addWidget(spaceBottom, 4, 0, 1, 3);
    grid->addWidget(footerLine, 5, 0, 1, 3);
    grid->addWidget(marginBottom, 6, 0, 1, 3);
    // The middle row and the middle column take the spare room, so the text area grows with the
    // panel.
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);
}

QRect LayoutPanel::Sheet() const {
    // Example: a panel 200 by 300 pixels gives a sheet at (6, 6) that is 188 by 288.
    return rect().adjusted(kSheetInset, kSheetInset, -kSheetInset, -kSheetInset);
}

void LayoutPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x90, 0x90, 0x90));
    const QRect sheet = Sheet();
    // A shadow and the white sheet.
    p.fillRect(sheet.translated(3, 3), QColor(0x60, 0x60, 0x60));
    p.fillRect(sheet, Qt::white);

    // Margins: shaded bands from the sheet's edge through the margin label.
    const QColor margin(0xe4, 0xe4, 0xe4);
    const QColor space(0xf2, 0xf2, 0xd8);
    auto bandDown = [&](const QWidget* w, const QColor& c) {
        if (!w->isVisible()) return;
        // The band spans the sheet's width and reaches one pixel above and below the label.
        p.fillRect(QRect(sheet.left(), w->geometry().top() - 1, sheet.width(), w->height() + 2), c);
    };
    bandDown(marginTop, margin);
    bandDown(marginBottom, margin);
    bandDown(spaceTop, space);
    bandDown(spaceBottom, space);

    // The text area: between the bands, inside narrow side margins.
    int top = sheet.top() + 2;
    // The labels are listed top to bottom, so the last visible one, the nearest to the text, sets
    // the top. With none visible, the area starts 2 pixels below the sheet's top.
    for (const QWidget* w : {static_cast<const QWidget*>(marginTop), static_cast<const QWidget*>(headerLine),
                             static_cast<const QWidget*>(spaceTop)})
        if (w->isVisible()) top = w->geometry().bottom() + 2;
    int bottom = sheet.bottom() - 2;
    // The labels are listed from the bottom up, so the last visible one, the nearest to the text,
    // sets the bottom. With none visible, the area ends 2 pixels above the sheet's bottom.
    for (const QWidget* w : {static_cast<const QWidget*>(marginBottom), static_cast<const QWidget*>(footerLine),
                             static_cast<const QWidget*>(spaceBottom)})
        if (w->isVisible()) bottom = w->geometry().top() - 2;
    // The area is inset kTextInset - 4 = 4 pixels from the sheet on each side.
    const QRect text(sheet.left() + kTextInset - 4, top, sheet.width() - 2 * (kTextInset - 4), bottom - top);
    p.setPen(QPen(QColor(0x80, 0x80, 0xa0), 1, Qt::DashLine));
    p.drawRect(text);
    // Faint lines of text, as on a typed page.
    p.setPen(QColor(0xdd, 0xdd, 0xe8));
    // A line every 6 pixels, 30 pixels in from each side, stopping short of the area's bottom
    // edge.
    for (int y = text.top() + 6; y < text.bottom() - 2; y += 6)
        p.drawLine(text.left() + 30, y, text.right() - 30, y);
}

}  // namespace wp1::gui
