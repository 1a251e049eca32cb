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
    lb_mtop = MakeLabel(this, QStringLiteral("upper margin 0 lines"), QStringLiteral("lb_mtop"), Qt::AlignCenter);
    pn_head = MakeBand(this, QStringLiteral("Header: 0"), QStringLiteral("pn_head"));
    lb_btop = MakeLabel(this, QStringLiteral("upper space 0 lines"), QStringLiteral("lb_btop"), Qt::AlignCenter);
    lb_left = MakeLabel(this, QStringLiteral("left"), QStringLiteral("lb_left"), Qt::AlignLeft | Qt::AlignVCenter);
    lb_Layout = MakeLabel(this, QString(), QStringLiteral("lb_Layout"), Qt::AlignCenter);
    lb_right = MakeLabel(this, QStringLiteral("right"), QStringLiteral("lb_right"), Qt::AlignRight | Qt::AlignVCenter);
    lb_bbot = MakeLabel(this, QStringLiteral("lower space 0 lines"), QStringLiteral("lb_bbot"), Qt::AlignCenter);
    pn_foot = MakeBand(this, QStringLiteral("Footer: 0"), QStringLiteral("pn_foot"));
    lb_mbot = MakeLabel(this, QStringLiteral("lower margin 0 lines"), QStringLiteral("lb_mbot"), Qt::AlignCenter);
    for (QLabel* l : {lb_mtop, lb_btop, lb_bbot, lb_mbot, pn_head, pn_foot}) l->hide();

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(kSheetInset + kTextInset, kSheetInset + 2, kSheetInset + kTextInset, kSheetInset + 2);
    grid->setSpacing(1);
    grid->addWidget(lb_mtop, 0, 0, 1, 3);
    grid->addWidget(pn_head, 1, 0, 1, 3);
    grid->addWidget(lb_btop, 2, 0, 1, 3);
    grid->addWidget(lb_left, 3, 0);
    grid->addWidget(lb_Layout, 3, 1);
    grid->addWidget(lb_right, 3, 2);
    grid->addWidget(lb_bbot, 4, 0, 1, 3);
    grid->addWidget(pn_foot, 5, 0, 1, 3);
    grid->addWidget(lb_mbot, 6, 0, 1, 3);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);
}

QRect LayoutPanel::Sheet() const {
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
        p.fillRect(QRect(sheet.left(), w->geometry().top() - 1, sheet.width(), w->height() + 2), c);
    };
    bandDown(lb_mtop, margin);
    bandDown(lb_mbot, margin);
    bandDown(lb_btop, space);
    bandDown(lb_bbot, space);

    // The text area: between the bands, inside narrow side margins.
    int top = sheet.top() + 2;
    for (const QWidget* w : {static_cast<const QWidget*>(lb_mtop), static_cast<const QWidget*>(pn_head),
                             static_cast<const QWidget*>(lb_btop)})
        if (w->isVisible()) top = w->geometry().bottom() + 2;
    int bottom = sheet.bottom() - 2;
    for (const QWidget* w : {static_cast<const QWidget*>(lb_mbot), static_cast<const QWidget*>(pn_foot),
                             static_cast<const QWidget*>(lb_bbot)})
        if (w->isVisible()) bottom = w->geometry().top() - 2;
    const QRect text(sheet.left() + kTextInset - 4, top, sheet.width() - 2 * (kTextInset - 4), bottom - top);
    p.setPen(QPen(QColor(0x80, 0x80, 0xa0), 1, Qt::DashLine));
    p.drawRect(text);
    // Faint lines of text, as on a typed page.
    p.setPen(QColor(0xdd, 0xdd, 0xe8));
    for (int y = text.top() + 6; y < text.bottom() - 2; y += 6)
        p.drawLine(text.left() + 30, y, text.right() - 30, y);
}

}  // namespace wp1::gui
